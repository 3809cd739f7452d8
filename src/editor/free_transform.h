// The free transform's handles: what a drag on each does to the selection copies, and the
// cursor each shows.
#pragma once

#include <cstdint>

#include "editor/path_editor_state.h"
#include "shared/fixed_point.h"
#include "shared/layer.h"

namespace lentora {

enum HandleCode : uint8_t {
  kHandleInside = 0,
  kHandleTop = 1,
  kHandleRight = 2,
  kHandleBottom = 3,
  kHandleLeft = 4,
  kHandleTopLeft = 5,
  kHandleTopRight = 6,
  kHandleBottomRight = 7,
  kHandleBottomLeft = 8,
  kHandleCentre = 10,
};

ToolCursor HandleCursor(uint8_t code);

// The factor that takes the press point p to the pointer h about the centre c:
// Round((h - c) / (p - c) x 10000). p must differ from c.
Fixed HandleScaleFactor(int32_t pointer, int32_t press, int32_t centre);

// The copies for a drag of the handle from press to pointer, always computed from the stored
// paths: inside the box moves them, an edge scales one axis about the box centre, a corner both
// axes on their own. A centre row or column press of a scaling handle, the centre mark and any
// other code leave the copies as they are.
void TransformSelection(const LayerPaths& paths, const PathIds& ids, uint8_t code,
                        const XformBox& box, PicturePoint press, PicturePoint pointer,
                        LevelPaths& copies);

}  // namespace lentora
