// What an atomic save refuses to write through (another user's link in a shared folder, a device,
// a pipe, a socket or a folder at the target), and what it says when the system refuses it.
#include "platform/atomic_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "folder_listing.h"
#include "platform/binary_io.h"
#include "platform/errors.h"
#include "platform/save_target.h"
#include "test_support.h"
#include "test_users.h"

namespace lentora {
namespace {

namespace fs = std::filesystem;
using test::Listing;
using test::NamedTemporaries;
using test::RunAsUser;
using test::User;

// Saves one byte to path; the error text, or empty when it was saved.
std::string SaveByte(const std::string& path, uint8_t byte) {
  try {
    FileWriter out(path, true);
    out.U8(byte);
    out.Commit();
    return "";
  } catch (const FileError& e) {
    return e.what();
  }
}

// The save of byte to path as user; its error text, empty when it saved.
std::string SaveAsUser(const std::string& path, const User& user, uint8_t byte = 1) {
  return test::SaveAsUser(path, user, {byte});
}

// ---- Another user's link or file in a shared folder

constexpr uid_t kOtherUser = 4321;
constexpr uid_t kFolderOwner = 1234;

// A link is followed, and a file replaced, only where the kernel's rule for sticky folders
// (fs.protected_symlinks, fs.protected_regular) would let this user, whatever the system's own
// setting and for root too: in a folder that is not both sticky and writable by others, or when
// the link or file is this user's or the folder owner's. Anywhere else the save is refused before
// anything is made, naming the link where it is not the file saved to; link, the file behind it
// and the other user's file stay as they were. In a chain, every link, and the file at its end,
// is judged in the folder that holds it. The rows run as root (the system itself would then
// replace another user's file) and, where a saver is given, as a user of their own.
TEST(AtomicWriter, AnotherUsersLinkOrFileIsUsedOnlyWhereTheRuleForStickyFoldersAllowsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link or a file to another user needs root";
  constexpr uid_t kSaver = kFolderOwner + 1;
  struct Case {
    const char* what;
    bool link;  // the name in the shared folder is a link to a file elsewhere, else a file
    mode_t folderMode;
    uid_t folderOwner;  // 0: root
    uid_t owner;        // of the link or file in the shared folder; 0: root, this process
    uid_t saver;        // 0: this process, root
    bool chained;       // the name saved to is the saver's own link, in a private folder, to it
    bool allowed;
  };
  const Case cases[] = {
      {"own link, sticky folder all may write in", true, 01777, 0, 0, 0, false, true},
      {"another's link, sticky folder all may write in", true, 01777, 0, kOtherUser, 0, false,
       false},
      {"the folder owner's link, sticky folder", true, 01777, kFolderOwner, kFolderOwner, 0, false,
       true},
      {"another's link in another's sticky folder", true, 01777, kFolderOwner, kOtherUser, 0, false,
       false},
      {"another's link, private folder", true, 0755, 0, kOtherUser, 0, false, true},
      {"another's link, folder all may write in, not sticky", true, 0777, 0, kOtherUser, 0, false,
       true},
      {"another's link, sticky folder only the group may write in", true, 01775, 0, kOtherUser, 0,
       false, true},
      {"own link to another's link in a sticky folder", true, 01777, 0, kOtherUser, 0, true, false},
      {"own link to the folder owner's link", true, 01777, kFolderOwner, kFolderOwner, 0, true,
       true},
      {"another's file, sticky folder all may write in", false, 01777, 0, kOtherUser, 0, false,
       false},
      {"another's file, sticky folder, saved by a user", false, 01777, 0, kOtherUser, kSaver, false,
       false},
      {"another's file behind the saver's own link", false, 01777, 0, kOtherUser, 0, true, false},
      {"the folder owner's file, sticky folder", false, 01777, kFolderOwner, kFolderOwner, 0, false,
       true},
      {"the saver's own file, sticky folder", false, 01777, 0, kSaver, kSaver, false, true},
      {"another's file, folder all may write in, not sticky", false, 0777, 0, kOtherUser, 0, false,
       true},
      {"another's file, sticky folder only the group may write in", false, 01775, 0, kOtherUser, 0,
       false, true},
  };
  for (const bool named : {false, true}) {
    std::optional<NamedTemporaries> force;
    if (named) force.emplace();
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (named ? ", named" : ", unnamed");
      test::TempDir dir;
      ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
      for (const char* folder : {"home", "shared", "mine"})
        fs::create_directories(dir.File(folder));
      const std::string planted = dir.File("shared/pic.rimo2");
      // The file the save writes when it is allowed: behind the link, or the file itself.
      const std::string written = c.link ? dir.File("home/.bashrc") : planted;
      test::WriteAll(written, {1});
      if (c.link) {
        fs::create_symlink(written, planted);
        ASSERT_EQ(lchown(planted.c_str(), c.owner, c.owner), 0) << std::strerror(errno);
      } else {
        ASSERT_EQ(chown(planted.c_str(), c.owner, c.owner), 0) << std::strerror(errno);
        ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
      }
      ASSERT_EQ(chown(dir.File("shared").c_str(), c.folderOwner, c.folderOwner), 0);
      ASSERT_EQ(chmod(dir.File("shared").c_str(), c.folderMode), 0);
      std::string saved = planted;
      if (c.chained) {
        saved = dir.File("mine/pic.rimo2");
        fs::create_symlink("../shared/pic.rimo2", saved);
        ASSERT_EQ(lchown(saved.c_str(), c.saver, c.saver), 0);
      }
      const std::string error =
          c.saver == 0 ? SaveByte(saved, 2) : SaveAsUser(saved, {c.saver, c.saver}, 2);
      EXPECT_EQ(Listing(dir.File("shared")), std::vector<std::string>{"pic.rimo2"}) << what;
      EXPECT_EQ(Listing(dir.File("home")),
                c.link ? std::vector<std::string>{".bashrc"} : std::vector<std::string>{})
          << what;
      if (c.link) {
        EXPECT_EQ(fs::read_symlink(planted).string(), written) << what;
      }
      if (c.allowed) {
        EXPECT_EQ(error, "") << what;
        EXPECT_EQ(test::ReadAll(written), std::vector<uint8_t>{2}) << what;
        continue;
      }
      EXPECT_EQ(test::ReadAll(written), std::vector<uint8_t>{1}) << what;
      struct stat st {};
      ASSERT_EQ(lstat(planted.c_str(), &st), 0) << what;
      EXPECT_EQ(st.st_uid, c.owner) << what;
      // The link or file is named where it is not the file saved to.
      const std::string there = dir.File("mine/../shared/pic.rimo2");
      std::string said;
      if (c.link)
        said = c.chained ? "the symbolic link \"" + there + "\" belongs"
                         : "it is a symbolic link that belongs";
      else
        said = c.chained ? "its link leads to \"" + there + "\", which belongs" : "it belongs";
      EXPECT_EQ(error, "Cannot create file \"" + saved + "\": " + said +
                           " to another user and lies in a folder where others may write, so it "
                           "is not " +
                           (c.link ? "followed." : "replaced."))
          << what;
    }
  }
}

// ---- What the new file keeps of the one it replaces

// The file a save replaces keeps its owner and group wherever this user may give them (root
// always; a user a group the user is in); where the user may not, the new content is written
// into the existing file, which keeps its owner, group, mode and other names (a hard link shows
// the new content). A file this user may not write, by the system's answer, is refused as
// read-only and stays, whether the save would replace it or write into it (root writes what the
// system lets it). The old file is longer than the new one: what is written in place is cut to
// the new length.
TEST(AtomicWriter, TheReplacedFileKeepsItsOwnerAndGroupOrIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other users and users of their own need root";
  constexpr uid_t kA = 1234, kB = 1235;
  constexpr gid_t kTeam = 2000, kOtherTeam = 3000;
  struct Case {
    const char* what;
    User saver;  // uid 0: this process, root
    mode_t folderMode;
    uid_t folderOwner;
    gid_t folderGroup;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
    bool inPlace;
    bool refused;
  };
  const Case cases[] = {
      {"root saves a user's private file", {0, 0}, 0700, kA, kA, kA, kA, 0600, false, false},
      {"a user saves another's file in a group folder",
       {kA, kA, {kTeam}},
       02775,
       0,
       kTeam,
       kB,
       kTeam,
       0664,
       true,
       false},
      {"a user's own file of a group the user is in",
       {kA, kA, {kTeam}},
       0755,
       kA,
       kA,
       kA,
       kTeam,
       0640,
       false,
       false},
      {"a user's own file of a group the user is not in",
       {kA, kA, {kTeam}},
       0755,
       kA,
       kA,
       kA,
       kOtherTeam,
       0664,
       true,
       false},
      {"another's file the user may not write, in a group folder",
       {kA, kA, {kTeam}},
       02775,
       0,
       kTeam,
       kB,
       kTeam,
       0644,
       false,
       true},
      {"a user's own read-only file", {kA, kA, {kTeam}}, 0755, kA, kA, kA, kA, 0444, false, true},
      {"a user's own read-only file of a group the user is not in",
       {kA, kA, {kTeam}},
       0755,
       kA,
       kA,
       kA,
       kOtherTeam,
       0444,
       false,
       true},
      {"root saves a user's read-only file", {0, 0}, 0755, kA, kA, kA, kA, 0444, false, false},
  };
  const std::vector<uint8_t> old = {9, 9, 9, 9, 9};
  for (const bool named : {false, true}) {
    std::optional<NamedTemporaries> force;
    if (named) force.emplace();
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (named ? ", named" : ", unnamed");
      test::TempDir dir;
      ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
      const std::string folder = dir.File("folder");
      fs::create_directories(folder);
      ASSERT_EQ(chown(folder.c_str(), c.folderOwner, c.folderGroup), 0);
      ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
      const std::string file = folder + "/pic.rimo2", other = folder + "/copy.rimo2";
      test::WriteAll(file, old);
      ASSERT_EQ(chown(file.c_str(), c.fileOwner, c.fileGroup), 0);
      ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
      fs::create_hard_link(file, other);
      struct stat before {};
      ASSERT_EQ(stat(file.c_str(), &before), 0);

      const std::string error = c.saver.Uid == 0 ? SaveByte(file, 2) : SaveAsUser(file, c.saver, 2);

      struct stat after {};
      ASSERT_EQ(stat(file.c_str(), &after), 0) << what;
      EXPECT_EQ(after.st_uid, c.fileOwner) << what;
      EXPECT_EQ(after.st_gid, c.fileGroup) << what;
      EXPECT_EQ(after.st_mode & 07777, c.fileMode) << what;
      EXPECT_EQ(Listing(folder), (std::vector<std::string>{"copy.rimo2", "pic.rimo2"})) << what;
      if (c.refused) {
        const std::string refusal = "Cannot create file \"" + file + "\": it is read-only.";
        EXPECT_EQ(error, refusal) << what;
        // The exports ask before their work.
        EXPECT_EQ(RunAsUser(c.saver, [&] { CheckSaveTarget(file); }), refusal) << what;
        EXPECT_EQ(test::ReadAll(file), old) << what;
        continue;
      }
      EXPECT_EQ(error, "") << what;
      EXPECT_EQ(test::ReadAll(file), std::vector<uint8_t>{2}) << what;
      EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace) << what;
      EXPECT_EQ(test::ReadAll(other), c.inPlace ? std::vector<uint8_t>{2} : old) << what;
    }
  }
}

