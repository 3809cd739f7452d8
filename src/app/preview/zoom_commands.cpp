// Zoom and hand panning; the Enter key during a free transform.
//
// Zoom in and out size the picture control by 1.5, centre it in the scroll box (scrolling to its
// middle when it is larger) and set the screen-to-picture mapping the path tools use. Holding
// the space bar turns the mouse into a hand that drags the scroll box's contents.
#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>

#include "app/main_window.h"
#include "app/widgets.h"
#include "editor/path_editor.h"
#include "platform/cursor.h"
#include "platform/rounding.h"

namespace lentora {
namespace {

constexpr int kSpaceKey = 32;

// Centres the control in the scroll box's client area along one axis: the new edge, and the
// scroll position when the control is the larger one.
struct Centred {
  int Edge;
  int Scroll;
};
Centred Centre(int client, int size) {
  const int d = static_cast<int>(Round((client - size) / 2.0));
  return d < 0 ? Centred{0, -d} : Centred{d, 0};
}

// Scroll ranges follow the new size (the scroll positions go back to 0), the control is centred
// and the mapping is set from its height.
void PlaceZoomedPicture(MainWindow& f, int width, int height) {
  f.pictureView->resize(width, height);
  f.pictureArea->horizontalScrollBar()->setValue(0);
  f.pictureArea->verticalScrollBar()->setValue(0);
  // The scroll bars the new size needs come and go now, so the centring sees the client area
  // that is left beside them.
  f.pictureArea->UpdateScrollRange();
  QCoreApplication::sendPostedEvents(f.pictureArea, QEvent::MetaCall);
  const Centred x = Centre(f.pictureArea->ClientWidth(), width);
  const Centred y = Centre(f.pictureArea->ClientHeight(), height);
  f.pictureView->move(x.Edge, y.Edge);
  f.pictureArea->UpdateScrollRange();
  f.pictureArea->horizontalScrollBar()->setValue(x.Scroll);
  f.pictureArea->verticalScrollBar()->setValue(y.Scroll);
  if (height > 0) f.Zoom.ViewZoom = RoundDiv(Fixed{f.Doc.PreviewHeight} * kFixedOne, height);
  f.Zoom.ViewOffsetX = 0;
  f.Zoom.ViewOffsetY = 0;
}

}  // namespace

void MainWindow::ZoomIn() {
  // Without a picture there are no proportions to keep: nothing to enlarge.
  const QImage& picture = pictureView->Picture();
  if (picture.isNull() || picture.width() == 0) return;
  pictureView->AlignClient = false;
  const int width = static_cast<int>(Round(pictureView->width() * 1.5));
  const int height =
      static_cast<int>(Round(static_cast<double>(picture.height()) / picture.width() * width));
  PlaceZoomedPicture(*this, width, height);
}

void MainWindow::ZoomOut() {
  const int width = static_cast<int>(Round(pictureView->width() / 1.5));
  const int height = static_cast<int>(Round(pictureView->height() / 1.5));
  PlaceZoomedPicture(*this, width, height);
}

// ---- Hand panning. The window sees every key first; the handlers do not swallow it.

void MainWindow::WindowKeyDown(int Key, Qt::KeyboardModifiers) {
  if (Key == kSpaceKey) pictureArea->setFocus();
}

void MainWindow::WindowKeyPress(QChar Key) {
  // Enter during a free transform shows the tinted paths again (the path editor).
  if (Key == QChar(13)) RunEditor([](PathEditor& e) { e.EnterKey(); });
  if (Key == QChar(kSpaceKey)) {
    pictureArea->setFocus();
    pictureView->setEnabled(false);
    ShowHandCursor();
    Zoom.PanKeyDown = 1;
  }
}

void MainWindow::WindowKeyUp(int Key, Qt::KeyboardModifiers) {
  if (Key != kSpaceKey) return;
  ShowNormalCursor();
  Zoom.PanKeyDown = 0;
  pictureView->setEnabled(Editor.DrawMode);
}

void MainWindow::PictureAreaMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
  Zoom.PanStartX = X;
  Zoom.PanStartY = Y;
  Zoom.PanScrollX = pictureArea->horizontalScrollBar()->value();
  Zoom.PanScrollY = pictureArea->verticalScrollBar()->value();
  Zoom.PanDragging = 1;
}

void MainWindow::PictureAreaMouseMove(Qt::KeyboardModifiers, int X, int Y) {
  if (Zoom.PanKeyDown != 1 || Zoom.PanDragging != 1) return;
  // The scroll bars keep their positions within their ranges.
  pictureArea->horizontalScrollBar()->setValue(Zoom.PanScrollX + Zoom.PanStartX - X);
  pictureArea->verticalScrollBar()->setValue(Zoom.PanScrollY + Zoom.PanStartY - Y);
}

void MainWindow::PictureAreaMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  Zoom.PanDragging = 0;
}

}  // namespace lentora
