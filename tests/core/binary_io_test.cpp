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
#include <optional>

#include "document/psd_reader.h"
#include "folder_listing.h"
#include "output/dot_mask.h"
#include "output/gif_export.h"
#include "output/plain_tiff.h"
#include "output/psd_export.h"
#include "output/tiff_export.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "project/project_file.h"
#include "project/project_psd.h"
#include "project/settings_file.h"
#include "shared/color_mode.h"
#include "shared/document.h"
#include "shared/work_files.h"
#include "synthesis/camera_groups.h"
#include "test_support.h"
#include "test_users.h"

namespace lentora {
namespace {

using test::Listing;
using test::NamedTemporaries;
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

// A save killed whose process has ended but not yet been waited for (its parent is busy, or
// gone wrong) holds nothing any more: its temporary is removed as any dead save's is, as the
// work folder's stamps judge such a process gone too.
TEST(AtomicWriter, TheTemporaryOfASaveWhoseProcessEndedUnwaitedIsRemoved) {
  NamedTemporaries force;
  test::TempDir dir;
  fflush(nullptr);
  const pid_t ended = fork();
  if (ended == 0) {
    FileWriter out(dir.File("lines.tif"), true);
    out.Zeros(100);
    _exit(0);
  }
  // Waits until the child has ended, leaving it unreaped.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT), 0);
  ASSERT_EQ(kill(ended, 0), 0);  // still there for kill()
  const std::vector<std::string> left = Listing(dir.Path());
  ASSERT_EQ(left.size(), 1u);

  FileWriter next(dir.File("other.psd"), true);
  next.U8(1);
  next.Commit();
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"other.psd"});
  waitpid(ended, nullptr, 0);
}

// ---- What the user set on the file a save replaces

// Sets the process's umask for as long as it lives.
struct Umask {
  explicit Umask(mode_t mask) : old(umask(mask)) {}
  ~Umask() { umask(old); }
  mode_t old;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A replaced file keeps its permission bits, with either temporary and whatever the umask; a new
// file is made 0644.
TEST(AtomicWriter, AReplacedFileKeepsItsPermissionBits) {
  Umask mask(022);
  for (const bool named : {false, true}) {
    std::optional<NamedTemporaries> force;
    if (named) force.emplace();
    test::TempDir dir;
    for (const mode_t mode : {0600, 0640, 0664, 0755}) {
      const std::string target = dir.File("settings-" + std::to_string(mode) + ".inf");
      test::WriteAll(target, {1});
      ASSERT_EQ(chmod(target.c_str(), mode), 0);
      FileWriter out(target, true);
      out.U8(2);
      out.Commit();
      EXPECT_EQ(test::ReadAll(target), std::vector<uint8_t>{2});
      EXPECT_EQ(ModeOf(target), mode) << std::oct << mode << (named ? " named" : " unnamed");
    }
    FileWriter out(dir.File("new.tif"), true);
    out.Commit();
    EXPECT_EQ(ModeOf(dir.File("new.tif")), 0644u) << named;
  }
}

// A save to a symbolic link writes the file at the end of its chain of links (each relative link
// taken from its own folder), beside which the temporary lives; the links stay as they were. A
// dangling link has its target made in the folder it names. A loop of links is refused and
// changes nothing.
TEST(AtomicWriter, ASaveToALinkWritesItsTargetAndKeepsTheLink) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in the folder -> its text
    const char* target;  // where the bytes land, in the folder; empty: refused
  };
  const Case cases[] = {
      {"absolute", {{"link.inf", "@dotfiles/real.inf"}}, "dotfiles/real.inf"},
      {"relative", {{"link.inf", "dotfiles/real.inf"}}, "dotfiles/real.inf"},
      {"chain of two",
       {{"link.inf", "hops/hop.inf"}, {"hops/hop.inf", "../dotfiles/real.inf"}},
       "dotfiles/real.inf"},
      {"dangling", {{"link.inf", "dotfiles/new.inf"}}, "dotfiles/new.inf"},
      {"loop", {{"link.inf", "hops/hop.inf"}, {"hops/hop.inf", "../link.inf"}}, ""},
  };
  for (const bool named : {false, true}) {
    std::optional<NamedTemporaries> force;
    if (named) force.emplace();
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (named ? " named" : " unnamed");
      test::TempDir dir;
      fs::create_directories(dir.File("dotfiles"));
      fs::create_directories(dir.File("hops"));
      test::WriteAll(dir.File("dotfiles/real.inf"), {1});
      ASSERT_EQ(chmod(dir.File("dotfiles/real.inf").c_str(), 0600), 0);
      for (const auto& [name, text] : c.links)
        fs::create_symlink(text[0] == '@' ? dir.File(text.substr(1)) : text, dir.File(name));
      const std::vector<std::string> top = Listing(dir.Path()), hops = Listing(dir.File("hops"));
      try {
        FileWriter out(dir.File("link.inf"), true);
        out.U8(2);
        out.Commit();
        EXPECT_NE(*c.target, '\0') << what << ": saved";
      } catch (const FileError& e) {
        EXPECT_EQ(*c.target, '\0') << what << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find("symbolic links"), std::string::npos) << e.what();
      }
      for (const auto& [name, text] : c.links) {
        ASSERT_TRUE(fs::is_symlink(dir.File(name))) << what << ": " << name;
        EXPECT_EQ(fs::read_symlink(dir.File(name)).string(),
                  text[0] == '@' ? dir.File(text.substr(1)) : text)
            << what;
      }
      EXPECT_EQ(Listing(dir.Path()), top) << what;
      EXPECT_EQ(Listing(dir.File("hops")), hops) << what;
      if (*c.target == '\0') {
        EXPECT_EQ(Listing(dir.File("dotfiles")), std::vector<std::string>{"real.inf"}) << what;
        EXPECT_EQ(test::ReadAll(dir.File("dotfiles/real.inf")), std::vector<uint8_t>{1}) << what;
        continue;
      }
      EXPECT_EQ(test::ReadAll(dir.File(c.target)), std::vector<uint8_t>{2}) << what;
      EXPECT_EQ(ModeOf(dir.File(c.target)), std::string(c.what) == "dangling" ? 0644u : 0600u)
          << what;
      const std::vector<std::string> made = {"new.inf", "real.inf"}, kept = {"real.inf"};
      EXPECT_EQ(Listing(dir.File("dotfiles")),
                std::string(c.target) == "dotfiles/new.inf" ? made : kept)
          << what;
    }
  }
}

