// The layer view: one layer over the checkerboard, all layers again, the table's click.
#include <QAction>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <tuple>

#include "app/widgets.h"
#include "app_fixture.h"
#include "document/single_layer_view.h"
#include "platform/rounding.h"
#include "synthesis/view_composite.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

void Import(AppFixture& fx, const std::string& file) {
  ImportPsd(fx, std::string(LENTORA_TEST_DATA) + "/" + file);
  QCOMPARE(fx.Dialogs.Errors().size(), size_t{0});
}

// The displayed (24-bit) picture's blue byte at (x, y).
int Shown(MainWindow& w, int x, int y) {
  return w.Doc.ComposedBitmap.ScanLine(y)[3 * x];
}

bool SameBytes(const Bitmap& a, const Bitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.Format() == b.Format() &&
         std::memcmp(a.Bits(), b.Bits(), a.ByteCount()) == 0;
}

}  // namespace

class LayerViewTest : public QObject {
  Q_OBJECT

 private slots:
  void oneLayerOverTheCheckerboard() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    w.layerTable->SetCurrentCell(2, 2);  // the half-transparent box, layer index 3
    w.layerViewChoice->SetItemIndex(1);
    QCOMPARE(w.Ctl.CurrentLayer, 3);
    QVERIFY(w.beginLineButton->isEnabled());
    QCOMPARE(w.Doc.ComposedBitmap.Width(), 1200);
    QCOMPARE(w.Doc.ComposedBitmap.Height(), 800);
    // Outside the layer: grey 200 and white cells, the top-left one 7 x 7.
    for (auto [x, y, v] : {std::tuple{0, 0, 200},
                           {6, 6, 200},
                           {7, 0, 255},
                           {15, 0, 200},
                           {0, 7, 255},
                           {7, 7, 200},
                           {1199, 799, 200},
                           {600, 400, 255}})
      QVERIFY2(Shown(w, x, y) == v, qPrintable(QString("at %1, %2").arg(x).arg(y)));
    // The box lies at (-60, 40) full size, so (-45, 30) in preview pixels, clipped on the left.
    const Bitmap& pic = w.Doc.LayerBitmaps[3];
    const Bitmap& alpha = w.Doc.LayerAlphas[3];
    const int a = alpha.ScanLine(0)[55];
    QVERIFY(a > 0 && a < 255);
    QCOMPARE(Shown(w, 10, 29), IsCheckerCell(10, 29) ? 200 : 255);
    const int checker = IsCheckerCell(10, 30) ? 200 : 255;
    QCOMPARE(Shown(w, 10, 30),
             static_cast<int>(RoundDiv(checker * (255 - a) + pic.ScanLine(0)[3 * 55] * a, 255)));

    w.layerViewChoice->SetItemIndex(0);  // all layers again
    QVERIFY(!w.beginLineButton->isEnabled());
    QVERIFY(Shown(w, 0, 0) != 200 || Shown(w, 7, 0) != 255);
  }

  void cmykCellsShowAsGrey157() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_cmyk_rle.psd");
    w.layerTable->SetCurrentCell(2, 1);  // the disc, partly outside the canvas
    w.layerViewChoice->SetItemIndex(1);
    QCOMPARE(Shown(w, 0, 0), 157);
    QCOMPARE(Shown(w, 7, 0), 255);
  }

  void tableClickFollowsTheRow() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    w.layerTable->SetCurrentCell(1, 4);  // the "Group" cell moves on to "Offset"
    QCOMPARE(w.layerTable->Col(), 2);
    QCOMPARE(w.layerTable->Row(), 4);
    QCOMPARE(w.Ctl.CurrentLayer, 1);
    const QImage before = w.pictureView->Picture();
    w.layerTable->SetCurrentCell(2, 1);  // Layer View "All": the picture stays
    QCOMPARE(w.Ctl.CurrentLayer, 4);
    QCOMPARE(w.pictureView->Picture(), before);
    w.layerViewChoice->SetItemIndex(1);
    const QImage sun = w.pictureView->Picture();
    w.layerTable->SetCurrentCell(2, 5);  // "One": the new layer shows at once
    QVERIFY(w.pictureView->Picture() != sun);
    // A click with the mouse on a "Group" cell lands on the offset too.
    fx.ShowActive();
    const QRect cell = w.layerTable->visualItemRect(w.layerTable->item(2, 1));
    QTest::mouseClick(w.layerTable->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.layerTable->Col(), 2);
    QCOMPARE(w.layerTable->Row(), 3);
    QCOMPARE(w.Ctl.CurrentLayer, 2);
    // The highlight is on the Offset cell, the current one.
    QCOMPARE(w.layerTable->selectedItems(), QList<QTableWidgetItem*>{w.layerTable->item(2, 2)});
  }

  // The composite of the current view comes at the size its caller asks for, the same pictures
  // the core composes; no stand-in objects choose the size.
  void compositeComesAtTheSizeAsked() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    Import(fx, "im_five_layers_1600.psd");
    QVERIFY(w.findChildren<QObject*>(QRegularExpression("Sender$")).isEmpty());
    const ViewRequest request{w.Composite.ViewIndex, w.Composite.LayerX, 0, 0};
    for (auto [size, width, height] : {std::tuple{ComposeSize::Full, 1600, w.Doc.ImageHeight},
                                       {ComposeSize::Preview, 1200, 800}}) {
      w.ComposeCurrentView(size);
      QCOMPARE(w.Doc.ComposedBitmap.Width(), width);
      QCOMPARE(w.Doc.ComposedBitmap.Height(), height);
      Bitmap want, wantMask;
      QVERIFY(ComposeView(w.Doc, w.Composite.Groups, request, size, want, wantMask));
      QVERIFY(SameBytes(w.Doc.ComposedBitmap, want));
      QVERIFY(SameBytes(w.Doc.ComposedMask, wantMask));
    }
  }
};

LENTORA_APP_TEST(LayerViewTest)
#include "layer_view_test.moc"
