#include "editor/editor_surface.h"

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

void EditorSurface::RefreshPenWidth() {
  S.HitPenWidth = HitPenWidthFor(V.Mapping.Zoom);
}

void EditorSurface::DrawPathOverlay() {
  RefreshPenWidth();
  if (V.Composed.Format() != PixelFormat::Bit24) ConvertToRgb24(V.Composed, V.Composed);
  BuildTintMask(V.Overlay, Width(), Height(), V.Paths, V.Shown, S.HitPenWidth);
  V.Canvas = TintPicture(V.Composed, V.Overlay);
}

void EditorSurface::BuildPathHitMap() {
  lentora::BuildPathHitMap(V.Overlay, Width(), Height(), V.Paths, HitPenWidthFor(V.Mapping.Zoom));
}

void EditorSurface::BuildPointHitMap() {
  RefreshPenWidth();
  lentora::BuildPointHitMap(V.Overlay, Width(), Height(), V.Paths, S.HitPenWidth);
}

void EditorSurface::BuildHandleHitMap() {
  lentora::BuildHandleHitMap(V.Overlay, Width(), Height(), S.Xform, S.HitPenWidth);
}

void EditorSurface::DrawTransformFrame() {
  RefreshPenWidth();
  lentora::DrawTransformFrame(V.Canvas, S.SelPathCopies, S.Xform, S.HitPenWidth);
}

bool EditorSurface::CalcSelectionBounds() {
  const std::optional<XformBox> box = lentora::CalcSelectionBounds(S.SelPathCopies);
  if (box) S.Xform = *box;
  return box.has_value();
}

void EditorSurface::ShowPlainPicture() {
  V.Canvas = PlainImage(V.Composed);
}

// ---- The selection

const Tline* EditorSurface::FirstSelected() const {
  return S.SelPathIds.empty() ? nullptr : FindPath(V.Paths, S.SelPathIds[0]);
}

void EditorSurface::OutlineFirstSelected() {
  OutlineCanvas c(V.Canvas, S.HitPenWidth);
  if (const Tline* first = FirstSelected()) c.Polygon(*first);
}

void EditorSurface::OutlineCopies() {
  OutlineCanvas c(V.Canvas, S.HitPenWidth);
  for (const Tline& copy : S.SelPathCopies) c.Polygon(copy);
}

void EditorSurface::DrawPointMarks(OutlineCanvas& c) {
  for (uint16_t k : S.SelPointIds)
    if (k < S.DrawPoints.size()) c.Square(S.DrawPoints[k], S.HitPenWidth);
}

void EditorSurface::ClearSelection() {
  S.SelPathIds.clear();
  S.SelPathCopies.clear();
}

}  // namespace lentora