// ---- Long names

// A name of exactly bytes bytes ending in ext, of whole UTF-8 characters: three-byte Chinese
// characters as far as they go, then 'a's.
std::string LongName(size_t bytes, const std::string& ext) {
  std::string name;
  while (name.size() + 3 + ext.size() <= bytes) name += "\xE4\xB8\xAD";  // U+4E2D
  name.append(bytes - name.size() - ext.size(), 'a');
  return name + ext;
}

// True when s is whole UTF-8 characters (no character cut short).
bool IsWholeUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Names up to the folder's limit of 255 bytes save, and save again over the file they made, with
// the unnamed temporary and with the named one; the named one's own name stays within the limit,
// starts with as much of the target's name as fits, cut between characters where the name is
// UTF-8 text and between bytes where it is not, and goes at Commit.
TEST(AtomicWriter, NamesUpToTheLimitSaveAndReplaceWithEitherTemporary) {
  struct Case {
    const char* what;
    std::string name;
    bool utf8;
  };
  const Case cases[] = {
      {"240 bytes of characters", LongName(240, ".tif"), true},
      {"255 bytes of characters", LongName(255, ".tif"), true},
      {"240 bytes that are no characters", std::string(236, '\x80') + ".tif", false},
      {"255 bytes, characters and bytes that are none",
       LongName(120, "") + std::string(131, '\xFF') + ".tif", false},
  };
  for (const bool named : {false, true}) {
    std::optional<NamedTemporaries> force;
    if (named) force.emplace();
    for (const Case& c : cases) {
      test::TempDir dir;
      const std::string& name = c.name;
      ASSERT_LE(name.size(), 255u) << c.what;
      const std::string target = dir.File(name);
      const std::string what = std::string(c.what) + (named ? ", named" : ", unnamed");
      for (const uint8_t round : {1, 2}) {  // a first save, then one that replaces the file
        FileWriter out(target, true);
        out.U8(round);
        if (named) {
          const std::vector<std::string> during = Listing(dir.Path());
          ASSERT_EQ(during.size(), round) << what;
          const std::string tmp = during[0] == name ? during[1] : during[0];
          EXPECT_LE(tmp.size(), 255u) << what;
          if (c.utf8) {
            EXPECT_TRUE(IsWholeUtf8(tmp)) << what;
          }
          const size_t mark = tmp.rfind(".lentora-" + std::to_string(getpid()) + "-");
          ASSERT_NE(mark, std::string::npos) << what << ": " << tmp;
          EXPECT_GT(mark, 1u) << what;
          EXPECT_EQ(name.compare(0, mark - 1, tmp, 1, mark - 1), 0) << what << ": " << tmp;
        }
        out.Commit();
        EXPECT_EQ(test::ReadAll(target), std::vector<uint8_t>{round}) << what;
        EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{name}) << what;
      }
    }
  }
}

