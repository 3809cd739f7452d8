// The Edit menu's path commands and the path tool bar's level and clipboard buttons: selection,
// free transform, cut, copy and paste, level moves and the deletes. They act only while the
// DrawLine tab shows its drawing surface.
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/widgets.h"
#include "editor/path_editor.h"
#include "shared/display_conversion.h"

namespace lentora {

void MainWindow::SelectAllPaths() {
  RunEditor([](PathEditor& e) { e.SelectAll(); });
}

void MainWindow::DeleteSelectedPaths() {
  RunEditor([](PathEditor& e) { e.DeleteSelect(); });
}

void MainWindow::FreeTransform() {
  RunEditor([](PathEditor& e) { e.FreeTransform(); });
}

void MainWindow::CutPaths() {
  if (RunEditor([](PathEditor& e) { e.Cut(); })) ApplyWindowEvent(kEventPathsCopied);
}

void MainWindow::CopyPaths() {
  if (RunEditor([](PathEditor& e) { e.Copy(); })) ApplyWindowEvent(kEventPathsCopied);
}

void MainWindow::PastePaths() {
  RunEditor([](PathEditor& e) { e.Paste(); });
}

void MainWindow::MoveSelectionLevelUp() {
  RunEditor([](PathEditor& e) { e.MoveLevel(-1); });
}

void MainWindow::MoveSelectionLevelDown() {
  RunEditor([](PathEditor& e) { e.MoveLevel(+1); });
}

void MainWindow::DeleteLine() {
  RunEditor([](PathEditor& e) { e.DeleteLine(); });
}

void MainWindow::DeleteLevel() {
  RunEditor([](PathEditor& e) { e.DeleteLevel(); });
}

// Every path of the layer goes and the layer becomes an ordinary one again, with the tab's
// depth settings.
void MainWindow::DeleteAllLines() {
  if (!EditPaths() || !Editor.DrawMode || !Editor.SurfaceShown) return;
  // The depth is read first: a text that is not a number deletes nothing.
  const Fixed depth = FixedFromText(layerDepthField->text().toStdString());
  // The paths that go are those of the layer whose record is written below.
  if (!FollowCurrentLayer()) return;
  RunEditor([](PathEditor& e) { e.DeleteAll(); });
  layerTable->SetCells(1, Doc.LayerCount - Ctl.CurrentLayer, QString());
  Layer& layer = Doc.Layers[Ctl.CurrentLayer];
  layer.Kind = kKindOrdinary;
  layer.Smooth = static_cast<uint8_t>(smoothSlider->value());
  layer.BaseLevel = static_cast<uint8_t>(baseLevelSlider->value());
  layer.Depth = depth;
  CmykToRgbDisplay(Doc.ComposedBitmap);
  RunEditor([](PathEditor& e) {
    e.ShowPlainPicture();
    e.BuildPathHitMap();
    e.RestoreToolMap();
  });
}

}  // namespace lentora
