// A save written into another user's file (its owner or group cannot be given to a new file):
// what it leaves when room runs out or another program replaces the file meanwhile. The rows on
// real file systems make their own (ext2 has no fallocate, ext4 has) on a loop device and save
// as a user of their own, so they need root; elsewhere they are skipped with the reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "folder_listing.h"
#include "platform/binary_io.h"
#include "platform/errors.h"
#include "platform/in_place_write.h"
#include "test_support.h"
#include "test_users.h"

namespace lentora {
namespace {

namespace fs = std::filesystem;
using test::Listing;
using test::User;

constexpr uid_t kA = 1234, kB = 1235;
constexpr gid_t kTeam = 2000;
const User kUserA = {kA, kA, {kTeam}};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 4093);
  return bytes;
}

uint64_t FreeBytes(const std::string& folder) {
  struct statvfs vfs {};
  statvfs(folder.c_str(), &vfs);
  return uint64_t{vfs.f_bavail} * vfs.f_frsize;
}

// A team folder (root's, group kTeam, 2775) in folder holding B's file name (B's, group kTeam,
// 664) with content; its path.
std::string TeamFile(const std::string& folder, const std::string& name,
                     const std::vector<uint8_t>& content) {
  const std::string team = folder + "/team";
  fs::create_directories(team);
  EXPECT_EQ(chown(team.c_str(), 0, kTeam), 0);
  EXPECT_EQ(chmod(team.c_str(), 02775), 0);
  const std::string file = team + "/" + name;
  test::WriteAll(file, content);
  EXPECT_EQ(chown(file.c_str(), kB, kTeam), 0);
  EXPECT_EQ(chmod(file.c_str(), 0664), 0);
  return file;
}

// A save that cannot finish leaves the file it writes into as it was, in content and in the room
// it takes, and says why: on a file system without fallocate (ext2) and on one with it (ext4),
// the disk holding room for the new content once (its temporary) but not twice.
TEST(InPlaceSave, ASaveThatRunsOutOfRoomLeavesTheFileItWritesIntoAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "users of their own and loop devices need root";
  for (const char* type : {"ext2", "ext4"}) {
    test::TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    test::LoopFileSystem disk(type, 16, dir.File("disk.img"), dir.File("disk"));
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const std::vector<uint8_t> old = Pattern(1 << 20, 1);
    const std::string file = TeamFile(dir.File("disk"), "views.psd", old);
    test::FillUntilFree(dir.File("disk"), 6 << 20);
    const uint64_t free = FreeBytes(dir.File("disk"));
    // The temporary fits; the new content beyond the old end does not fit beside it.
    const size_t size = (free * 2 / 3) & ~size_t{4095};
    ASSERT_GT(size - old.size(), free - size) << type;
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    const std::string error = test::SaveAsUser(file, kUserA, Pattern(size, 2));

    EXPECT_EQ(error, "Cannot create file \"" + file + "\": No space left on device.") << type;
    EXPECT_TRUE(test::ReadAll(file) == old) << type << ": the old content is gone";
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << type;
    EXPECT_EQ(after.st_size, before.st_size) << type;
    EXPECT_EQ(after.st_blocks, before.st_blocks) << type << ": room taken on disk";
    EXPECT_EQ(after.st_uid, kB) << type;
    EXPECT_EQ(after.st_mode & 07777, 0664u) << type;
    EXPECT_EQ(Listing(dir.File("disk/team")), std::vector<std::string>{"views.psd"}) << type;
    EXPECT_EQ(FreeBytes(dir.File("disk")), free) << type;
  }
}

// A file replaced by another program while the save holds it open (renamed over, as careful
// programs save) is told, not written as if it were the file: the save says its content did not
// land, and the other program's file stays as it saved it.
TEST(InPlaceSave, AFileReplacedDuringTheSaveIsToldAndTheNewFileStays) {
  if (geteuid() != 0) GTEST_SKIP() << "users of their own need root";
  test::TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string file = TeamFile(dir.Path(), "pic.tif", Pattern(5000, 1));
  const std::string oldName = dir.File("team/old.tif");
  fs::create_hard_link(file, oldName);  // where the replaced file can still be seen
  const std::vector<uint8_t> theirs = Pattern(3000, 9);

  const std::string error = test::RunAsUser(kUserA, [&] {
    FileWriter out(file, true);
    const std::vector<uint8_t> mine = Pattern(8000, 5);
    out.Write(mine.data(), mine.size());
    // The other program's save: a new file renamed over the name.
    const std::string fresh = dir.File("team/.pic.tif.new");
    test::WriteAll(fresh, theirs);
    fs::rename(fresh, file);
    out.Commit();
  });

  EXPECT_EQ(error, "Cannot create file \"" + file +
                       "\": another program replaced it during the save, so this save is not "
                       "in it; the file there is that program's.");
  EXPECT_TRUE(test::ReadAll(file) == theirs);
  EXPECT_TRUE(test::ReadAll(oldName) == Pattern(5000, 1));
  EXPECT_EQ(Listing(dir.File("team")), (std::vector<std::string>{"old.tif", "pic.tif"}));
}