// A killed save of a name at the limit leaves a shortened temporary, which the next save into the
// folder still knows as a dead one and removes.
TEST(AtomicWriter, TheShortenedTemporaryOfAKilledSaveIsRemovedToo) {
  NamedTemporaries force;
  test::TempDir dir;
  const pid_t dead = RunAndDie([&] {
    try {
      FileWriter out(dir.File(LongName(255, ".psd")), true);
      out.Zeros(1000);
      _exit(0);
    } catch (...) {
      _exit(1);
    }
  });
  const std::vector<std::string> left = Listing(dir.Path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].find(".lentora-" + std::to_string(dead) + "-"), std::string::npos) << left[0];
  FileWriter next(dir.File("other.psd"), true);
  next.U8(1);
  next.Commit();
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"other.psd"});
}

// A save refused after its folder was opened (a name over the limit, a path that names a folder)
// closes the folder again: a program that is refused often must not run out of descriptors.
TEST(AtomicWriter, ARefusedSaveLeavesNoDescriptorOpen) {
  test::TempDir dir;
  const auto openDescriptors = [] { return Listing("/proc/self/fd").size(); };
  const size_t before = openDescriptors();
  for (const std::string& path : {dir.File(LongName(256, ".tif")), dir.Path()}) {
    for (int round = 0; round < 3; ++round) EXPECT_THROW(FileWriter(path, true), FileError) << path;
  }
  EXPECT_EQ(openDescriptors(), before);
}

// Every save of the program to target, by name: the writer alone, each export, the project and
// the settings. doc's work folder holds its views once they are written; emptyWorkDir has none
// (the PSD and GIF exports would fail on it). steps counts the views and frames begun.
std::vector<std::pair<const char*, std::function<void()>>> EverySave(
    const std::string& target, const Document& doc, const CameraGroups& groups,
    const std::string& emptyWorkDir, int& steps) {
  return {
      {"writer", [=] { FileWriter out(target, true); }},
      {"named writer",
       [=] {
         NamedTemporaries force;
         FileWriter out(target, true);
       }},
      {"Export tiff",
       [=, &doc, &groups, &steps] {
         TiffExportJob job = test::OneInchFlatJob(doc, target);
         TiffExportSteps s;
         s.BeforeView = [&](const ViewRequest&) { ++steps; };
         Bitmap composed, mask;
         ExportViewsAndInterlace(doc, groups, job, composed, mask, s);
       }},
      {"Export PSD", [=] { WritePsdFromViews(target, emptyWorkDir, 7, kModeRgb); }},
      {"Export Gif",
       [=, &steps] {
         ExportViewsGif({.FileName = target, .MaxWidth = 800, .Delay = 10}, emptyWorkDir, kModeRgb,
                        [&](int) { ++steps; });
       }},
      {"grid GIF",
       [=, &steps] {
         ExportYd3dGif({.FileName = target, .MaxWidth = 800, .Delay = 10}, emptyWorkDir, 0, 0,
                       [&](int) { ++steps; });
       }},
      {"project", [=] { SaveProjectFile(target, ProjectFileContent{}, DocumentPaths{}); }},
      {"settings", [=] { SaveSettingsFile(target, SettingsValues{}); }},
      {"dot mask",
       [=] {
         SaveDotMask(
             target,
             {.WidthCm = 25400, .HeightCm = 25400, .Dpi = 3000000, .XLpi = 500000, .YLpi = 500000});
       }},
      {"anaglyph", [=] { SaveBmp(Bitmap(2, 2, PixelFormat::Bit24), target, true); }},
  };
}

// The RGB fixture imported into a work folder of its own, with its camera groups: what every
// save of EverySave needs.
struct ImportedForEverySave {
  ImportedForEverySave() {
    doc.WorkDir = dir.Path();
    ReadPsdFile(test::DataFile("im_rgb_rle.psd"), dir.Path(), doc);
    groups = BuildCameraGroups(doc.Layers, doc.LayerCount);
  }
  test::TempDir dir;
  Document doc;
  CameraGroups groups;
};

// A target whose own name is longer than its folder takes is refused with its name and the
// limit, before any of the work that would have gone into it: no view is composed or written,
// no input read.
TEST(AtomicWriter, EverySaveRefusesANameOverTheLimitBeforeItsWork) {
  ImportedForEverySave imported;
  test::TempDir& dir = imported.dir;
  const Document& doc = imported.doc;
  const CameraGroups& groups = imported.groups;
  test::TempDir empty;  // a work folder without views: the PSD and GIF exports would fail on it
  int steps = 0;
  const std::string tooLong = dir.File(LongName(256, ".tif"));
  for (const auto& [what, save] : EverySave(tooLong, doc, groups, empty.Path(), steps)) {
    try {
      save();
      ADD_FAILURE() << what << ": saved";
    } catch (const PlatformError& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("Cannot create file \"" + tooLong + "\": ", 0), 0u)
          << what << ": " << text;
      EXPECT_NE(text.find("256 bytes"), std::string::npos) << what << ": " << text;
      EXPECT_NE(text.find("255 bytes"), std::string::npos) << what << ": " << text;
    }
  }
  EXPECT_EQ(steps, 0);
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(fs::exists(FullViewFile(doc.WorkDir, k))) << k;
}

