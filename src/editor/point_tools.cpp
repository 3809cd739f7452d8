// The vertex tools, all reading the point map: Add Point puts a vertex into the segment under the
// pointer, Move Point drags a vertex or both ends of a segment, Delete Point takes a vertex out.
#include <algorithm>

#include "editor/path_model.h"
#include "editor/path_tool.h"

namespace lentora {

namespace {

// Every vertex tool keeps the point map live after a command.
void RestorePointMap(EditorSurface& e) {
  // Hover and press in each vertex tool read the point map, so it must match the paths again after
  // a command has changed them.
  e.BuildPointHitMap();
}

// ---- Add Point

void ChooseAddPoint(EditorSurface& e) {
  e.State.PathTool = kToolAddPoint;
  e.BuildPointHitMap();
  e.OutlineFirstSelected();
  e.State.Cursor = ToolCursor::Arrow;
  e.State.MouseDownFlag = 0;
}

// Only a segment takes a new vertex: it goes in after the segment's first end.
void HoverAddPoint(EditorSurface& e, PicturePoint p) {
  PathEditorState& s = e.State;
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  // Hit codes come in pairs per vertex: an even code 2k marks vertex k, and an odd code 2k+1 marks
  // the segment that starts at vertex k.
  const PointHit hit = ReadPointHit(e.View.Overlay, p.x, p.y);
  s.HitCode = hit.Code;
  const DepthPath* path = FindPath(e.View.Paths, hit.Id);
  if (hit.Code == kNoPointCode || hit.Code % 2 == 0 || !path) {
    s.Cursor = ToolCursor::No;
    return;
  }
  // Hovering alone replaces the selection with the path under the pointer and resets the working
  // copy DrawPoints to it.
  s.SelPathIds = {hit.Id};
  s.SelPathCopies = {*path};
  s.DrawPoints = *path;
  // The new vertex goes after the segment's first end: code 5 is the segment from vertex 2, so the
  // vertex is inserted at index 3.
  s.SelPointIndex = static_cast<uint16_t>(hit.Code / 2 + 1);
  s.Cursor = ToolCursor::Cross;
}

void PressAddPoint(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.State;
  HoverAddPoint(e, ev.P);
  if (s.Cursor != ToolCursor::Cross) return;
  // The index is clamped so that a code read from a map drawn for a longer path appends at the end
  // instead of inserting past it.
  const size_t at = std::min<size_t>(s.SelPointIndex, s.DrawPoints.size());
  s.DrawPoints.insert(s.DrawPoints.begin() + static_cast<std::ptrdiff_t>(at),
                      PicturePoint{s.HoverImgX, s.HoverImgY});
  // If the path is no longer in the list, only the working copy holds the new vertex.
  if (DepthPath* path = FindPath(e.View.Paths, s.SelPathIds[0])) *path = s.DrawPoints;
  e.BuildPointHitMap();
  OutlineCanvas c(e.View.Canvas, s.HitPenWidth);
  c.Square(PicturePoint{s.HoverImgX, s.HoverImgY}, s.HitPenWidth);
}

void MoveAddPoint(EditorSurface& e, const PointerEvent& ev) {
  HoverAddPoint(e, ev.P);
}

// ---- Move Point

void ChooseMovePoint(EditorSurface& e) {
  PathEditorState& s = e.State;
  s.PathTool = kToolMovePoint;
  e.DrawPathOverlay();
  e.BuildPointHitMap();
  // Selected paths that no longer exist are dropped first; the tool then keeps only the first
  // remaining one, since it edits one path at a time.
  PruneSelection(e.View.Paths, s.SelPathIds, s.SelPathCopies);
  if (!s.SelPathIds.empty()) {
    s.SelPathIds.resize(1);
    s.SelPathCopies.resize(1);
    e.OutlineFirstSelected();
  }
  s.Cursor = ToolCursor::Arrow;
  s.MouseDownFlag = 0;
}

void HoverMovePoint(EditorSurface& e, PicturePoint p) {
  PathEditorState& s = e.State;
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  const PointHit hit = ReadPointHit(e.View.Overlay, p.x, p.y);
  s.HitCode = hit.Code;
  // Vertex and segment codes both give the Arrow cursor here; only a code with no existing path
  // behind it is refused.
  s.Cursor = hit.Code != kNoPointCode && PathExists(e.View.Paths, hit.Id) ? ToolCursor::Arrow
                                                                          : ToolCursor::No;
}

void PressMovePoint(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.State;
  const PicturePoint p = ev.P;
  HoverMovePoint(e, p);
  if (s.Cursor != ToolCursor::Arrow) return;
  // The press point is the anchor that every later drag offset is measured from.
  s.MouseImgX = p.x;
  s.MouseImgY = p.y;
  const PointHit hit = ReadPointHit(e.View.Overlay, p.x, p.y);
  // Not null: HoverMovePoint has just checked that this id, read from the same map at the same
  // point, names an existing path.
  const DepthPath& path = *FindPath(e.View.Paths, hit.Id);
  s.SelPathIds = {hit.Id};
  s.SelPathCopies = {path};
  s.DrawPoints = path;
  s.HitCode = hit.Code;
  // Vertex code 2k and segment code 2k+1 both give k.
  s.SelPointIndex = static_cast<uint16_t>(hit.Code / 2);
  const size_t n = path.size();
  s.SelPointIds.clear();
  if (hit.Code % 2 == 0) {
    s.SelPointIds.push_back(s.SelPointIndex);
  } else {
    s.SelPointIds.push_back(s.SelPointIndex);
    // A segment drags both its ends. The segment after the last vertex closes the path, so with n
    // = 4, code 7 selects vertices 3 and 0.
    s.SelPointIds.push_back(
        static_cast<uint16_t>(s.SelPointIndex + 1u == n ? 0 : s.SelPointIndex + 1));
  }
  // Only vertices of the path are selected, also where the map was drawn for a longer one.
  std::erase_if(s.SelPointIds, [n](uint16_t k) { return k >= n; });
  e.BuildPointHitMap();
  e.DrawPathOverlay();
  // Only the squares: the first move draws the outline where the path was, and that outline
  // stays while the moved one follows the pointer.
  OutlineCanvas c(e.View.Canvas, s.HitPenWidth);
  e.DrawPointMarks(c);
  // From here MoveMovePoint drags instead of hovering, until the release clears the flag.
  s.MouseDownFlag = 1;
}

void DragMovePoint(EditorSurface& e, PicturePoint p) {
  PathEditorState& s = e.State;
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  const DepthPath* stored = e.FirstSelected();
  // Dragging needs the stored path and the working copy to have the same vertex count, since
  // offsets are applied index by index.
  if (!stored || stored->size() != s.DrawPoints.size()) return;
  OutlineCanvas c(e.View.Canvas, s.HitPenWidth);
  c.Polygon(s.DrawPoints);
  e.DrawPointMarks(c);
  for (uint16_t k : s.SelPointIds) {
    if (k >= stored->size()) continue;
    // Each vertex is its stored position plus the pointer's offset from the press point, so
    // offsets never build up over moves. Example: stored (10, 20), press (50, 50) and pointer (53,
    // 48) give (13, 18).
    s.DrawPoints[k].x = (*stored)[k].x + s.HoverImgX - s.MouseImgX;
    s.DrawPoints[k].y = (*stored)[k].y + s.HoverImgY - s.MouseImgY;
  }
  c.Polygon(s.DrawPoints);
  e.DrawPointMarks(c);
}

void MoveMovePoint(EditorSurface& e, const PointerEvent& ev) {
  if (e.State.MouseDownFlag == 0)
    HoverMovePoint(e, ev.P);
  else
    DragMovePoint(e, ev.P);
}

void ReleaseMovePoint(EditorSurface& e, const PointerEvent&) {
  PathEditorState& s = e.State;
  // Only a release that ends a drag begun on a path commits anything.
  if (s.MouseDownFlag != 1) return;
  DepthPath* stored = s.SelPathIds.empty() ? nullptr : FindPath(e.View.Paths, s.SelPathIds[0]);
  if (stored && stored->size() == s.DrawPoints.size()) {
    // Only the dragged vertices are written back into the stored path.
    for (uint16_t k : s.SelPointIds)
      if (k < stored->size()) (*stored)[k] = s.DrawPoints[k];
  }
  e.DrawPathOverlay();
  e.BuildPointHitMap();
  {
    OutlineCanvas c(e.View.Canvas, s.HitPenWidth);
    c.Polygon(s.DrawPoints);
    for (const PicturePoint& q : s.DrawPoints) c.Square(q, s.HitPenWidth);
    for (uint16_t k : s.SelPointIds)
      if (k < s.DrawPoints.size()) c.MaskSquare(s.DrawPoints[k], s.HitPenWidth);
  }
  s.MouseDownFlag = 0;
}

// The Delete Select command takes out the first selected vertex.
void DeleteSelectedPoint(EditorSurface& e) {
  PathEditorState& s = e.State;
  DepthPath* path = s.SelPathIds.empty() ? nullptr : FindPath(e.View.Paths, s.SelPathIds[0]);
  if (!path || s.SelPointIds.empty() || s.SelPointIds[0] >= path->size()) return;
  // For a selected segment this removes only its first end.
  path->erase(path->begin() + s.SelPointIds[0]);
  e.DrawPathOverlay();
  e.BuildPointHitMap();
  OutlineCanvas c(e.View.Canvas, s.HitPenWidth);
  c.Polygon(*path);
}

// ---- Delete Point

void ChooseDeletePoint(EditorSurface& e) {
  e.State.PathTool = kToolDeletePoint;
  e.DrawPathOverlay();
  e.BuildPointHitMap();
  e.OutlineFirstSelected();
  // No vertex counts as chosen until a hover finds one.
  e.State.SelPointIndex = kNoPointIndex;
}

// Only a vertex can be deleted.
void HoverDeletePoint(EditorSurface& e, PicturePoint p) {
  PathEditorState& s = e.State;
  s.HoverImgX = p.x;
  s.HoverImgY = p.y;
  const PointHit hit = ReadPointHit(e.View.Overlay, p.x, p.y);
  const DepthPath* path = FindPath(e.View.Paths, hit.Id);
  // Odd codes are segments, which this tool refuses.
  if (hit.Code == kNoPointCode || hit.Code % 2 == 1 || !path) {
    s.Cursor = ToolCursor::No;
    return;
  }
  s.SelPointIndex = static_cast<uint16_t>(hit.Code / 2);
  s.Cursor = ToolCursor::Arrow;
  s.SelPathIds = {hit.Id};
  s.SelPathCopies = {*path};
  s.DrawPoints = *path;
}

void PressDeletePoint(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.State;
  HoverDeletePoint(e, ev.P);
  // A press is ignored unless the hover left a vertex index within the working copy.
  if (s.Cursor != ToolCursor::Arrow || s.SelPointIndex >= s.DrawPoints.size()) return;
  s.DrawPoints.erase(s.DrawPoints.begin() + s.SelPointIndex);
  // The working copy, now one vertex shorter, replaces the stored path.
  if (DepthPath* path = FindPath(e.View.Paths, s.SelPathIds[0])) *path = s.DrawPoints;
  e.DrawPathOverlay();
  e.BuildPointHitMap();
  OutlineCanvas c(e.View.Canvas, s.HitPenWidth);
  c.Polygon(s.DrawPoints);
}

void MoveDeletePoint(EditorSurface& e, const PointerEvent& ev) {
  HoverDeletePoint(e, ev.P);
}

}  // namespace

// With no Release handler, releases are ignored; Add Point edits on the press alone.
const PathToolHandlers kAddPointTool{
    .Choose = ChooseAddPoint,
    .Press = PressAddPoint,
    .Move = MoveAddPoint,
    .RestoreMap = RestorePointMap,
};

const PathToolHandlers kMovePointTool{
    .Choose = ChooseMovePoint,
    .Press = PressMovePoint,
    .Move = MoveMovePoint,
    .Release = ReleaseMovePoint,
    .RestoreMap = RestorePointMap,
    .DeleteSelection = DeleteSelectedPoint,
};

const PathToolHandlers kDeletePointTool{
    .Choose = ChooseDeletePoint,
    .Press = PressDeletePoint,
    .Move = MoveDeletePoint,
    .RestoreMap = RestorePointMap,
};

}  // namespace lentora