// ---- What is not a regular file

// Makes a socket file at path (its descriptor closed: the name stays, as one left by a server).
bool MakeSocketFile(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}

// A device (a copy of /dev/null), a named pipe, a socket or a folder at the target, named
// directly or at the end of a link, is refused with a message saying what it is, and stays.
TEST(AtomicWriter, ADevicePipeSocketOrFolderAtTheTargetIsRefusedAndStays) {
  struct Kind {
    const char* word;
    mode_t type;
  };
  // The device last: where mknod is refused, the test ends there, skipped.
  const Kind kinds[] = {{"a named pipe", S_IFIFO},
                        {"a socket", S_IFSOCK},
                        {"a folder", S_IFDIR},
                        {"a device", S_IFCHR}};
  for (const Kind& kind : kinds) {
    for (const bool throughLink : {false, true}) {
      test::TempDir dir;
      const std::string thing = dir.File("thing");
      int made = -1;
      if (kind.type == S_IFCHR) made = mknod(thing.c_str(), S_IFCHR | 0666, makedev(1, 3));
      if (kind.type == S_IFIFO) made = mkfifo(thing.c_str(), 0666);
      if (kind.type == S_IFSOCK) made = MakeSocketFile(thing) ? 0 : -1;
      if (kind.type == S_IFDIR) made = mkdir(thing.c_str(), 0755);
      if (made != 0 && kind.type == S_IFCHR)
        GTEST_SKIP() << "mknod is refused here: " << std::strerror(errno);
      ASSERT_EQ(made, 0) << kind.word << ": " << std::strerror(errno);
      const std::string saved = throughLink ? dir.File("link.tif") : thing;
      if (throughLink) fs::create_symlink("thing", saved);
      const std::string what = std::string(kind.word) + (throughLink ? " through a link" : "");
      const std::string error = SaveByte(saved, 2);
      const std::string said =
          throughLink ? "its link leads to \"" + thing + "\", which is " : "it is ";
      EXPECT_EQ(error, "Cannot create file \"" + saved + "\": " + said + kind.word +
                           ", not a regular file, and is not replaced.")
          << what;
      struct stat st {};
      ASSERT_EQ(lstat(thing.c_str(), &st), 0) << what;
      EXPECT_EQ(st.st_mode & S_IFMT, kind.type) << what;
      if (kind.type == S_IFCHR) {
        EXPECT_EQ(st.st_rdev, makedev(1, 3)) << what;
      }
      std::vector<std::string> listing = {"thing"};
      if (throughLink) listing.insert(listing.begin(), "link.tif");
      EXPECT_EQ(Listing(dir.Path()), listing) << what;
    }
  }
}

