// The parameter panel's rules as the user meets them: a text typed or set, then the field left.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/widgets.h"
#include "app_fixture.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

// A window as an import leaves it for these rules: five layers in the table, the panel enabled,
// the output commands enabled as a preview would.
void PrepareWindow(MainWindow& w) {
  w.rightPanel->setEnabled(true);
  w.settingsTabs->setEnabled(true);
  w.layerTable->setEnabled(true);
  // LayerCount is 5 while the table has six rows, because row 0 holds the captions and rows 1 to 5
  // hold the layers.
  w.Doc.LayerCount = 5;
  w.layerTable->SetRowCount(6);
  for (int r = 1; r <= 5; ++r) w.layerTable->SetCells(0, r, QString::number(r));
  // Row 3 carries the focus mark, matching FocusRow.
  w.layerTable->SetCells(0, 3, "3 <F>");
  w.Params.FocusRow = 3;
  w.exportTiffButton->setEnabled(true);
  w.exportTiffAction->setEnabled(true);
  w.glassesButton->setEnabled(true);
  // SettingsChanged is cleared so that each test sees only the change its own rule makes.
  w.Ctl.SettingsChanged = 0;
}

// Reads the mark column of the five layer rows, where "<F>" marks the focus layer.
QStringList Marks(MainWindow& w) {
  QStringList out;
  for (int r = 1; r <= 5; ++r) out << w.layerTable->Cells(0, r);
  return out;
}

}  // namespace

class ParameterPanelTest : public QObject {
  Q_OBJECT

