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

#include "app/main_window.h"
#include "app/widgets.h"
#include "platform/bmp.h"
#include "platform/cursor.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "synthesis/depth_map.h"

namespace lentora {

void TForm1::BitBtn5Click(QObject*) {
  if (Doc.PsdLoaded != 1 || View.DrawMode != 1 || !EditPaths()) return;
  // The depth is read before anything changes: a text that is not a number leaves the layer and
  // the controls as they were.
  const Fixed depth = FixedFromText(Edit1->text().toStdString());
  // The paths rendered are those of the layer whose record and mark are written: the current
  // layer, also when another row of the table was chosen while the tab is shown.
  Tnlayer* paths = FollowCurrentLayer();
  if (!paths) return;

  // The whole panel stays off until Stop: levels, base level and View boxes (Panel2), and the
  // depth and smoothness below it.
  for (QWidget* w : std::initializer_list<QWidget*>{
           SpeedButton1, Image1, SpeedButton9, SpeedButton10, SpeedButton6, SpeedButton7,
           SpeedButton8, SpeedButton13, PageControl2, Panel2, Edit1, TrackBar2, BitBtn5,
           SpeedButton29})
    w->setEnabled(false);
  N7->setEnabled(false);
  ShowHourglass();
  Editor.SurfaceShown = false;  // the picture shows the animation from now on

  const int index = Ctl.CurrentLayer;
  const int number = index + 1;
  StringGrid1->SetCells(1, Doc.LayerCount - index, "+");
  Tlayer& layer = Doc.Layers[index];
  layer.Kind = kKindDrawnCurrent;
  layer.Smooth = static_cast<uint8_t>(TrackBar2->value());
  layer.BaseLevel = static_cast<uint8_t>(TrackBar3->value());
  layer.Depth = depth;
  try {
    BuildDepthLayerViews(Doc, layer, *paths, number, Params.GlobalDepth,
                         [this](int position) { ProgressBar1->setValue(position); });
  } catch (...) {
    // The views are not there: the next Preview builds them, and the controls come back.
    layer.Kind = kKindDrawnStale;
    ProgressBar1->setValue(0);
    ShowNormalCursor();
    BitBtn6Click(BitBtn6);
    throw;
  }
  ProgressBar1->setValue(100);
  ProgressBar1->setValue(0);
  ShowNormalCursor();

  Ctl.StopLayerPreview = 0;
  int frame = 0;
  Editor.MouseDownFlag = 0;
  BitBtn6->setEnabled(true);
  const bool rgb = Doc.ColorMode == kModeRgb;
  for (;;) {
    FrameStep();
    if (Ctl.StopLayerPreview >= 601) break;
    frame = frame + 1 == 15 ? 1 : frame + 1;
    const int v = frame <= 7 ? frame : 15 - frame;
    Image1->SetPicture(LoadBmp(rgb ? DepthPreviewFile(Doc.WorkDir, number, v)
                                   : DepthPreviewDisplayFile(Doc.WorkDir, number, v)));
  }
  // However the animation ended (leaving the tab, closing the window), the window is left as
  // the tab's Stop leaves it.
  if (BitBtn6->isEnabled()) BitBtn6Click(this);
}

void TForm1::BitBtn6Click(QObject*) {
  PageControl2->setEnabled(true);
  Panel2->setEnabled(true);
  Edit1->setEnabled(true);
  TrackBar2->setEnabled(true);
  Ctl.StopLayerPreview = kStopLayerPreviewValue;
  for (QWidget* w :
       std::initializer_list<QWidget*>{SpeedButton13, SpeedButton1, SpeedButton9, BitBtn5})
    w->setEnabled(true);
  BitBtn6->setEnabled(false);
}

}  // namespace lentora
