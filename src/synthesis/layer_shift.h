// Where a layer lies in each view. In view v a layer's left edge is its own left edge plus
// (o - f) x (v - CenterView) / 6 x depth, rounded once (ties to even): o is the layer's offset,
// f the offset of the focus layer (0 without one), depth the global depth factor. The product
// (o - f) x (v - CenterView) is exact; the division by 6 and the depth are applied in floating
// point. The preview and the TIFF export both place layers by this rule.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

// view is 1..7; the result is in full-size pixels.
int64_t LayerShiftX(int32_t left, int32_t offset, int32_t focusOffset, int view, int centerView,
                    Fixed globalDepth);

// LayerX of every layer for view index viewIndex (0..6). offsets[i] is the offset of layer
// index i (the table shows it in row LayerCount - i). Both vectors must hold layerCount entries.
std::vector<int64_t> ComputeLayerX(const std::vector<Layer>& layers, int layerCount,
                                   const std::vector<int32_t>& offsets, int32_t focusOffset,
                                   int viewIndex, int centerView, Fixed globalDepth);

}  // namespace lentora
