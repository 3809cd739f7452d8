// Export tiff without the window: the seven views composed at full size, view 7 first, each
// written to the work folder as a PlainTiff view file ("vwd007.gjs" .. "vwd001.gjs") with its
// coverage mask as an 8-bit BMP ("vwdt007.gjs" ..), then woven by the lenticular interlacer into
// the output TIFF. The view files stay for the layered PSD export.
//
// Memory: the composite and its mask at full size plus the bands of layer rows the composite
// reads through, then the interlacer's bands; the views are never all held at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "shared/document.h"
#include "synthesis/camera_groups.h"
#include "synthesis/view_request.h"

namespace lentora {

struct TiffExportJob {
  std::vector<int32_t> Offsets;  // per layer index, as the layer table holds them
  int32_t FocusOffset = 0;       // the focus row's offset, 0 without one
  int CenterView = kCenterView;
  Fixed GlobalDepth = kFixedOne;
  // The output picture.
  std::string OutFile;
  Fixed OutDpi = 0;  // the resolution itself, never the "(Auto)" marker
  Fixed Lpi = 0;
  Fixed OutWidthCm = 0, OutHeightCm = 0;
  uint8_t VCompress = 1;
};

struct TiffExportSteps {
  // Before each view is composed: where its layers lie and its stretch of the progress bar.
  std::function<void(const ViewRequest&)> BeforeView;
  // After each view file's bytes are written, with the view file's name. The file is synced and
  // renamed into place while the next view is composed; all of them are when the export returns.
  std::function<void(const std::string&)> ViewWritten;
  ProgressFn Progress;
  // Lets the window repaint at the interlacer's phase boundaries.
  std::function<void()> PumpMessages;
};

// The stretch of the progress bar of view index k (0..6): from Round(70 / 7 x (6 - k)) + 5
// (5 for view 7 .. 65 for view 1), 10 wide.
int FullViewProgressBase(int viewIndex);
constexpr int kFullViewProgressSpan = 10;

// Centimetres to the interlacer's inches, rounded to four decimals (ties to even).
Fixed CmToInches(Fixed cm);

// The output resolution of the DPI field: views x LPI for "(Auto)", else the number typed.
// Raises the conversion error for a text that is not a number.
Fixed OutputDpiFromText(const std::string& text, Fixed lpi);

// Composes views 7 down to 1 into composed and mask and writes each as its view file and mask.
// Returns the view files in that order (the interlacer's list). Raises a PlatformError for a
// colour mode other than Gray, RGB and CMYK and for any file that cannot be read or written.
// Every view file is synced and in place when this returns.
std::vector<std::string> WriteFullSizeViews(const Document& doc, const CameraGroups& groups,
                                            const TiffExportJob& job, Bitmap& composed,
                                            Bitmap& mask, const TiffExportSteps& steps = {});

// The whole export: WriteFullSizeViews, then the interlacer over the list with every channel in
// one output file. composed and mask hold view 1 at full size afterwards.
void ExportViewsAndInterlace(const Document& doc, const CameraGroups& groups,
                             const TiffExportJob& job, Bitmap& composed, Bitmap& mask,
                             const TiffExportSteps& steps = {});

}  // namespace lentora
