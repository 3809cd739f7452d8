/*
 * Turns a handle code read from the handle hit map into a cursor and into the change applied to
 * the selection copies. Inside the box the copies move by the drag distance. An edge scales one
 * axis, and a corner scales both, each by the ratio of the pointer's and the press's distances
 * from the box centre, in Fixed.
 */
#include "editor/free_transform.h"

#include "editor/path_model.h"

namespace lentora {

// Codes outside the nine handles, the centre mark among them, show the No cursor.
ToolCursor HandleCursor(uint8_t code) {
  switch (code) {
    case kHandleInside:
      return ToolCursor::SizeAll;
    case kHandleTop:
    case kHandleBottom:
      return ToolCursor::SizeNS;
    case kHandleRight:
    case kHandleLeft:
      return ToolCursor::SizeWE;
    case kHandleTopLeft:
    case kHandleBottomRight:
      return ToolCursor::SizeNWSE;
    case kHandleTopRight:
    case kHandleBottomLeft:
      return ToolCursor::SizeNESW;
    default:
      return ToolCursor::No;
  }
}

// Differences are taken in 64 bits so they cannot overflow int32. Example: centre 100, press 150,
// pointer 200 gives 100 / 50 = 2.0 before conversion. A press on the centre would divide by zero;
// TransformSelection checks for it.
Fixed HandleScaleFactor(int32_t pointer, int32_t press, int32_t centre) {
  const double f =
      static_cast<double>(int64_t{pointer} - centre) / static_cast<double>(int64_t{press} - centre);
  return FixedFromReal(f);
}

void TransformSelection(const LayerPaths& paths, const PathIds& ids, uint8_t code,
                        const XformBox& box, PicturePoint press, PicturePoint pointer,
                        LevelPaths& copies) {
  // These flags keep HandleScaleFactor from getting a zero denominator.
  const bool rowsDiffer = press.y != box.CenterY;
  const bool columnsDiffer = press.x != box.CenterX;
  switch (code) {
    case kHandleInside:
      // The offset is measured from the press point, so each move starts again from the stored
      // paths and errors do not add up.
      MoveSelectedCopies(paths, ids, pointer.x - press.x, pointer.y - press.y, copies);
      break;
    case kHandleTop:
    case kHandleBottom:
      // The unused axis gets kFixedOne, which leaves it unscaled.
      if (rowsDiffer)
        ScaleSelectedPaths(paths, ids, box.CenterX, box.CenterY, kFixedOne,
                           HandleScaleFactor(pointer.y, press.y, box.CenterY), copies);
      break;
    case kHandleRight:
    case kHandleLeft:
      if (columnsDiffer)
        ScaleSelectedPaths(paths, ids, box.CenterX, box.CenterY,
                           HandleScaleFactor(pointer.x, press.x, box.CenterX), kFixedOne, copies);
      break;
    case kHandleTopLeft:
    case kHandleTopRight:
    case kHandleBottomRight:
    case kHandleBottomLeft:
      if (rowsDiffer && columnsDiffer)
        ScaleSelectedPaths(paths, ids, box.CenterX, box.CenterY,
                           HandleScaleFactor(pointer.x, press.x, box.CenterX),
                           HandleScaleFactor(pointer.y, press.y, box.CenterY), copies);
      break;
    default:
      break;
  }
}

}  // namespace lentora
