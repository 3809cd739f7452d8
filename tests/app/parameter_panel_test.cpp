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
void PrepareForm(MainWindow& f) {
  f.rightPanel->setEnabled(true);
  f.settingsTabs->setEnabled(true);
  f.layerTable->setEnabled(true);
  f.Doc.LayerCount = 5;
  f.layerTable->SetRowCount(6);
  for (int r = 1; r <= 5; ++r) f.layerTable->SetCells(0, r, QString::number(r));
  f.layerTable->SetCells(0, 3, "3 <F>");
  f.Params.FocusRow = 3;
  f.exportTiffButton->setEnabled(true);
  f.exportTiffAction->setEnabled(true);
  f.glassesButton->setEnabled(true);
  f.Ctl.SettingsChanged = 0;
}

QStringList Marks(MainWindow& f) {
  QStringList out;
  for (int r = 1; r <= 5; ++r) out << f.layerTable->Cells(0, r);
  return out;
}

}  // namespace

class ParameterPanelTest : public QObject {
  Q_OBJECT

 private slots:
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
    MainWindow& f = fx.MakeForm();
    PrepareForm(f);
    f.lpiField->setText(typed);
    Leave(f.lpiField);
    QCOMPARE(f.lpiField->text(), shown);
    QCOMPARE(f.Params.Lpi, lpi);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
    QVERIFY(f.exportTiffButton->isEnabled());  // nothing is disabled by this rule
    QCOMPARE(f.Ctl.SettingsChanged, 0);
  }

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
    MainWindow& f = fx.MakeForm();
    PrepareForm(f);
    f.depthField->setText("1.5");
    f.exportTiffButton->setEnabled(true);
    f.glassesButton->setEnabled(true);
    f.Ctl.SettingsChanged = 0;
    f.depthField->setText(typed);
    QCOMPARE(f.depthField->text(), shown);
    QCOMPARE(f.Params.GlobalDepth, depth);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
    // A conversion error comes before the disabling: nothing changes.
    QCOMPARE(f.exportTiffButton->isEnabled(), error);
    QCOMPARE(f.glassesButton->isEnabled(), error);
    QVERIFY(f.exportTiffAction->isEnabled());
    QCOMPARE(f.Ctl.SettingsChanged, error ? 0 : 1);
  }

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
    MainWindow& f = fx.MakeForm();
    PrepareForm(f);
    f.focusLayerField->setText(typed);
    Leave(f.focusLayerField);
    QCOMPARE(f.focusLayerField->text(), shown);
    QCOMPARE(f.Params.FocusRow, row);
    QCOMPARE(Marks(f), marks);
    QCOMPARE(f.exportTiffButton->isEnabled(), !disabled);
    QCOMPARE(f.exportTiffAction->isEnabled(), !disabled);
    QCOMPARE(f.glassesButton->isEnabled(), !disabled);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
    QCOMPARE(f.Ctl.SettingsChanged, 0);
  }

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
    MainWindow& f = fx.MakeForm();
    PrepareForm(f);
    f.verticalScaleField->setText(typed);
    Leave(f.verticalScaleField);
    QCOMPARE(f.verticalScaleField->text(), shown);
    QCOMPARE(f.Params.VCompress, uint8_t{1});  // the export reads the field
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
  }

  void viewsRuleRefillsAndDisables() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    PrepareForm(f);
    f.anglesField->setText("");
    QCOMPARE(f.anglesField->text(), QString("7"));
    QVERIFY(!f.exportTiffButton->isEnabled());
    QVERIFY(!f.exportTiffAction->isEnabled());
    QVERIFY(!f.glassesButton->isEnabled());
    QCOMPARE(f.Ctl.SettingsChanged, 1);
  }

  void heightFollowsWidth() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    PrepareForm(f);
    f.Doc.AspectRatio = 14142;
    f.outputWidthField->setText("21");
    QCOMPARE(f.outputHeightField->text(), QString("14.8493848112007"));
    f.Doc.AspectRatio = 10000;
    // Every keystroke converts the text typed so far.
    f.outputWidthField->clear();
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});  // the emptied field
    QCOMPARE(f.outputHeightField->text(), QString("14.8493848112007"));
    f.outputWidthField->setFocus();
    QTest::keyClicks(f.outputWidthField, "12.5");
    QCOMPARE(f.outputHeightField->text(), QString("12.5"));
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(f.Params.OutWidthCm, Fixed{50000});  // not set while typing
    f.Doc.AspectRatio = 0;
    f.outputWidthField->setText("3");
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{2});
    QCOMPARE(f.outputHeightField->text(), QString("12.5"));
  }

  // A text the program puts into a field is shown from its start: the height of a 10 cm width
  // shows "6.666...", not its last digits. Fields filled at start, by an import, by the height
  // rule and by the rules of a field that is left.
  void filledFieldsShowTheStartOfTheirText() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    for (QLineEdit* e : {f.lpiField, f.anglesField, f.focusLayerField, f.depthField,
                         f.outputWidthField, f.outputHeightField, f.verticalScaleField})
      QVERIFY2(e->cursorPosition() == 0, qPrintable(e->objectName()));
    fx.Dialogs.FileAnswers.push_back(std::string(LENTORA_TEST_DATA) + "/im_five_layers_1600.psd");
    ImportPsd(f);
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.outputHeightField->cursorPosition(), 0);
    QCOMPARE(f.focusLayerField->cursorPosition(), 0);

    f.Doc.AspectRatio = 15000;
    struct Case {
      QLineEdit* typed;
      const char* text;
      QLineEdit* filled;
      const char* shown;
    };
    const Case cases[] = {{f.outputWidthField, "10", f.outputHeightField, "6.66666666666667"},
                          {f.outputWidthField, "5", f.outputHeightField, "3.33333333333333"},
                          {f.lpiField, "300", f.lpiField, "75.55"},
                          {f.verticalScaleField, "40", f.verticalScaleField, "16"},
                          {f.focusLayerField, "99", f.focusLayerField, "0"}};
    for (const Case& c : cases) {
      c.typed->setFocus();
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
    MainWindow& f = fx.MakeForm();
    fx.ShowActive();
    PrepareForm(f);
    f.depthField->setFocus();
    QVERIFY(f.depthField->hasFocus());
    f.depthField->selectAll();
    QTest::keyClick(f.depthField, Qt::Key_Backspace);
    QCOMPARE(f.depthField->text(), QString("1.0"));
    QCOMPARE(f.depthField->selectedText(), QString("1.0"));
    QTest::keyClicks(f.depthField, "2");
    QCOMPARE(f.depthField->text(), QString("2"));
    QCOMPARE(f.Params.GlobalDepth, Fixed{20000});
    // Emptied again from its end: the refill is replaced once more.
    QTest::keyClick(f.depthField, Qt::Key_End);
    QTest::keyClick(f.depthField, Qt::Key_Backspace);
    QCOMPARE(f.depthField->selectedText(), QString("1.0"));
    QTest::keyClicks(f.depthField, "3.5");
    QCOMPARE(f.depthField->text(), QString("3.5"));
    QCOMPARE(f.Params.GlobalDepth, Fixed{35000});
    // A field the program fills meanwhile shows the start of its text.
    f.Doc.AspectRatio = 15000;
    f.outputWidthField->setText("10");
    QCOMPARE(f.outputHeightField->text(), QString("6.66666666666667"));
    QCOMPARE(f.outputHeightField->cursorPosition(), 0);
    QVERIFY(!f.outputHeightField->hasSelectedText());
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  // A lone minus sign typed at the start of a negative depth raises the error at once and the
  // field keeps what was typed.
  void typingANegativeDepth() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    PrepareForm(f);
    f.depthField->selectAll();
    f.depthField->setFocus();
    QTest::keyClicks(f.depthField, "-2");
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(f.depthField->text(), QString("-2"));
    QCOMPARE(f.Params.GlobalDepth, Fixed{-20000});
  }
};

LENTORA_APP_TEST(ParameterPanelTest)
#include "parameter_panel_test.moc"
