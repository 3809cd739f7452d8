// The path tools and commands of the DrawLine tab, without widgets: the window lends the editor
// its state, the layer's paths, the overlay, the single-layer picture and the shown picture for
// one event, and afterwards shows the cursor, the Order level and the beeps the editor asks for.
//
// The mouse handlers take points of the picture control and map them to preview pixels. A press
// first looks at what lies under it, as a move there would, and acts only on what the tool can
// take; a press on nothing is ignored.
#pragma once

#include <QImage>
#include <Qt>

#include "editor/hit_maps.h"
#include "editor/outline_canvas.h"
#include "editor/path_editor_state.h"
#include "editor/screen_mapping.h"
#include "platform/bitmap.h"
#include "shared/layer.h"

namespace lentora {

struct EditorView {
  PathEditorState& S;
  Tnlayer& Paths;       // the layer's 15 levels (EditPaths)
  Bitmap& Overlay;      // tint mask and hit maps
  Bitmap& Composed;     // the single-layer picture the paths are drawn over
  QImage& Canvas;       // the picture as shown
  ShownLevels Shown{};  // the View check boxes
  ScreenMapping Mapping;
  int ControlHeight = 0;  // height of the picture control, for the rubber band's snap
};

// What the window does after a call.
struct EditorEffects {
  int Beeps = 0;
  bool OrderLevelChanged = false;  // show S.OrderLevel in the Order group
  bool MoveLineButton = false;     // the Move Line tool button shows pressed
  bool DrawLineButton = false;     // the Draw Line tool button shows pressed
};

class PathEditor {
 public:
  explicit PathEditor(const EditorView& v) : v_(v), s_(v.S) {}
  EditorEffects Effects;

  // The overlay and the maps.
  void DrawPathOverlay();
  void BuildPathHitMap();
  void BuildPointHitMap();
  void BuildHandleHitMap();
  void DrawTransformFrame();
  bool CalcSelectionBounds();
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
  void ShowPlainPicture();

 private:
  TPoint Map(int x, int y) const { return ScreenToPicture(x, y, v_.Mapping); }
  int Width() const { return v_.Composed.Width(); }
  int Height() const { return v_.Composed.Height(); }
  void RefreshPenWidth();
  const Tline* FirstSelected() const;
  void OutlineFirstSelected();
  void OutlineCopies();
  void DrawPointMarks(OutlineCanvas& c);  // squares around the selected vertices
  void ClearSelection();

  void HoverAddPoint(TPoint p);
  void HoverMoveLine(TPoint p);
  void HoverMovePoint(TPoint p);
  void HoverDeletePoint(TPoint p);
  void HoverTransform(TPoint p);

  void PressMoveLine(TPoint p, bool shift);
  void PressMovePoint(TPoint p);
  void DragMoveLine(TPoint p);
  void DragMovePoint(TPoint p);
  void DragTransform(TPoint p);
  void ReleaseDrawLine(Qt::MouseButton button, TPoint p);
  void ReleaseMoveLine();
  void ReleaseMovePoint();

  EditorView v_;
  PathEditorState& s_;
};

}  // namespace lentora
