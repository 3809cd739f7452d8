// The DrawLine tab's own Preview: the edited layer becomes a drawn-depth layer, its seven views
// are rendered and animated alone in the picture until Stop.
#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/widgets.h"
#include "platform/bmp.h"
#include "platform/cursor.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "synthesis/depth_views.h"

namespace lentora {

void MainWindow::PreviewLayer() {
  if (!Doc.PsdLoaded || !Editor.DrawMode || !EditPaths()) return;
  // The depth is read before anything changes: a text that is not a number leaves the layer and
  // the controls as they were.
  const Fixed depth = FixedFromText(layerDepthField->text().toStdString());
  // The paths rendered are those of the layer whose record and mark are written: the current
  // layer, also when another row of the table was chosen while the tab is shown.
  LayerPaths* paths = FollowCurrentLayer();
  if (!paths) return;

  // The whole panel stays off until Stop: levels, base level and View boxes (levelPanel), and the
  // depth and smoothness below it.
  ApplyWindowEvent(kEventLayerPreviewStarted);
  for (QWidget* w : std::initializer_list<QWidget*>{pictureView, settingsTabs, levelPanel,
                                                    layerDepthField, smoothSlider})
    w->setEnabled(false);
  ShowHourglass();
  Editor.SurfaceShown = false;  // the picture shows the animation from now on

  const int index = Ctl.CurrentLayer;
  const int number = index + 1;
  layerTable->SetCells(1, Doc.LayerCount - index, "+");
  Layer& layer = Doc.Layers[index];
  layer.Kind = kKindDrawnCurrent;
  layer.Smooth = static_cast<uint8_t>(smoothSlider->value());
  layer.BaseLevel = static_cast<uint8_t>(baseLevelSlider->value());
  layer.Depth = depth;
  try {
    BuildDepthLayerViews(Doc, layer, *paths, number, Params.GlobalDepth,
                         [this](int position) { progressBar->setValue(position); });
  } catch (...) {
    // The views are not there: the next Preview builds them, and the controls come back.
    layer.Kind = kKindDrawnStale;
    progressBar->setValue(0);
    ShowNormalCursor();
    StopPreviewingLayer();
    throw;
  }
  progressBar->setValue(100);
  progressBar->setValue(0);
  ShowNormalCursor();

  Anim.StopLayerPreview = 0;
  int frame = 0;
  Editor.MouseDownFlag = 0;
  ApplyWindowEvent(kEventLayerPreviewRunning);
  const bool rgb = Doc.ColorMode == kModeRgb;
  for (;;) {
    FrameStep();
    if (Anim.StopLayerPreview >= kStopLayerPreviewFrom) break;
    frame = frame + 1 == 15 ? 1 : frame + 1;
    const int v = frame <= 7 ? frame : 15 - frame;
    pictureView->SetPicture(LoadBmp(rgb ? DepthPreviewFile(Doc.WorkDir, number, v)
                                        : DepthPreviewDisplayFile(Doc.WorkDir, number, v)));
  }
  // However the animation ended (leaving the tab, closing the window), the window is left as
  // the tab's Stop leaves it.
  if (layerStopButton->isEnabled()) StopPreviewingLayer();
  // Begin line during the animation showed the tab afresh: the drawing surface is back, and
  // Begin Line stays off as entering the tab leaves it.
  if (Editor.SurfaceShown) ApplyWindowEvent(kEventDrawLineEntered);
}

void MainWindow::StopPreviewingLayer() {
  settingsTabs->setEnabled(true);
  levelPanel->setEnabled(true);
  layerDepthField->setEnabled(true);
  smoothSlider->setEnabled(true);
  Anim.StopLayerPreview = kStopLayerPreviewValue;
  ApplyWindowEvent(kEventLayerPreviewStopped);
}

}  // namespace lentora