// ---- Why a file cannot be made

// A tmpfs mounted on a folder for as long as it lives; Mounted() is false when mounting is
// refused here.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& folder, unsigned long flags, const std::string& options)
      : folder_(folder) {
    fs::create_directories(folder);
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) == 0;
  }
  ~TmpfsMount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// A save the system refuses says why, in the system's words, with either temporary: a folder on
// a file system mounted read-only, a full one (no file can be made on it), and one this user may
// not write in.
TEST(AtomicWriter, ASaveThatCannotMakeItsFileSaysWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a file system and changing user need root";
  for (const bool named : {false, true}) {
    std::optional<NamedTemporaries> force;
    if (named) force.emplace();
    const std::string how = named ? ", named" : ", unnamed";
    test::TempDir dir;
    {
      TmpfsMount readOnly(dir.File("ro"), MS_RDONLY, "size=64k");
      if (!readOnly.Mounted()) GTEST_SKIP() << "mount is refused here: " << std::strerror(errno);
      const std::string path = dir.File("ro/pic.rimo2");
      EXPECT_EQ(SaveByte(path, 1), "Cannot create file \"" + path + "\": Read-only file system.")
          << how;
    }
    {
      // Every inode taken: no file, named or not, can be made any more.
      TmpfsMount full(dir.File("full"), 0, "size=64k,nr_inodes=8");
      ASSERT_TRUE(full.Mounted());
      for (int i = 0; i < 16; ++i) {
        const int fd = open(dir.File("full/f" + std::to_string(i)).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) break;
        close(fd);
      }
      const std::string path = dir.File("full/pic.rimo2");
      EXPECT_EQ(SaveByte(path, 1), "Cannot create file \"" + path + "\": No space left on device.")
          << how;
    }
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);  // others may go through, not write in
    const std::string path = dir.File("pic.rimo2");
    EXPECT_EQ(SaveAsUser(path, {65534, 65534}),
              "Cannot create file \"" + path + "\": Permission denied.")
        << how;
    EXPECT_FALSE(fs::exists(path)) << how;
  }
}

}  // namespace
}  // namespace lentora
