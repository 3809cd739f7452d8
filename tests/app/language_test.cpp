// The English/Chinese switch through its shortcut, Ctrl+Alt+C.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "app/widgets.h"
#include "app_fixture.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

// Every text the switch writes or exchanges, except status panel 10.
QStringList Texts(MainWindow& f) {
  QStringList out;
  for (const MainWindow::SwappableText& s : f.SwappableTexts) out << s.Caption() << s.Hint;
  for (int c = 0; c < 3; ++c) out << f.layerTable->Cells(c, 0);
  for (int p : {0, 1, 2, 4, 6, 8}) out << f.statusPanels->PanelText(p);
  out << f.layerViewChoice->ItemText(0) << f.layerViewChoice->ItemText(1)
      << f.languageButton->text() << f.Lang.StatusImportText << f.Lang.StatusReadyText
      << f.Lang.StatusPreviewText << f.Lang.StatusStoppedText << f.Lang.StatusAnaglyphText;
  return out;
}

void PressCtrlAltC(MainWindow& f) {
  QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void ctrlAltCTwiceRestoresEveryText() {
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    fx.ShowActive();
    f.layerViewChoice->SetItemIndex(1);
    const QStringList before = Texts(f);

    PressCtrlAltC(f);
    QCOMPARE(f.Lang.LanguageChinese, uint8_t{1});
    QCOMPARE(f.fileMenu->title(), QString("文件(&F)"));
    QCOMPARE(f.quitAction->text(), QString("退出(&Q)"));
    QCOMPARE(f.switchLanguageAction->text(), QString("语言 英文/中文"));
    QCOMPARE(f.pageTabs->tabText(0), QString("多层设置"));
    QCOMPARE(f.settingsTabs->tabText(1), QString("输出设置"));
    QCOMPARE(f.lpiLabel->text(), QString("线数:"));
    QCOMPARE(f.verticalDpiLabel->text(), QString("Y dpi\uFF1A"));
    QCOMPARE(f.layerStopButton->text(), QString("停止"));
    QCOMPARE(f.layerTable->Cells(1, 0), QString("群组"));
    QCOMPARE(f.layerViewChoice->ItemText(0), QString("全部"));
    QCOMPARE(f.layerViewChoice->ItemIndex(), 1);  // the selection stays
    QCOMPARE(f.languageButton->text(), QString("英文"));
    QCOMPARE(f.statusPanels->PanelText(2), QString("尺寸(厘米):"));
    QCOMPARE(f.statusPanels->PanelText(4), QString("DPI:"));
    QCOMPARE(f.statusPanels->PanelText(10), QString(" 请导入Psd图档"));
    QCOMPARE(f.Lang.StatusStoppedText, QString(" 请输出立体图片\u3002或重新设置立体参数\u3002"));
    // Controls that keep their caption in both languages.
    QCOMPARE(f.webPageAction->text(), QString("https://lentora.example/"));
    QCOMPARE(f.previewButton->toolTip(), QString("Preview"));
    QCOMPARE(f.windowTitle(), QString("Lentora 10.1.3"));

    PressCtrlAltC(f);
    QCOMPARE(f.Lang.LanguageChinese, uint8_t{0});
    QCOMPARE(Texts(f), before);
    QCOMPARE(f.statusPanels->PanelText(10), QString(" Please import *.psd"));
  }

  void statusTextFollowsAppState_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("imported") << 1 << " 请设置参数,然后预览"
                              << " Please set 3d parameters\uFF0Cand click the Preview button.";
    QTest::newRow("previewing") << 2 << " 请先停止预览"
                                << " Please stop preview";
    QTest::newRow("stopped") << 3 << " 请输出立体图片\u3002或重新设置立体参数\u3002"
                             << " Please export tiff file, or change 3d settings.";
  }
  void statusTextFollowsAppState() {
    QFETCH(int, state);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    AppFixture fx;
    MainWindow& f = fx.MakeForm();
    f.Anim.AppState = state;
    SwitchLanguage(f);
    QCOMPARE(f.statusPanels->PanelText(10), chinese);
    QCOMPARE(f.Lang.StatusText, chinese);
    SwitchLanguage(f);
    QCOMPARE(f.statusPanels->PanelText(10), english);
  }
};

LENTORA_APP_TEST(LanguageTest)
#include "language_test.moc"
