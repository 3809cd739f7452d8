// The path tools and commands of the DrawLine tab, without widgets: the window lends the editor
// its state, the layer's paths, the overlay, the single-layer picture and the shown picture for
// one event, and afterwards shows the cursor, the Order level and the beeps the editor asks for.
//
// The mouse handlers take points of the picture control and map them to preview pixels, then
// hand the event to the active tool (path_tool.h). A press first looks at what lies under it, as
// a move there would, and acts only on what the tool can take; a press on nothing is ignored.
#pragma once

#include <Qt>

#include "editor/editor_surface.h"

namespace lentora {

class PathEditor : private EditorSurface {
 public:
  explicit PathEditor(const EditorView& v) : EditorSurface(v) {}
  using EditorSurface::Effects;

  // The overlay and the maps.
  using EditorSurface::BuildHandleHitMap;
  using EditorSurface::BuildPathHitMap;
  using EditorSurface::BuildPointHitMap;
  using EditorSurface::CalcSelectionBounds;
  using EditorSurface::DrawPathOverlay;
  using EditorSurface::DrawTransformFrame;
  // After a command rebuilt the overlay and the path map: the active tool's own map and marks.
  void RestoreToolMap();

  // Tool buttons.
  void ChooseDrawLine();
  void ChooseAddPoint();
  void ChooseDeletePoint();
  void ChooseMoveLine();
  void ChooseMovePoint();

  // The picture's mouse, in control coordinates.
  void MouseDown(Qt::MouseButton button, bool shift, int x, int y);
  void MouseMove(bool shift, int x, int y);
  void MouseUp(Qt::MouseButton button, bool shift, int x, int y);
  void DoubleClick();
  void EnterKey();

  // Commands.
  void Undo();
  void SelectAll();
  void DeleteSelect();
  void FreeTransform();
  void Copy();
  void Cut();
  void Paste();
  void MoveLevel(int step);  // +1 towards the back, -1 towards the front
  void DeleteLine();
  void DeleteLevel();
  // Removes every path of the layer; the window then shows the plain picture.
  void DeleteAll();
  // Shows the single-layer picture without tint.
  using EditorSurface::ShowPlainPicture;
};

}  // namespace lentora
