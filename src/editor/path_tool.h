// The path tools, one file each, and the dispatcher that hands the picture's mouse to the active
// tool. A tool is a table of handlers; a handler it leaves empty means the tool ignores that
// event.
//
//   draw_line_tool.cpp       Draw Line: left clicks add vertices, a right click ends the path
//   move_line_tool.cpp       Move Line: pick, Shift-pick and drag whole paths
//   point_tools.cpp          Add Point, Move Point, Delete Point: the vertices of one path
//   free_transform_tool.cpp  Free Transform: move and scale the selection by its handles
#pragma once

#include <Qt>
#include <cstdint>

#include "editor/editor_surface.h"
#include "shared/layer.h"

namespace lentora {

// One event of the picture's mouse.
struct PointerEvent {
  Qt::MouseButton Button = Qt::NoButton;
  bool Shift = false;
  int X = 0, Y = 0;  // the point in the picture control
  PicturePoint P;    // the same point in preview pixels
};

struct PathToolHandlers {
  // The tool button: makes the tool the active one and shows what it works on. The free
  // transform starts only on a selection with a vertex.
  void (*Choose)(EditorSurface&) = nullptr;
  void (*Press)(EditorSurface&, const PointerEvent&) = nullptr;
  void (*Move)(EditorSurface&, const PointerEvent&) = nullptr;
  void (*Release)(EditorSurface&, const PointerEvent&) = nullptr;
  void (*DoubleClick)(EditorSurface&) = nullptr;
  void (*EnterKey)(EditorSurface&) = nullptr;
  // After a command rebuilt the overlay and the path map: the tool's own map and marks.
  void (*RestoreMap)(EditorSurface&) = nullptr;
  // The Delete Select command.
  void (*DeleteSelection)(EditorSurface&) = nullptr;
};

extern const PathToolHandlers kDrawLineTool;
extern const PathToolHandlers kMoveLineTool;
extern const PathToolHandlers kAddPointTool;
extern const PathToolHandlers kMovePointTool;
extern const PathToolHandlers kDeletePointTool;
extern const PathToolHandlers kFreeTransformTool;

// The handlers of the tool with this id. With no tool active (after a double click ended the free
// transform) a release picks the Move Line tool; an unknown id ignores everything.
const PathToolHandlers& ToolHandlers(uint8_t tool);

// Takes the last vertex off the path being drawn.
void UndoLastVertex(EditorSurface& e);

}  // namespace lentora
