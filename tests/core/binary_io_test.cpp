// The shared file reader and writer: what they refuse to open and what a save leaves behind.
#include "platform/binary_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <functional>

#include "document/psd_reader.h"
#include "folder_listing.h"
#include "output/dot_mask.h"
#include "output/plain_tiff.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "project/project_file.h"
#include "project/project_psd.h"
#include "project/settings_file.h"
#include "shared/document.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::Listing;
namespace fs = std::filesystem;

TEST(FileReading, EveryReaderRefusesANamedPipeAtOnceAndNamesIt) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe.psd");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Document doc;
  ProjectReadResult project;
  Bitmap bmp;
  const std::pair<const char*, std::function<void()>> readers[] = {
      {"FileReader", [&] { FileReader in(fifo); }},
      {"PSD import", [&] { ReadPsdFile(fifo, dir.Path(), doc); }},
      {"project", [&] { ReadProjectFile(fifo, 3, 100, project); }},
      {"project's PSD line", [&] { ReadProjectPsdPath(fifo); }},
      {"settings file", [&] { ReadSettingsFile(fifo); }},
      {"settings at start", [&] { LoadSettingsFile(fifo); }},
      {"BMP work file", [&] { LoadBmp(fifo); }},
      {"TIFF view", [&] { ReadTiffInfo(fifo); }},
      {"TIFF as picture", [&] { LoadTiffAsBitmap(fifo, bmp); }},
      {"dot mask resolution", [&] { SetBmpDpi(fifo, 300); }},
  };
  for (const auto& [what, read] : readers) {
    const std::string error = test::ErrorOnFifo(fifo, read);
    EXPECT_NE(error.find("\"" + fifo + "\""), std::string::npos) << what << ": " << error;
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << what << ": " << error;
  }
}

TEST(FileReading, FoldersAndDevicesAreRefusedTooAndPlainFilesRead) {
  test::TempDir dir;
  for (const std::string& path : {dir.Path(), std::string("/dev/null")}) {
    try {
      FileReader in(path);
      ADD_FAILURE() << path << " was opened";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(FileReader(dir.File("missing")), FileError);
  test::WriteAll(dir.File("plain"), {1, 2, 3});
  FileReader in(dir.File("plain"));
  EXPECT_EQ(in.Size(), 3u);
  EXPECT_EQ(in.U16BE(), 0x0102);
  // The descriptor reads blocking again: a read of what is there returns it all.
  uint8_t rest = 0;
  EXPECT_EQ(in.ReadSome(&rest, 4), 1u);
  EXPECT_EQ(rest, 3);
}

// ---- The atomic writer

TEST(AtomicWriter, ACrashBeforeCommitLeavesNothingBeside) {
  test::TempDir dir;
  const std::string target = dir.File("lines.tif");
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Dies mid-write, as a killed export does: no destructor, no Commit.
    FileWriter out(target, true);
    out.Zeros(100000);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{});
}

TEST(AtomicWriter, WritesNoNamedFileUntilCommitThenReplacesTheTarget) {
  test::TempDir dir;
  const std::string target = dir.File("out.bmp");
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{1, 2, 3}, {9, 8}}) {
    const std::vector<std::string> before = Listing(dir.Path());
    FileWriter out(target, true);
    out.Write(bytes.data(), bytes.size());
    EXPECT_EQ(Listing(dir.Path()), before);  // the old target, or nothing, is all there is
    out.Commit();
    EXPECT_EQ(test::ReadAll(target), bytes);
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"out.bmp"});
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
  }
  {
    FileWriter abandoned(target, true);
    abandoned.U32BE(7);
  }
  EXPECT_EQ(test::ReadAll(target), (std::vector<uint8_t>{9, 8}));
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"out.bmp"});
}

// Write-back started part way leaves the file as it would be without it: a plain writer's bytes
// so far are in the file for any reader, an atomic writer's target appears only at Commit, and
// the bytes written after it follow on.
TEST(AtomicWriter, WriteBackPartWayChangesNothingButWhenTheBytesLeave) {
  test::TempDir dir;
  std::vector<uint8_t> bytes(3 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 13));
  for (bool atomic : {false, true}) {
    const std::string target = dir.File(atomic ? "atomic.tif" : "plain.tif");
    FileWriter out(target, atomic);
    out.Write(bytes.data(), 5);
    out.StartWriteBack(0, 5);
    if (!atomic) {
      EXPECT_EQ(test::ReadAll(target), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5));
    }
    out.Write(bytes.data() + 5, (2 << 20) - 5);
    out.StartWriteBack(5, 2 << 20);
    out.StartWriteBack(2 << 20, 2 << 20);  // an empty range is no error
    out.Write(bytes.data() + (2 << 20), bytes.size() - (2 << 20));
    if (atomic) {
      EXPECT_FALSE(fs::exists(target));
    }
    out.Commit();
    EXPECT_EQ(test::ReadAll(target), bytes) << atomic;
  }
}

