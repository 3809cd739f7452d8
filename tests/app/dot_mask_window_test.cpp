// The dot-mask window: its controls and defaults, the height that follows the width, the mask
// it saves and the buttons that only hide it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/export/dot_mask_window_ui.h"
#include "app_fixture.h"
#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/cursor.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

// Collects every item text in list order, so a whole combo box can be checked against one expected
// list, order included.
QStringList Items(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

}  // namespace

class DotMaskWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsAndDefaults() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    // Built with the main window as parent, yet checked below to be its own top-level window that
    // stays hidden until shown.
    DotMaskWindow yd(&w);
    QVERIFY(yd.isHidden());
    QVERIFY(yd.isWindow());
    QCOMPARE(yd.windowTitle(), QString("Output Yd3d"));
    QCOMPARE(yd.outputDpiBox->currentText(), QString("600"));
    QCOMPARE(Items(yd.outputDpiBox),
             (QStringList{"600", "720", "1200", "1270", "2400", "2540", "4000"}));
    QCOMPARE(Items(yd.xLpiBox), (QStringList{"47.56", "81.86", "81.7", "40.34", "32.62", "72.7"}));
    QCOMPARE(Items(yd.yLpiBox),
             (QStringList{"81.86", "47.56", "47.65", "23.29", "18.1", "47.2", "47.3", "47.05"}));
    QVERIFY(yd.outputDpiBox->isEditable() && yd.xLpiBox->isEditable() && yd.yLpiBox->isEditable());
    QCOMPARE(yd.widthField->text(), QString("2"));
    QCOMPARE(yd.heightField->text(), QString("2"));
    QVERIFY(yd.heightField->isReadOnly());
    QCOMPARE(yd.xLpiLabel->text(), QString("X  LPI:"));
    QCOMPARE(yd.heightField->toolTip(), QString("Heigth"));
    QVERIFY(yd.okButton->isHidden());
    QVERIFY(yd.createGrayMaskButton->isHidden());
    QCOMPARE(yd.createBlackMaskButton->text(), QString("Create Mask black"));
    QCOMPARE(yd.saveMaskDialog.FileName, std::string("ydmask"));
    QCOMPARE(yd.saveMaskDialog.Filter, std::string("BMP|*.bmp"));
    QCOMPARE(yd.saveMaskDialog.DefaultExt, std::string("*.bmp"));
    QVERIFY(!yd.saveMaskDialog.OverwritePrompt);
  }

  void heightFollowsTheWidth() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    DotMaskWindow yd(&w);
    // AspectRatio counts ten-thousandths, so 15000 is 1.5 and the height is the width divided by
    // 1.5: a width of 3 gives 2, and a width of 2 gives 1.33333333333333.
    w.Doc.AspectRatio = 15000;
    yd.widthField->setText("3");
    QCOMPARE(yd.heightField->text(), QString("2"));
    yd.widthField->setText("2");
    QCOMPARE(yd.heightField->text(), QString("1.33333333333333"));
    yd.widthField->setText("");  // an empty width leaves the height
    QCOMPARE(yd.heightField->text(), QString("1.33333333333333"));
    // A width that is no number reports exactly one conversion error through the fixture's
    // dialogs.
    yd.widthField->setText("x");
    QCOMPARE(fx.Dialogs.Errors(),
             std::vector<std::string>{"'x' is not a valid floating point value"});
    // Showing the window applies the rule too: 4.5 / 1.5.
    yd.widthField->blockSignals(true);
    // With signals blocked the height is not recomputed and still reads 1.33333333333333, so only
    // the show step below can turn it into 3.
    yd.widthField->setText("4.5");
    yd.widthField->blockSignals(false);
    // ShowDotMaskWindow reaches the window through this global, and it is cleared at the end so it
    // never points at yd after yd leaves scope.
    dotMaskWindow = &yd;
    w.ShowDotMaskWindow();
    QVERIFY(yd.isVisible());
    QCOMPARE(yd.heightField->text(), QString("3"));
    CloseWindow(yd);
    QVERIFY(!yd.isVisible());
    // Export TIFF and OK each only hide the window, so it is shown again before every click.
    for (QPushButton* hides : {yd.exportTiffButton, yd.okButton}) {
      yd.show();
      hides->click();
      QVERIFY(!yd.isVisible());
    }
    dotMaskWindow = nullptr;
  }

  void createMaskSavesTheDotsWithTheirResolution() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    DotMaskWindow yd(&w);
    // An empty answer stands for a cancelled save dialog: no mask is made and no beep sounds.
    fx.Dialogs.FileAnswers.push_back(std::nullopt);
    CreateBlackMask(yd);
    QCOMPARE(fx.Dialogs.Beeps, 0);
    const std::string path = fx.Root() + "/ydmask.bmp";
    fx.Dialogs.FileAnswers.push_back(path);
    CreateBlackMask(yd);
    QVERIFY(fx.Dialogs.Errors().empty());
    // One beep marks the one successful save, and the hourglass cursor must be gone afterwards.
    QCOMPARE(fx.Dialogs.Beeps, 1);
    QVERIFY(!IsHourglassShown());
    // Fixed holds ten-thousandths, so the default X and Y items 47.56 and 81.86 read 475600 and
    // 818600.
    QCOMPARE(yd.XLpi, Fixed{475600});
    QCOMPARE(yd.YLpi, Fixed{818600});
    const Bitmap mask = LoadBmp(path);
    QCOMPARE(mask.Width(), 467);
    QCOMPARE(mask.Height(), 469);
    QCOMPARE(mask.Format(), PixelFormat::Bit8);
    FileReader in(path);
    // Offsets 38 and 42 of a BMP info header hold the horizontal and vertical resolution in pixels
    // per metre, read here as little-endian 32-bit words.
    in.Seek(38);
    QCOMPARE(in.U32LE(), 23616u);  // 600 dpi over 2.5406
    QCOMPARE(in.U32LE(), 23616u);

    // A pitch of 0 is refused with a message; nothing is written.
    yd.xLpiBox->setCurrentText("0");
    // A real file name is queued so that the refusal comes from the zero pitch and not from a
    // cancelled dialog, and the file must still not exist afterwards.
    fx.Dialogs.FileAnswers.push_back(fx.Root() + "/zero.bmp");
    CreateBlackMask(yd);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(!FileExists(fx.Root() + "/zero.bmp"));
    QVERIFY(!IsHourglassShown());
  }
};

LENTORA_APP_TEST(DotMaskWindowTest)
#include "dot_mask_window_test.moc"
