// Start-up and shutdown: the settings file as the window reads and writes it, the fields it
// fills, the start language, the work folder on the drives, the close handler, the splash box.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "app/about_box.h"
#include "app/widgets.h"
#include "app_fixture.h"
#include "folder_listing.h"

using namespace lentora;
using namespace lentora::test;

namespace {

const std::string kLine3 = "Lentora 10.1 settings - https://lentora.example/\r\n";

std::string SettingsText(const std::string& line1, const std::string& line2) {
  return line1 + "\r\n" + line2 + "\r\n" + kLine3;
}

const std::string kNewFile =
    SettingsText("0 0 0 0 0 0  1.00000000000000E+0000",
                 " 4.24775000000000E+0001 7  7.20000000000000E+0002  5.00000000000000E+0000  "
                 "5.00000000000000E+0000 2 1");

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void newSettingsFileIsCreatedAndShown() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    QCOMPARE(ReadFile(fx.SettingsPath()), kNewFile);
    QCOMPARE(w.lpiField->text(), QString("42.4775"));
    QCOMPARE(w.anglesField->text(), QString("7"));
    QCOMPARE(w.outputDpiBox->currentText(), QString("720"));
    QCOMPARE(w.outputWidthField->text(), QString("5"));
    QCOMPARE(w.outputHeightField->text(), QString("5"));
    QCOMPARE(w.verticalScaleField->text(), QString("1"));
    QCOMPARE(w.depthField->text(), QString("1"));
    QCOMPARE(w.colourModeBox->currentIndex(), 2);
    QCOMPARE(w.Params.GlobalDepth, Fixed{10000});
    QCOMPARE(w.windowTitle(), QString("Lentora 10.1.3"));
    QCOMPARE(w.statusPanels->PanelText(10), QString("  Please import *.psd."));
    QCOMPARE(w.statusPanels->PanelText(1), QString("Original info"));
    QCOMPARE(w.layerTable->Cells(2, 0), QString("Offset"));
    QCOMPARE(w.Doc.AspectRatio, Fixed{10000});
    QCOMPARE(w.Ctl.SettingsChanged, 1);
    QCOMPARE(w.Doc.LayerCount, uint16_t{3});
    QCOMPARE(w.Params.FocusRow, 2);
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  // A file whose values all need the clamps is rewritten at once with the substitutes; the
  // stored depth 50 passes the file's clamp but the depth field's own rule then uses 2.0.
  void clampedFileIsRewrittenAtStart() {
    AppFixture fx;
    WriteFile(fx.SettingsPath(), SettingsText("1 2 3 -4 5 1 50", "8.9999 7 99 500.5 0 -1 33 9 9"));
    MainWindow& w = fx.MakeWindow();
    QCOMPARE(ReadFile(fx.SettingsPath()),
             SettingsText("1 2 3 -4 5 1  5.00000000000000E+0001",
                          " 4.24775000000000E+0001 7  1.20000000000000E+0003  "
                          "5.00000000000000E+0000  5.00000000000000E+0000 2 1"));
    QCOMPARE(w.depthField->text(), QString("50"));
    QCOMPARE(w.Params.GlobalDepth, Fixed{20000});
    QCOMPARE(w.outputDpiBox->currentText(), QString("1200"));
    // The language comes from "chinese.ini" alone, and at exit the language in use is written.
    QCOMPARE(w.Lang.LanguageChinese, uint8_t{0});
    fx.CloseWindow();
    QCOMPARE(ReadFile(fx.SettingsPath()),
             SettingsText("1 2 3 -4 5 0  2.00000000000000E+0000",
                          " 4.24775000000000E+0001 7  1.20000000000000E+0003  "
                          "5.00000000000000E+0000  5.00000000000000E+0000 2 1"));
  }

  // An empty file (emptied by a crash or a full disk) starts as a new one: 720 DPI, colour 2.
  void emptyFileStartsAsANewOne() {
    AppFixture fx;
    WriteFile(fx.SettingsPath(), "");
    MainWindow& w = fx.MakeWindow();
    QCOMPARE(ReadFile(fx.SettingsPath()), kNewFile);
    QCOMPARE(w.outputDpiBox->currentText(), QString("720"));
    QCOMPARE(w.colourModeBox->currentIndex(), 2);
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  void autoResolutionShowsAuto() {
    AppFixture fx;
    WriteFile(fx.SettingsPath(), SettingsText("0 0 0 0 0 0 1", "42.4775 7 10000 5 5 2 1"));
    MainWindow& w = fx.MakeWindow();
    QCOMPARE(w.outputDpiBox->currentText(), QString("(Auto)"));
  }

  // The TIFF export puts 7 x LPI in place of "(Auto)"; the close handler turns it back.
  void closeTurnsSevenTimesLpiBackIntoAuto() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    w.Params.OutDpi = 7 * w.Params.Lpi;  // 297.3425
    fx.CloseWindow();
    QVERIFY(ReadFile(fx.SettingsPath()).find("  1.00000000000000E+0004  ") != std::string::npos);
  }

