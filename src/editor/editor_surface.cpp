/*
 * Helpers that rebuild the shared overlay bitmap (the tint mask or one of the hit maps), refresh
 * the shown Canvas, and outline the selection on it. The overlay holds only the map built last, so
 * building a hit map replaces the tint mask. DrawPathOverlay bakes the tint mask into Canvas at
 * once for that reason. The pen width comes from the zoom and is stored in State.HitPenWidth. Some
 * methods refresh it first, while others use the stored value and depend on an earlier refresh.
 */
#include "editor/editor_surface.h"

#include "editor/path_model.h"
#include "shared/display_conversion.h"

namespace lentora {

namespace {

QImage PlainImage(Bitmap& picture) {
  // Converts in place; if conversion leaves the picture empty or still not 24-bit, the result is a
  // null image. copy() gives Canvas its own pixel data.
  if (picture.Format() != PixelFormat::Bit24) ConvertToRgb24(picture, picture);
  if (picture.Empty() || picture.Format() != PixelFormat::Bit24) return QImage();
  return picture.AsImage().copy();
}

}  // namespace

// ---- The overlay and the maps

void EditorSurface::RefreshPenWidth() {
  State.HitPenWidth = HitPenWidthFor(View.Mapping.Zoom);
}

void EditorSurface::DrawPathOverlay() {
  RefreshPenWidth();
  // TintPicture returns a null image for anything but 24-bit, so Composed is converted in place
  // first.
  if (View.Composed.Format() != PixelFormat::Bit24) ConvertToRgb24(View.Composed, View.Composed);
  BuildTintMask(View.Overlay, Width(), Height(), View.Paths, View.Shown, State.HitPenWidth);
  View.Canvas = TintPicture(View.Composed, View.Overlay);
}

void EditorSurface::BuildPathHitMap() {
  // Takes the width straight from the zoom without storing it in State.
  lentora::BuildPathHitMap(View.Overlay, Width(), Height(), View.Paths,
                           HitPenWidthFor(View.Mapping.Zoom));
}

void EditorSurface::BuildPointHitMap() {
  RefreshPenWidth();
  lentora::BuildPointHitMap(View.Overlay, Width(), Height(), View.Paths, State.HitPenWidth);
}

void EditorSurface::BuildHandleHitMap() {
  // Uses State.HitPenWidth as stored, so RefreshPenWidth must have run since the last zoom change.
  lentora::BuildHandleHitMap(View.Overlay, Width(), Height(), State.Xform, State.HitPenWidth);
}

void EditorSurface::DrawTransformFrame() {
  RefreshPenWidth();
  lentora::DrawTransformFrame(View.Canvas, State.SelPathCopies, State.Xform, State.HitPenWidth);
}

bool EditorSurface::CalcSelectionBounds() {
  const std::optional<XformBox> box = lentora::CalcSelectionBounds(State.SelPathCopies);
  // When there are no bounds, Xform keeps its last box and the caller sees false.
  if (box) State.Xform = *box;
  return box.has_value();
}

void EditorSurface::ShowPlainPicture() {
  View.Canvas = PlainImage(View.Composed);
}

// ---- The selection

const DepthPath* EditorSurface::FirstSelected() const {
  return State.SelPathIds.empty() ? nullptr : FindPath(View.Paths, State.SelPathIds[0]);
}

void EditorSurface::OutlineFirstSelected() {
  OutlineCanvas c(View.Canvas, State.HitPenWidth);
  if (const DepthPath* first = FirstSelected()) c.Polygon(*first);
}

void EditorSurface::OutlineCopies() {
  OutlineCanvas c(View.Canvas, State.HitPenWidth);
  for (const DepthPath& copy : State.SelPathCopies) c.Polygon(copy);
}

void EditorSurface::DrawPointMarks(OutlineCanvas& c) {
  // Selected point ids index DrawPoints; ids past its end are skipped.
  for (uint16_t k : State.SelPointIds)
    if (k < State.DrawPoints.size()) c.Square(State.DrawPoints[k], State.HitPenWidth);
}

void EditorSurface::ClearSelection() {
  // SelPointIds is left as it is.
  State.SelPathIds.clear();
  State.SelPathCopies.clear();
}

}  // namespace lentora
