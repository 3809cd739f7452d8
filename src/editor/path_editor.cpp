#include "editor/path_editor.h"

#include "editor/level_moves.h"
#include "editor/path_clipboard.h"
#include "editor/path_model.h"
#include "editor/path_tool.h"

namespace lentora {

// ---- The dispatcher: every event goes to the active tool, which may ignore it

void PathEditor::RestoreToolMap() {
  const PathToolHandlers& tool = ToolHandlers(S.PathTool);
  if (tool.RestoreMap) tool.RestoreMap(*this);
}

void PathEditor::MouseDown(Qt::MouseButton button, bool shift, int x, int y) {
  const PathToolHandlers& tool = ToolHandlers(S.PathTool);
  if (tool.Press) tool.Press(*this, PointerEvent{button, shift, x, y, Map(x, y)});
}

void PathEditor::MouseMove(bool shift, int x, int y) {
  const PathToolHandlers& tool = ToolHandlers(S.PathTool);
  if (tool.Move) tool.Move(*this, PointerEvent{Qt::NoButton, shift, x, y, Map(x, y)});
}

void PathEditor::MouseUp(Qt::MouseButton button, bool shift, int x, int y) {
  const PathToolHandlers& tool = ToolHandlers(S.PathTool);
  if (tool.Release) tool.Release(*this, PointerEvent{button, shift, x, y, Map(x, y)});
}

void PathEditor::DoubleClick() {
  const PathToolHandlers& tool = ToolHandlers(S.PathTool);
  if (tool.DoubleClick) tool.DoubleClick(*this);
}

void PathEditor::EnterKey() {
  const PathToolHandlers& tool = ToolHandlers(S.PathTool);
  if (tool.EnterKey) tool.EnterKey(*this);
}

void PathEditor::DeleteSelect() {
  const PathToolHandlers& tool = ToolHandlers(S.PathTool);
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
  S.SelPathIds = AllPathIds(V.Paths);
  S.SelPathCopies = CopySelectedPaths(V.Paths, S.SelPathIds);
  BuildPathHitMap();
  ShowPlainPicture();
  RefreshPenWidth();
  {
    OutlineCanvas c(V.Canvas, S.HitPenWidth);
    for (TPathId id : S.SelPathIds)
      if (const Tline* path = FindPath(V.Paths, id)) c.Polygon(*path);
  }
  S.PathTool = kToolMoveLine;
  S.MouseDownFlag = 0;
}

void PathEditor::Copy() {
  CopyPathsToClipboard(V.Paths, S.SelPathIds, {S.ClipboardPaths, S.ClipboardLevels});
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::Cut() {
  CutPathsToClipboard(V.Paths, S.SelPathIds, S.SelPathCopies,
                      {S.ClipboardPaths, S.ClipboardLevels});
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::Paste() {
  S.SelPathIds = PastePathsFromClipboard(V.Paths, S.ClipboardPaths, S.ClipboardLevels);
  S.SelPathCopies.assign(S.SelPathIds.size(), Tline());
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::MoveLevel(int step) {
  PruneSelection(V.Paths, S.SelPathIds, S.SelPathCopies);
  if (S.SelPathIds.empty()) {
    // Nothing to move, but the levels are compacted all the same; the maps then follow the
    // renumbered paths.
    const int before = TotalPathCount(V.Paths);
    CompactPaths(V.Paths);
    if (TotalPathCount(V.Paths) == before) return;
    DrawPathOverlay();
    BuildPathHitMap();
    RestoreToolMap();
    return;
  }
  Effects.Beeps += MoveSelectedPaths(V.Paths, S.SelPathIds, S.SelPathCopies, step);
  if (!S.SelPathIds.empty()) {
    S.OrderLevel = S.SelPathIds[0].level;
    Effects.OrderLevelChanged = true;
  }
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::DeleteLine() {
  if (!DeleteLastPath(V.Paths, S.OrderLevel)) return;
  PruneSelection(V.Paths, S.SelPathIds, S.SelPathCopies);
  DrawPathOverlay();
  BuildPathHitMap();
  RestoreToolMap();
}

void PathEditor::DeleteLevel() {
  ClearLevel(V.Paths, S.OrderLevel);
  PruneSelection(V.Paths, S.SelPathIds, S.SelPathCopies);
  DrawPathOverlay();
  BuildPathHitMap();
  RestoreToolMap();
}

void PathEditor::DeleteAll() {
  V.Paths = Tnlayer(kDepthLevels);
  ClearSelection();
  S.SelPointIds.clear();
}

}  // namespace lentora