TEST(AtomicWriter, ASaveThroughARelativePathLandsInTheWorkingFolder) {
  test::TempDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.Path());
  {
    FileWriter out("rel.txt", true);
    out.U8('x');
    out.Commit();
  }
  fs::current_path(previous);
  EXPECT_EQ(test::ReadAll(dir.File("rel.txt")), std::vector<uint8_t>{'x'});
}

// ---- The named temporary file, where the file system has no O_TMPFILE

// Forces the named temporary file for as long as it lives.
struct NamedTemporaries {
  NamedTemporaries() { ForceNamedTemporaryFiles(true); }
  ~NamedTemporaries() { ForceNamedTemporaryFiles(false); }
};

// Runs body in a child process and returns the child's id once it is gone. To die as a killed
// export does (no destructor, no Commit), body ends the child with _exit itself.
pid_t RunAndDie(const std::function<void()>& body) {
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST(AtomicWriter, TheNamedTemporaryCarriesItsOwnersIdAndCommitsInPlace) {
  NamedTemporaries force;
  test::TempDir dir;
  const std::string target = dir.File("lines.tif");
  FileWriter out(target, true);
  out.Write("abc", 3);
  const std::vector<std::string> during = Listing(dir.Path());
  ASSERT_EQ(during.size(), 1u);
  const std::string prefix = ".lines.tif.lentora-" + std::to_string(getpid()) + "-";
  EXPECT_EQ(during[0].rfind(prefix, 0), 0u) << during[0];
  EXPECT_EQ(during[0].size(), prefix.size() + 6) << during[0];
  EXPECT_TRUE(std::all_of(during[0].begin() + prefix.size(), during[0].end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c));
  })) << during[0];
  out.Commit();
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"lines.tif"});
  EXPECT_EQ(test::ReadAll(target), (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(AtomicWriter, TheNextSaveRemovesTheTemporaryOfAKilledSaveOnly) {
  NamedTemporaries force;
  test::TempDir dir;
  test::WriteAll(dir.File("outside"), {7});
  const pid_t dead = RunAndDie([&] {
    FileWriter out(dir.File("lines.tif"), true);
    out.Zeros(100000);
    _exit(0);
  });
  ASSERT_EQ(kill(dead, 0), -1);
  std::vector<std::string> left = Listing(dir.Path());
  left.erase(std::remove(left.begin(), left.end(), "outside"), left.end());
  ASSERT_EQ(left.size(), 1u);
  const std::string killed = left[0];
  EXPECT_EQ(killed.rfind(".lines.tif.lentora-" + std::to_string(dead) + "-", 0), 0u) << killed;

  // A live process's temporary (a child waiting on a pipe) and this process's own stay, and so
  // does everything of a dead process that is not exactly such a regular file.
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  fflush(nullptr);
  const pid_t live = fork();
  if (live == 0) {
    char c;
    close(gate[1]);
    while (read(gate[0], &c, 1) < 0) {
    }
    _exit(0);
  }
  close(gate[0]);
  const std::string d = std::to_string(dead);
  const std::vector<std::string> stay = {
      ".lines.tif.lentora-" + std::to_string(live) + "-AbCd12",
      ".lines.tif.lentora-" + std::to_string(getpid()) + "-AbCd12",
      "lines.tif.lentora-" + d + "-AbCd12",    // no leading dot
      ".lines.tif.lentora-" + d + "-AbCd1",    // five characters
      ".lines.tif.lentora-" + d + "-AbCd123",  // seven
      ".lines.tif.lentora-" + d + "-AbCd_2",
      ".lines.tif.lentora-x" + d + "-AbCd12",
      "lines.tif.AbCd12",  // an older program's temporary
  };
  for (const std::string& name : stay) test::WriteAll(dir.File(name), {1});
  const std::string link = ".a.lentora-" + d + "-Link12", folder = ".b.lentora-" + d + "-Fold12";
  fs::create_symlink(dir.File("outside"), dir.File(link));
  fs::create_directory(dir.File(folder));
  const std::string sameDead = ".other.psd.lentora-" + d + "-Dead12";
  test::WriteAll(dir.File(sameDead), {1});

  FileWriter next(dir.File("other.psd"), true);
  next.U8(1);
  next.Commit();
  const std::vector<std::string> after = Listing(dir.Path());
  EXPECT_EQ(std::count(after.begin(), after.end(), killed), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), sameDead), 0);
  for (const std::string& name : stay)
    EXPECT_EQ(std::count(after.begin(), after.end(), name), 1) << name;
  EXPECT_TRUE(fs::is_symlink(dir.File(link)));
  EXPECT_TRUE(fs::is_directory(dir.File(folder)));
  EXPECT_EQ(test::ReadAll(dir.File("outside")), std::vector<uint8_t>{7});
  close(gate[1]);
  waitpid(live, nullptr, 0);
}

}  // namespace
}  // namespace lentora
