// Zoom in and out (sizes, centring, the screen-to-picture mapping) and hand panning.
#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "app/widgets.h"
#include "app_fixture.h"
#include "platform/cursor.h"
#include "preview_steps.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

// A shown window whose picture area has a client of 663 x 500, with the imported 1200 x 800
// preview in a picture control of the given size.
MainWindow& Shown(AppFixture& fx, int width, int height) {
  MainWindow& w = fx.MakeWindow();
  fx.ShowActive();
  Import(fx, "im_five_layers_1600.psd");
  // Scroll bars always shown keep the client area the same whatever the picture's size.
  w.pictureArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  w.pictureArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const int frame = w.pictureArea->frameWidth();
  w.pictureArea->setFixedSize(
      663 + 2 * frame + w.pictureArea->verticalScrollBar()->sizeHint().width(),
      500 + 2 * frame + w.pictureArea->horizontalScrollBar()->sizeHint().height());
  (void)QTest::qWaitFor([&] { return w.pictureArea->ClientWidth() == 663; });
  w.pictureView->setGeometry(0, 0, width, height);
  return w;
}

int HScroll(MainWindow& w) {
  return w.pictureArea->horizontalScrollBar()->value();
}
int VScroll(MainWindow& w) {
  return w.pictureArea->verticalScrollBar()->value();
}

}  // namespace

class ZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void zoomInAndOutByOneAndAHalf() {
    AppFixture fx;
    MainWindow& w = Shown(fx, 655, 437);
    ZoomIn(w);  // F3
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.pictureView->size(), QSize(982, 655));  // 982.5 rounds to the even 982
    // Larger than the client across: left edge 0, scrolled to the middle (-159.5 -> -160).
    QCOMPARE(w.pictureView->x(), 0);
    QCOMPARE(HScroll(w), 160);
    QCOMPARE(w.pictureView->y(), 0);
    QCOMPARE(VScroll(w), 78);                 // (500 - 655) / 2 = -77.5 -> -78
    QCOMPARE(w.Zoom.ViewZoom, Fixed{12214});  // 800 / 655
    QCOMPARE(w.Zoom.ViewOffsetX, Fixed{0});
    QVERIFY(!w.pictureView->AlignClient);

    ZoomOut(w);                                        // F4
    QCOMPARE(w.pictureView->size(), QSize(655, 437));  // 654.67 and 436.67
    QCOMPARE(w.pictureView->pos(), QPoint(4, 32));     // 4, and 31.5 -> 32
    QCOMPARE(HScroll(w), 0);
    QCOMPARE(VScroll(w), 0);
    QCOMPARE(w.Zoom.ViewZoom, Fixed{18307});  // 800 / 437
  }

  void centresAndMapsAsTheSizesSay() {
    AppFixture fx;
    MainWindow& w = Shown(fx, 600, 400);
    ZoomOut(w, Via::ToolBar);
    QCOMPARE(w.pictureView->size(), QSize(400, 267));
    QCOMPARE(w.pictureView->x(), 132);  // 131.5 -> 132

    w.pictureView->setGeometry(0, 0, 1200, 800);
    ZoomIn(w, Via::ToolBar);
    QCOMPARE(w.pictureView->size(), QSize(1800, 1200));
    QCOMPARE(w.Zoom.ViewZoom, Fixed{6667});  // 800 / 1200

    w.pictureView->setGeometry(0, 0, 1, 1);
    ZoomOut(w, Via::ToolBar);
    QCOMPARE(w.pictureView->size(), QSize(1, 1));
  }

  void zoomWithoutAPictureDoesNothing() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    const QSize before = w.pictureView->size();
    ZoomIn(w);
    QCOMPARE(w.pictureView->size(), before);
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  void spaceBarAndDragPanTheContents() {
    AppFixture fx;
    MainWindow& w = Shown(fx, 1200, 800);
    ZoomIn(w, Via::ToolBar);  // 1800 x 1200 in 663 x 500
    w.pictureArea->horizontalScrollBar()->setValue(50);
    w.pictureArea->verticalScrollBar()->setValue(0);

    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w.Zoom.PanKeyDown, uint8_t{1});
    QVERIFY(IsHandCursorShown());
    QVERIFY(!w.pictureView->isEnabled());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.pictureArea));

    // Press at (100, 100) of the client area, move to (60, 80): the contents follow the mouse.
    QWidget* content = w.pictureArea->Content();
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(150, 100));
    QCOMPARE(w.Zoom.PanStartX, 100);
    QCOMPARE(w.Zoom.PanScrollX, 50);
    QMouseEvent move(QEvent::MouseMove, QPointF(110, 80), content->mapToGlobal(QPointF(110, 80)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(content, &move);
    QCOMPARE(HScroll(w), 90);
    QCOMPARE(VScroll(w), 20);
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(70, 60));
    QCOMPARE(w.Zoom.PanDragging, uint8_t{0});

    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w.Zoom.PanKeyDown, uint8_t{0});
    QVERIFY(!IsHandCursorShown());
    QVERIFY(!w.pictureView->isEnabled());  // only the DrawLine tab enables the picture
  }

  // Moves pan only while the space bar and a button are both down.
  void panningNeedsKeyAndButton() {
    AppFixture fx;
    MainWindow& w = Shown(fx, 1200, 800);
    ZoomIn(w, Via::ToolBar);
    const int h = HScroll(w), v = VScroll(w);
    w.PictureAreaMouseDown(Qt::LeftButton, {}, 100, 100);
    w.PictureAreaMouseMove({}, 60, 80);  // button, no space
    QCOMPARE(HScroll(w), h);
    w.PictureAreaMouseUp(Qt::LeftButton, {}, 60, 80);
    w.WindowKeyPress(QChar(' '));
    w.PictureAreaMouseMove({}, 10, 10);  // space, no button
    QCOMPARE(HScroll(w), h);
    QCOMPARE(VScroll(w), v);
    // Far beyond the range the scroll bars stop at their ends.
    w.PictureAreaMouseDown(Qt::LeftButton, {}, 0, 0);
    w.PictureAreaMouseMove({}, -5000, -5000);
    QCOMPARE(HScroll(w), w.pictureArea->horizontalScrollBar()->maximum());
    // Releasing the space bar on the DrawLine tab gives the path tools their picture back.
    w.Editor.DrawMode = true;
    w.WindowKeyUp(Qt::Key_Space, {});
    QVERIFY(w.pictureView->isEnabled());
  }
};

LENTORA_APP_TEST(ZoomTest)
#include "zoom_test.moc"
