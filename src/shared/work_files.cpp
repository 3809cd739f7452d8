/*
 * Builds each work file's path by appending a prefix, a number and ".gjs" to the work folder's
 * path as given. Nothing is put between them, so the folder's path must already end with '/'. The
 * stereo pair is the one name without ".gjs".
 */
#include "shared/work_files.h"

#include <cstdio>

namespace lentora {
namespace {

std::string Gjs(const std::string& workDir, const std::string& stem) {
  return workDir + stem + ".gjs";
}

// Pads to three digits, so view 7 gives "007"; larger values are printed with all their digits.
std::string Three(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%03d", v);
  return b;
}

}  // namespace

std::string LayerFile(const std::string& d, int n) { return Gjs(d, "ly" + std::to_string(n)); }
std::string LayerAlphaFile(const std::string& d, int n) {
  return Gjs(d, "lyt" + std::to_string(n));
}
std::string ViewFile(const std::string& d, int k) { return Gjs(d, "vw" + std::to_string(k)); }
std::string ViewMaskFile(const std::string& d, int k) { return Gjs(d, "vwt" + std::to_string(k)); }
std::string ViewDisplayFile(const std::string& d, int k) {
  return Gjs(d, "vwv" + std::to_string(k));
}
// The layer number comes first, so layer 2 at k 5 gives "2gx5.gjs".
std::string DepthViewFile(const std::string& d, int n, int k) {
  return Gjs(d, std::to_string(n) + "gx" + std::to_string(k));
}
std::string DepthViewMaskFile(const std::string& d, int n, int k) {
  return Gjs(d, std::to_string(n) + "gxt" + std::to_string(k));
}
std::string DepthPreviewFile(const std::string& d, int n, int k) {
  return Gjs(d, std::to_string(n) + "xgx" + std::to_string(k));
}
std::string DepthPreviewMaskFile(const std::string& d, int n, int k) {
  return Gjs(d, std::to_string(n) + "xgxt" + std::to_string(k));
}
std::string DepthPreviewDisplayFile(const std::string& d, int n, int k) {
  return Gjs(d, std::to_string(n) + "xgxv" + std::to_string(k));
}
// Uses the padded number, so view 3 gives "vwd003.gjs".
std::string FullViewFile(const std::string& d, int view) { return Gjs(d, "vwd" + Three(view)); }
std::string FullViewMaskFile(const std::string& d, int view) {
  return Gjs(d, "vwdt" + Three(view));
}
std::string StereoPairFile(const std::string& d) { return d + "glasses.jps"; }

}  // namespace lentora
