// The command table as the window builds it: every shortcut reaches one command only (two items
// with one shortcut make Qt ignore the key for both), and every row's controls exist under their
// own object names, so the language switch and the tests find them; a page button shows the row's
// caption. Every control member of the window has its row, every shown tool button its picture,
// every caption the language switch exchanges its text, and the shortcuts the help text names are
// the table's.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <map>
#include <set>

#include "app/commands.h"
#include "app/help_window.h"
#include "app_fixture.h"

using namespace lentora;
using namespace lentora::test;

namespace {

// A QAction, QToolButton or QPushButton member as main_window.h declares it.
struct DeclaredControl {
  QString Type, Name;
  bool StartsNull;
};

std::vector<DeclaredControl> DeclaredControls() {
  QFile header(LENTORA_SOURCE_DIR "/app/main_window.h");
  if (!header.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(header.readAll());
  text.remove(QRegularExpression("//[^\n]*"));
  // The type, then the declarators up to the semicolon; a function has a parenthesis first.
  const QRegularExpression declaration("\\b(QAction|QToolButton|QPushButton)\\s*\\*([^;()]*);");
  const QRegularExpression declarator("^\\s*\\*?\\s*(\\w+)([\\s\\S]*)$");
  std::vector<DeclaredControl> found;
  for (const auto& m : declaration.globalMatch(text))
    for (const QString& part : m.captured(2).split(',')) {
      const QRegularExpressionMatch d = declarator.match(part);
      const QString init = d.captured(2).simplified();
      found.push_back({m.captured(1), d.hasMatch() ? d.captured(1) : part.simplified(),
                       init == "= nullptr" || init == "{}" || init == "{nullptr}"});
    }
  return found;
}

// The row whose shortcut is key; nullptr when there is none.
const Command* RowOfShortcut(const QString& key) {
  const QKeySequence wanted(key);
  for (const Command& c : Commands())
    if (c.Shortcut && QKeySequence(QString::fromLatin1(c.Shortcut)) == wanted) return &c;
  return nullptr;
}

}  // namespace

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

  // Every QAction, QToolButton and QPushButton member of the window is a command's control: it
  // starts as nullptr, and exactly one row makes it under its own name, so no member is left null
  // for a handler or a test to crash on. The window cannot list its members, so they are read from
  // its header; the rows' members are told apart by member pointer, so that the rows fill every
  // member their names claim.
  void everyControlMemberHasItsRow() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    const std::vector<DeclaredControl> declared = DeclaredControls();
    QVERIFY(declared.size() > 40);  // the header was read
    QStringList faults;
    for (const DeclaredControl& d : declared) {
      if (!d.StartsNull) faults << d.Name + " does not start as nullptr";
      int rows = 0;
      for (const Command& c : Commands()) {
        const char* name = d.Type == "QAction"       ? (c.Action ? c.ActionName : nullptr)
                           : d.Type == "QToolButton" ? (c.Button ? c.ButtonName : nullptr)
                                                     : (c.PageButton ? c.PageButtonName : nullptr);
        if (name && d.Name == QLatin1String(name)) ++rows;
      }
      if (rows == 0) faults << d.Name + " is made by no row of Commands()";
      if (rows > 1) faults << d.Name + " is made by " + QString::number(rows) + " rows";
    }
    const std::vector<Command>& table = Commands();
    for (size_t i = 0; i < table.size(); ++i)
      for (size_t j = i + 1; j < table.size(); ++j) {
        const Command &a = table[i], &b = table[j];
        if (a.Action && a.Action == b.Action)
          faults << QString(b.ActionName) + ": member of two rows";
        if (a.Button && a.Button == b.Button)
          faults << QString(b.ButtonName) + ": member of two rows";
        if (a.PageButton && a.PageButton == b.PageButton)
          faults << QString(b.PageButtonName) + ": member of two rows";
      }
    for (const Command& c : table) {
      if (c.Action && !(w.*c.Action)) faults << QString(c.ActionName) + " stayed null";
      if (c.Button && !(w.*c.Button)) faults << QString(c.ButtonName) + " stayed null";
      if (c.PageButton && !(w.*c.PageButton)) faults << QString(c.PageButtonName) + " stayed null";
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
  }

