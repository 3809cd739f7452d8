// From points of the shown picture control to preview pixels, and the mapping that fits the
// preview picture into the control with kept proportions, centred.
#pragma once

#include <cstdint>
#include <optional>

#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

struct ScreenMapping {
  Fixed Zoom = 0;                  // preview pixels per screen pixel
  Fixed OffsetX = 0, OffsetY = 0;  // margin of the picture in the control, screen pixels
};

// (X x 10000 - OffsetX) x Zoom / 100,000,000, truncated, and likewise for Y.
PicturePoint ScreenToPicture(int x, int y, const ScreenMapping& m);

// The mapping of a previewWidth x previewHeight picture stretched with kept proportions and
// centred in a control of controlWidth x controlHeight; none when a side is 0.
std::optional<ScreenMapping> FitMapping(int controlWidth, int controlHeight, int previewWidth,
                                        int previewHeight);

// The rubber band's snap in control coordinates: within 8 pixels of the top edge it goes to 0,
// within 8 pixels of the bottom edge to the control's height.
int SnapRubberY(int y, int controlHeight);

}  // namespace lentora
