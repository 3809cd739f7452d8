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
int Shown(MainWindow& f, int x, int y) {
  return f.Doc.ComposedBitmap.ScanLine(y)[3 * x];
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
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    f.layerTable->SetCurrentCell(2, 2);  // the half-transparent box, layer index 3
    f.layerViewChoice->SetItemIndex(1);
    QCOMPARE(f.Ctl.CurrentLayer, 3);
    QVERIFY(f.beginLineButton->isEnabled());
    QCOMPARE(f.Doc.ComposedBitmap.Width(), 1200);
    QCOMPARE(f.Doc.ComposedBitmap.Height(), 800);
    // Outside the layer: grey 200 and white cells, the top-left one 7 x 7.
    for (auto [x, y, v] : {std::tuple{0, 0, 200},
                           {6, 6, 200},
                           {7, 0, 255},
                           {15, 0, 200},
                           {0, 7, 255},
                           {7, 7, 200},
                           {1199, 799, 200},
                           {600, 400, 255}})
      QVERIFY2(Shown(f, x, y) == v, qPrintable(QString("at %1, %2").arg(x).arg(y)));
    // The box lies at (-60, 40) full size, so (-45, 30) in preview pixels, clipped on the left.
    const Bitmap& pic = f.Doc.LayerBitmaps[3];
    const Bitmap& alpha = f.Doc.LayerAlphas[3];
    const int a = alpha.ScanLine(0)[55];
    QVERIFY(a > 0 && a < 255);
    QCOMPARE(Shown(f, 10, 29), IsCheckerCell(10, 29) ? 200 : 255);
    const int checker = IsCheckerCell(10, 30) ? 200 : 255;
    QCOMPARE(Shown(f, 10, 30),
             static_cast<int>(RoundDiv(checker * (255 - a) + pic.ScanLine(0)[3 * 55] * a, 255)));

    f.layerViewChoice->SetItemIndex(0);  // all layers again
    QVERIFY(!f.beginLineButton->isEnabled());
    QVERIFY(Shown(f, 0, 0) != 200 || Shown(f, 7, 0) != 255);
  }

  void cmykCellsShowAsGrey157() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_cmyk_rle.psd");
    f.layerTable->SetCurrentCell(2, 1);  // the disc, partly outside the canvas
    f.layerViewChoice->SetItemIndex(1);
    QCOMPARE(Shown(f, 0, 0), 157);
    QCOMPARE(Shown(f, 7, 0), 255);
  }

  void tableClickFollowsTheRow() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    f.layerTable->SetCurrentCell(1, 4);  // the "Group" cell moves on to "Offset"
    QCOMPARE(f.layerTable->Col(), 2);
    QCOMPARE(f.layerTable->Row(), 4);
    QCOMPARE(f.Ctl.CurrentLayer, 1);
    const QImage before = f.pictureView->Picture();
    f.layerTable->SetCurrentCell(2, 1);  // Layer View "All": the picture stays
    QCOMPARE(f.Ctl.CurrentLayer, 4);
    QCOMPARE(f.pictureView->Picture(), before);
    f.layerViewChoice->SetItemIndex(1);
    const QImage sun = f.pictureView->Picture();
    f.layerTable->SetCurrentCell(2, 5);  // "One": the new layer shows at once
    QVERIFY(f.pictureView->Picture() != sun);
    // A click with the mouse on a "Group" cell lands on the offset too.
    fx.ShowActive();
    const QRect cell = f.layerTable->visualItemRect(f.layerTable->item(2, 1));
    QTest::mouseClick(f.layerTable->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(f.layerTable->Col(), 2);
    QCOMPARE(f.layerTable->Row(), 3);
    QCOMPARE(f.Ctl.CurrentLayer, 2);
    // The highlight is on the Offset cell, the current one.
    QCOMPARE(f.layerTable->selectedItems(), QList<QTableWidgetItem*>{f.layerTable->item(2, 2)});
  }

  // The composite of the current view comes at the size its caller asks for, the same pictures
  // the core composes; no stand-in objects choose the size.
  void compositeComesAtTheSizeAsked() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    Import(fx, "im_five_layers_1600.psd");
    QVERIFY(f.findChildren<QObject*>(QRegularExpression("Sender$")).isEmpty());
    const ViewRequest request{f.Composite.ViewIndex, f.Composite.LayerX, 0, 0};
    for (auto [size, width, height] : {std::tuple{ComposeSize::Full, 1600, f.Doc.ImageHeight},
                                       {ComposeSize::Preview, 1200, 800}}) {
      f.ComposeCurrentView(size);
      QCOMPARE(f.Doc.ComposedBitmap.Width(), width);
      QCOMPARE(f.Doc.ComposedBitmap.Height(), height);
      Bitmap want, wantMask;
      QVERIFY(ComposeView(f.Doc, f.Composite.Groups, request, size, want, wantMask));
      QVERIFY(SameBytes(f.Doc.ComposedBitmap, want));
      QVERIFY(SameBytes(f.Doc.ComposedMask, wantMask));
    }
  }
};

LENTORA_APP_TEST(LayerViewTest)
#include "layer_view_test.moc"