  // Two instances: the one that changed nothing leaves the settings file to the one that did.
  void anInstanceThatChangedNothingKeepsAnothersSettingsAtQuit() {
    AppFixture fx;
    MainWindow& a = fx.MakeWindow();
    auto b = std::make_unique<MainWindow>();
    a.lpiField->setText("60");
    Leave(a.lpiField);
    QCOMPARE(a.Params.Lpi, Fixed{600000});
    fx.CloseWindow();
    const std::string written = ReadFile(fx.SettingsPath());
    QVERIFY(written.find(" 6.00000000000000E+0001 7 ") != std::string::npos);
    b->close();
    b.reset();
    QCOMPARE(ReadFile(fx.SettingsPath()), written);

    // A value changed in a later instance is written, the others as that instance read them.
    auto c = std::make_unique<MainWindow>();
    c->depthField->setText("3");
    QCOMPARE(c->Params.GlobalDepth, Fixed{30000});
    c->close();
    c.reset();
    const std::string last = ReadFile(fx.SettingsPath());
    QVERIFY(last.find(" 6.00000000000000E+0001 7 ") != std::string::npos);
    QVERIFY(last.find(" 3.00000000000000E+0000\r\n") != std::string::npos);
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{});
  }

  void chineseMarkerSelectsChinese() {
    AppFixture fx;
    WriteFile(fx.ProgramDir() + "/chinese.ini", "");
    MainWindow& w = fx.MakeWindow();
    QCOMPARE(w.Lang.LanguageChinese, uint8_t{1});
    QCOMPARE(w.fileMenu->title(), QString("文件(&F)"));
    QCOMPARE(w.statusPanels->PanelText(10), QString(" 请导入Psd图档"));
    fx.CloseWindow();
    QVERIFY(ReadFile(fx.SettingsPath()).rfind("0 0 0 0 0 1 ", 0) == 0);
  }

  // One bad value (here the LPI "3x") in a file of the user's own values: the start keeps the
  // file byte for byte as lentora101T.inf.damaged, says so by name, and starts with the values
  // of a new file; the quit writes the session's values and the kept copy stays.
  void damagedSettingsAreKeptBesideAndNamed() {
    AppFixture fx;
    const std::string broken =
        ReadFile(std::string(LENTORA_TEST_DATA) + "/damaged_settings_3x.inf");
    WriteFile(fx.SettingsPath(), broken);
    MainWindow& w = fx.MakeWindow();
    const std::string kept = fx.SettingsPath() + ".damaged";
    const auto errors = fx.Dialogs.Errors();
    QCOMPARE(errors.size(), size_t{1});
    QVERIFY2(errors[0].find("\"" + fx.SettingsPath() + "\" cannot be read") != std::string::npos,
             errors[0].c_str());
    QVERIFY2(errors[0].find("3x") != std::string::npos, errors[0].c_str());
    QVERIFY2(errors[0].find("kept unchanged as \"" + kept + "\"") != std::string::npos,
             errors[0].c_str());
    QCOMPARE(ReadFile(kept), broken);
    QCOMPARE(w.lpiField->text(), QString("42.4775"));
    QCOMPARE(w.outputDpiBox->currentText(), QString("720"));
    QCOMPARE(ReadFile(fx.SettingsPath()), kNewFile);
    w.Params.Lpi = Fixed{600000};  // a value of this session
    fx.CloseWindow();
    QCOMPARE(ReadFile(kept), broken);
    QVERIFY(ReadFile(fx.SettingsPath()).find(" 6.00000000000000E+0001 7 ") != std::string::npos);
  }

  // A settings file whose LPI is a number of 5,000,000 digits, or a file of NUL bytes as a crash
  // can leave it: the start message quotes 40 characters and the length, NULs as \x00, and
  // ends with its sentence; the program starts with the values of a new file.
  void aFieldOfMegabytesIsQuotedShortAtStart_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("quoted");
    QTest::newRow("digits") << QByteArray::fromStdString(SettingsText(
                                   "0 0 0 0 0 0  1.00000000000000E+0000",
                                   " " + std::string(5'000'000, '4') +
                                       " 7  7.20000000000000E+0002  2.10000000000000E+0001  "
                                       "1.40000000000000E+0001 1 3"))
                            << "'" + QByteArray(40, '4') + "\u2026' (5000000 characters)";
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0')
                               << "'" + QByteArray("\\x00").repeated(40) +
                                      "\u2026' (4096 characters)";
  }
  void aFieldOfMegabytesIsQuotedShortAtStart() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, quoted);
    AppFixture fx;
    WriteFile(fx.SettingsPath(), content.toStdString());
    MainWindow& w = fx.MakeWindow();
    const std::string kept = fx.SettingsPath() + ".damaged";
    const std::string want = "The settings file \"" + fx.SettingsPath() +
                             "\" cannot be read: Invalid numeric input: " + quoted.toStdString() +
                             "\nIt is kept unchanged as \"" + kept +
                             "\"; the program starts with its default settings.";
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    const std::string shown = fx.Dialogs.Errors()[0];
    QVERIFY(shown.size() < 400 + fx.SettingsPath().size() + kept.size());
    QVERIFY2(shown == want, shown.c_str());
    QCOMPARE(w.lpiField->text(), QString("42.4775"));
    QCOMPARE(w.outputWidthField->text(), QString("5"));
    QCOMPARE(w.verticalScaleField->text(), QString("1"));
    QCOMPARE(ReadFile(fx.SettingsPath()), kNewFile);
    QCOMPARE(ReadFile(kept), content.toStdString());
  }

  // A settings file the start can neither read nor move aside (here a link to a damaged file)
  // is left as it is, also at quit.
  void unreadableLinkIsLeftAloneAtQuit() {
    AppFixture fx;
    const std::string target = fx.Root() + "/elsewhere.inf";
    WriteFile(target, "nan");
    std::filesystem::create_symlink(target, fx.SettingsPath());
    MainWindow& w = fx.MakeWindow();
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QCOMPARE(w.lpiField->text(), QString("42.4775"));
    fx.CloseWindow();
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(std::filesystem::is_symlink(fx.SettingsPath()));
    QCOMPARE(ReadFile(target), std::string("nan"));
  }

  // A settings file linked into the program folder from a folder of dotfiles (by a relative link,
  // as stow makes them) stays a link; the file it leads to takes the values written at quit and
  // keeps its permissions.
  void linkedSettingsFileStaysALinkAndItsTargetTakesTheValues() {
    AppFixture fx;
    const std::string target = fx.Root() + "/dotfiles/lentora101T.inf";
    WriteFile(target, kNewFile);
    std::filesystem::permissions(
        target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink("../dotfiles/lentora101T.inf", fx.SettingsPath());
    MainWindow& w = fx.MakeWindow();
    w.lpiField->setText("50");
    Leave(w.lpiField);
    fx.CloseWindow();
    QVERIFY(fx.Dialogs.Errors().empty());
    QVERIFY(std::filesystem::is_symlink(fx.SettingsPath()));
    QCOMPARE(std::filesystem::read_symlink(fx.SettingsPath()).string(),
             std::string("../dotfiles/lentora101T.inf"));
    QCOMPARE(ReadFile(target), SettingsText("0 0 0 0 0 0  1.00000000000000E+0000",
                                            " 5.00000000000000E+0001 7  7.20000000000000E+0002  "
                                            "5.00000000000000E+0000  5.00000000000000E+0000 2 1"));
    QCOMPARE(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    QCOMPARE(Listing(fx.Root() + "/dotfiles"), std::vector<std::string>{"lentora101T.inf"});
  }

  void unwritableProgramFolderIsReportedAndTheProgramStarts() {
    AppFixture fx;
    fx.SetProgramDir(fx.Root() + "/gone");
    MainWindow& w = fx.MakeWindow();
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(fx.Dialogs.Errors()[0].find("cannot be written") != std::string::npos);
    QCOMPARE(w.lpiField->text(), QString("42.4775"));
    QCOMPARE(w.statusPanels->PanelText(1), QString("Original info"));
    w.lpiField->setText("60");
    Leave(w.lpiField);
    fx.CloseWindow();  // the save fails again, is reported, and the window still closes
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{2});
  }

  void workFolderFollowsTheDrives_data() {
    QTest::addColumn<qint64>("g");
    QTest::addColumn<qint64>("f");
    QTest::addColumn<qint64>("e");
    QTest::addColumn<qint64>("d");
    QTest::addColumn<QString>("drive");
    const qint64 ten = 10'000'000'000;
    QTest::newRow("none qualifies") << ten << qint64(5) << qint64(-1) << ten << "c";
    QTest::newRow("exactly 1e10 is passed over") << ten << ten + 1 << qint64(0) << qint64(0) << "f";
    QTest::newRow("F before E") << qint64(0) << ten * 3 << ten * 9 << ten * 9 << "f";
    QTest::newRow("G first") << ten + 1 << ten * 3 << ten * 9 << ten * 9 << "g";
    QTest::newRow("only D") << qint64(-1) << qint64(-1) << qint64(-1) << ten * 2 << "d";
  }
  void workFolderFollowsTheDrives() {
    QFETCH(qint64, g);
    QFETCH(qint64, f);
    QFETCH(qint64, e);
    QFETCH(qint64, d);
    QFETCH(QString, drive);
    AppFixture fx;
    fx.MapDrive('G', g);
    fx.MapDrive('F', f);
    fx.MapDrive('E', e);
    fx.MapDrive('D', d);
    MainWindow& w = fx.MakeWindow();
    const std::string root = fx.Root() + "/drive-" + drive.toStdString();
    QCOMPARE(w.Doc.WorkDir, root + "/pelutemp/");
    QCOMPARE(w.Imp.ViewGridDir, root + "/trevotemp/");
    QVERIFY(std::filesystem::is_directory(w.Doc.WorkDir));
    QVERIFY(!std::filesystem::exists(w.Imp.ViewGridDir));
  }

  // The chosen drive's folder cannot take the work folder: it goes to D: instead.
  void workFolderFallsBackToD() {
    AppFixture fx;
    fx.MapDrive('G', 50'000'000'000, /*createFolder=*/false);
    const std::string d = fx.MapDrive('D', 0);
    MainWindow& w = fx.MakeWindow();
    QCOMPARE(w.Doc.WorkDir, d + "/pelutemp/");
    QCOMPARE(w.Imp.ViewGridDir, d + "/trevotemp/");
    QVERIFY(fx.Dialogs.Errors().empty());
  }

  void missingWorkFolderIsReported() {
    AppFixture fx;
    fx.MapDrive('G', 50'000'000'000, /*createFolder=*/false);
    MainWindow& w = fx.MakeWindow();
    QVERIFY(w.Doc.WorkDir.empty());
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
    QVERIFY(fx.Dialogs.Errors()[0].find("work folder") != std::string::npos);
    QCOMPARE(w.lpiField->text(), QString("42.4775"));
    fx.CloseWindow();
    QCOMPARE(fx.Dialogs.Errors().size(), size_t{1});
  }

  void closeEmptiesTheWorkFolderOnly() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    const std::string work = w.Doc.WorkDir;
    const std::string outside = fx.Root() + "/keep.txt";
    WriteFile(outside, "outside");
    for (const char* name : {"ly1.gjs", "notes.txt", ".hidden", "vwd001.gjs"})
      WriteFile(work + name, "x");
    WriteFile(work + "sub/inner.gjs", "y");
    std::filesystem::create_symlink(outside, work + "link.gjs");
    std::filesystem::create_directory_symlink(fx.Root() + "/prog", work + "prog-link");
    fx.CloseWindow();
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(work))
      left.push_back(e.path().filename().string());
    QCOMPARE(left, std::vector<std::string>{"sub"});
    QCOMPARE(ReadFile(work + "sub/inner.gjs"), std::string("y"));
    QCOMPARE(ReadFile(outside), std::string("outside"));
    QVERIFY(FileExists(fx.SettingsPath()));
  }

  void splashClickRules() {
    AppFixture fx;
    lastAboutBox = new AboutBox;
    AboutBox* box = lastAboutBox;
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QVERIFY(box->splashTimer->isActive());
    ClickAt(box, QPoint(310, 392));  // the corners of silentArea
    ClickAt(box, QPoint(590, 432));
    QVERIFY(box->isVisible());
    QVERIFY(box->splashTimer->isActive());
    ClickAt(box, QPoint(309, 392));  // just outside it
    QVERIFY(!box->isVisible());
    QVERIFY(!box->splashTimer->isActive());
  }

  void splashTimerSwitchesItselfOff() {
    AppFixture fx;
    AboutBox box;
    QCOMPARE(box.splashTimer->interval(), 2000);
    QVERIFY(box.splashTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!box.splashTimer->isActive(), 4000);
    QCOMPARE(box.pictureView->Picture().size(), QSize(600, 450));
  }
};

LENTORA_APP_TEST(StartupTest)
#include "startup_test.moc"
