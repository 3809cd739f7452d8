/*
 * Routes the DrawLine tab's mouse, key and command calls to the path model and the tools. Mouse
 * events are mapped to preview pixels and handed to the active tool's handler table, where a
 * missing handler means the tool ignores that event. Commands change View.Paths, then redraw the
 * overlay, rebuild the path map and restore the active tool's map; several finish by choosing Move
 * Line and raising flags in Effects for the window to act on.
 */
#include "editor/path_editor.h"

#include "editor/level_moves.h"
#include "editor/path_clipboard.h"
#include "editor/path_model.h"
#include "editor/path_tool.h"

namespace lentora {

// ---- The dispatcher: every event goes to the active tool, which may ignore it

void PathEditor::RestoreToolMap() {
  const PathToolHandlers& tool = ToolHandlers(State.PathTool);
  if (tool.RestoreMap) tool.RestoreMap(*this);
}

void PathEditor::MouseDown(Qt::MouseButton button, bool shift, int x, int y) {
  const PathToolHandlers& tool = ToolHandlers(State.PathTool);
  // Map converts the control point to preview pixels; the event keeps both the control and the
  // mapped point.
  if (tool.Press) tool.Press(*this, PointerEvent{button, shift, x, y, Map(x, y)});
}

void PathEditor::MouseMove(bool shift, int x, int y) {
  const PathToolHandlers& tool = ToolHandlers(State.PathTool);
  if (tool.Move) tool.Move(*this, PointerEvent{Qt::NoButton, shift, x, y, Map(x, y)});
}

void PathEditor::MouseUp(Qt::MouseButton button, bool shift, int x, int y) {
  const PathToolHandlers& tool = ToolHandlers(State.PathTool);
  if (tool.Release) tool.Release(*this, PointerEvent{button, shift, x, y, Map(x, y)});
}

void PathEditor::DoubleClick() {
  const PathToolHandlers& tool = ToolHandlers(State.PathTool);
  if (tool.DoubleClick) tool.DoubleClick(*this);
}

void PathEditor::EnterKey() {
  const PathToolHandlers& tool = ToolHandlers(State.PathTool);
  if (tool.EnterKey) tool.EnterKey(*this);
}

void PathEditor::DeleteSelect() {
  const PathToolHandlers& tool = ToolHandlers(State.PathTool);
  if (tool.DeleteSelection) tool.DeleteSelection(*this);
}

// ---- Tool buttons

void PathEditor::ChooseDrawLine() {
  kDrawLineTool.Choose(*this);
}

void PathEditor::ChooseAddPoint() {
  kAddPointTool.Choose(*this);
}

void PathEditor::ChooseDeletePoint() {
  kDeletePointTool.Choose(*this);
}

void PathEditor::ChooseMoveLine() {
  kMoveLineTool.Choose(*this);
}

void PathEditor::ChooseMovePoint() {
  kMovePointTool.Choose(*this);
}

void PathEditor::FreeTransform() {
  kFreeTransformTool.Choose(*this);
}

// ---- Commands

void PathEditor::Undo() {
  UndoLastVertex(*this);
}

void PathEditor::SelectAll() {
  Effects.MoveLineButton = true;
  State.SelPathIds = AllPathIds(View.Paths);
  // Copies are taken in step with the ids so the Move Line drag can index them together.
  State.SelPathCopies = CopySelectedPaths(View.Paths, State.SelPathIds);
  BuildPathHitMap();
  ShowPlainPicture();
  RefreshPenWidth();
  {
    OutlineCanvas c(View.Canvas, State.HitPenWidth);
    for (PathId id : State.SelPathIds)
      if (const DepthPath* path = FindPath(View.Paths, id)) c.Polygon(*path);
  }
  // The tool is switched directly rather than through ChooseMoveLine; a zero MouseDownFlag makes
  // the next pointer move a hover, not a drag.
  State.PathTool = kToolMoveLine;
  State.MouseDownFlag = 0;
}

void PathEditor::Copy() {
  CopyPathsToClipboard(View.Paths, State.SelPathIds, {State.ClipboardPaths, State.ClipboardLevels});
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::Cut() {
  CutPathsToClipboard(View.Paths, State.SelPathIds, State.SelPathCopies,
                      {State.ClipboardPaths, State.ClipboardLevels});
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::Paste() {
  State.SelPathIds =
      PastePathsFromClipboard(View.Paths, State.ClipboardPaths, State.ClipboardLevels);
  // One empty copy per pasted name keeps SelPathCopies the same length as SelPathIds.
  State.SelPathCopies.assign(State.SelPathIds.size(), DepthPath());
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::MoveLevel(int step) {
  // Pruning first means MoveSelectedPaths only sees names of existing paths, each once.
  PruneSelection(View.Paths, State.SelPathIds, State.SelPathCopies);
  if (State.SelPathIds.empty()) {
    // Nothing to move, but the levels are compacted all the same; the maps then follow the
    // renumbered paths.
    const int before = TotalPathCount(View.Paths);
    // Compacting can drop paths of fewer than 3 vertices; the redraw is skipped when none went.
    CompactPaths(View.Paths);
    if (TotalPathCount(View.Paths) == before) return;
    DrawPathOverlay();
    BuildPathHitMap();
    RestoreToolMap();
    return;
  }
  // Each refused move adds one beep for the window to play.
  Effects.Beeps += MoveSelectedPaths(View.Paths, State.SelPathIds, State.SelPathCopies, step);
  if (!State.SelPathIds.empty()) {
    State.OrderLevel = State.SelPathIds[0].level;
    Effects.OrderLevelChanged = true;
  }
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::DeleteLine() {
  if (!DeleteLastPath(View.Paths, State.OrderLevel)) return;
  // Removing the level's last path can leave a selection entry naming an index that no longer
  // exists.
  PruneSelection(View.Paths, State.SelPathIds, State.SelPathCopies);
  DrawPathOverlay();
  BuildPathHitMap();
  RestoreToolMap();
}

void PathEditor::DeleteLevel() {
  ClearLevel(View.Paths, State.OrderLevel);
  PruneSelection(View.Paths, State.SelPathIds, State.SelPathCopies);
  DrawPathOverlay();
  BuildPathHitMap();
  RestoreToolMap();
}

void PathEditor::DeleteAll() {
  // A fresh set of kDepthLevels empty levels; the selection and the vertex selection are emptied
  // since every name they held is gone.
  View.Paths = LayerPaths(kDepthLevels);
  ClearSelection();
  State.SelPointIds.clear();
}

}  // namespace lentora
