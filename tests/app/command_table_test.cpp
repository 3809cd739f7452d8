// The command table as the window builds it: every shortcut reaches one command only (two items
// with one shortcut make Qt ignore the key for both), and every row's controls exist under their
// own object names, so the language switch and the tests find them; a page button shows the row's
// caption.
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <set>

#include "app/commands.h"
#include "app_fixture.h"

using namespace lentora;
using namespace lentora::test;

class CommandTableTest : public QObject {
  Q_OBJECT

 private slots:
  void everyShortcutRunsOneCommand() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    std::set<QString> seen;
    for (QAction* a : w.findChildren<QAction*>()) {
      if (a->shortcut().isEmpty()) continue;
      const QString key = a->shortcut().toString();
      QVERIFY2(seen.insert(key).second, qPrintable(key + " twice, on " + a->objectName()));
    }
    QCOMPARE(seen.size(), size_t{26});
  }

  void everyRowHasItsControls() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    for (const Command& c : Commands()) {
      if (c.Action) {
        QVERIFY(w.*c.Action);
        QCOMPARE((w.*c.Action)->objectName(), QString(c.ActionName));
        QVERIFY(c.OnMenu);
      }
      if (c.Button) {
        QVERIFY(w.*c.Button);
        QCOMPARE((w.*c.Button)->objectName(), QString(c.ButtonName));
      }
      if (c.PageButton) {
        QVERIFY(!c.Action);  // the row's caption is the button's
        QVERIFY(w.*c.PageButton);
        QCOMPARE((w.*c.PageButton)->objectName(), QString(c.PageButtonName));
        QCOMPARE((w.*c.PageButton)->text(), QString::fromUtf8(c.English));
        QVERIFY(c.OnPageButton);
      }
    }
  }
};

LENTORA_APP_TEST(CommandTableTest)
#include "command_table_test.moc"
