// The seven views of a drawn-depth layer. Every row of the layer's full-size picture, widened by
// the depth margin, is displaced on its own: each pixel travels sideways by its depth (its map
// grey minus the base grey) times the shift per grey step times the view factor v - 4. Where
// neighbouring pixels move apart the gap is filled, where they move over each other one stays
// hidden; the mask moves with the picture. Each render view v is written as file number 8 - v:
// n + "gx"/"gxt" at full size, n + "xgx"/"xgxt" at preview size, and n + "xgxv", the 24-bit
// display copy, in Gray and CMYK documents.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bitmap.h"
#include "shared/document.h"
#include "synthesis/depth_map.h"
#include "synthesis/view_request.h"

namespace lentora {

// Travel in full-size pixels x 10000 of one grey step per unit of view factor:
// Round(imageWidth x depth x globalDepth / 30000) with the factors as real values.
Fixed ShiftPerGrey(int32_t imageWidth, Fixed depth, Fixed globalDepth);

// Where each depth difference d (-255..255) sends a pixel in one view:
// newX = Round((d x shift x factor + 10000 x x) / 10000), ties to even, exact.
class ShiftTable {
 public:
  ShiftTable(Fixed shiftPerGrey, int viewFactor);
  int64_t NewX(int d, int64_t x) const {
    const Entry& e = entries_[d + 255];
    const int64_t base = x + e.whole;
    return base + (e.frac > 5000 || (e.frac == 5000 && (base & 1)));
  }
  // True when d sends neighbouring pixels to neighbouring positions (no tie whose rounding
  // depends on the column).
  bool Steady(int d) const { return entries_[d + 255].frac != 5000; }

 private:
  struct Entry {
    int64_t whole;  // floor(d x shift x factor / 10000)
    int32_t frac;   // the remainder, 0..9999
  };
  std::array<Entry, 511> entries_;
};

// Displaces one row of `width` pixels of bpp bytes: map holds the depth greys, src and srcMask
// the widened source row, out and outMask the output row (positions that no source pixel reaches
// keep what they held).
void DisplaceRow(const uint8_t* map, uint8_t baseGrey, const uint8_t* src, const uint8_t* srcMask,
                 uint8_t* out, uint8_t* outMask, int width, int bpp, const ShiftTable& table);

// Displaces every row of the widened source into out/outMask for render view v (1..7).
void DisplaceView(const Bitmap& map, uint8_t baseGrey, const Bitmap& src, const Bitmap& srcMask,
                  Bitmap& out, Bitmap& outMask, Fixed shiftPerGrey, int renderView,
                  const ProgressFn& progress = {}, int progressBase = 0);

// Which drawn-depth layer to render and how deep.
struct DepthLayerViewsJob {
  int LayerNumber = 0;    // the layer's work files, from 1
  Fixed Depth = 0;        // the layer's own depth factor
  Fixed GlobalDepth = 0;  // the document's depth factor
};

// The work of RenderDepthLayerViews: reads the layer's "ly"/"lyt" work files, renders render
// views 1..7 and writes their work files. progress moves from 20 to about 100. A colour mode other
// than Gray, RGB and CMYK writes nothing.
void RenderDepthLayerViews(const Document& doc, const DepthLayerViewsJob& job, DepthMapData map,
                           const ProgressFn& progress = {});

// The work of BuildDepthLayerViews: builds and smooths the map of the layer with index
// layerNumber - 1 (BuildDepthMap) and renders its seven views into the work folder
// (RenderDepthLayerViews). Returns false when the layer could get no depth (widened width zero or
// less) and was rendered flat, true otherwise.
bool BuildDepthLayerViews(const Document& doc, const Layer& layer, const LayerPaths& paths,
                          int layerNumber, Fixed globalDepth, const ProgressFn& progress = {});

}  // namespace lentora
