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

using namespace lentora;
using namespace lentora::test;

namespace {

// A window as an import leaves it for these rules: five layers in the table, the panel enabled,
// the output commands enabled as a preview would.
void PrepareForm(TForm1& f) {
  f.GroupBox2->setEnabled(true);
  f.PageControl2->setEnabled(true);
  f.StringGrid1->setEnabled(true);
  f.Doc.LayerCount = 5;
  f.StringGrid1->SetRowCount(6);
  for (int r = 1; r <= 5; ++r) f.StringGrid1->SetCells(0, r, QString::number(r));
  f.StringGrid1->SetCells(0, 3, "3 <F>");
  f.Params.FocusRow = 3;
  f.SpeedButton29->setEnabled(true);
  f.N7->setEnabled(true);
  f.SpeedButton5->setEnabled(true);
  f.Ctl.SettingsChanged = 0;
}

QStringList Marks(TForm1& f) {
  QStringList out;
  for (int r = 1; r <= 5; ++r) out << f.StringGrid1->Cells(0, r);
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
    TForm1& f = fx.MakeForm();
    PrepareForm(f);
    f.Edit5->setText(typed);
    Leave(f.Edit5);
    QCOMPARE(f.Edit5->text(), shown);
    QCOMPARE(f.Params.Lpi, lpi);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
    QVERIFY(f.SpeedButton29->isEnabled());  // nothing is disabled by this rule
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
    TForm1& f = fx.MakeForm();
    PrepareForm(f);
    f.Edit3->setText("1.5");
    f.SpeedButton29->setEnabled(true);
    f.SpeedButton5->setEnabled(true);
    f.Ctl.SettingsChanged = 0;
    f.Edit3->setText(typed);
    QCOMPARE(f.Edit3->text(), shown);
    QCOMPARE(f.Params.GlobalDepth, depth);
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
    // A conversion error comes before the disabling: nothing changes.
    QCOMPARE(f.SpeedButton29->isEnabled(), error);
    QCOMPARE(f.SpeedButton5->isEnabled(), error);
    QVERIFY(f.N7->isEnabled());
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
    TForm1& f = fx.MakeForm();
    PrepareForm(f);
    f.Edit2->setText(typed);
    Leave(f.Edit2);
    QCOMPARE(f.Edit2->text(), shown);
    QCOMPARE(f.Params.FocusRow, row);
    QCOMPARE(Marks(f), marks);
    QCOMPARE(f.SpeedButton29->isEnabled(), !disabled);
    QCOMPARE(f.N7->isEnabled(), !disabled);
    QCOMPARE(f.SpeedButton5->isEnabled(), !disabled);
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
    TForm1& f = fx.MakeForm();
    PrepareForm(f);
    f.Edit11->setText(typed);
    Leave(f.Edit11);
    QCOMPARE(f.Edit11->text(), shown);
    QCOMPARE(f.Params.VCompress, uint8_t{1});  // the export reads the field
    QCOMPARE(fx.Dialogs.Errors().size(), size_t(error ? 1 : 0));
  }

  void viewsRuleRefillsAndDisables() {
    AppFixture fx;
    TForm1& f = fx.MakeForm();
    PrepareForm(f);
    f.Edit4->setText("");
    QCOMPARE(f.Edit4->text(), QString("7"));
    QVERIFY(!f.SpeedButton29->isEnabled());
    QVERIFY(!f.N7->isEnabled());
    QVERIFY(!f.SpeedButton5->isEnabled());
    QCOMPARE(f.Ctl.SettingsChanged, 1);
  }

  void heightFollowsWidth() {
    AppFixture fx;
    TForm1& f = fx.MakeForm();
    PrepareForm(f);
    f.Doc.AspectRatio = 14142;
    f.Edit9->setText("21");
    QCOMPARE(f.Edit10->text(), QString("14.8493848112007"));
    f.Doc.AspectRatio = 10000;
    // Every keystroke converts the text typed so far.
    f.Edit9->clear();
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});  // the emptied field
    QCOMPARE(f.Edit10->text(), QString("14.8493848112007"));
    f.Edit9->setFocus();
    QTest::keyClicks(f.Edit9, "12.5");
    QCOMPARE(f.Edit10->text(), QString("12.5"));
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(f.Params.OutWidthCm, Fixed{50000});  // not set while typing
    f.Doc.AspectRatio = 0;
    f.Edit9->setText("3");
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{2});
    QCOMPARE(f.Edit10->text(), QString("12.5"));
  }

  // A text the program puts into a field is shown from its start: the height of a 10 cm width
  // shows "6.666...", not its last digits. Fields filled at start, by an import, by the height
  // rule and by the rules of a field that is left.
  void filledFieldsShowTheStartOfTheirText() {
    AppFixture fx;
    TForm1& f = fx.MakeForm();
    for (QLineEdit* e : {f.Edit5, f.Edit4, f.Edit2, f.Edit3, f.Edit9, f.Edit10, f.Edit11})
      QVERIFY2(e->cursorPosition() == 0, qPrintable(e->objectName()));
    fx.Dialogs.FileAnswers.push_back(std::string(LENTORA_TEST_DATA) + "/im_five_layers_1600.psd");
    f.N6->trigger();
    QVERIFY(fx.Dialogs.Errors().empty());
    QCOMPARE(f.Edit10->cursorPosition(), 0);
    QCOMPARE(f.Edit2->cursorPosition(), 0);

    f.Doc.AspectRatio = 15000;
    struct Case {
      QLineEdit* typed;
      const char* text;
      QLineEdit* filled;
      const char* shown;
    };
    const Case cases[] = {{f.Edit9, "10", f.Edit10, "6.66666666666667"},
                          {f.Edit9, "5", f.Edit10, "3.33333333333333"},
                          {f.Edit5, "300", f.Edit5, "75.55"},
                          {f.Edit11, "40", f.Edit11, "16"},
                          {f.Edit2, "99", f.Edit2, "0"}};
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

  // A lone minus sign typed at the start of a negative depth raises the error at once and the
  // field keeps what was typed.
  void typingANegativeDepth() {
    AppFixture fx;
    TForm1& f = fx.MakeForm();
    PrepareForm(f);
    f.Edit3->selectAll();
    f.Edit3->setFocus();
    QTest::keyClicks(f.Edit3, "-2");
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(f.Edit3->text(), QString("-2"));
    QCOMPARE(f.Params.GlobalDepth, Fixed{-20000});
  }
};

LENTORA_APP_TEST(ParameterPanelTest)
#include "parameter_panel_test.moc"
