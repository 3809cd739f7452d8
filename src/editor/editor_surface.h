// What every path tool works on for one event: the view and the state the window lends, the
// overlay and the hit maps built into it, the outlines of the selection on the shown picture, and
// the effects the window carries out afterwards.
#pragma once

#include <QImage>

#include "editor/hit_maps.h"
#include "editor/outline_canvas.h"
#include "editor/path_editor_state.h"
#include "editor/screen_mapping.h"
#include "platform/bitmap.h"
#include "shared/layer.h"

namespace lentora {

struct EditorView {
  PathEditorState& State;
  LayerPaths& Paths;    // the layer's 15 levels (EditPaths)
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
  bool OrderLevelChanged = false;  // show State.OrderLevel in the Order group
  bool MoveLineButton = false;     // the Move Line tool button shows pressed
  bool DrawLineButton = false;     // the Draw Line tool button shows pressed
};

class EditorSurface {
 public:
  explicit EditorSurface(const EditorView& v) : View(v), State(v.State) {}

  EditorView View;
  PathEditorState& State;
  EditorEffects Effects;

  PicturePoint Map(int x, int y) const { return ScreenToPicture(x, y, View.Mapping); }
  int Width() const { return View.Composed.Width(); }
  int Height() const { return View.Composed.Height(); }

  // The overlay and the maps.
  void RefreshPenWidth();
  void DrawPathOverlay();
  void BuildPathHitMap();
  void BuildPointHitMap();
  void BuildHandleHitMap();
  void DrawTransformFrame();
  bool CalcSelectionBounds();
  // Shows the single-layer picture without tint.
  void ShowPlainPicture();

  // The selection.
  const DepthPath* FirstSelected() const;
  void OutlineFirstSelected();
  void OutlineCopies();
  void DrawPointMarks(OutlineCanvas& c);  // squares around the selected vertices
  void ClearSelection();
};

}  // namespace lentora