// The same at the seam of the calls that reserve and write, wherever the tests run: each way room
// can run out leaves the file as it was, in content, length and room on disk, with the system's
// reason; where nothing fails, the new content is in the file, the part beyond the old end
// written first.
TEST(InPlaceSave, EveryWayRoomRunsOutLeavesTheFileAsItWas) {
  const off_t kOld = 1 << 20, kNew = 3 << 20;
  const auto noFallocate = [](int, int, off_t, off_t) {
    errno = EOPNOTSUPP;
    return -1;
  };
  const auto halfReserved = [](int fd, int mode, off_t offset, off_t length) {
    fallocate(fd, mode, offset, length / 2);
    errno = ENOSPC;
    return -1;
  };
  // A write that fails with error once limit bytes are written, as a disk that fills or a quota
  // that is reached while the bytes go out.
  const auto failingAfter = [](off_t limit, int error) -> PositionalWrite {
    auto written = std::make_shared<off_t>(0);
    return [=](int fd, const void* src, size_t n, off_t offset) -> ssize_t {
      if (*written >= limit) {
        errno = error;
        return -1;
      }
      const size_t k = static_cast<size_t>(std::min<off_t>(n, limit - *written));
      const ssize_t put = pwrite(fd, src, k, offset);
      if (put > 0) *written += put;
      return put;
    };
  };
  struct Case {
    const char* what;
    FileCalls calls;
    const char* said;  // empty: the save lands
  };
  const Case cases[] = {
      {"no fallocate, the disk full part way beyond the old end",
       {noFallocate, failingAfter(kOld / 2, ENOSPC)},
       "No space left on device"},
      {"fallocate reserving half, then the disk full", {halfReserved}, "No space left on device"},
      {"a write failing part way beyond the old end (a quota)",
       {FileCalls::SystemAllocate, failingAfter(kOld * 3 / 2, EDQUOT)},
       "Disk quota exceeded"},
      {"no fallocate, room enough", {noFallocate}, ""},
      {"fallocate, room enough", {}, ""},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const std::string path = dir.File("views.psd");
    const std::vector<uint8_t> old = Pattern(kOld, 1), fresh = Pattern(kNew, 2);
    test::WriteAll(path, old);
    test::WriteAll(dir.File("content"), fresh);
    const int from = open(dir.File("content").c_str(), O_RDONLY | O_CLOEXEC);
    const int dirFd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(from, 0);
    ASSERT_GE(fd, 0);
    struct stat before {};
    ASSERT_EQ(fstat(fd, &before), 0);
    std::string error;
    try {
      WriteIntoExistingFile(from, {dirFd, "views.psd", fd}, path, c.calls);
    } catch (const FileError& e) {
      error = e.what();
    }
    struct stat after {};
    ASSERT_EQ(fstat(fd, &after), 0);
    for (const int open : {from, dirFd, fd}) close(open);
    if (*c.said == '\0') {
      EXPECT_EQ(error, "") << c.what;
      EXPECT_TRUE(test::ReadAll(path) == fresh) << c.what;
      continue;
    }
    EXPECT_EQ(error, "Cannot create file \"" + path + "\": " + c.said + ".") << c.what;
    EXPECT_TRUE(test::ReadAll(path) == old) << c.what << ": the old content is gone";
    EXPECT_EQ(after.st_size, before.st_size) << c.what;
    EXPECT_EQ(after.st_blocks, before.st_blocks) << c.what << ": room taken on disk";
  }
}

// A file replaced while its content is copied in, after the look before the first byte: the
// look after the last byte finds it, and the other program's file stays.
TEST(InPlaceSave, AFileReplacedDuringTheCopyIsToldAfterIt) {
  test::TempDir dir;
  const std::string path = dir.File("pic.tif");
  const std::vector<uint8_t> theirs = Pattern(3000, 9);
  test::WriteAll(path, Pattern(5000, 1));
  test::WriteAll(dir.File("content"), Pattern(8000, 5));
  const int from = open(dir.File("content").c_str(), O_RDONLY | O_CLOEXEC);
  const int dirFd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  bool replaced = false;
  FileCalls calls;
  calls.Write = [&](int to, const void* src, size_t n, off_t offset) {
    if (!replaced) {  // the other program's save, as the first bytes go out
      test::WriteAll(dir.File(".pic.tif.new"), theirs);
      fs::rename(dir.File(".pic.tif.new"), path);
      replaced = true;
    }
    return pwrite(to, src, n, offset);
  };
  std::string error;
  try {
    WriteIntoExistingFile(from, {dirFd, "pic.tif", fd}, path, calls);
  } catch (const FileError& e) {
    error = e.what();
  }
  for (const int open : {from, dirFd, fd}) close(open);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(error, ReplacedDuringSaveText(path));
  EXPECT_TRUE(test::ReadAll(path) == theirs);
}

}  // namespace
}  // namespace lentora
