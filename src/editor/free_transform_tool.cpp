// The Free Transform tool: the selection in a box with handles; a drag inside the box moves the
// working copies, a drag on an edge or corner scales them (see free_transform.h), the release
// stores them. A double click ends the tool; Enter shows the tinted paths again and keeps it.
#include "editor/free_transform.h"
#include "editor/path_model.h"
#include "editor/path_tool.h"

namespace lentora {

namespace {

// The Free Transform command: starts on a selection whose first path has a vertex.
void Choose(EditorSurface& e) {
  PathEditorState& s = e.State;
  PruneSelection(e.View.Paths, s.SelPathIds, s.SelPathCopies);
  if (s.SelPathIds.empty()) return;
  LevelPaths copies = CopySelectedPaths(e.View.Paths, s.SelPathIds);
  if (!lentora::CalcSelectionBounds(copies)) return;  // a first path without vertices
  s.PathTool = kToolFreeTransform;
  s.MouseDownFlag = 0;
  e.ShowPlainPicture();
  e.RefreshPenWidth();
  s.SelPathCopies = std::move(copies);
  e.CalcSelectionBounds();
  e.BuildHandleHitMap();
  e.DrawTransformFrame();
}

void Press(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.State;
  s.MouseImgX = ev.P.x;
  s.MouseImgY = ev.P.y;
  s.HandleCode = ReadHandleCode(e.View.Overlay, ev.P.x, ev.P.y);
  s.MouseDownFlag = 1;
}

void Hover(EditorSurface& e, PicturePoint p) {
  PathEditorState& s = e.State;
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  s.HandleCode = ReadHandleCode(e.View.Overlay, p.x, p.y);
  s.Cursor = HandleCursor(s.HandleCode);
}

void Drag(EditorSurface& e, PicturePoint p) {
  PathEditorState& s = e.State;
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  e.DrawTransformFrame();
  TransformSelection(e.View.Paths, s.SelPathIds, s.HandleCode, s.Xform,
                     PicturePoint{s.MouseImgX, s.MouseImgY}, p, s.SelPathCopies);
  e.CalcSelectionBounds();
  e.DrawTransformFrame();
}

void Move(EditorSurface& e, const PointerEvent& ev) {
  if (e.State.MouseDownFlag == 0)
    Hover(e, ev.P);
  else
    Drag(e, ev.P);
}

void Release(EditorSurface& e, const PointerEvent&) {
  PathEditorState& s = e.State;
  CommitSelectedCopies(e.View.Paths, s.SelPathIds, s.SelPathCopies);
  e.CalcSelectionBounds();
  e.BuildHandleHitMap();
  s.MouseDownFlag = 0;
}

void DoubleClick(EditorSurface& e) {
  e.DrawPathOverlay();
  e.BuildPathHitMap();
  e.State.PathTool = kToolNone;
}

void RestoreMap(EditorSurface& e) {
  PathEditorState& s = e.State;
  PruneSelection(e.View.Paths, s.SelPathIds, s.SelPathCopies);
  if (s.MouseDownFlag == 0) s.SelPathCopies = CopySelectedPaths(e.View.Paths, s.SelPathIds);
  if (s.SelPathIds.empty() || !e.CalcSelectionBounds()) {
    s.PathTool = kToolNone;  // nothing left to transform: ends as a double click does
    s.MouseDownFlag = 0;
    return;
  }
  e.BuildHandleHitMap();
  e.DrawTransformFrame();
}

// The tinted paths are shown again; the handles stay live on the new picture.
void EnterKey(EditorSurface& e) {
  e.DrawPathOverlay();
  e.BuildPathHitMap();
  RestoreMap(e);
}

}  // namespace

const PathToolHandlers kFreeTransformTool{
    .Choose = Choose,
    .Press = Press,
    .Move = Move,
    .Release = Release,
    .DoubleClick = DoubleClick,
    .EnterKey = EnterKey,
    .RestoreMap = RestoreMap,
};

}  // namespace lentora
