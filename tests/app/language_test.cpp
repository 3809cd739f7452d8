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
QStringList Texts(MainWindow& w) {
  // The order is fixed, so the snapshots taken before and after two switches compare element by
  // element.
  QStringList out;
  for (const MainWindow::SwappableText& s : w.SwappableTexts) out << s.Caption() << s.Hint;
  for (int c = 0; c < 3; ++c) out << w.layerTable->Cells(c, 0);
  // Panels 3, 5, 7 and 9 hold document values such as the size, "300", "RGB" and the layer count,
  // so only the caption panels are collected.
  for (int p : {0, 1, 2, 4, 6, 8}) out << w.statusPanels->PanelText(p);
  out << w.layerViewChoice->ItemText(0) << w.layerViewChoice->ItemText(1)
      << w.languageButton->text() << w.Lang.StatusImportText << w.Lang.StatusReadyText
      << w.Lang.StatusPreviewText << w.Lang.StatusStoppedText << w.Lang.StatusAnaglyphText;
  return out;
}

void PressCtrlAltC(MainWindow& w) {
  QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // A round trip through Chinese must restore every English text, and the layer view's selection
  // survives both switches.
  void ctrlAltCTwiceRestoresEveryText() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    // Item 1 is selected first, to show that the switch rewrites the item texts without resetting
    // the selection.
    w.layerViewChoice->SetItemIndex(1);
    const QStringList before = Texts(w);

    PressCtrlAltC(w);
    QCOMPARE(w.Lang.LanguageChinese, uint8_t{1});
    QCOMPARE(w.fileMenu->title(), QString("文件(&F)"));
    QCOMPARE(w.quitAction->text(), QString("退出(&Q)"));
    QCOMPARE(w.switchLanguageAction->text(), QString("语言 英文/中文"));
    QCOMPARE(w.pageTabs->tabText(0), QString("多层设置"));
    QCOMPARE(w.settingsTabs->tabText(1), QString("输出设置"));
    QCOMPARE(w.lpiLabel->text(), QString("线数:"));
    QCOMPARE(w.verticalDpiLabel->text(), QString("Y dpi\uFF1A"));
    QCOMPARE(w.layerStopButton->text(), QString("停止"));
    QCOMPARE(w.layerTable->Cells(1, 0), QString("群组"));
    QCOMPARE(w.layerViewChoice->ItemText(0), QString("全部"));
    QCOMPARE(w.layerViewChoice->ItemIndex(), 1);  // the selection stays
    QCOMPARE(w.languageButton->text(), QString("英文"));
    QCOMPARE(w.statusPanels->PanelText(2), QString("尺寸(厘米):"));
    QCOMPARE(w.statusPanels->PanelText(4), QString("DPI:"));
    QCOMPARE(w.statusPanels->PanelText(10), QString(" 请导入Psd图档"));
    QCOMPARE(w.Lang.StatusStoppedText, QString(" 请输出立体图片\u3002或重新设置立体参数\u3002"));
    // Controls that keep their caption in both languages.
    QCOMPARE(w.webPageAction->text(), QString("https://lentora.example/"));
    QCOMPARE(w.previewButton->toolTip(), QString("Preview"));
    QCOMPARE(w.windowTitle(), QString("Lentora 10.1.3"));

    PressCtrlAltC(w);
    QCOMPARE(w.Lang.LanguageChinese, uint8_t{0});
    QCOMPARE(Texts(w), before);
    QCOMPARE(w.statusPanels->PanelText(10), QString(" Please import *.psd"));
  }

  // Each row gives an app state from 1 to 3 and the panel 10 text expected in each language for
  // that state.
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
    MainWindow& w = fx.MakeWindow();
    // With no document loaded, AppState alone chooses the status text that the switch writes.
    w.Anim.AppState = state;
    // The first switch goes to Chinese and also stores that text in Lang.StatusText; the second
    // switch returns to English.
    SwitchLanguage(w);
    QCOMPARE(w.statusPanels->PanelText(10), chinese);
    QCOMPARE(w.Lang.StatusText, chinese);
    SwitchLanguage(w);
    QCOMPARE(w.statusPanels->PanelText(10), english);
  }
};

LENTORA_APP_TEST(LanguageTest)
#include "language_test.moc"
