#include "editor/path_editor.h"

#include <algorithm>

#include "editor/free_transform.h"
#include "editor/level_moves.h"
#include "editor/path_clipboard.h"
#include "editor/path_model.h"
#include "shared/display_conversion.h"

namespace lentora {

namespace {

QImage PlainImage(Bitmap& picture) {
  if (picture.Format() != PixelFormat::Bit24) ConvertToRgb24(picture, picture);
  if (picture.Empty() || picture.Format() != PixelFormat::Bit24) return QImage();
  return picture.AsImage().copy();
}

}  // namespace

// ---- The overlay and the maps

void PathEditor::RefreshPenWidth() {
  s_.HitPenWidth = HitPenWidthFor(v_.Mapping.Zoom);
}

void PathEditor::DrawPathOverlay() {
  RefreshPenWidth();
  if (v_.Composed.Format() != PixelFormat::Bit24) ConvertToRgb24(v_.Composed, v_.Composed);
  BuildTintMask(v_.Overlay, Width(), Height(), v_.Paths, v_.Shown, s_.HitPenWidth);
  v_.Canvas = TintPicture(v_.Composed, v_.Overlay);
}

void PathEditor::BuildPathHitMap() {
  lentora::BuildPathHitMap(v_.Overlay, Width(), Height(), v_.Paths,
                           HitPenWidthFor(v_.Mapping.Zoom));
}

void PathEditor::BuildPointHitMap() {
  RefreshPenWidth();
  lentora::BuildPointHitMap(v_.Overlay, Width(), Height(), v_.Paths, s_.HitPenWidth);
}

void PathEditor::BuildHandleHitMap() {
  lentora::BuildHandleHitMap(v_.Overlay, Width(), Height(), s_.Xform, s_.HitPenWidth);
}

void PathEditor::DrawTransformFrame() {
  RefreshPenWidth();
  lentora::DrawTransformFrame(v_.Canvas, s_.SelPathCopies, s_.Xform, s_.HitPenWidth);
}

bool PathEditor::CalcSelectionBounds() {
  const std::optional<XformBox> box = lentora::CalcSelectionBounds(s_.SelPathCopies);
  if (box) s_.Xform = *box;
  return box.has_value();
}

void PathEditor::ShowPlainPicture() {
  v_.Canvas = PlainImage(v_.Composed);
}

void PathEditor::RestoreToolMap() {
  switch (s_.PathTool) {
    case kToolAddPoint:
    case kToolMovePoint:
    case kToolDeletePoint:
      BuildPointHitMap();
      break;
    case kToolFreeTransform:
      PruneSelection(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
      if (s_.MouseDownFlag == 0) s_.SelPathCopies = CopySelectedPaths(v_.Paths, s_.SelPathIds);
      if (s_.SelPathIds.empty() || !CalcSelectionBounds()) {
        s_.PathTool = kToolNone;  // nothing left to transform: ends as a double click does
        s_.MouseDownFlag = 0;
        break;
      }
      BuildHandleHitMap();
      DrawTransformFrame();
      break;
    case kToolDrawLine:
      // The overlay took the path being drawn off the picture: draw it and the rubber band again.
      if (s_.DrawPointCount > 0) {
        OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
        c.Polyline(s_.DrawPoints);
        c.Line(s_.LastPoint, s_.RubberEnd);
      }
      break;
    default:
      break;
  }
}

// ---- Selection helpers

const Tline* PathEditor::FirstSelected() const {
  return s_.SelPathIds.empty() ? nullptr : FindPath(v_.Paths, s_.SelPathIds[0]);
}

void PathEditor::OutlineFirstSelected() {
  OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
  if (const Tline* first = FirstSelected()) c.Polygon(*first);
}

void PathEditor::OutlineCopies() {
  OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
  for (const Tline& copy : s_.SelPathCopies) c.Polygon(copy);
}

void PathEditor::DrawPointMarks(OutlineCanvas& c) {
  for (uint16_t k : s_.SelPointIds)
    if (k < s_.DrawPoints.size()) c.Square(s_.DrawPoints[k], s_.HitPenWidth);
}

void PathEditor::ClearSelection() {
  s_.SelPathIds.clear();
  s_.SelPathCopies.clear();
}

// ---- Tool buttons

void PathEditor::ChooseDrawLine() {
  s_.PathTool = kToolDrawLine;
  s_.Cursor = ToolCursor::Cross;
}

void PathEditor::ChooseAddPoint() {
  s_.PathTool = kToolAddPoint;
  BuildPointHitMap();
  OutlineFirstSelected();
  s_.Cursor = ToolCursor::Arrow;
  s_.MouseDownFlag = 0;
}

void PathEditor::ChooseDeletePoint() {
  s_.PathTool = kToolDeletePoint;
  DrawPathOverlay();
  BuildPointHitMap();
  OutlineFirstSelected();
  s_.SelPointIndex = kNoPointIndex;
}

void PathEditor::ChooseMoveLine() {
  s_.PathTool = kToolMoveLine;
  DrawPathOverlay();
  BuildPathHitMap();
}

void PathEditor::ChooseMovePoint() {
  s_.PathTool = kToolMovePoint;
  DrawPathOverlay();
  BuildPointHitMap();
  PruneSelection(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
  if (!s_.SelPathIds.empty()) {
    s_.SelPathIds.resize(1);
    s_.SelPathCopies.resize(1);
    OutlineFirstSelected();
  }
  s_.Cursor = ToolCursor::Arrow;
  s_.MouseDownFlag = 0;
}

// ---- Hovering: what lies under the pointer, and the cursor that tells it

void PathEditor::HoverAddPoint(TPoint p) {
  s_.HoverImgX = p.x;
  s_.HoverImgY = p.y;
  const PointHit hit = ReadPointHit(v_.Overlay, p.x, p.y);
  s_.HitCode = hit.Code;
  const Tline* path = FindPath(v_.Paths, hit.Id);
  if (hit.Code == kNoPointCode || hit.Code % 2 == 0 || !path) {
    s_.Cursor = ToolCursor::No;
    return;
  }
  s_.SelPathIds = {hit.Id};
  s_.SelPathCopies = {*path};
  s_.DrawPoints = *path;
  s_.SelPointIndex = static_cast<uint16_t>(hit.Code / 2 + 1);
  s_.Cursor = ToolCursor::Cross;
}

void PathEditor::HoverMoveLine(TPoint p) {
  s_.HoverImgX = p.x;
  s_.HoverImgY = p.y;
  const PathHit hit = ReadPathHit(v_.Overlay, p.x, p.y);
  s_.Cursor = hit.Hit && PathExists(v_.Paths, hit.Id) ? ToolCursor::SizeAll : ToolCursor::No;
}

void PathEditor::HoverMovePoint(TPoint p) {
  s_.HoverImgX = p.x;
  s_.HoverImgY = p.y;
  const PointHit hit = ReadPointHit(v_.Overlay, p.x, p.y);
  s_.HitCode = hit.Code;
  s_.Cursor =
      hit.Code != kNoPointCode && PathExists(v_.Paths, hit.Id) ? ToolCursor::Arrow : ToolCursor::No;
}

void PathEditor::HoverDeletePoint(TPoint p) {
  s_.HoverImgX = p.x;
  s_.HoverImgY = p.y;
  const PointHit hit = ReadPointHit(v_.Overlay, p.x, p.y);
  const Tline* path = FindPath(v_.Paths, hit.Id);
  if (hit.Code == kNoPointCode || hit.Code % 2 == 1 || !path) {
    s_.Cursor = ToolCursor::No;
    return;
  }
  s_.SelPointIndex = static_cast<uint16_t>(hit.Code / 2);
  s_.Cursor = ToolCursor::Arrow;
  s_.SelPathIds = {hit.Id};
  s_.SelPathCopies = {*path};
  s_.DrawPoints = *path;
}

void PathEditor::HoverTransform(TPoint p) {
  s_.HoverImgX = p.x;
  s_.HoverImgY = p.y;
  s_.HandleCode = ReadHandleCode(v_.Overlay, p.x, p.y);
  s_.Cursor = HandleCursor(s_.HandleCode);
}

// ---- Mouse

void PathEditor::MouseDown(Qt::MouseButton, bool shift, int x, int y) {
  const TPoint p = Map(x, y);
  switch (s_.PathTool) {
    case kToolDrawLine:
      s_.MouseDownFlag = 1;
      break;
    case kToolAddPoint: {
      HoverAddPoint(p);
      if (s_.Cursor != ToolCursor::Cross) break;
      const size_t at = std::min<size_t>(s_.SelPointIndex, s_.DrawPoints.size());
      s_.DrawPoints.insert(s_.DrawPoints.begin() + static_cast<std::ptrdiff_t>(at),
                           TPoint{s_.HoverImgX, s_.HoverImgY});
      if (Tline* path = FindPath(v_.Paths, s_.SelPathIds[0])) *path = s_.DrawPoints;
      BuildPointHitMap();
      OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
      c.Square(TPoint{s_.HoverImgX, s_.HoverImgY}, s_.HitPenWidth);
      break;
    }
    case kToolFreeTransform:
      s_.MouseImgX = p.x;
      s_.MouseImgY = p.y;
      s_.HandleCode = ReadHandleCode(v_.Overlay, p.x, p.y);
      s_.MouseDownFlag = 1;
      break;
    case kToolMoveLine:
      PressMoveLine(p, shift);
      break;
    case kToolMovePoint:
      PressMovePoint(p);
      break;
    case kToolDeletePoint: {
      HoverDeletePoint(p);
      if (s_.Cursor != ToolCursor::Arrow || s_.SelPointIndex >= s_.DrawPoints.size()) break;
      s_.DrawPoints.erase(s_.DrawPoints.begin() + s_.SelPointIndex);
      if (Tline* path = FindPath(v_.Paths, s_.SelPathIds[0])) *path = s_.DrawPoints;
      DrawPathOverlay();
      BuildPointHitMap();
      OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
      c.Polygon(s_.DrawPoints);
      break;
    }
    default:
      break;
  }
}

void PathEditor::PressMoveLine(TPoint p, bool shift) {
  HoverMoveLine(p);
  if (s_.Cursor != ToolCursor::SizeAll) {
    ClearSelection();
    return;
  }
  s_.MouseImgX = p.x;
  s_.MouseImgY = p.y;
  const TPathId picked = ReadPathHit(v_.Overlay, p.x, p.y).Id;
  s_.MouseDownFlag = 1;
  PruneSelection(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
  if (shift) {
    s_.MouseDownFlag = 0;
    ToggleSelected(s_.SelPathIds, picked);
  } else if (!IsSelected(s_.SelPathIds, picked)) {
    s_.SelPathIds = {picked};
  }
  s_.SelPathCopies = CopySelectedPaths(v_.Paths, s_.SelPathIds);
  BuildPathHitMap();
}

void PathEditor::PressMovePoint(TPoint p) {
  HoverMovePoint(p);
  if (s_.Cursor != ToolCursor::Arrow) return;
  s_.MouseImgX = p.x;
  s_.MouseImgY = p.y;
  const PointHit hit = ReadPointHit(v_.Overlay, p.x, p.y);
  const Tline& path = *FindPath(v_.Paths, hit.Id);
  s_.SelPathIds = {hit.Id};
  s_.SelPathCopies = {path};
  s_.DrawPoints = path;
  s_.HitCode = hit.Code;
  s_.SelPointIndex = static_cast<uint16_t>(hit.Code / 2);
  const size_t n = path.size();
  s_.SelPointIds.clear();
  if (hit.Code % 2 == 0) {
    s_.SelPointIds.push_back(s_.SelPointIndex);
  } else {
    s_.SelPointIds.push_back(s_.SelPointIndex);
    s_.SelPointIds.push_back(
        static_cast<uint16_t>(s_.SelPointIndex + 1u == n ? 0 : s_.SelPointIndex + 1));
  }
  // Only vertices of the path are selected, also where the map was drawn for a longer one.
  std::erase_if(s_.SelPointIds, [n](uint16_t k) { return k >= n; });
  BuildPointHitMap();
  DrawPathOverlay();
  // Only the squares: the first move draws the outline where the path was, and that outline
  // stays while the moved one follows the pointer.
  OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
  DrawPointMarks(c);
  s_.MouseDownFlag = 1;
}

void PathEditor::MouseMove(bool, int x, int y) {
  const TPoint p = Map(x, y);
  switch (s_.PathTool) {
    case kToolDrawLine: {
      if (s_.DrawPointCount < 1) break;
      OutlineCanvas c(v_.Canvas, HitPenWidthFor(v_.Mapping.Zoom));
      c.Line(s_.LastPoint, s_.RubberEnd);
      const TPoint snapped = Map(x, SnapRubberY(y, v_.ControlHeight));
      s_.MouseImgX = snapped.x;
      s_.MouseImgY = snapped.y;
      s_.RubberEnd = snapped;
      c.Line(s_.LastPoint, s_.RubberEnd);
      break;
    }
    case kToolAddPoint:
      HoverAddPoint(p);
      break;
    case kToolFreeTransform:
      if (s_.MouseDownFlag == 0)
        HoverTransform(p);
      else
        DragTransform(p);
      break;
    case kToolMoveLine:
      if (s_.MouseDownFlag == 0)
        HoverMoveLine(p);
      else
        DragMoveLine(p);
      break;
    case kToolMovePoint:
      if (s_.MouseDownFlag == 0)
        HoverMovePoint(p);
      else
        DragMovePoint(p);
      break;
    case kToolDeletePoint:
      HoverDeletePoint(p);
      break;
    default:
      break;
  }
}

void PathEditor::DragMoveLine(TPoint p) {
  OutlineCopies();
  s_.HoverImgX = p.x;
  s_.HoverImgY = p.y;
  MoveSelectedCopies(v_.Paths, s_.SelPathIds, s_.HoverImgX - s_.MouseImgX,
                     s_.HoverImgY - s_.MouseImgY, s_.SelPathCopies);
  OutlineCopies();
}

void PathEditor::DragMovePoint(TPoint p) {
  s_.HoverImgX = p.x;
  s_.HoverImgY = p.y;
  const Tline* stored = FirstSelected();
  if (!stored || stored->size() != s_.DrawPoints.size()) return;
  OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
  c.Polygon(s_.DrawPoints);
  DrawPointMarks(c);
  for (uint16_t k : s_.SelPointIds) {
    if (k >= stored->size()) continue;
    s_.DrawPoints[k].x = (*stored)[k].x + s_.HoverImgX - s_.MouseImgX;
    s_.DrawPoints[k].y = (*stored)[k].y + s_.HoverImgY - s_.MouseImgY;
  }
  c.Polygon(s_.DrawPoints);
  DrawPointMarks(c);
}

void PathEditor::DragTransform(TPoint p) {
  s_.HoverImgX = p.x;
  s_.HoverImgY = p.y;
  DrawTransformFrame();
  TransformSelection(v_.Paths, s_.SelPathIds, s_.HandleCode, s_.Xform,
                     TPoint{s_.MouseImgX, s_.MouseImgY}, p, s_.SelPathCopies);
  CalcSelectionBounds();
  DrawTransformFrame();
}

void PathEditor::MouseUp(Qt::MouseButton button, bool, int x, int y) {
  const TPoint p = Map(x, y);
  switch (s_.PathTool) {
    case kToolNone:
      s_.PathTool = kToolMoveLine;
      BuildPathHitMap();  // the map the Move Line tool reads
      break;
    case kToolDrawLine:
      if (s_.MouseDownFlag == 1) ReleaseDrawLine(button, p);
      break;
    case kToolFreeTransform:
      CommitSelectedCopies(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
      CalcSelectionBounds();
      BuildHandleHitMap();
      s_.MouseDownFlag = 0;
      break;
    case kToolMoveLine:
      ReleaseMoveLine();
      break;
    case kToolMovePoint:
      if (s_.MouseDownFlag == 1) ReleaseMovePoint();
      break;
    default:
      break;
  }
}

void PathEditor::ReleaseDrawLine(Qt::MouseButton button, TPoint p) {
  s_.MouseImgX = p.x;
  s_.MouseImgY = p.y;
  s_.DrawPointCount += 1;
  s_.DrawPoints.resize(static_cast<size_t>(s_.DrawPointCount));
  s_.DrawPoints.back() = p;
  s_.LastPoint = s_.RubberEnd = p;
  if (button != Qt::RightButton) return;
  TPathId id;
  if (s_.DrawPointCount > 2 && AppendPath(v_.Paths, s_.OrderLevel, s_.DrawPoints, &id)) {
    s_.LevelPathCount = static_cast<uint8_t>(v_.Paths[s_.OrderLevel].size());
    s_.SelPathIds = {id};
    s_.SelPathCopies = {s_.DrawPoints};
  } else {
    ClearSelection();  // nothing was added, so nothing new is selected
  }
  DrawPathOverlay();
  s_.DrawPointCount = 0;
  s_.DrawPoints.clear();
  s_.MouseDownFlag = 0;
}

void PathEditor::ReleaseMoveLine() {
  if (s_.MouseDownFlag == 1) {
    CommitSelectedCopies(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
    s_.MouseDownFlag = 0;
  }
  DrawPathOverlay();
  BuildPathHitMap();
  OutlineCopies();
  if (!s_.SelPathIds.empty()) {
    s_.OrderLevel = s_.SelPathIds[0].level;
    Effects.OrderLevelChanged = true;
  }
}

void PathEditor::ReleaseMovePoint() {
  Tline* stored = s_.SelPathIds.empty() ? nullptr : FindPath(v_.Paths, s_.SelPathIds[0]);
  if (stored && stored->size() == s_.DrawPoints.size()) {
    for (uint16_t k : s_.SelPointIds)
      if (k < stored->size()) (*stored)[k] = s_.DrawPoints[k];
  }
  DrawPathOverlay();
  BuildPointHitMap();
  {
    OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
    c.Polygon(s_.DrawPoints);
    for (const TPoint& q : s_.DrawPoints) c.Square(q, s_.HitPenWidth);
    for (uint16_t k : s_.SelPointIds)
      if (k < s_.DrawPoints.size()) c.MaskSquare(s_.DrawPoints[k], s_.HitPenWidth);
  }
  s_.MouseDownFlag = 0;
}

void PathEditor::DoubleClick() {
  if (s_.PathTool != kToolFreeTransform) return;
  DrawPathOverlay();
  BuildPathHitMap();
  s_.PathTool = kToolNone;
}

void PathEditor::EnterKey() {
  if (s_.PathTool != kToolFreeTransform) return;
  // The tinted paths are shown again; the handles stay live on the new picture.
  DrawPathOverlay();
  BuildPathHitMap();
  RestoreToolMap();
}

// ---- Commands

void PathEditor::Undo() {
  s_.DrawPointCount = static_cast<int32_t>(s_.DrawPoints.size());
  if (s_.DrawPointCount == 0) return;
  s_.DrawPoints.pop_back();
  s_.DrawPointCount -= 1;
  DrawPathOverlay();
  if (s_.DrawPoints.empty()) return;
  OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
  c.Polyline(s_.DrawPoints);
  s_.LastPoint = s_.RubberEnd = s_.DrawPoints.back();
}

void PathEditor::SelectAll() {
  Effects.MoveLineButton = true;
  s_.SelPathIds = AllPathIds(v_.Paths);
  s_.SelPathCopies = CopySelectedPaths(v_.Paths, s_.SelPathIds);
  BuildPathHitMap();
  ShowPlainPicture();
  RefreshPenWidth();
  {
    OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
    for (TPathId id : s_.SelPathIds)
      if (const Tline* path = FindPath(v_.Paths, id)) c.Polygon(*path);
  }
  s_.PathTool = kToolMoveLine;
  s_.MouseDownFlag = 0;
}

void PathEditor::DeleteSelect() {
  if (s_.PathTool == kToolMoveLine) {
    PruneSelection(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
    if (s_.SelPathIds.empty()) return;
    DeleteSelectedPaths(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
    DrawPathOverlay();
    BuildPathHitMap();
  } else if (s_.PathTool == kToolMovePoint) {
    Tline* path = s_.SelPathIds.empty() ? nullptr : FindPath(v_.Paths, s_.SelPathIds[0]);
    if (!path || s_.SelPointIds.empty() || s_.SelPointIds[0] >= path->size()) return;
    path->erase(path->begin() + s_.SelPointIds[0]);
    DrawPathOverlay();
    BuildPointHitMap();
    OutlineCanvas c(v_.Canvas, s_.HitPenWidth);
    c.Polygon(*path);
  }
}

void PathEditor::FreeTransform() {
  PruneSelection(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
  if (s_.SelPathIds.empty()) return;
  Tnline copies = CopySelectedPaths(v_.Paths, s_.SelPathIds);
  if (!lentora::CalcSelectionBounds(copies)) return;  // a first path without vertices
  s_.PathTool = kToolFreeTransform;
  s_.MouseDownFlag = 0;
  ShowPlainPicture();
  RefreshPenWidth();
  s_.SelPathCopies = std::move(copies);
  CalcSelectionBounds();
  BuildHandleHitMap();
  DrawTransformFrame();
}

void PathEditor::Copy() {
  CopyPathsToClipboard(v_.Paths, s_.SelPathIds, {s_.ClipboardPaths, s_.ClipboardLevels});
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::Cut() {
  CutPathsToClipboard(v_.Paths, s_.SelPathIds, s_.SelPathCopies,
                      {s_.ClipboardPaths, s_.ClipboardLevels});
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::Paste() {
  s_.SelPathIds = PastePathsFromClipboard(v_.Paths, s_.ClipboardPaths, s_.ClipboardLevels);
  s_.SelPathCopies.assign(s_.SelPathIds.size(), Tline());
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::MoveLevel(int step) {
  PruneSelection(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
  if (s_.SelPathIds.empty()) {
    // Nothing to move, but the levels are compacted all the same; the maps then follow the
    // renumbered paths.
    const int before = TotalPathCount(v_.Paths);
    CompactPaths(v_.Paths);
    if (TotalPathCount(v_.Paths) == before) return;
    DrawPathOverlay();
    BuildPathHitMap();
    RestoreToolMap();
    return;
  }
  Effects.Beeps += MoveSelectedPaths(v_.Paths, s_.SelPathIds, s_.SelPathCopies, step);
  if (!s_.SelPathIds.empty()) {
    s_.OrderLevel = s_.SelPathIds[0].level;
    Effects.OrderLevelChanged = true;
  }
  Effects.MoveLineButton = true;
  ChooseMoveLine();
}

void PathEditor::DeleteLine() {
  if (!DeleteLastPath(v_.Paths, s_.OrderLevel)) return;
  PruneSelection(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
  DrawPathOverlay();
  BuildPathHitMap();
  RestoreToolMap();
}

void PathEditor::DeleteLevel() {
  ClearLevel(v_.Paths, s_.OrderLevel);
  PruneSelection(v_.Paths, s_.SelPathIds, s_.SelPathCopies);
  DrawPathOverlay();
  BuildPathHitMap();
  RestoreToolMap();
}

void PathEditor::DeleteAll() {
  v_.Paths = Tnlayer(kDepthLevels);
  ClearSelection();
  s_.SelPointIds.clear();
}

}  // namespace lentora
