// Saves from the window into a folder everyone may write in (as /tmp is), where another user has
// planted a link in place of the file the save makes, or has a file of that name: Save project
// and Export tiff refuse it before their work, say why, and change nothing, neither the link, nor
// the file it points at, nor the other user's file.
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
  // Puts name in the folder as another user's: a link to the precious file (link set) or a file
  // all may write; false where it cannot be given away (not root).
  bool Plant(const std::string& name, bool link) {
    const std::string path = Folder + "/" + name;
    if (!link) {
      WriteFile(path, kTheirs);
      chmod(path.c_str(), 0666);
      return chown(path.c_str(), kOtherUser, kOtherUser) == 0;
    }
    std::filesystem::create_symlink(Precious, path);
    return lchown(path.c_str(), kOtherUser, kOtherUser) == 0;
  }
  std::string Refusal(const std::string& name, bool link) const {
    return "Cannot create file \"" + Folder + "/" + name +
           "\": " + (link ? "it is a symbolic link that belongs" : "it belongs") +
           " to another user and lies in a folder where others may write, so it is not " +
           (link ? "followed." : "replaced.");
  }
  // The link and the file it points at, or the other user's file, are as they were, and nothing
  // was added beside them.
  void CheckUntouched(const std::string& name, bool link,
                      const std::vector<std::string>& listing) const {
    QCOMPARE(ReadFile(Precious), std::string("export PATH\n"));
    QCOMPARE(Listing(Folder), listing);
    QCOMPARE(Listing(std::filesystem::path(Precious).parent_path().string()),
             std::vector<std::string>{".bashrc"});
    const std::string path = Folder + "/" + name;
    if (link) {
      QCOMPARE(std::filesystem::read_symlink(path).string(), Precious);
    } else {
      QCOMPARE(ReadFile(path), std::string(kTheirs));
      struct stat st {};
      QCOMPARE(lstat(path.c_str(), &st), 0);
      QCOMPARE(st.st_uid, kOtherUser);
    }
  }

  static constexpr const char* kTheirs = "another user's picture";

  std::string Folder, Psd, Precious;
};

}  // namespace

class SaveTargetTest : public QObject {
  Q_OBJECT

 private slots:
  void saveProjectRefusesALinkOrAFileOfAnotherUser_data() { LinkOrFile(); }
  // Ctrl+S saves beside the PSD without asking: the one save that a planted link meets without
  // the user ever naming it.
  void saveProjectRefusesALinkOrAFileOfAnotherUser() {
    if (geteuid() != 0) QSKIP("giving a link or a file to another user (chown) needs root");
    QFETCH(bool, link);
    AppFixture fx;
    SharedFolder shared(fx);
    QVERIFY(shared.Plant("pic.rimo2", link));
    MainWindow& w = fx.MakeWindow();
    Import(fx, shared.Psd);
    QVERIFY(fx.Dialogs.Errors().empty());
    fx.ShowActive();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{shared.Refusal("pic.rimo2", link)});
    shared.CheckUntouched("pic.rimo2", link, {"pic.psd", "pic.rimo2"});
  }

  void exportTiffRefusesALinkOrAFileOfAnotherUserBeforeAnyView_data() { LinkOrFile(); }
  // Export tiff refuses before its work: no view is composed or written, and a running
  // animation is not told to stop.
  void exportTiffRefusesALinkOrAFileOfAnotherUserBeforeAnyView() {
    if (geteuid() != 0) QSKIP("giving a link or a file to another user (chown) needs root");
    QFETCH(bool, link);
    AppFixture fx;
    SharedFolder shared(fx);
    QVERIFY(shared.Plant("lines.tif", link));
    MainWindow& w = fx.MakeWindow();
    Import(fx, shared.Psd);
    PreviewAndStop(w);
    w.lpiField->setText("50");
    w.outputWidthField->setText("2.54");
    w.Anim.StopAnimation = 0;
    fx.Dialogs.FileAnswers.push_back(shared.Folder + "/lines.tif");
    ExportTiff(w);
    QCOMPARE(fx.Dialogs.Errors(), std::vector<std::string>{shared.Refusal("lines.tif", link)});
    for (int k = 1; k <= 7; ++k) QVERIFY(!FileExists(FullViewFile(w.Doc.WorkDir, k)));
    QCOMPARE(w.Anim.StopAnimation, 0);
    QVERIFY(w.isEnabled());
    shared.CheckUntouched("lines.tif", link, {"lines.tif", "pic.psd"});
  }

 private:
  static void LinkOrFile() {
    QTest::addColumn<bool>("link");
    QTest::newRow("another user's link") << true;
    QTest::newRow("another user's file") << false;
  }
};

LENTORA_APP_TEST(SaveTargetTest)
#include "save_target_test.moc"
