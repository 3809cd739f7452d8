// The Draw Line tool: each left click adds a vertex and a rubber band follows the pointer from the
// last one; a right click adds the last vertex and ends the path on the Order level.
#include "editor/path_model.h"
#include "editor/path_tool.h"

namespace lentora {

namespace {

void Choose(EditorSurface& e) {
  e.S.PathTool = kToolDrawLine;
  e.S.Cursor = ToolCursor::Cross;
}

void Press(EditorSurface& e, const PointerEvent&) {
  e.S.MouseDownFlag = 1;
}

void Move(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.S;
  if (s.DrawPointCount < 1) return;
  OutlineCanvas c(e.V.Canvas, HitPenWidthFor(e.V.Mapping.Zoom));
  c.Line(s.LastPoint, s.RubberEnd);
  const TPoint snapped = e.Map(ev.X, SnapRubberY(ev.Y, e.V.ControlHeight));
  s.MouseImgX = snapped.x;
  s.MouseImgY = snapped.y;
  s.RubberEnd = snapped;
  c.Line(s.LastPoint, s.RubberEnd);
}

void Release(EditorSurface& e, const PointerEvent& ev) {
  PathEditorState& s = e.S;
  if (s.MouseDownFlag != 1) return;
  const TPoint p = ev.P;
  s.MouseImgX = p.x;
  s.MouseImgY = p.y;
  s.DrawPointCount += 1;
  s.DrawPoints.resize(static_cast<size_t>(s.DrawPointCount));
  s.DrawPoints.back() = p;
  s.LastPoint = s.RubberEnd = p;
  if (ev.Button != Qt::RightButton) return;
  TPathId id;
  if (s.DrawPointCount > 2 && AppendPath(e.V.Paths, s.OrderLevel, s.DrawPoints, &id)) {
    s.LevelPathCount = static_cast<uint8_t>(e.V.Paths[s.OrderLevel].size());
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
  const PathEditorState& s = e.S;
  if (s.DrawPointCount <= 0) return;
  OutlineCanvas c(e.V.Canvas, s.HitPenWidth);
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
  PathEditorState& s = e.S;
  s.DrawPointCount = static_cast<int32_t>(s.DrawPoints.size());
  if (s.DrawPointCount == 0) return;
  s.DrawPoints.pop_back();
  s.DrawPointCount -= 1;
  e.DrawPathOverlay();
  if (s.DrawPoints.empty()) return;
  OutlineCanvas c(e.V.Canvas, s.HitPenWidth);
  c.Polyline(s.DrawPoints);
  s.LastPoint = s.RubberEnd = s.DrawPoints.back();
}

}  // namespace lentora
