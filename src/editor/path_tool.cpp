#include "editor/path_tool.h"

#include "editor/path_editor_state.h"

namespace lentora {

namespace {

// The release that follows the double click which ended the free transform: the selection is
// picked up again by the Move Line tool.
void PickMoveLine(EditorSurface& e, const PointerEvent&) {
  e.State.PathTool = kToolMoveLine;
  e.BuildPathHitMap();  // the map the Move Line tool reads
}

const PathToolHandlers kNoTool{.Release = PickMoveLine};
const PathToolHandlers kUnknownTool{};

}  // namespace

const PathToolHandlers& ToolHandlers(uint8_t tool) {
  switch (tool) {
    case kToolNone:
      return kNoTool;
    case kToolDrawLine:
      return kDrawLineTool;
    case kToolAddPoint:
      return kAddPointTool;
    case kToolFreeTransform:
      return kFreeTransformTool;
    case kToolMoveLine:
      return kMoveLineTool;
    case kToolMovePoint:
      return kMovePointTool;
    case kToolDeletePoint:
      return kDeletePointTool;
    default:
      return kUnknownTool;
  }
}

}  // namespace lentora
