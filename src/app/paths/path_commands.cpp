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

#include "app/commands.h"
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

LayerPaths* MainWindow::EditPaths() {
  const int i = Editor.EditLayer;
  if (i < 0 || i >= static_cast<int>(Doc.PathsByLayer.size())) return nullptr;
  LayerPaths& paths = Doc.PathsByLayer[i];
  return static_cast<int>(paths.size()) >= kDepthLevels ? &paths : nullptr;
}

void MainWindow::PointEditPathsAtCurrentLayer() {
  // The paths are new: the selection names none of them.
  Editor.SelPathIds.clear();
  Editor.SelPathCopies.clear();
  Editor.SelPointIds.clear();
  Editor.SelectionLayer = -1;
  if (!Editor.DrawMode) return;
  if (Ctl.CurrentLayer < 0 || Ctl.CurrentLayer >= Doc.LayerCount) {
    Editor.EditLayer = -1;
    return;
  }
  if (static_cast<int>(Doc.PathsByLayer.size()) < Doc.LayerCount)
    Doc.PathsByLayer.resize(Doc.LayerCount);
  EnsureLevels(Doc.PathsByLayer[Ctl.CurrentLayer]);
  Editor.EditLayer = Ctl.CurrentLayer;
  RunEditor([](PathEditor& e) {
    e.DrawPathOverlay();
    e.BuildPathHitMap();
    e.RestoreToolMap();
  });
}

LayerPaths* MainWindow::FollowCurrentLayer() {
  const int layer = Ctl.CurrentLayer;
  // A member of a camera group carries no paths: its record holds its group, its table row the
  // group's letter.
  if (layer < 0 || layer >= Doc.LayerCount || IsGroupKind(Doc.Layers[layer].Kind)) return nullptr;
  if (Editor.EditLayer != layer) {
    if (static_cast<int>(Doc.PathsByLayer.size()) < Doc.LayerCount)
      Doc.PathsByLayer.resize(Doc.LayerCount);
    EnsureLevels(Doc.PathsByLayer[layer]);
    Editor.EditLayer = layer;
    // The selection names paths of the layer edited before.
    Editor.SelPathIds.clear();
    Editor.SelPathCopies.clear();
    Editor.SelPointIds.clear();
    Editor.SelectionLayer = layer;
  }
  return EditPaths();
}

bool MainWindow::RunEditor(const std::function<void(PathEditor&)>& routine) {
  LayerPaths* paths = EditPaths();
  if (!paths || !Editor.DrawMode || !Editor.SurfaceShown) return false;
  ShownLevels shown;
  for (int k = 0; k < kDepthLevels; ++k)
    shown[k] = !Editor.LevelCheckBoxes[k] || Editor.LevelCheckBoxes[k]->isChecked();
  const ScreenMapping mapping{Zoom.ViewZoom, Zoom.ViewOffsetX, Zoom.ViewOffsetY};
  PathEditor editor(EditorView{Editor, *paths, Doc.OverlayBitmap, Doc.ComposedBitmap,
                               pictureView->Canvas(), shown, mapping, pictureView->height()});
  routine(editor);
  pictureView->update();
  if (Editor.Cursor == ToolCursor::Default)
    pictureView->unsetCursor();
  else
    pictureView->setCursor(CursorShape(Editor.Cursor));
  const EditorEffects& fx = editor.Effects;
  if (fx.MoveLineButton) moveLineTool->setChecked(true);
  if (fx.DrawLineButton) drawLineTool->setChecked(true);
  for (int i = 0; i < fx.Beeps; ++i) TheDialogs().Beep();
  if (fx.OrderLevelChanged) {
    orderChoice->SetItemIndex(Editor.OrderLevel);
    ChooseOrderLevel();  // also when the item was selected already: the marker follows
  }
  return true;
}

// ---- Entering and leaving the tab

void MainWindow::EnterDrawLinePage() {
  // Only a layer of a loaded document that belongs to no camera group carries paths.
  const int layer = Ctl.CurrentLayer;
  if (!Doc.PsdLoaded || layer < 0 || layer >= Doc.LayerCount ||
      IsGroupKind(Doc.Layers[layer].Kind)) {
    pathToolBar->hide();
    pageTabs->setCurrentWidget(setLayerPage);  // runs the leave handler
    return;
  }
  pictureView->setEnabled(true);
  Editor.DrawMode = true;
  ShowCurrentLayerAlone();
  if (static_cast<int>(Doc.PathsByLayer.size()) < Doc.LayerCount)
    Doc.PathsByLayer.resize(Doc.LayerCount);
  // The editor works on the layer's own entry from the start, so a project saved while the tab
  // is shown holds the paths drawn so far.
  EnsureLevels(Doc.PathsByLayer[Ctl.CurrentLayer]);
  Editor.EditLayer = Ctl.CurrentLayer;
  // A selection names paths of the layer it was made on; on another layer it would name paths
  // the user never picked.
  if (Editor.SelectionLayer != Ctl.CurrentLayer) {
    Editor.SelPathIds.clear();
    Editor.SelPathCopies.clear();
    Editor.SelPointIds.clear();
    Editor.SelectionLayer = Ctl.CurrentLayer;
  }
  layerViewChoice->SetItemIndex(1);
  Editor.SurfaceShown = true;
  RunEditor([](PathEditor& e) { e.DrawPathOverlay(); });
  if (const std::optional<ScreenMapping> fit = FitMapping(
          pictureView->width(), pictureView->height(), Doc.PreviewWidth, Doc.PreviewHeight)) {
    Zoom.ViewZoom = fit->Zoom;
    Zoom.ViewOffsetX = fit->OffsetX;
    Zoom.ViewOffsetY = fit->OffsetY;
  }
  // The overlay holds the tint mask now; the active tool reads its own map.
  RunEditor([](PathEditor& e) {
    e.BuildPathHitMap();
    e.RestoreToolMap();
  });
  ApplyWindowEvent(kEventDrawLineEntered);
  // The pressed tool button is the tool the next click on the picture uses; a free transform,
  // which has no button, goes on.
  if (Editor.PathTool != kToolFreeTransform) {
    struct ToolChoice {
      QToolButton* button;
      uint8_t tool;
      void (MainWindow::*choose)();
    };
    const ToolChoice choices[] = {
        {drawLineTool, kToolDrawLine, &MainWindow::ChooseDrawLine},
        {addPointTool, kToolAddPoint, &MainWindow::ChooseAddPoint},
        {deletePointTool, kToolDeletePoint, &MainWindow::ChooseDeletePoint},
        {moveLineTool, kToolMoveLine, &MainWindow::ChooseMoveLine},
        {movePointTool, kToolMovePoint, &MainWindow::ChooseMovePoint}};
    for (const ToolChoice& c : choices)
      if (c.button->isChecked() && Editor.PathTool != c.tool) (this->*c.choose)();
  }
  const Layer& l = Doc.Layers[Ctl.CurrentLayer];
  SetFieldText(layerDepthField, QString::fromStdString(FixedToText(l.Depth)));
  smoothSlider->setValue(l.Smooth);
  baseLevelSlider->setValue(l.BaseLevel);
  pathToolBar->show();
}

