#include "shared/placement.h"

#include "platform/rounding.h"

namespace lentora {
namespace {

// Rounds a / b half to even when a may not fit 64 bits; results are clamped far beyond any
// picture side, where they only mean "outside".
int64_t RoundDivWide(__int128 a, int64_t b) {
  constexpr int64_t kFar = int64_t{1} << 52;
  __int128 q = a / b, r = a % b;
  if (r < 0) {
    r += b;
    --q;
  }
  if (2 * r > b || (2 * r == b && (q & 1))) ++q;
  if (q > kFar) return kFar;
  if (q < -kFar) return -kFar;
  return static_cast<int64_t>(q);
}

}  // namespace

int64_t ScaleToPreview(int64_t v, Fixed previewScale) {
  return RoundDivWide(static_cast<__int128>(v) * previewScale, kFixedOne);
}

int64_t DepthMargin(Fixed dpi, Fixed depth) {
  return RoundDivWide(static_cast<__int128>(dpi) * depth, 4 * kFixedOne * kFixedOne);
}

int64_t EffectiveDepthMargin(Fixed dpi, Fixed depth, int32_t layerWidth) {
  const int64_t m = DepthMargin(dpi, depth);
  return layerWidth + 2 * m > 0 ? m : 0;
}

}  // namespace lentora
