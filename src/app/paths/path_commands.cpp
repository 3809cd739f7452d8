// The DrawLine tab: entering and leaving it, the Order level, the View check boxes, the tool
// buttons, the picture's mouse, Begin line and Undo. The handlers hand the events to the path
// editor (path_editor.h) and show what it asks for.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/main_window.h"
#include "app/widgets.h"
#include "editor/path_editor.h"
#include "editor/path_model.h"
#include "editor/screen_mapping.h"
#include "platform/dialogs.h"

namespace lentora {

namespace {

Qt::CursorShape CursorShape(ToolCursor c) {
  switch (c) {
    case ToolCursor::Cross:
      return Qt::CrossCursor;
    case ToolCursor::SizeAll:
      return Qt::SizeAllCursor;
    case ToolCursor::No:
      return Qt::ForbiddenCursor;
    case ToolCursor::SizeNS:
      return Qt::SizeVerCursor;
    case ToolCursor::SizeWE:
      return Qt::SizeHorCursor;
    case ToolCursor::SizeNWSE:
      return Qt::SizeFDiagCursor;
    case ToolCursor::SizeNESW:
      return Qt::SizeBDiagCursor;
    case ToolCursor::Arrow:
    case ToolCursor::Default:
      break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

Tnlayer* TForm1::EditPaths() {
  const int i = Editor.EditLayer;
  if (i < 0 || i >= static_cast<int>(Doc.LayerPaths.size())) return nullptr;
  Tnlayer& paths = Doc.LayerPaths[i];
  return static_cast<int>(paths.size()) >= kDepthLevels ? &paths : nullptr;
}

void TForm1::PointEditPathsAtCurrentLayer() {
  // The paths are new: the selection names none of them.
  Editor.SelPathIds.clear();
  Editor.SelPathCopies.clear();
  Editor.SelPointIds.clear();
  Editor.SelectionLayer = -1;
  if (View.DrawMode != 1) return;
  if (Ctl.CurrentLayer < 0 || Ctl.CurrentLayer >= Doc.LayerCount) {
    Editor.EditLayer = -1;
    return;
  }
  if (static_cast<int>(Doc.LayerPaths.size()) < Doc.LayerCount)
    Doc.LayerPaths.resize(Doc.LayerCount);
  EnsureLevels(Doc.LayerPaths[Ctl.CurrentLayer]);
  Editor.EditLayer = Ctl.CurrentLayer;
  RunEditor([](PathEditor& e) {
    e.DrawPathOverlay();
    e.BuildPathHitMap();
    e.RestoreToolMap();
  });
}

Tnlayer* TForm1::FollowCurrentLayer() {
  const int layer = Ctl.CurrentLayer;
  // A member of a camera group carries no paths: its record holds its group, its table row the
  // group's letter.
  if (layer < 0 || layer >= Doc.LayerCount || IsGroupKind(Doc.Layers[layer].Kind)) return nullptr;
  if (Editor.EditLayer != layer) {
    if (static_cast<int>(Doc.LayerPaths.size()) < Doc.LayerCount)
      Doc.LayerPaths.resize(Doc.LayerCount);
    EnsureLevels(Doc.LayerPaths[layer]);
    Editor.EditLayer = layer;
    // The selection names paths of the layer edited before.
    Editor.SelPathIds.clear();
    Editor.SelPathCopies.clear();
    Editor.SelPointIds.clear();
    Editor.SelectionLayer = layer;
  }
  return EditPaths();
}

bool TForm1::RunEditor(const std::function<void(PathEditor&)>& routine) {
  Tnlayer* paths = EditPaths();
  if (!paths || View.DrawMode != 1 || !Editor.SurfaceShown) return false;
  ShownLevels shown;
  for (int k = 0; k < kDepthLevels; ++k)
    shown[k] = !Editor.LevelCheckBoxes[k] || Editor.LevelCheckBoxes[k]->isChecked();
  const ScreenMapping mapping{View.ViewZoom, View.ViewOffsetX, View.ViewOffsetY};
  PathEditor editor(EditorView{Editor, *paths, Doc.OverlayBitmap, Doc.ComposedBitmap,
                               Image1->Canvas(), shown, mapping, Image1->height()});
  routine(editor);
  Image1->update();
  if (Editor.Cursor == ToolCursor::Default)
    Image1->unsetCursor();
  else
    Image1->setCursor(CursorShape(Editor.Cursor));
  const EditorEffects& fx = editor.Effects;
  if (fx.MoveLineButton) ToolButton4->setChecked(true);
  if (fx.DrawLineButton) ToolButton1->setChecked(true);
  for (int i = 0; i < fx.Beeps; ++i) TheDialogs().Beep();
  if (fx.OrderLevelChanged) {
    RadioGroup2->SetItemIndex(Editor.OrderLevel);
    RadioGroup2Click(RadioGroup2);  // also when the item was selected already: the marker follows
  }
  return true;
}

// ---- Entering and leaving the tab

void TForm1::TabSheet2Show(QObject*) {
  // Only a layer of a loaded document that belongs to no camera group carries paths.
  const int layer = Ctl.CurrentLayer;
  if (Doc.PsdLoaded != 1 || layer < 0 || layer >= Doc.LayerCount ||
      IsGroupKind(Doc.Layers[layer].Kind)) {
    ToolBar2->hide();
    PageControl1->setCurrentWidget(TabSheet1);  // runs the leave handler
    return;
  }
  Image1->setEnabled(true);
  View.DrawMode = 1;
  Button3Click(RadioGroup1);
  if (static_cast<int>(Doc.LayerPaths.size()) < Doc.LayerCount)
    Doc.LayerPaths.resize(Doc.LayerCount);
  // The editor works on the layer's own entry from the start, so a project saved while the tab
  // is shown holds the paths drawn so far.
  EnsureLevels(Doc.LayerPaths[Ctl.CurrentLayer]);
  Editor.EditLayer = Ctl.CurrentLayer;
  // A selection names paths of the layer it was made on; on another layer it would name paths
  // the user never picked.
  if (Editor.SelectionLayer != Ctl.CurrentLayer) {
    Editor.SelPathIds.clear();
    Editor.SelPathCopies.clear();
    Editor.SelPointIds.clear();
    Editor.SelectionLayer = Ctl.CurrentLayer;
  }
  RadioGroup1->SetItemIndex(1);
  Editor.SurfaceShown = true;
  RunEditor([](PathEditor& e) { e.DrawPathOverlay(); });
  if (const std::optional<ScreenMapping> fit =
          FitMapping(Image1->width(), Image1->height(), Doc.PreviewWidth, Doc.PreviewHeight)) {
    View.ViewZoom = fit->Zoom;
    View.ViewOffsetX = fit->OffsetX;
    View.ViewOffsetY = fit->OffsetY;
  }
  // The overlay holds the tint mask now; the active tool reads its own map.
  RunEditor([](PathEditor& e) {
    e.BuildPathHitMap();
    e.RestoreToolMap();
  });
  for (QToolButton* b : {SpeedButton10, SpeedButton6, SpeedButton7, SpeedButton8})
    b->setEnabled(true);
  SpeedButton13->setEnabled(false);
  // The pressed tool button is the tool the next click on the picture uses; a free transform,
  // which has no button, goes on.
  if (Editor.PathTool != kToolFreeTransform) {
    struct ToolChoice {
      QToolButton* button;
      uint8_t tool;
      void (TForm1::*choose)(QObject*);
    };
    const ToolChoice choices[] = {{ToolButton1, kToolDrawLine, &TForm1::ToolButton1Click},
                                  {ToolButton2, kToolAddPoint, &TForm1::ToolButton2Click},
                                  {ToolButton3, kToolDeletePoint, &TForm1::ToolButton3Click},
                                  {ToolButton4, kToolMoveLine, &TForm1::ToolButton4Click},
                                  {ToolButton5, kToolMovePoint, &TForm1::ToolButton5Click}};
    for (const ToolChoice& c : choices)
      if (c.button->isChecked() && Editor.PathTool != c.tool) (this->*c.choose)(c.button);
  }
  const Tlayer& l = Doc.Layers[Ctl.CurrentLayer];
  SetFieldText(Edit1, QString::fromStdString(FixedToText(l.Depth)));
  TrackBar2->setValue(l.Smooth);
  TrackBar3->setValue(l.BaseLevel);
  ToolBar2->show();
}

void TForm1::TabSheet2Hide(QObject*) {
  Ctl.StopLayerPreview = kStopLayerPreviewValue;
  Image1->setEnabled(false);
  View.DrawMode = 0;
  Editor.SurfaceShown = false;
  Editor.EditLayer = -1;  // the layer's entry keeps its levels
  for (QToolButton* b : {SpeedButton10, SpeedButton6, SpeedButton7, SpeedButton8})
    b->setEnabled(false);
  SpeedButton13->setEnabled(true);
  ToolBar2->hide();
  Editor.DrawPointCount = 0;
  Image1->unsetCursor();
}

// ---- Order level and View check boxes

void TForm1::RadioGroup2Click(QObject*) {
  const int item = RadioGroup2->ItemIndex();
  if (item < 0) return;
  Editor.OrderLevel = static_cast<uint8_t>(std::min(item, kDepthLevels));
  if (Editor.OrderLevel == kDepthLevels) {
    // The empty item below "15" stands for the back level.
    Editor.OrderLevel = kDepthLevels - 1;
    RadioGroup2->SetItemIndex(kDepthLevels - 1);
  }
  Panel4->move(Panel4->x(), 22 * Editor.OrderLevel + 44);
}

void TForm1::Button11Click(QObject*) {
  RunEditor([](PathEditor& e) {
    e.DrawPathOverlay();
    e.BuildPathHitMap();
    e.RestoreToolMap();
  });
}

// ---- Tool buttons

void TForm1::ToolButton1Click(QObject*) {
  RunEditor([](PathEditor& e) { e.ChooseDrawLine(); });
}

void TForm1::ToolButton2Click(QObject*) {
  RunEditor([](PathEditor& e) { e.ChooseAddPoint(); });
}

void TForm1::ToolButton3Click(QObject*) {
  RunEditor([](PathEditor& e) { e.ChooseDeletePoint(); });
}

void TForm1::ToolButton4Click(QObject*) {
  RunEditor([](PathEditor& e) { e.ChooseMoveLine(); });
}

void TForm1::ToolButton5Click(QObject*) {
  RunEditor([](PathEditor& e) { e.ChooseMovePoint(); });
}

// ---- The picture's mouse

void TForm1::Image1MouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                             int Y) {
  RunEditor([&](PathEditor& e) { e.MouseDown(Button, Shift & Qt::ShiftModifier, X, Y); });
}

void TForm1::Image1MouseMove(QObject*, Qt::KeyboardModifiers Shift, int X, int Y) {
  RunEditor([&](PathEditor& e) { e.MouseMove(Shift & Qt::ShiftModifier, X, Y); });
}

void TForm1::Image1MouseUp(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                           int Y) {
  RunEditor([&](PathEditor& e) { e.MouseUp(Button, Shift & Qt::ShiftModifier, X, Y); });
}

void TForm1::Image1DblClick(QObject*) {
  RunEditor([](PathEditor& e) { e.DoubleClick(); });
}

// ---- Begin line and Undo

void TForm1::SpeedButton13Click(QObject*) {
  ToolButton1->setChecked(true);  // so the tab comes back with the Draw Line tool
  if (PageControl1->currentWidget() == TabSheet2) {
    TabSheet2Hide(TabSheet2);
    TabSheet2Show(TabSheet2);
  } else {
    PageControl1->setCurrentWidget(TabSheet2);
  }
  // The tool is chosen and the selection dropped also when the tab was refused.
  ToolButton1->setChecked(true);
  Editor.SelPathIds.clear();
  Editor.SelPathCopies.clear();
  Editor.PathTool = kToolDrawLine;
  RunEditor([](PathEditor& e) { e.ChooseDrawLine(); });
}

void TForm1::SpeedButton10Click(QObject*) {
  RunEditor([](PathEditor& e) { e.Undo(); });
}

}  // namespace lentora
