// The Move Line tool: a press on a path selects it (Shift adds it to the selection or takes it
// out), a drag moves the working copies of the selection, and the release stores them.
#include "editor/path_model.h"
#include "editor/path_tool.h"

namespace lentora {

namespace {

void Choose(EditorSurface& e) {
  e.State.PathTool = kToolMoveLine;
  e.DrawPathOverlay();
  e.BuildPathHitMap();
}

void Hover(EditorSurface& e, PicturePoint p) {
  PathEditorState& s = e.State;
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  const PathHit hit = ReadPathHit(e.View.Overlay, p.x, p.y);
  s.Cursor = hit.Hit && PathExists(e.View.Paths, hit.Id) ? ToolCursor::SizeAll : ToolCursor::No;
}

void Press(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.State;
  const PicturePoint p = ev.P;
  Hover(e, p);
  if (s.Cursor != ToolCursor::SizeAll) {
    e.ClearSelection();
    return;
  }
  s.MouseImgX = p.x;
  s.MouseImgY = p.y;
  const PathId picked = ReadPathHit(e.View.Overlay, p.x, p.y).Id;
  s.MouseDownFlag = 1;
  PruneSelection(e.View.Paths, s.SelPathIds, s.SelPathCopies);
  if (ev.Shift) {
    s.MouseDownFlag = 0;
    ToggleSelected(s.SelPathIds, picked);
  } else if (!IsSelected(s.SelPathIds, picked)) {
    s.SelPathIds = {picked};
  }
  s.SelPathCopies = CopySelectedPaths(e.View.Paths, s.SelPathIds);
  e.BuildPathHitMap();
}

void Drag(EditorSurface& e, PicturePoint p) {
  PathEditorState& s = e.State;
  e.OutlineCopies();
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  MoveSelectedCopies(e.View.Paths, s.SelPathIds, s.HoverImgX - s.MouseImgX,
                     s.HoverImgY - s.MouseImgY, s.SelPathCopies);
  e.OutlineCopies();
}

void Move(EditorSurface& e, const PointerEvent& ev) {
  if (e.State.MouseDownFlag == 0)
    Hover(e, ev.P);
  else
    Drag(e, ev.P);
}

void Release(EditorSurface& e, const PointerEvent&) {
  PathEditorState& s = e.State;
  if (s.MouseDownFlag == 1) {
    CommitSelectedCopies(e.View.Paths, s.SelPathIds, s.SelPathCopies);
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
  PathEditorState& s = e.State;
  PruneSelection(e.View.Paths, s.SelPathIds, s.SelPathCopies);
  if (s.SelPathIds.empty()) return;
  DeleteSelectedPaths(e.View.Paths, s.SelPathIds, s.SelPathCopies);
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
