// Saves from the window into a folder everyone may write in (as /tmp is), where another user has
// planted a link in place of the file the save makes: Save project and Export tiff refuse it,
// say why, and change nothing, neither the link nor the file it points at.
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app_fixture.h"
#include "folder_listing.h"
#include "preview_steps.h"
#include "shared/work_files.h"
#include "window_commands.h"

using namespace lentora;
using namespace lentora::test;

namespace {

constexpr uid_t kOtherUser = 4321;

// The world of one test: a sticky folder all may write in holding the five-layer document, and
// a file of this user's elsewhere that another user's link in the shared folder points at.
struct SharedFolder {
  explicit SharedFolder(AppFixture& fx)
      : Folder(fx.Root() + "/shared"),
        Psd(Folder + "/pic.psd"),
        Precious(fx.Root() + "/home/.bashrc") {
    std::filesystem::create_directories(Folder);
    std::filesystem::copy_file(std::string(LENTORA_TEST_DATA) + "/im_five_layers_1600.psd", Psd);
    chmod(Folder.c_str(), 01777);
    WriteFile(Precious, "export PATH\n");
  }
  // Plants name in the folder as another user's link to the precious file; false where a link
  // cannot be given away (not root).
  bool Plant(const std::string& name) {
    const std::string link = Folder + "/" + name;
    std::filesystem::create_symlink(Precious, link);
    return lchown(link.c_str(), kOtherUser, kOtherUser) == 0;
  }
  std::string Refusal(const std::string& name) const {
    const std::string link = Folder + "/" + name;
    return "Cannot create file \"" + link + "\": the symbolic link \"" + link +
           "\" belongs to another user and lies in a folder where others may write, so it is "
           "not followed.";
  }
  // The link and the file it points at are as they were, and nothing was added beside either.
  void CheckUntouched(const std::vector<std::string>& listing) const {
    QCOMPARE(ReadFile(Precious), std::string("export PATH\n"));
    QCOMPARE(Listing(Folder), listing);
    QCOMPARE(Listing(std::filesystem::path(Precious).parent_path().string()),
             std::vector<std::string>{".bashrc"});
  }

  std::string Folder, Psd, Precious;
};

}  // namespace

class SaveTargetTest : public QObject {
  Q_OBJECT

 private slots:
  // Ctrl+S saves beside the PSD without asking: the one save that a planted link meets without
  // the user ever naming it.
  void saveProjectRefusesALinkAnotherUserPlanted() {
    if (geteuid() != 0) QSKIP("giving a link to another user (lchown) needs root");
    AppFixture fx;
    SharedFolder shared(fx);
    QVERIFY(shared.Plant("pic.rimo2"));
    MainWindow& w = fx.MakeWindow();
    Import(fx, shared.Psd);
    QVERIFY(fx.Dialogs.Errors().empty());
    fx.ShowActive();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{shared.Refusal("pic.rimo2")});
    shared.CheckUntouched({"pic.psd", "pic.rimo2"});
    QCOMPARE(std::filesystem::read_symlink(shared.Folder + "/pic.rimo2").string(), shared.Precious);
  }

  // Export tiff refuses before its work: no view is composed or written, and a running
  // animation is not told to stop.
  void exportTiffRefusesALinkAnotherUserPlantedBeforeAnyView() {
    if (geteuid() != 0) QSKIP("giving a link to another user (lchown) needs root");
    AppFixture fx;
    SharedFolder shared(fx);
    QVERIFY(shared.Plant("lines.tif"));
    MainWindow& w = fx.MakeWindow();
    Import(fx, shared.Psd);
    PreviewAndStop(w);
    w.lpiField->setText("50");
    w.outputWidthField->setText("2.54");
    w.Anim.StopAnimation = 0;
    fx.Dialogs.FileAnswers.push_back(shared.Folder + "/lines.tif");
    ExportTiff(w);
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{shared.Refusal("lines.tif")});
    for (int k = 1; k <= 7; ++k) QVERIFY(!FileExists(FullViewFile(w.Doc.WorkDir, k)));
    QCOMPARE(w.Anim.StopAnimation, 0);
    QVERIFY(w.isEnabled());
    shared.CheckUntouched({"lines.tif", "pic.psd"});
  }
};

LENTORA_APP_TEST(SaveTargetTest)
#include "save_target_test.moc"
