// The Draw Line tool: each left click adds a vertex and a rubber band follows the pointer from the
// last one; a right click adds the last vertex and ends the path on the Order level.
#include "editor/path_model.h"
#include "editor/path_tool.h"

namespace lentora {

namespace {

void Choose(EditorSurface& e) {
  e.State.PathTool = kToolDrawLine;
  e.State.Cursor = ToolCursor::Cross;
}

void Press(EditorSurface& e, const PointerEvent&) {
  e.State.MouseDownFlag = 1;
}

void Move(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.State;
  if (s.DrawPointCount < 1) return;
  OutlineCanvas c(e.View.Canvas, HitPenWidthFor(e.View.Mapping.Zoom));
  c.Line(s.LastPoint, s.RubberEnd);
  const PicturePoint snapped = e.Map(ev.X, SnapRubberY(ev.Y, e.View.ControlHeight));
  s.MouseImgX = snapped.x;
  s.MouseImgY = snapped.y;
  s.RubberEnd = snapped;
  c.Line(s.LastPoint, s.RubberEnd);
}

void Release(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.State;
  if (s.MouseDownFlag != 1) return;
  const PicturePoint p = ev.P;
  s.MouseImgX = p.x;
  s.MouseImgY = p.y;
  s.DrawPointCount += 1;
  s.DrawPoints.resize(static_cast<size_t>(s.DrawPointCount));
  s.DrawPoints.back() = p;
  s.LastPoint = s.RubberEnd = p;
  if (ev.Button != Qt::RightButton) return;
  PathId id;
  if (s.DrawPointCount > 2 && AppendPath(e.View.Paths, s.OrderLevel, s.DrawPoints, &id)) {
    s.LevelPathCount = static_cast<uint8_t>(e.View.Paths[s.OrderLevel].size());
    s.SelPathIds = {id};
    s.SelPathCopies = {s.DrawPoints};
  } else {
    e.ClearSelection();  // nothing was added, so nothing new is selected
  }
  e.DrawPathOverlay();
  s.DrawPointCount = 0;
  s.DrawPoints.clear();
  s.MouseDownFlag = 0;
}

// The overlay took the path being drawn off the picture: draw it and the rubber band again.
void RestoreMap(EditorSurface& e) {
  const PathEditorState& s = e.State;
  if (s.DrawPointCount <= 0) return;
  OutlineCanvas c(e.View.Canvas, s.HitPenWidth);
  c.Polyline(s.DrawPoints);
  c.Line(s.LastPoint, s.RubberEnd);
}

}  // namespace

const PathToolHandlers kDrawLineTool{
    .Choose = Choose,
    .Press = Press,
    .Move = Move,
    .Release = Release,
    .RestoreMap = RestoreMap,
};

void UndoLastVertex(EditorSurface& e) {
  PathEditorState& s = e.State;
  s.DrawPointCount = static_cast<int32_t>(s.DrawPoints.size());
  if (s.DrawPointCount == 0) return;
  s.DrawPoints.pop_back();
  s.DrawPointCount -= 1;
  e.DrawPathOverlay();
  if (s.DrawPoints.empty()) return;
  OutlineCanvas c(e.View.Canvas, s.HitPenWidth);
  c.Polyline(s.DrawPoints);
  s.LastPoint = s.RubberEnd = s.DrawPoints.back();
}

}  // namespace lentora