  // A button on a shown tool bar without a picture would be blank: every such row names a
  // ToolPicture, and ToolIcon (icons.cpp) draws one for it.
  void everyShownToolButtonHasAPicture() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    QStringList blank;
    for (const Command& c : Commands())
      if (c.Button && c.Bar != BarName::Hidden && (!c.Icon || (w.*c.Button)->icon().isNull()))
        blank << c.ButtonName;
    QVERIFY2(blank.isEmpty(), qPrintable("no picture: " + blank.join(", ")));
  }

  // A caption the language switch exchanges comes from its row: a menu item's or page button's
  // from Commands(), a menu's, tab's, group's or label's from ControlCaptions() by the control's
  // object name. A control registered for the switch whose row is missing shows nothing, and so
  // does a label named "...Label" (the caption labels' names) that was never registered: each is
  // named here. Labels of other names (pictures, the document's figures, the status panels) are
  // filled while the program runs and may start empty.
  void everyCaptionedControlHasItsCaption() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    QStringList faults;
    std::set<QObject*> registered;
    for (const MainWindow::SwappableText& s : w.SwappableTexts) {
      registered.insert(s.Control);
      if (s.Caption().isEmpty())
        faults << s.Control->objectName() + " has no caption: it needs its row in " +
                      (qobject_cast<QAction*>(s.Control) ? "Commands()" : "ControlCaptions()");
    }
    for (QLabel* l : w.findChildren<QLabel*>()) {
      if (l->objectName().endsWith("Label") && l->text().isEmpty() && !registered.count(l))
        faults << l->objectName() +
                      " is empty and not registered for the language switch: make it with "
                      "BuildParameterPages' label() or RegisterSwappable, and give it its row in "
                      "ControlCaptions()";
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
  }

  // The help text names some shortcuts with their command, "(File, Import *.psd, Ctrl+I)": each
  // key is a row's, and the caption and the menu written before it are that row's item and menu.
  void helpTextShortcutsAreTheTables() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    const QRegularExpression key("\\b(?:(?:Ctrl|Alt|Shift)\\+)+\\w+\\b|\\bF\\d{1,2}\\b");
    const QRegularExpression wholeKey(QRegularExpression::anchoredPattern(key.pattern()));
    const QRegularExpression group("\\(([^()]*)\\)");
    QStringList faults;
    int keys = 0;
    for (const QString& line : HelpText()) {
      for (const auto& m : key.globalMatch(line)) {
        ++keys;
        if (!RowOfShortcut(m.captured()))
          faults << m.captured() + " is no row's shortcut (\"" + line + "\")";
      }
      for (const auto& g : group.globalMatch(line)) {
        const QStringList parts = g.captured(1).split(", ");
        const Command* c = RowOfShortcut(parts.back());
        if (!wholeKey.match(parts.back()).hasMatch() || !c || parts.size() < 2) continue;
        QAction* item = w.*c->Action;
        const QString caption = QString::fromUtf8(c->English).remove('&');
        if (parts[parts.size() - 2] != caption)
          faults << parts.back() + " is \"" + caption + "\", not \"" + parts[parts.size() - 2] +
                        "\"";
        if (parts.size() >= 3) {
          QString menu;
          for (QObject* o : item->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o)) menu = m->title().remove('&');
          if (parts[parts.size() - 3] != menu)
            faults << parts.back() + " is in the " + menu + " menu, not " + parts[parts.size() - 3];
        }
      }
    }
    QVERIFY(keys > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
  }
};

LENTORA_APP_TEST(CommandTableTest)
#include "command_table_test.moc"
