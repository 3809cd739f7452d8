// The Edit menu's path commands and the path tool bar's level and clipboard buttons: selection,
// free transform, cut, copy and paste, level moves and the deletes. They act only while the
// DrawLine tab shows its drawing surface.
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include "app/main_window.h"
#include "app/widgets.h"
#include "editor/path_editor.h"
#include "shared/display_conversion.h"

namespace lentora {

void TForm1::SelectAll1Click(QObject*) {
  RunEditor([](PathEditor& e) { e.SelectAll(); });
}

void TForm1::DeleteSelect1Click(QObject*) {
  RunEditor([](PathEditor& e) { e.DeleteSelect(); });
}

void TForm1::FreeTransform1Click(QObject*) {
  RunEditor([](PathEditor& e) { e.FreeTransform(); });
}

void TForm1::ToolButton9Click(QObject*) {
  if (RunEditor([](PathEditor& e) { e.Cut(); })) ToolButton10->setEnabled(true);
}

void TForm1::Copy1Click(QObject*) {
  if (RunEditor([](PathEditor& e) { e.Copy(); })) ToolButton10->setEnabled(true);
}

void TForm1::ToolButton10Click(QObject*) {
  RunEditor([](PathEditor& e) { e.Paste(); });
}

void TForm1::ToolButton7Click(QObject*) {
  RunEditor([](PathEditor& e) { e.MoveLevel(-1); });
}

void TForm1::ToolButton8Click(QObject*) {
  RunEditor([](PathEditor& e) { e.MoveLevel(+1); });
}

void TForm1::SpeedButton6Click(QObject*) {
  RunEditor([](PathEditor& e) { e.DeleteLine(); });
}

void TForm1::SpeedButton7Click(QObject*) {
  RunEditor([](PathEditor& e) { e.DeleteLevel(); });
}

// Every path of the layer goes and the layer becomes an ordinary one again, with the tab's
// depth settings.
void TForm1::SpeedButton8Click(QObject*) {
  if (!EditPaths() || View.DrawMode != 1 || !Editor.SurfaceShown) return;
  // The depth is read first: a text that is not a number deletes nothing.
  const Fixed depth = FixedFromText(Edit1->text().toStdString());
  // The paths that go are those of the layer whose record is written below.
  if (!FollowCurrentLayer()) return;
  RunEditor([](PathEditor& e) { e.DeleteAll(); });
  StringGrid1->SetCells(1, Doc.LayerCount - Ctl.CurrentLayer, QString());
  Tlayer& layer = Doc.Layers[Ctl.CurrentLayer];
  layer.Kind = kKindOrdinary;
  layer.Smooth = static_cast<uint8_t>(TrackBar2->value());
  layer.BaseLevel = static_cast<uint8_t>(TrackBar3->value());
  layer.Depth = depth;
  CmykToRgbDisplay(Doc.ComposedBitmap);
  RunEditor([](PathEditor& e) {
    e.ShowPlainPicture();
    e.BuildPathHitMap();
    e.RestoreToolMap();
  });
}

}  // namespace lentora
