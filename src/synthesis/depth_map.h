// The depth map of a drawn-depth layer: an 8-bit picture in which brightness is nearness. The
// closed depth paths of the 15 levels are painted at preview size (level 0, the front, in grey
// 255 down to level 14 in grey 45; what no path covers stays 30), brought to full size by
// nearest-neighbour sampling, cut to the layer's rectangle widened by its depth margin on both
// sides and smoothed, then handed to the renderer, which moves the layer's pixels by it.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "shared/document.h"
#include "shared/layer.h"
#include "shared/layer_rows.h"
#include "synthesis/view_request.h"

namespace lentora {

constexpr uint8_t kUncoveredGrey = 30;

// Grey of depth level L (0..14): 255 - 15 x L.
inline uint8_t LevelGrey(int level) {
  return static_cast<uint8_t>(255 - 15 * level);
}

// The grey that stays in the plane of the print: 255 - 15 x base level (levels above 15, which
// only a damaged project can hold, count as 15).
uint8_t BaseGreyFor(uint8_t baseLevel);

struct DepthMapData {
  Bitmap Map;            // 8-bit, (layer width + 2 x margin) x the layer's kept rows, full size
  int64_t Margin = 0;    // the margin the map was widened by
  uint8_t BaseGrey = 0;  // the grey in the print plane
};

// The paths painted at preview size (previewWidth x previewHeight), levels 14 down to 0, each
// path filled by the even-odd rule and outlined with a pen Round(previewWidth / 200) wide with
// round joins, without anti-aliasing.
Bitmap PaintDepthPaths(const LayerPaths& paths, int previewWidth, int previewHeight);

// The full-size widened map of a layer: the painted map scaled to full size, the layer's
// rectangle widened by margin cut from it; parts beyond the picture take the grey of the painted
// map's top-left pixel. Not yet smoothed.
Bitmap WidenedDepthMap(const Bitmap& painted, Fixed previewScale, const Layer& layer,
                       int64_t margin);
// The same for the layer rows [rows.First, rows.First + rows.Count) only.
Bitmap WidenedDepthMap(const Bitmap& painted, Fixed previewScale, const Layer& layer,
                       int64_t margin, RowSpan rows);

// Replaces every value by the weighted average of 21 taps of a 5 x 5 grid spaced radius pixels
// apart (weights 2, 3 and 4, 52 in all; taps beyond an edge repeat the edge pixel), rounded half
// to even. Radius 0 leaves the map unchanged.
void SmoothDepthMap(Bitmap& map, int64_t radius);

// The smoothing radius for a picture width and a smoothness 1..9: Round(width / 500 x smooth).
int64_t SmoothRadius(int32_t imageWidth, uint8_t smooth);

// The whole map of one drawn-depth layer, smoothed. When the widened width would be zero or less
// (a strongly negative depth) the map covers the layer's own rectangle at the base grey, so the
// layer is rendered without depth.
DepthMapData BuildDepthMap(const Document& doc, const Layer& layer, const LayerPaths& paths);

}  // namespace lentora
