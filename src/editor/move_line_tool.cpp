// The Move Line tool: a press on a path selects it (Shift adds it to the selection or takes it
// out), a drag moves the working copies of the selection, and the release stores them.
#include "editor/path_model.h"
#include "editor/path_tool.h"

namespace lentora {

namespace {

void Choose(EditorSurface& e) {
  e.S.PathTool = kToolMoveLine;
  e.DrawPathOverlay();
  e.BuildPathHitMap();
}

void Hover(EditorSurface& e, TPoint p) {
  PathEditorState& s = e.S;
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  const PathHit hit = ReadPathHit(e.V.Overlay, p.x, p.y);
  s.Cursor = hit.Hit && PathExists(e.V.Paths, hit.Id) ? ToolCursor::SizeAll : ToolCursor::No;
}

void Press(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.S;
  const TPoint p = ev.P;
  Hover(e, p);
  if (s.Cursor != ToolCursor::SizeAll) {
    e.ClearSelection();
    return;
  }
  s.MouseImgX = p.x;
  s.MouseImgY = p.y;
  const TPathId picked = ReadPathHit(e.V.Overlay, p.x, p.y).Id;
  s.MouseDownFlag = 1;
  PruneSelection(e.V.Paths, s.SelPathIds, s.SelPathCopies);
  if (ev.Shift) {
    s.MouseDownFlag = 0;
    ToggleSelected(s.SelPathIds, picked);
  } else if (!IsSelected(s.SelPathIds, picked)) {
    s.SelPathIds = {picked};
  }
  s.SelPathCopies = CopySelectedPaths(e.V.Paths, s.SelPathIds);
  e.BuildPathHitMap();
}

void Drag(EditorSurface& e, TPoint p) {
  PathEditorState& s = e.S;
  e.OutlineCopies();
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  MoveSelectedCopies(e.V.Paths, s.SelPathIds, s.HoverImgX - s.MouseImgX, s.HoverImgY - s.MouseImgY,
                     s.SelPathCopies);
  e.OutlineCopies();
}

void Move(EditorSurface& e, const PointerEvent& ev) {
  if (e.S.MouseDownFlag == 0)
    Hover(e, ev.P);
  else
    Drag(e, ev.P);
}

void Release(EditorSurface& e, const PointerEvent&) {
  PathEditorState& s = e.S;
  if (s.MouseDownFlag == 1) {
    CommitSelectedCopies(e.V.Paths, s.SelPathIds, s.SelPathCopies);
    s.MouseDownFlag = 0;
  }
  e.DrawPathOverlay();
  e.BuildPathHitMap();
  e.OutlineCopies();
  if (!s.SelPathIds.empty()) {
    s.OrderLevel = s.SelPathIds[0].level;
    e.Effects.OrderLevelChanged = true;
  }
}

void DeleteSelection(EditorSurface& e) {
  PathEditorState& s = e.S;
  PruneSelection(e.V.Paths, s.SelPathIds, s.SelPathCopies);
  if (s.SelPathIds.empty()) return;
  DeleteSelectedPaths(e.V.Paths, s.SelPathIds, s.SelPathCopies);
  e.DrawPathOverlay();
  e.BuildPathHitMap();
}

}  // namespace

const PathToolHandlers kMoveLineTool{
    .Choose = Choose,
    .Press = Press,
    .Move = Move,
    .Release = Release,
    .DeleteSelection = DeleteSelection,
};

}  // namespace lentora
