// The shared file reader and writer: what they refuse to open and what a save leaves behind.
#include "platform/binary_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "document/psd_reader.h"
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

namespace fs = std::filesystem;

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  return names;
}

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

}  // namespace
}  // namespace lentora
