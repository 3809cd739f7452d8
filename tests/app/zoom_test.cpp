// Zoom in and out (sizes, centring, the screen-to-picture mapping) and hand panning.
#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "app/widgets.h"
#include "app_fixture.h"
#include "platform/cursor.h"
#include "preview_steps.h"

using namespace lentora;
using namespace lentora::test;

namespace {

// A shown window whose picture area has a client of 663 x 500, with the imported 1200 x 800
// preview in a picture control of the given size.
TForm1& Shown(AppFixture& fx, int width, int height) {
  TForm1& f = fx.MakeForm();
  fx.ShowActive();
  Import(fx, "im_five_layers_1600.psd");
  // Scroll bars always shown keep the client area the same whatever the picture's size.
  f.ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  f.ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const int frame = f.ScrollBox1->frameWidth();
  f.ScrollBox1->setFixedSize(
      663 + 2 * frame + f.ScrollBox1->verticalScrollBar()->sizeHint().width(),
      500 + 2 * frame + f.ScrollBox1->horizontalScrollBar()->sizeHint().height());
  (void)QTest::qWaitFor([&] { return f.ScrollBox1->ClientWidth() == 663; });
  f.Image1->setGeometry(0, 0, width, height);
  return f;
}

int HScroll(TForm1& f) {
  return f.ScrollBox1->horizontalScrollBar()->value();
}
int VScroll(TForm1& f) {
  return f.ScrollBox1->verticalScrollBar()->value();
}

}  // namespace

class ZoomTest : public QObject {
  Q_OBJECT

 private slots:
  void zoomInAndOutByOneAndAHalf() {
    AppFixture fx;
    TForm1& f = Shown(fx, 655, 437);
    f.N16->trigger();  // F3
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.Image1->size(), QSize(982, 655));  // 982.5 rounds to the even 982
    // Larger than the client across: left edge 0, scrolled to the middle (-159.5 -> -160).
    QCOMPARE(f.Image1->x(), 0);
    QCOMPARE(HScroll(f), 160);
    QCOMPARE(f.Image1->y(), 0);
    QCOMPARE(VScroll(f), 78);                 // (500 - 655) / 2 = -77.5 -> -78
    QCOMPARE(f.View.ViewZoom, Fixed{12214});  // 800 / 655
    QCOMPARE(f.View.ViewOffsetX, Fixed{0});
    QVERIFY(!f.Image1->AlignClient);

    f.N17->trigger();                             // F4
    QCOMPARE(f.Image1->size(), QSize(655, 437));  // 654.67 and 436.67
    QCOMPARE(f.Image1->pos(), QPoint(4, 32));     // 4, and 31.5 -> 32
    QCOMPARE(HScroll(f), 0);
    QCOMPARE(VScroll(f), 0);
    QCOMPARE(f.View.ViewZoom, Fixed{18307});  // 800 / 437
  }

  void centresAndMapsAsTheSizesSay() {
    AppFixture fx;
    TForm1& f = Shown(fx, 600, 400);
    f.SpeedButton4->click();
    QCOMPARE(f.Image1->size(), QSize(400, 267));
    QCOMPARE(f.Image1->x(), 132);  // 131.5 -> 132

    f.Image1->setGeometry(0, 0, 1200, 800);
    f.SpeedButton3->click();
    QCOMPARE(f.Image1->size(), QSize(1800, 1200));
    QCOMPARE(f.View.ViewZoom, Fixed{6667});  // 800 / 1200

    f.Image1->setGeometry(0, 0, 1, 1);
    f.SpeedButton4->click();
    QCOMPARE(f.Image1->size(), QSize(1, 1));
  }

  void zoomWithoutAPictureDoesNothing() {
    AppFixture fx;
    TForm1& f = fx.MakeForm();
    const QSize before = f.Image1->size();
    f.N16->trigger();
    QCOMPARE(f.Image1->size(), before);
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  void spaceBarAndDragPanTheContents() {
    AppFixture fx;
    TForm1& f = Shown(fx, 1200, 800);
    f.SpeedButton3->click();  // 1800 x 1200 in 663 x 500
    f.ScrollBox1->horizontalScrollBar()->setValue(50);
    f.ScrollBox1->verticalScrollBar()->setValue(0);

    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.View.PanKeyDown, uint8_t{1});
    QVERIFY(IsHandCursorShown());
    QVERIFY(!f.Image1->isEnabled());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.ScrollBox1));

    // Press at (100, 100) of the client area, move to (60, 80): the contents follow the mouse.
    QWidget* content = f.ScrollBox1->Content();
    QTest::mousePress(content, Qt::LeftButton, {}, QPoint(150, 100));
    QCOMPARE(f.View.PanStartX, 100);
    QCOMPARE(f.View.PanScrollX, 50);
    QMouseEvent move(QEvent::MouseMove, QPointF(110, 80), content->mapToGlobal(QPointF(110, 80)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(content, &move);
    QCOMPARE(HScroll(f), 90);
    QCOMPARE(VScroll(f), 20);
    QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(70, 60));
    QCOMPARE(f.View.PanDragging, uint8_t{0});

    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.View.PanKeyDown, uint8_t{0});
    QVERIFY(!IsHandCursorShown());
    QVERIFY(!f.Image1->isEnabled());  // only the DrawLine tab enables the picture
  }

  // Moves pan only while the space bar and a button are both down.
  void panningNeedsKeyAndButton() {
    AppFixture fx;
    TForm1& f = Shown(fx, 1200, 800);
    f.SpeedButton3->click();
    const int h = HScroll(f), v = VScroll(f);
    f.ScrollBox1MouseDown(f.ScrollBox1, Qt::LeftButton, {}, 100, 100);
    f.ScrollBox1MouseMove(f.ScrollBox1, {}, 60, 80);  // button, no space
    QCOMPARE(HScroll(f), h);
    f.ScrollBox1MouseUp(f.ScrollBox1, Qt::LeftButton, {}, 60, 80);
    f.FormKeyPress(&f, QChar(' '));
    f.ScrollBox1MouseMove(&f, {}, 10, 10);  // space, no button
    QCOMPARE(HScroll(f), h);
    QCOMPARE(VScroll(f), v);
    // Far beyond the range the scroll bars stop at their ends.
    f.ScrollBox1MouseDown(f.ScrollBox1, Qt::LeftButton, {}, 0, 0);
    f.ScrollBox1MouseMove(f.ScrollBox1, {}, -5000, -5000);
    QCOMPARE(HScroll(f), f.ScrollBox1->horizontalScrollBar()->maximum());
    // Releasing the space bar on the DrawLine tab gives the path tools their picture back.
    f.View.DrawMode = 1;
    f.FormKeyUp(&f, Qt::Key_Space, {});
    QVERIFY(f.Image1->isEnabled());
  }
};

LENTORA_APP_TEST(ZoomTest)
#include "zoom_test.moc"
