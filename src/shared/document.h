// The state of one open document and the parameters it is turned into views with. The main
// window owns one of each; core routines take what they need as arguments.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

constexpr int kViewCount = 7;
constexpr int kCenterView = 4;  // the view in which no layer is shifted
constexpr int kPreviewWidthLimit = 1500;
constexpr int kReducedPreviewWidth = 1200;

struct Document {
  std::string PsdFileName;
  std::string WorkDir;  // ends with '/'
  std::string ExeDir;   // without a trailing '/'

  int32_t ImageWidth = 0, ImageHeight = 0;      // full-size pixels
  int32_t PreviewWidth = 0, PreviewHeight = 0;  // preview pixels
  Fixed PreviewScale = kFixedOne;               // preview pixels per full-size pixel
  Fixed Dpi = 0, WidthCm = 0, HeightCm = 0, AspectRatio = 0;
  uint16_t ColorMode = 0;
  uint16_t LayerCount = 0;

  std::vector<Layer> Layers;  // index 0 = the bottom layer
  std::vector<Bitmap> LayerBitmaps;
  std::vector<Bitmap> LayerAlphas;
  Bitmap ComposedBitmap;  // one view's composite
  Bitmap ComposedMask;    // its coverage mask
  Bitmap OverlayBitmap;   // tint mask and hit maps of the path editor

  DocumentPaths PathsByLayer;  // every drawn path, by layer and depth level
  bool PsdLoaded = false;
};

struct Parameters {
  Fixed Lpi = 0;
  Fixed OutDpi = 0;  // 10000.0 (raw 100,000,000) stands for "(Auto)"
  Fixed OutWidthCm = 0;
  Fixed OutHeightCm = 0;
  Fixed GlobalDepth = 0;
  uint8_t VCompress = 0;
  uint8_t InterlaceColorOption = 0;           // the output colour option (item of colourModeBox)
  int FocusRow = 0;                           // table row of the focus layer, 0 = none
  std::array<int32_t, 5> SettingsReserved{};  // carried through the settings file unchanged
};

// Shown as "(Auto)": the output resolution is views x LPI.
constexpr Fixed kAutoOutDpi = 10000 * kFixedOne;

}  // namespace lentora