 private slots:
  // Lpi is stored as Fixed with four decimals, so "9" gives 90000. Values from 9 to 210 are
  // accepted, and anything outside refills 75.55. An empty text keeps the earlier 424775 without
  // an error, while a non-number raises one error and keeps what was typed.
  void lpiRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("lpi");  // fixed point
    QTest::addColumn<bool>("error");
    QTest::newRow("9 accepted") << "9"
                                << "9" << qint64(90000) << false;
    QTest::newRow("210 accepted") << "210"
                                  << "210" << qint64(2100000) << false;
    QTest::newRow("rounds to 210") << "210.00004"
                                   << "210.00004" << qint64(2100000) << false;
    QTest::newRow("below 9") << "8.9999"
                             << "75.55" << qint64(755500) << false;
    QTest::newRow("above 210") << "210.1"
                               << "75.55" << qint64(755500) << false;
    QTest::newRow("empty keeps") << ""
                                 << "" << qint64(424775) << false;
    QTest::newRow("not a number") << "4x"
                                  << "4x" << qint64(424775) << true;
  }
  void lpiRule() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(qint64, lpi);
    QFETCH(bool, error);
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    PrepareWindow(w);
    w.lpiField->setText(typed);
    // Leave moves the focus off the field, and leaving is what runs this rule.
    Leave(w.lpiField);
    QCOMPARE(w.lpiField->text(), shown);
    QCOMPARE(w.Params.Lpi, lpi);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
    // Unlike the depth and views rules, the lpi rule disables no output and does not mark the
    // settings changed.
    QVERIFY(w.exportTiffButton->isEnabled());  // nothing is disabled by this rule
    QCOMPARE(w.Ctl.SettingsChanged, 0);
  }

  // Depth is accepted from -10 to 10, and anything above 10 falls back to 2. A cleared field
  // refills "1.0", and a lone "-" is an error that keeps the earlier 1.5.
  void depthRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qint64>("depth");
    QTest::addColumn<bool>("error");
    QTest::newRow("10") << "10"
                        << "10" << qint64(100000) << false;
    QTest::newRow("-10") << "-10"
                         << "-10" << qint64(-100000) << false;
    QTest::newRow("above 10 uses 2") << "10.0001"
                                     << "10.0001" << qint64(20000) << false;
    QTest::newRow("0") << "0"
                       << "0" << qint64(0) << false;
    QTest::newRow("cleared") << ""
                             << "1.0" << qint64(10000) << false;
    QTest::newRow("lone minus") << "-"
                                << "-" << qint64(15000) << true;
  }
  void depthRule() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(qint64, depth);
    QFETCH(bool, error);
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    PrepareWindow(w);
    // Depth starts at 1.5 so the error case can show that value kept. Setting the text already
    // runs the rule, which is why the outputs are enabled again and SettingsChanged is cleared
    // afterwards.
    w.depthField->setText("1.5");
    w.exportTiffButton->setEnabled(true);
    w.glassesButton->setEnabled(true);
    w.Ctl.SettingsChanged = 0;
    // No Leave is needed here: the depth rule runs on each change of the text.
    w.depthField->setText(typed);
    QCOMPARE(w.depthField->text(), shown);
    QCOMPARE(w.Params.GlobalDepth, depth);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
    // A conversion error comes before the disabling: nothing changes.
    QCOMPARE(w.exportTiffButton->isEnabled(), error);
    QCOMPARE(w.glassesButton->isEnabled(), error);
    QVERIFY(w.exportTiffAction->isEnabled());
    QCOMPARE(w.Ctl.SettingsChanged, error ? 0 : 1);
  }

  // The focus row must lie between 1 and the layer count; 0, negative values and rows beyond it
  // give 0 and clear every mark. An empty field keeps row 3 and disables nothing, while a
  // non-number keeps row 3 but still disables the outputs.
  void focusRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<bool>("error");
    const QStringList none{"1", "2", "3", "4", "5"};
    const QStringList before{"1", "2", "3 <F>", "4", "5"};
    QTest::newRow("row 2") << "2"
                           << "2" << 2 << QStringList{"1", "2 <F>", "3", "4", "5"} << true << false;
    QTest::newRow("last row") << "5"
                              << "5" << 5 << QStringList{"1", "2", "3", "4", "5 <F>"} << true
                              << false;
    QTest::newRow("0") << "0"
                       << "0" << 0 << none << true << false;
    QTest::newRow("-3") << "-3"
                        << "0" << 0 << none << true << false;
    QTest::newRow("beyond") << "6"
                            << "0" << 0 << none << true << false;
    QTest::newRow("empty") << ""
                           << "" << 3 << before << false << false;
    QTest::newRow("not a number") << "x"
                                  << "x" << 3 << before << true << true;
  }
  void focusRule() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, row);
    QFETCH(QStringList, marks);
    QFETCH(bool, disabled);
    QFETCH(bool, error);
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    PrepareWindow(w);
    w.focusLayerField->setText(typed);
    Leave(w.focusLayerField);
    QCOMPARE(w.focusLayerField->text(), shown);
    QCOMPARE(w.Params.FocusRow, row);
    QCOMPARE(Marks(w), marks);
    QCOMPARE(w.exportTiffButton->isEnabled(), !disabled);
    QCOMPARE(w.exportTiffAction->isEnabled(), !disabled);
    QCOMPARE(w.glassesButton->isEnabled(), !disabled);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
    // The focus rule never marks the settings changed, even when it disables the outputs.
    QCOMPARE(w.Ctl.SettingsChanged, 0);
  }

  // Vertical compression is clamped to the range 1 to 16, and an empty field refills 4. A
  // non-number raises an error and keeps the text.
  void compressionRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("error");
    QTest::newRow("empty") << ""
                           << "4" << false;
    QTest::newRow("0") << "0"
                       << "1" << false;
    QTest::newRow("-5") << "-5"
                        << "1" << false;
    QTest::newRow("17") << "17"
                        << "16" << false;
    QTest::newRow("99") << "99"
                        << "16" << false;
    QTest::newRow("16") << "16"
                        << "16" << false;
    QTest::newRow("not a number") << "x"
                                  << "x" << true;
  }
  void compressionRule() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, error);
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    PrepareWindow(w);
    w.verticalScaleField->setText(typed);
    Leave(w.verticalScaleField);
    QCOMPARE(w.verticalScaleField->text(), shown);
    QCOMPARE(w.Params.VCompress, uint8_t{1});  // the export reads the field
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
  }

  // Emptying the views field refills "7", disables every output and marks the settings changed.
  void viewsRuleRefillsAndDisables() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    PrepareWindow(w);
    w.anglesField->setText("");
    QCOMPARE(w.anglesField->text(), QString("7"));
    QVERIFY(!w.exportTiffButton->isEnabled());
    QVERIFY(!w.exportTiffAction->isEnabled());
    QVERIFY(!w.glassesButton->isEnabled());
    QCOMPARE(w.Ctl.SettingsChanged, 1);
  }

  // The height is the width divided by AspectRatio: 21 / 1.4142 gives 14.8493848112007.
  void heightFollowsWidth() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    PrepareWindow(w);
    w.Doc.AspectRatio = 14142;
    w.outputWidthField->setText("21");
    QCOMPARE(w.outputHeightField->text(), QString("14.8493848112007"));
    w.Doc.AspectRatio = 10000;
    // Every keystroke converts the text typed so far.
    w.outputWidthField->clear();
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});  // the emptied field
    QCOMPARE(w.outputHeightField->text(), QString("14.8493848112007"));
    w.outputWidthField->setFocus();
    // With the ratio at 1.0, the partial texts "1", "12", "12." and "12.5" each convert without an
    // error, and the height ends at 12.5.
    QTest::keyClicks(w.outputWidthField, "12.5");
    QCOMPARE(w.outputHeightField->text(), QString("12.5"));
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(w.Params.OutWidthCm, Fixed{50000});  // not set while typing
    // A ratio of zero raises a second error and leaves the height as it was.
    w.Doc.AspectRatio = 0;
    w.outputWidthField->setText("3");
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{2});
    QCOMPARE(w.outputHeightField->text(), QString("12.5"));
  }

  // A text the program puts into a field is shown from its start: the height of a 10 cm width
  // shows "6.666...", not its last digits. Fields filled at start, by an import, by the height
  // rule and by the rules of a field that is left.
  void filledFieldsShowTheStartOfTheirText() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    // Every field filled at start shows its text from position 0.
    for (QLineEdit* e : {w.lpiField, w.anglesField, w.focusLayerField, w.depthField,
                         w.outputWidthField, w.outputHeightField, w.verticalScaleField})
      QVERIFY2(e->cursorPosition() == 0, qPrintable(e->objectName()));
    fx.Dialogs.FileAnswers.push_back(std::string(LENTORA_TEST_DATA) + "/im_five_layers_1600.psd");
    ImportPsd(w);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(w.outputHeightField->cursorPosition(), 0);
    QCOMPARE(w.focusLayerField->cursorPosition(), 0);

    // A ratio of 1.5 makes a width of 10 give 6.66666666666667 and a width of 5 give
    // 3.33333333333333.
    w.Doc.AspectRatio = 15000;
    struct Case {
      QLineEdit* typed;
      const char* text;
      QLineEdit* filled;
      const char* shown;
    };
    // Each case types into one field, leaves it, and checks the field the rule filled. Lpi 300
    // falls back to 75.55, compression 40 clamps to 16, and focus row 99 becomes 0.
    const Case cases[] = {{w.outputWidthField, "10", w.outputHeightField, "6.66666666666667"},
                          {w.outputWidthField, "5", w.outputHeightField, "3.33333333333333"},
                          {w.lpiField, "300", w.lpiField, "75.55"},
                          {w.verticalScaleField, "40", w.verticalScaleField, "16"},
                          {w.focusLayerField, "99", w.focusLayerField, "0"}};
    for (const Case& c : cases) {
      c.typed->setFocus();
      // Selecting all makes the typed text replace the field's old text.
      c.typed->selectAll();
      QTest::keyClicks(c.typed, c.text);
      Leave(c.typed);
      QCOMPARE(c.filled->text(), QString(c.shown));
      QVERIFY2(c.filled->cursorPosition() == 0, c.shown);
    }
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  // A rule that refills the field being typed in leaves the refilled text selected: the next
  // key replaces it ("2", not "21.0"), and the text typed is the value used.
  void aRefillWhileTypingIsReplacedByTheNextKey() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    PrepareWindow(w);
    w.depthField->setFocus();
    QVERIFY(w.depthField->hasFocus());
    w.depthField->selectAll();
    // Backspace over the selected text empties the field. The rule refills "1.0" and selects it,
    // so the next key replaces it.
    QTest::keyClick(w.depthField, Qt::Key_Backspace);
    QCOMPARE(w.depthField->text(), QString("1.0"));
    QCOMPARE(w.depthField->selectedText(), QString("1.0"));
    QTest::keyClicks(w.depthField, "2");
    QCOMPARE(w.depthField->text(), QString("2"));
    // The value used is the typed 2, which is 20000 in Fixed, not the refilled 1.0.
    QCOMPARE(w.Params.GlobalDepth, Fixed{20000});
    // Emptied again from its end: the refill is replaced once more.
    QTest::keyClick(w.depthField, Qt::Key_End);
    QTest::keyClick(w.depthField, Qt::Key_Backspace);
    QCOMPARE(w.depthField->selectedText(), QString("1.0"));
    QTest::keyClicks(w.depthField, "3.5");
    QCOMPARE(w.depthField->text(), QString("3.5"));
    QCOMPARE(w.Params.GlobalDepth, Fixed{35000});
    // A field the program fills meanwhile shows the start of its text.
    w.Doc.AspectRatio = 15000;
    // 10 / 1.5 is shown from its start, with no selection carried over from the depth field's
    // refill.
    w.outputWidthField->setText("10");
    QCOMPARE(w.outputHeightField->text(), QString("6.66666666666667"));
    QCOMPARE(w.outputHeightField->cursorPosition(), 0);
    QVERIFY(!w.outputHeightField->hasSelectedText());
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  // A lone minus sign typed at the start of a negative depth raises the error at once and the
  // field keeps what was typed.
  void typingANegativeDepth() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    PrepareWindow(w);
    w.depthField->selectAll();
    w.depthField->setFocus();
    // The first keystroke leaves a lone "-", which raises the error at once; the "2" then
    // completes -2, which is stored as -20000.
    QTest::keyClicks(w.depthField, "-2");
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(w.depthField->text(), QString("-2"));
    QCOMPARE(w.Params.GlobalDepth, Fixed{-20000});
  }
};

LENTORA_APP_TEST(ParameterPanelTest)
#include "parameter_panel_test.moc"
