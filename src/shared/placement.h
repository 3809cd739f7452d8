// Placement arithmetic shared by the composite and the drawn-depth renderer, done in exact
// integers so that every caller rounds the same way (ties to even).
#pragma once

#include <cstdint>

#include "shared/fixed_point.h"

namespace lentora {

// A full-size coordinate or side at preview scale: Round(v x scale).
int64_t ScaleToPreview(int64_t v, Fixed previewScale);

// A drawn-depth layer's margin in full-size pixels: Round(dpi x depth / 4), both as real values
// (300 DPI at depth 1.0 give 75). Negative for a negative depth.
int64_t DepthMargin(Fixed dpi, Fixed depth);

// The margin that a layer of this width is actually widened by: DepthMargin, or 0 when the
// widened width (width + 2 x margin) would be zero or less. Such a layer is rendered without
// depth, at its own width, so that it still appears in every view.
int64_t EffectiveDepthMargin(Fixed dpi, Fixed depth, int32_t layerWidth);

}  // namespace lentora
