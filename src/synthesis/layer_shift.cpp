#include "synthesis/layer_shift.h"

#include <algorithm>
#include <string>

#include "platform/errors.h"
#include "platform/rounding.h"

namespace lentora {

int64_t LayerShiftX(int32_t left, int32_t offset, int32_t focusOffset, int view, int centerView,
                    Fixed globalDepth) {
  // 64-bit, so no offset typed into the table can overflow the product.
  const int64_t product = (int64_t{offset} - focusOffset) * (int64_t{view} - centerView);
  const double shift = static_cast<double>(product) / 6.0 * FixedToReal(globalDepth);
  // A depth typed far beyond any picture would carry the position past 64 bits; the layer lies
  // far outside every picture either way.
  constexpr double kFar = 4e18;
  return Round(std::clamp(shift, -kFar, kFar)) + left;
}

std::vector<int64_t> ComputeLayerX(const std::vector<Layer>& layers, int layerCount,
                                   const std::vector<int32_t>& offsets, int32_t focusOffset,
                                   int viewIndex, int centerView, Fixed globalDepth) {
  if (layerCount < 0 || static_cast<size_t>(layerCount) > layers.size() ||
      static_cast<size_t>(layerCount) > offsets.size())
    throw PlatformError("The layer table does not match the document (" +
                        std::to_string(layerCount) + " layers).");
  std::vector<int64_t> x(layerCount);
  for (int i = 0; i < layerCount; ++i)
    x[i] = LayerShiftX(layers[i].Left, offsets[i], focusOffset, viewIndex + 1, centerView,
                       globalDepth);
  return x;
}

}  // namespace lentora
