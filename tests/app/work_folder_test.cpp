// The work folder while the program runs: two windows at once (as two instances are) each keep
// their own, and links put in or in place of the folder after start redirect no work file.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "app_fixture.h"
#include "folder_listing.h"
#include "output/plain_tiff.h"
#include "platform/bitmap.h"
#include "preview_steps.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

namespace fs = std::filesystem;

// Exports the previewed document of w to file (1 inch at LPI 50) and returns its pixels.
std::vector<uint8_t> ExportedPixels(AppFixture& fx, MainWindow& w, const std::string& file) {
  w.lpiField->setText("50");
  w.outputDpiBox->setCurrentText("(Auto)");
  w.outputWidthField->setText("2.54");
  fx.Dialogs.FileAnswers.push_back(file);
  ExportTiff(w);
  Bitmap out;
  if (!LoadTiffAsBitmap(file, out)) return {};
  return std::vector<uint8_t>(out.Bits(), out.Bits() + out.ByteCount());
}

}  // namespace

class WorkFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void twoWindowsKeepTheirWorkApart() {
    AppFixture fx;
    MainWindow& a = fx.MakeWindow();
    const std::string drive = fx.Root() + "/drive-c/";
    QCOMPARE(a.Doc.WorkDir, drive + "pelutemp/");
    Import(fx, "im_five_layers_1600.psd");
    PreviewAndStop(a);
    const std::vector<uint8_t> solo = ExportedPixels(fx, a, fx.Root() + "/solo.tif");
    QVERIFY(!solo.empty());

    // A second window imports, previews and exports another document meanwhile.
    auto b = std::make_unique<MainWindow>();
    QCOMPARE(b->Doc.WorkDir, drive + "pelutemp.2/");
    fx.Dialogs.FileAnswers.push_back(Data("im_rgb_rle.psd"));
    ImportPsd(*b);
    PreviewAndStop(*b);
    QVERIFY(!ExportedPixels(fx, *b, fx.Root() + "/b.tif").empty());
    PreviewAndStop(a);
    QVERIFY(ExportedPixels(fx, a, fx.Root() + "/together.tif") == solo);

    // The second window quits: its folder goes, the first one's work files stay whole.
    const std::vector<std::string> before = Listing(a.Doc.WorkDir);
    b->close();
    b.reset();
    QVERIFY(!fs::exists(drive + "pelutemp.2"));
    QCOMPARE(Listing(a.Doc.WorkDir), before);
    QVERIFY(ExportedPixels(fx, a, fx.Root() + "/after.tif") == solo);
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{});
  }

  void linksPutInOrInPlaceOfTheWorkFolderRedirectNothing() {
    AppFixture fx;
    MainWindow& w = fx.MakeWindow();
    const std::string work = fx.Root() + "/drive-c/pelutemp";
    QCOMPARE(w.Doc.WorkDir, work + "/");
    // After start the folder is moved away and a link to another folder put in its place.
    const std::string elsewhere = fx.Root() + "/elsewhere/", moved = fx.Root() + "/moved/";
    WriteFile(elsewhere + "ly1.gjs", "theirs");
    fs::rename(work, moved);
    fs::create_directory_symlink(elsewhere, work);
    Import(fx, "im_five_layers_1600.psd");
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{});
    QCOMPARE(Listing(elsewhere), std::vector<std::string>{"ly1.gjs"});
    QCOMPARE(ReadFile(elsewhere + "ly1.gjs"), std::string("theirs"));
    QVERIFY(FileExists(moved + "ly1.gjs"));

    // A view file that is a link to a file elsewhere: Preview replaces the link.
    WriteFile(fx.Root() + "/outside.txt", "keep");
    fs::create_symlink(fx.Root() + "/outside.txt", moved + "vw1.gjs");
    PreviewAndStop(w);
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{});
    QCOMPARE(ReadFile(fx.Root() + "/outside.txt"), std::string("keep"));
    QVERIFY(!fs::is_symlink(moved + "vw1.gjs"));

    // Closing empties the folder that was in use, and nothing behind the link.
    fx.CloseWindow();
    QCOMPARE(Listing(moved), std::vector<std::string>{});
    QCOMPARE(Listing(elsewhere), std::vector<std::string>{"ly1.gjs"});
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{});
  }
};

LENTORA_APP_TEST(WorkFolderTest)
#include "work_folder_test.moc"