// So is a link another user planted in a folder where others may write, or another user's file
// there (as root, which the kernel's own rule does not spare either), and a named pipe at the
// target: every save refuses before its work, and the link, the file behind it, the other user's
// file and the pipe stay as they were.
TEST(AtomicWriter, EverySaveRefusesAnotherUsersLinkOrAPipeBeforeItsWork) {
  ImportedForEverySave imported;
  const Document& doc = imported.doc;
  const CameraGroups& groups = imported.groups;
  test::TempDir empty, shared;
  const std::string real = empty.File("precious.txt"), pipe = shared.File("pipe.tif");
  test::WriteAll(real, {7});
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::vector<std::pair<std::string, std::string>> targets = {{pipe, "a named pipe"}};
  const std::string planted = shared.File("pic.tif"), theirs = shared.File("theirs.tif");
  fs::create_symlink(real, planted);
  test::WriteAll(theirs, {8});
  chmod(theirs.c_str(), 0666);
  if (geteuid() == 0 && lchown(planted.c_str(), 4321, 4321) == 0 &&
      chown(theirs.c_str(), 4321, 4321) == 0 && chmod(shared.Path().c_str(), 01777) == 0) {
    targets.push_back({planted, "belongs to another user"});
    targets.push_back({theirs, "it belongs to another user"});
  } else {
    std::cout << "(the link and the file of another user are left out: giving them away needs "
                 "root)\n";
  }
  int steps = 0;
  for (const auto& [target, said] : targets) {
    for (const auto& [what, save] : EverySave(target, doc, groups, empty.Path(), steps)) {
      try {
        save();
        ADD_FAILURE() << what << ": saved to " << target;
      } catch (const PlatformError& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Cannot create file \"" + target + "\": ", 0), 0u)
            << what << ": " << text;
        EXPECT_NE(text.find(said), std::string::npos) << what << ": " << text;
      }
    }
  }
  EXPECT_EQ(steps, 0);
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(fs::exists(FullViewFile(doc.WorkDir, k))) << k;
  EXPECT_EQ(test::ReadAll(real), std::vector<uint8_t>{7});
  EXPECT_EQ(fs::read_symlink(planted).string(), real);
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(Listing(empty.Path()), std::vector<std::string>{"precious.txt"});
  EXPECT_EQ(test::ReadAll(theirs), std::vector<uint8_t>{8});
  EXPECT_EQ(Listing(shared.Path()),
            (std::vector<std::string>{"pic.tif", "pipe.tif", "theirs.tif"}));
}

// A file this user may not write (a read-only file of the user's own, kept so on purpose) is
// refused by every save before its work, with a message that says so, and stays as it was.
TEST(AtomicWriter, EverySaveRefusesAReadOnlyFileBeforeItsWork) {
  if (geteuid() != 0) GTEST_SKIP() << "a user of its own needs root";
  constexpr uid_t kUser = 1234;
  ImportedForEverySave imported;
  test::TempDir empty, folder;
  ASSERT_EQ(chown(folder.Path().c_str(), kUser, kUser), 0);
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  const std::string target = folder.File("mine.tif");
  test::WriteAll(target, {7});
  ASSERT_EQ(chown(target.c_str(), kUser, kUser), 0);
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  const std::string said = test::RunAsUser({kUser, kUser}, [&] {
    int steps = 0;
    std::string lines;
    for (const auto& [what, save] :
         EverySave(target, imported.doc, imported.groups, empty.Path(), steps)) {
      try {
        save();
        lines += std::string(what) + ": saved\n";
      } catch (const PlatformError& e) {
        lines += std::string(what) + ": " + e.what() + "\n";
      }
    }
    throw FileError(lines + "steps " + std::to_string(steps));
  });
  std::string want;
  int steps = 0;
  for (const auto& [what, save] :
       EverySave(target, imported.doc, imported.groups, empty.Path(), steps))
    want += std::string(what) + ": Cannot create file \"" + target + "\": it is read-only.\n";
  EXPECT_EQ(said, want + "steps 0");
  EXPECT_EQ(test::ReadAll(target), std::vector<uint8_t>{7});
  EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"mine.tif"});
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(fs::exists(FullViewFile(imported.doc.WorkDir, k))) << k;
}

}  // namespace
}  // namespace lentora
