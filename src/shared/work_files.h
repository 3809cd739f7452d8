// The names of the work folder's files. Every work file is WorkDir + a prefix + a number +
// ".gjs"; this is the one place that forms them.
#pragma once

#include <string>

namespace lentora {

// n = layer index + 1.
std::string LayerFile(const std::string& workDir, int n);       // "ly" + n
std::string LayerAlphaFile(const std::string& workDir, int n);  // "lyt" + n
// k = view 1..7, preview size.
std::string ViewFile(const std::string& workDir, int k);         // "vw" + k
std::string ViewMaskFile(const std::string& workDir, int k);     // "vwt" + k
std::string ViewDisplayFile(const std::string& workDir, int k);  // "vwv" + k
// Drawn-depth layer views: n = layer number, k = 8 - render view.
std::string DepthViewFile(const std::string& workDir, int n, int k);           // n + "gx" + k
std::string DepthViewMaskFile(const std::string& workDir, int n, int k);       // n + "gxt" + k
std::string DepthPreviewFile(const std::string& workDir, int n, int k);        // n + "xgx" + k
std::string DepthPreviewMaskFile(const std::string& workDir, int n, int k);    // n + "xgxt" + k
std::string DepthPreviewDisplayFile(const std::string& workDir, int n, int k); // n + "xgxv" + k
// Full-size views as PlainTiff, NNN = 001..007.
std::string FullViewFile(const std::string& workDir, int view);      // "vwd" + NNN
std::string FullViewMaskFile(const std::string& workDir, int view);  // "vwdt" + NNN
std::string StereoPairFile(const std::string& workDir);              // "glasses.jps"

}  // namespace lentora
