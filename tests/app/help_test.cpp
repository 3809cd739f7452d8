// Help, About, Quit, the web page and the work folder.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <filesystem>

#include "app/about_box.h"
#include "app/help_window.h"
#include "app/widgets.h"
#include "app_fixture.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

// Qt Test runs each private slot as a separate test, and each slot builds its own AppFixture, so
// windows, dialogs and recorded requests never carry over between tests.
class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  // Each F1 press opens a new help window rather than reusing the open one. The new window sits at
  // the earlier one's position, has the main window as parent, and its editable text is filled
  // afresh for every window.
  void f1TwiceOpensTwoHelpWindows() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    QTest::keyClick(&w, Qt::Key_F1);
    // lastHelpWindow is read right after each press, so it must point at the window that press
    // created.
    HelpWindow* first = lastHelpWindow;
    QVERIFY(first && first->isVisible());
    QTest::keyClick(&w, Qt::Key_F1);
    HelpWindow* second = lastHelpWindow;
    QVERIFY(second && second != first);
    QVERIFY(first->isVisible());
    QCOMPARE(second->windowTitle(), QString("Help"));
    QCOMPARE(second->pos(), first->pos());
    QCOMPARE(second->parent(), &w);
    // Wrapping in the field adds no line breaks, so splitting on '\n' counts paragraphs, not
    // screen lines.
    const QStringList lines = second->helpText->toPlainText().split('\n');
    QCOMPARE(lines.size(), 20);  // one line per paragraph
    QCOMPARE(lines[0], QString("  Help:"));
    QVERIFY(lines.contains("How to make:"));
    QVERIFY(lines.contains("Remark:"));
    QVERIFY(!second->helpText->isReadOnly());
    // Text typed into one window must not reach the next one: the third window still has 20 lines.
    second->helpText->appendPlainText("typed");
    QTest::keyClick(&w, Qt::Key_F1);
    QCOMPARE(lastHelpWindow->helpText->toPlainText().split('\n').size(), 20);
    // The logo click does not open a browser here; fx.Dialogs records the address that was asked
    // for, one entry per request.
    QTest::mouseClick(lastHelpWindow->logoPicture, Qt::LeftButton);
    QCOMPARE(fx.Dialogs.Urls, std::vector<std::string>{"https://lentora.example/"});
  }

  // The field wraps whole paragraphs at its width: no sentence is broken by a line end of the
  // text, and no line of a wrapped paragraph is left with a single word.
  void helpParagraphsWrapAtTheFieldsWidth() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    QTest::keyClick(&w, Qt::Key_F1);
    QPlainTextEdit* memo = lastHelpWindow->helpText;
    // The wrap checks below read laid-out lines against the viewport's width, so they wait until
    // the window is actually shown.
    QVERIFY(QTest::qWaitForWindowExposed(lastHelpWindow));
    for (const QString& line : memo->toPlainText().split('\n')) {
      const QString trimmed = line.trimmed();
      // Blank lines and the contact and telephone lines are exempt; every other paragraph must end
      // in '.', ':' or ';'.
      if (trimmed.isEmpty() || trimmed.startsWith("Contact") || trimmed.startsWith("Tel")) continue;
      QVERIFY2(QString(".:;").contains(trimmed.back()), qPrintable(line));  // whole sentences
    }
    int wrapped = 0;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
      const QTextLayout* layout = b.layout();
      QVERIFY(layout);
      if (layout->lineCount() > 1) ++wrapped;
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine l = layout->lineAt(i);
        const QString shown = b.text().mid(l.textStart(), l.textLength()).trimmed();
        // A paragraph that fits on one line may be a single word, but each line of a wrapped
        // paragraph must hold a space, so at least two words.
        QVERIFY2(layout->lineCount() == 1 || shown.contains(' '), qPrintable(shown));
        // Every laid-out line fits within the viewport's width.
        QVERIFY(l.naturalTextWidth() <= memo->viewport()->width());
      }
    }
    QVERIFY(wrapped > 0);  // the long paragraphs do wrap
  }

  // F12 opens an about box as a child of the main window, with its splash timer running and a size
  // of 600 x 450. A click anywhere on its picture hides it.
  void aboutOpensAnAboutBox() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    QTest::keyClick(&w, Qt::Key_F12);
    AboutBox* box = lastAboutBox;
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->parent(), &w);
    QVERIFY(box->splashTimer->isActive());
    QCOMPARE(box->size(), QSize(600, 450));
    QTest::mouseClick(box->pictureView, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(!box->isVisible());
  }

  // The web page command and the logo on the SetLayer page ask for the same address, which is why
  // the list has two equal entries. The work folder command asks to show Doc.WorkDir.
  void webPageAndWorkFolder() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    OpenWebPage(w);
    // The logo sits on the right panel, which is enabled here the way it is after a real import.
    w.rightPanel->setEnabled(true);                    // as an import leaves it
    QTest::mouseClick(w.logoPicture, Qt::LeftButton);  // the logo on the "SetLayer" page
    QCOMPARE(fx.Dialogs.Urls,
             (std::vector<std::string>{"https://lentora.example/", "https://lentora.example/"}));
    ShowWorkFolder(w);
    QCOMPARE(fx.Dialogs.Paths, std::vector<std::string>{w.Doc.WorkDir});
  }

  // Ctrl+Q closes the window through its close handler, which both empties the work folder and
  // writes the settings file.
  void quitClosesTheWindowThroughItsCloseHandler() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    fx.ShowActive();
    const std::string work = w.Doc.WorkDir;
    // A work file placed here shows afterwards that the close handler removed it.
    WriteFile(work + "vw1.gjs", "x");
    // The settings file is removed first, so its existence afterwards proves the handler wrote it;
    // the changed depth gives the handler something to save.
    std::filesystem::remove(fx.SettingsPath());
    w.depthField->setText("2");  // a changed setting: the close handler writes the file
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.isVisible());
    QVERIFY(!FileExists(work + "vw1.gjs"));
    QVERIFY(FileExists(fx.SettingsPath()));
  }
};

LENTORA_APP_TEST(HelpTest)
#include "help_test.moc"