void MainWindow::ShowDrawLineLayer() {
  ShowCurrentLayerAlone();
  RunEditor([](PathEditor& e) { e.DrawPathOverlay(); });
  RunEditor([](PathEditor& e) {
    e.BuildPathHitMap();
    e.RestoreToolMap();
  });
}

void MainWindow::LeaveDrawLinePage() {
  Anim.StopLayerPreview = kStopLayerPreviewValue;
  pictureView->setEnabled(false);
  Editor.DrawMode = false;
  Editor.SurfaceShown = false;
  Editor.EditLayer = -1;  // the layer's entry keeps its levels
  ApplyWindowEvent(kEventDrawLineLeft);
  // Begin Line comes back for the layer still shown alone. With no document (an entry refused
  // before any import, an import that failed) there is no layer to draw on: it stays off with
  // every other command that needs a document.
  if (!Doc.PsdLoaded) ApplyWindowEvent(kEventDocumentDropped);
  pathToolBar->hide();
  Editor.DrawPointCount = 0;
  pictureView->unsetCursor();
}

// ---- Order level and View check boxes

void MainWindow::ChooseOrderLevel() {
  const int item = orderChoice->ItemIndex();
  if (item < 0) return;
  Editor.OrderLevel = static_cast<uint8_t>(std::min(item, kDepthLevels));
  if (Editor.OrderLevel == kDepthLevels) {
    // The empty item below "15" stands for the back level.
    Editor.OrderLevel = kDepthLevels - 1;
    orderChoice->SetItemIndex(kDepthLevels - 1);
  }
  orderMarker->move(orderMarker->x(), 22 * Editor.OrderLevel + 44);
}

void MainWindow::RedrawPathOverlay() {
  RunEditor([](PathEditor& e) {
    e.DrawPathOverlay();
    e.BuildPathHitMap();
    e.RestoreToolMap();
  });
}

// ---- Tool buttons

void MainWindow::ChooseDrawLine() {
  RunEditor([](PathEditor& e) { e.ChooseDrawLine(); });
}

void MainWindow::ChooseAddPoint() {
  RunEditor([](PathEditor& e) { e.ChooseAddPoint(); });
}

void MainWindow::ChooseDeletePoint() {
  RunEditor([](PathEditor& e) { e.ChooseDeletePoint(); });
}

void MainWindow::ChooseMoveLine() {
  RunEditor([](PathEditor& e) { e.ChooseMoveLine(); });
}

void MainWindow::ChooseMovePoint() {
  RunEditor([](PathEditor& e) { e.ChooseMovePoint(); });
}

// ---- The picture's mouse

void MainWindow::PictureMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                  int Y) {
  RunEditor([&](PathEditor& e) { e.MouseDown(Button, Shift & Qt::ShiftModifier, X, Y); });
}

void MainWindow::PictureMouseMove(Qt::KeyboardModifiers Shift, int X, int Y) {
  RunEditor([&](PathEditor& e) { e.MouseMove(Shift & Qt::ShiftModifier, X, Y); });
}

void MainWindow::PictureMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
  RunEditor([&](PathEditor& e) { e.MouseUp(Button, Shift & Qt::ShiftModifier, X, Y); });
}

void MainWindow::PictureDoubleClick() {
  RunEditor([](PathEditor& e) { e.DoubleClick(); });
}

// ---- Begin line and Undo

void MainWindow::BeginLine() {
  drawLineTool->setChecked(true);  // so the tab comes back with the Draw Line tool
  if (pageTabs->currentWidget() == drawLinePage) {
    LeaveDrawLinePage();
    EnterDrawLinePage();
  } else {
    pageTabs->setCurrentWidget(drawLinePage);
  }
  // The tool is chosen and the selection dropped also when the tab was refused.
  drawLineTool->setChecked(true);
  Editor.SelPathIds.clear();
  Editor.SelPathCopies.clear();
  Editor.PathTool = kToolDrawLine;
  RunEditor([](PathEditor& e) { e.ChooseDrawLine(); });
}

void MainWindow::UndoVertex() {
  RunEditor([](PathEditor& e) { e.Undo(); });
}

}  // namespace lentora
