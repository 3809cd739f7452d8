/*
 * Converts control points to preview pixels with a fixed-point zoom and margins. It also builds
 * the fitting mapping: the matching side sets the zoom and the other axis gets a centring margin.
 */
#include "editor/screen_mapping.h"

namespace lentora {

PicturePoint ScreenToPicture(int x, int y, const ScreenMapping& m) {
  // The scaled point and Zoom each carry one kFixedOne factor, so the product is divided by its
  // square.
  constexpr int64_t kScale = int64_t{kFixedOne} * kFixedOne;
  // Integer division truncates towards zero, as the mapping does.
  const int64_t px = (int64_t{x} * kFixedOne - m.OffsetX) * m.Zoom / kScale;
  const int64_t py = (int64_t{y} * kFixedOne - m.OffsetY) * m.Zoom / kScale;
  return PicturePoint{static_cast<int32_t>(px), static_cast<int32_t>(py)};
}

std::optional<ScreenMapping> FitMapping(int controlWidth, int controlHeight, int previewWidth,
                                        int previewHeight) {
  if (controlWidth <= 0 || controlHeight <= 0 || previewWidth <= 0 || previewHeight <= 0)
    return std::nullopt;
  ScreenMapping m;
  // PreviewWidth / PreviewHeight >= W / H, compared exactly; a tie fits the width.
  if (int64_t{previewWidth} * controlHeight >= int64_t{controlWidth} * previewHeight) {
    m.Zoom = FixedFromReal(static_cast<double>(previewWidth) / controlWidth);
    if (m.Zoom == 0) return std::nullopt;
    const double shown = previewHeight / FixedToReal(m.Zoom);
    // Example: a 400 x 300 control and an 800 x 400 preview fit the width with Zoom 2, a shown
    // height of 200 and OffsetY 50, while OffsetX stays 0.
    m.OffsetY = FixedFromReal((controlHeight - shown) / 2);
  } else {
    m.Zoom = FixedFromReal(static_cast<double>(previewHeight) / controlHeight);
    if (m.Zoom == 0) return std::nullopt;
    const double shown = previewWidth / FixedToReal(m.Zoom);
    m.OffsetX = FixedFromReal((controlWidth - shown) / 2);
  }
  return m;
}

int SnapRubberY(int y, int controlHeight) {
  // Example: with height 300, y = 5 gives 0 and y = 292 gives 300.
  if (y < 9) return 0;
  if (y > controlHeight - 9) return controlHeight;
  return y;
}

}  // namespace lentora
