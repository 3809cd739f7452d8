// The command table as the window builds it: every shortcut reaches one command only (two items
// with one shortcut make Qt ignore the key for both), and every row's controls exist under their
// own object names, so the language switch and the tests find them; a page button shows the row's
// caption.
#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <map>
#include <set>

#include "app/commands.h"
#include "app_fixture.h"

using namespace lentora;
using namespace lentora::test;

class CommandTableTest : public QObject {
  Q_OBJECT

 private slots:
  // Every shortcut is unique and bound: each row's key is a key Qt knows, no other row and no
  // other item of the window has it, and it sits on the row's own menu item, which the window or
  // a menu holds (so the key is heard) and the table binds to a handler. The window has no
  // shortcut the table does not give. Nothing here counts the commands, so a new row is checked
  // like the others.
  void everyShortcutRunsOneCommand() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    std::map<QString, QAction*> byKey;
    for (QAction* a : w.findChildren<QAction*>()) {
      if (a->shortcut().isEmpty()) continue;
      const QString key = a->shortcut().toString();
      QVERIFY2(byKey.emplace(key, a).second, qPrintable(key + " twice, on " + a->objectName()));
    }
    std::set<QString> inTable;
    for (const Command& c : Commands()) {
      if (!c.Shortcut) continue;
      const QKeySequence sequence(QString::fromLatin1(c.Shortcut));
      QVERIFY2(sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown, c.Shortcut);
      const QString key = sequence.toString();
      QVERIFY2(inTable.insert(key).second, qPrintable(key + " on two rows"));
      QVERIFY2(c.Action && c.OnMenu, qPrintable(key + " runs no handler"));
      const auto found = byKey.find(key);
      QVERIFY2(found != byKey.end(), qPrintable(key + " is on no item"));
      QCOMPARE(found->second, w.*c.Action);
      QVERIFY2(!found->second->associatedObjects().isEmpty(),
               qPrintable(key + " is heard nowhere"));
      QCOMPARE(found->second->shortcutContext(), Qt::WindowShortcut);
    }
    for (const auto& [key, action] : byKey)
      QVERIFY2(inTable.count(key), qPrintable(key + " on " + action->objectName() + ", no row"));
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
