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
  MainWindow& f = fx.MakeForm();
  fx.ShowActive();
  Import(fx, "im_five_layers_1600.psd");
  // Scroll bars always shown keep the client area the same whatever the picture's size.
  f.pictureArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  f.pictureArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const int frame = f.pictureArea->frameWidth();
  f.pictureArea->setFixedSize(
      663 + 2 * frame + f.pictureArea->verticalScrollBar()->sizeHint().width(),
      500 + 2 * frame + f.pictureArea->horizontalScrollBar()->sizeHint().height());
  (void)QTest::qWaitFor([&] { return f.pictureArea->ClientWidth() == 663; });
  f.pictureView->setGeometry(0, 0, width, height);
  return f;
}

int HScroll(MainWindow& f) {
  return f.pictureArea->horizontalScrollBar()->value();
}
int VScroll(MainWindow& f) {
  return f.pictureArea->verticalScrollBar()->value();
}

}  // namespace

class ZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void zoomInAndOutByOneAndAHalf() {
    AppFixture fx;
    MainWindow& f = Shown(fx, 655, 437);
    ZoomIn(f);  // F3
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.pictureView->size(), QSize(982, 655));  // 982.5 rounds to the even 982
    // Larger than the client across: left edge 0, scrolled to the middle (-159.5 -> -160).
    QCOMPARE(f.pictureView->x(), 0);
    QCOMPARE(HScroll(f), 160);
    QCOMPARE(f.pictureView->y(), 0);
    QCOMPARE(VScroll(f), 78);                 // (500 - 655) / 2 = -77.5 -> -78
    QCOMPARE(f.Zoom.ViewZoom, Fixed{12214});  // 800 / 655
    QCOMPARE(f.Zoom.ViewOffsetX, Fixed{0});
    QVERIFY(!f.pictureView->AlignClient);

    ZoomOut(f);                                        // F4
    QCOMPARE(f.pictureView->size(), QSize(655, 437));  // 654.67 and 436.67
    QCOMPARE(f.pictureView->pos(), QPoint(4, 32));     // 4, and 31.5 -> 32
    QCOMPARE(HScroll(f), 0);
    QCOMPARE(VScroll(f), 0);
    QCOMPARE(f.Zoom.ViewZoom, Fixed{18307});  // 800 / 437
  }

  void centresAndMapsAsTheSizesSay() {
    AppFixture fx;
    MainWindow& f = Shown(fx, 600, 400);
    ZoomOut(f, Via::ToolBar);
    QCOMPARE(f.pictureView->size(), QSize(400, 267));
    QCOMPARE(f.pictureView->x(), 132);  // 131.5 -> 132

    f.pictureView->setGeometry(0, 0, 1200, 800);
    ZoomIn(f, Via::ToolBar);
    QCOMPARE(f.pictureView->size(), QSize(1800, 1200));
    QCOMPARE(f.Zoom.ViewZoom, Fixed{6667});  // 800 / 1200

    f.pictureView->setGeometry(0, 0, 1, 1);
    ZoomOut(f, Via::ToolBar);
    QCOMPARE(f.pictureView->size(), QSize(1, 1));
  }

  void zoomWithoutAPictureDoesNothing() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    const QSize before = f.pictureView->size();
    ZoomIn(f);
    QCOMPARE(f.pictureView->size(), before);
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  void spaceBarAndDragPanTheContents() {
    AppFixture fx;
    MainWindow& f = Shown(fx, 1200, 800);
    ZoomIn(f, Via::ToolBar);  // 1800 x 1200 in 663 x 500
    f.pictureArea->horizontalScrollBar()->setValue(50);
    f.pictureArea->verticalScrollBar()->setValue(0);

    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.Zoom.PanKeyDown, uint8_t{1});
    QVERIFY(IsHandCursorShown());
    QVERIFY(!f.pictureView->isEnabled());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.pictureArea));

    // Press at (100, 100) of the client area, move to (60, 80): the contents follow the mouse.
    QWidget* content = f.pictureArea->Content();
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(150, 100));
    QCOMPARE(f.Zoom.PanStartX, 100);
    QCOMPARE(f.Zoom.PanScrollX, 50);
    QMouseEvent move(QEvent::MouseMove, QPointF(110, 80), content->mapToGlobal(QPointF(110, 80)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(content, &move);
    QCOMPARE(HScroll(f), 90);
    QCOMPARE(VScroll(f), 20);
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(70, 60));
    QCOMPARE(f.Zoom.PanDragging, uint8_t{0});

    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.Zoom.PanKeyDown, uint8_t{0});
    QVERIFY(!IsHandCursorShown());
    QVERIFY(!f.pictureView->isEnabled());  // only the DrawLine tab enables the picture
  }

  // Moves pan only while the space bar and a button are both down.
  void panningNeedsKeyAndButton() {
    AppFixture fx;
    MainWindow& f = Shown(fx, 1200, 800);
    ZoomIn(f, Via::ToolBar);
    const int h = HScroll(f), v = VScroll(f);
    f.PictureAreaMouseDown(Qt::LeftButton, {}, 100, 100);
    f.PictureAreaMouseMove({}, 60, 80);  // button, no space
    QCOMPARE(HScroll(f), h);
    f.PictureAreaMouseUp(Qt::LeftButton, {}, 60, 80);
    f.WindowKeyPress(QChar(' '));
    f.PictureAreaMouseMove({}, 10, 10);  // space, no button
    QCOMPARE(HScroll(f), h);
    QCOMPARE(VScroll(f), v);
    // Far beyond the range the scroll bars stop at their ends.
    f.PictureAreaMouseDown(Qt::LeftButton, {}, 0, 0);
    f.PictureAreaMouseMove({}, -5000, -5000);
    QCOMPARE(HScroll(f), f.pictureArea->horizontalScrollBar()->maximum());
    // Releasing the space bar on the DrawLine tab gives the path tools their picture back.
    f.Editor.DrawMode = 1;
    f.WindowKeyUp(Qt::Key_Space, {});
    QVERIFY(f.pictureView->isEnabled());
  }
};

LENTORA_APP_TEST(ZoomTest)
#include "zoom_test.moc"
