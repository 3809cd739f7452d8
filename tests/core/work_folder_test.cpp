// The choice of the work folder on the drives, and the emptying of the work folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "document/bmp_band_writer.h"
#include "document/psd_reader.h"
#include "folder_listing.h"
#include "output/plain_tiff.h"
#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "shared/document.h"
#include "shared/work_files.h"
#include "shared/work_folder.h"
#include "shared/work_folder_owner.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::Listing;
namespace fs = std::filesystem;

struct DriveCase {
  const char* name;
  std::map<char, int64_t> free;  // missing letters answer -1
  char chosen;
};

class WorkDrive : public testing::TestWithParam<DriveCase> {};

TEST_P(WorkDrive, FirstDriveAboveTenGigabytes) {
  const DriveCase& c = GetParam();
  std::string asked;
  const char chosen = ChooseWorkDrive([&](char l) {
    asked += l;
    auto it = c.free.find(l);
    return it == c.free.end() ? int64_t{-1} : it->second;
  });
  EXPECT_EQ(chosen, c.chosen);
  EXPECT_EQ(asked.find('C'), std::string::npos);  // C: is never asked
}

constexpr int64_t kTen = 10'000'000'000;

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkDrive,
    testing::Values(DriveCase{"NoDrives", {}, 'C'},
                    DriveCase{"ExactlyTenIsPassedOver", {{'G', kTen}, {'D', kTen}}, 'C'},
                    DriveCase{"OneMoreByteIsTaken", {{'G', kTen}, {'E', kTen + 1}}, 'E'},
                    DriveCase{"FBeforeE", {{'F', kTen * 2}, {'E', kTen * 5}}, 'F'},
                    DriveCase{"GFirst", {{'G', kTen + 1}, {'F', kTen * 2}}, 'G'},
                    DriveCase{"OnlyD", {{'G', -1}, {'D', kTen * 2}}, 'D'}),
    [](const testing::TestParamInfo<DriveCase>& i) { return std::string(i.param.name); });

TEST(WorkFolder, CreatedOnTheChosenDriveElseOnD) {
  test::TempDir dir;
  Drives drives;
  fs::create_directories(dir.File("g"));
  fs::create_directories(dir.File("d"));
  drives.Map('C', dir.File("c"));
  drives.Map('G', dir.File("g"));
  drives.Map('d', dir.File("d"));
  std::map<std::string, int64_t> free{{dir.File("g"), kTen + 1}};
  drives.SetFreeSpaceProbe([&](const std::string& f) { return free.count(f) ? free[f] : -1; });
  WorkFolders w = SetUpWorkFolder(drives);
  EXPECT_EQ(w.WorkDir, dir.File("g/pelutemp/"));
  EXPECT_EQ(w.ViewGridDir, dir.File("g/trevotemp/"));
  EXPECT_TRUE(fs::is_directory(w.WorkDir));
  EXPECT_TRUE(w.Error.empty());
  // A file in the way of the folder: D: takes the work folder.
  w.Held.reset();
  fs::remove(dir.File("g/pelutemp"));
  test::WriteAll(dir.File("g/pelutemp"), {1});
  w = SetUpWorkFolder(drives);
  EXPECT_EQ(w.WorkDir, dir.File("d/pelutemp/"));
  EXPECT_EQ(w.ViewGridDir, dir.File("d/trevotemp/"));
}

TEST(WorkFolder, NoFolderAtAllIsReported) {
  test::TempDir dir;
  Drives drives;
  drives.Map('C', dir.File("c/missing"));  // one level only: the parent is not made
  const WorkFolders w = SetUpWorkFolder(drives);
  EXPECT_TRUE(w.WorkDir.empty());
  EXPECT_NE(w.Error.find("work folder"), std::string::npos);
}

TEST(Drives, AConfigurationFileThatIsNoFileIsReportedNotWaitedOn) {
  test::TempDir dir;
  const char* saved = getenv("XDG_CONFIG_HOME");
  const std::string previous = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  fs::create_directories(dir.File("config/Lentora"));
  const std::string ini = dir.File("config/Lentora/Lentora.ini");
  EXPECT_EQ(ConfigurationFilePath(), ini);
  ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
  Drives drives;
  std::string report;
  test::ErrorOnFifo(ini, [&] { report = drives.LoadConfiguration(); });
  EXPECT_NE(report.find("\"" + ini + "\""), std::string::npos) << report;
  EXPECT_NE(report.find("not a regular file"), std::string::npos) << report;
  EXPECT_EQ(drives.Folder('G'), "");
  // A real file maps its drives, and there is nothing to report.
  fs::remove(ini);
  const std::string text = "[Drives]\nG=" + dir.File("g/") + "\n";
  test::WriteAll(ini, std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(drives.LoadConfiguration(), "");
  EXPECT_EQ(drives.Folder('G'), dir.File("g"));
  if (saved)
    setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(WorkFolder, FreeSpaceOfARealFolder) {
  test::TempDir dir;
  EXPECT_GT(FolderFreeSpace(dir.Path()), 0);
  EXPECT_EQ(FolderFreeSpace(dir.File("missing")), -1);
  Drives drives;
  EXPECT_EQ(drives.FreeSpace('E'), -1);  // not mapped
}

TEST(WorkFolder, EmptyingDeletesFilesOnly) {
  test::TempDir dir;
  const std::string work = dir.File("pelutemp/");
  fs::create_directories(work + "sub");
  test::WriteAll(work + "ly1.gjs", {1});
  test::WriteAll(work + "readme", {1});
  test::WriteAll(work + "sub/x.gjs", {1});
  test::WriteAll(dir.File("outside.gjs"), {1});
  fs::create_symlink(dir.File("outside.gjs"), work + "link.gjs");
  fs::create_directory_symlink(dir.Path(), work + "up");
  ASSERT_EQ(mkfifo((work + "pipe").c_str(), 0600), 0);
  EmptyWorkFolder(work);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"pipe", "sub"}));  // only files and links go
  EXPECT_TRUE(fs::exists(work + "sub/x.gjs"));
  EXPECT_TRUE(fs::exists(dir.File("outside.gjs")));
}

TEST(WorkFolder, OnlyAWorkFolderIsEmptied) {
  test::TempDir dir;
  test::WriteAll(dir.File("precious.txt"), {1});
  EmptyWorkFolder(dir.Path());
  EmptyWorkFolder("");
  EXPECT_TRUE(fs::exists(dir.File("precious.txt")));
  EXPECT_ANY_THROW(EmptyWorkFolder(dir.File("gone/pelutemp/")));
}

// Another user's folder of three files, and a work folder that is a link to it.
struct PlantedLink {
  test::TempDir dir;
  const std::string elsewhere = dir.File("elsewhere/");
  const std::string work = dir.File("g/pelutemp");
  PlantedLink() {
    fs::create_directories(elsewhere);
    fs::create_directories(dir.File("g"));
    for (const char* name : {"a.doc", "b.jpg", "c.txt"}) test::WriteAll(elsewhere + name, {1});
    fs::create_directory_symlink(elsewhere, work);
  }
};

TEST(WorkFolder, AWorkFolderThatIsALinkIsReportedAndNothingBehindItIsDeleted) {
  PlantedLink p;
  for (const std::string& given : {p.work + "/", p.work}) {
    try {
      EmptyWorkFolder(given);
      ADD_FAILURE() << "no error for " << given;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + p.work + "\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Listing(p.elsewhere), (std::vector<std::string>{"a.doc", "b.jpg", "c.txt"}));
  }
}

TEST(WorkFolder, SetUpRefusesALinkedWorkFolderAndSaysSo) {
  PlantedLink p;
  Drives drives;
  drives.Map('C', p.dir.File("c"));
  drives.Map('G', p.dir.File("g"));
  drives.SetFreeSpaceProbe(
      [&](const std::string& f) { return f == p.dir.File("g") ? kTen + 1 : -1; });
  // No D: to fall back on: no work folder at all.
  WorkFolders w = SetUpWorkFolder(drives);
  EXPECT_EQ(w.WorkDir, "");
  EXPECT_NE(w.Error.find("\"" + p.work + "\" is a symbolic link"), std::string::npos) << w.Error;
  EXPECT_NE(w.Error.find("cannot be imported"), std::string::npos) << w.Error;
  // With D: the work goes there, and the link is still reported.
  fs::create_directories(p.dir.File("d"));
  drives.Map('D', p.dir.File("d"));
  w = SetUpWorkFolder(drives);
  EXPECT_EQ(w.WorkDir, p.dir.File("d/pelutemp/"));
  EXPECT_TRUE(fs::is_directory(w.WorkDir));
  EXPECT_NE(w.Error.find("\"" + p.work + "\" is a symbolic link"), std::string::npos) << w.Error;
  EXPECT_EQ(Listing(p.elsewhere), (std::vector<std::string>{"a.doc", "b.jpg", "c.txt"}));
}

TEST(WorkFolder, AFolderOfAnotherUserIsNeitherUsedNorEmptied) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  test::TempDir dir;
  const std::string work = dir.File("c/pelutemp");
  fs::create_directories(work);
  test::WriteAll(work + "/theirs.gjs", {1});
  ASSERT_EQ(chown(work.c_str(), 65534, 65534), 0);
  Drives drives;
  drives.Map('C', dir.File("c"));
  drives.SetFreeSpaceProbe([](const std::string&) { return -1; });
  const WorkFolders w = SetUpWorkFolder(drives);
  EXPECT_EQ(w.WorkDir, "");
  EXPECT_NE(w.Error.find("\"" + work + "\" belongs to another user"), std::string::npos) << w.Error;
  EXPECT_THROW(EmptyWorkFolder(work + "/"), FileError);
  EXPECT_TRUE(fs::exists(work + "/theirs.gjs"));
}

// ---- One work folder per holder

// A drive G: with room for the work folder, and C:.
struct OneDrive {
  test::TempDir dir;
  Drives drives;
  OneDrive() {
    fs::create_directories(dir.File("g"));
    drives.Map('C', dir.File("c"));
    drives.Map('G', dir.File("g"));
    drives.SetFreeSpaceProbe(
        [this](const std::string& f) { return f == dir.File("g") ? kTen + 1 : -1; });
  }
  std::string Folder(const std::string& name) const { return dir.File("g/" + name + "/"); }
};

Bitmap Picture(uint8_t shade) {
  Bitmap b(5, 3, PixelFormat::Bit24);
  b.Fill(shade);
  return b;
}

std::vector<uint8_t> Pixels(const Bitmap& b) {
  return std::vector<uint8_t>(b.Bits(), b.Bits() + b.ByteCount());
}

// Each way a work file is written, of the picture pic.
using WorkFileWriter = std::pair<const char*, std::function<void(const std::string&)>>;
std::vector<WorkFileWriter> WorkFileWriters(const Bitmap& pic) {
  return {
      {"SaveBmp", [&](const std::string& f) { SaveBmp(pic, f); }},
      {"SaveBmp atomic", [&](const std::string& f) { SaveBmp(pic, f, true); }},
      {"import band writer",
       [&](const std::string& f) {
         BmpBandWriter band(f, pic.Width(), pic.Height(), pic.Format());
         band.WriteRows(0, pic.Height(), pic.Bits(), pic.Stride());
         band.Close();
       }},
      {"TIFF view", [&](const std::string& f) { WriteViewBitmap(pic, f, kFixedOne, kFixedOne); }},
  };
}

// What a holder quitting does: its folder emptied, then the hold let go.
void Quit(WorkFolders& w) {
  EmptyWorkFolder(w.WorkDir);
  w.Held.reset();
}

TEST(WorkFolder, ASecondHolderWorksInAFolderOfItsOwnAndLeavesTheFirstWhole) {
  OneDrive d;
  WorkFolders a = SetUpWorkFolder(d.drives);
  ASSERT_EQ(a.WorkDir, d.Folder("pelutemp"));
  SaveBmp(Picture(10), LayerFile(a.WorkDir, 1));
  WriteViewBitmap(Picture(11), FullViewFile(a.WorkDir, 1), kFixedOne, kFixedOne);
  const std::vector<uint8_t> aView = test::ReadAll(FullViewFile(a.WorkDir, 1));
  {
    WorkFolders b = SetUpWorkFolder(d.drives);
    EXPECT_EQ(b.WorkDir, d.Folder("pelutemp.2"));
    EXPECT_EQ(b.Error, "");
    WorkFolders c = SetUpWorkFolder(d.drives);
    EXPECT_EQ(c.WorkDir, d.Folder("pelutemp.3"));
    SaveBmp(Picture(20), LayerFile(b.WorkDir, 1));
    WriteViewBitmap(Picture(21), FullViewFile(b.WorkDir, 1), kFixedOne, kFixedOne);
    SaveBmp(Picture(30), LayerFile(c.WorkDir, 1));
    Quit(b);
    EXPECT_FALSE(fs::exists(d.Folder("pelutemp.2")));
    EXPECT_EQ(Pixels(LoadBmp(LayerFile(c.WorkDir, 1))), Pixels(Picture(30)));
    Quit(c);
    EXPECT_FALSE(fs::exists(d.Folder("pelutemp.3")));
  }
  EXPECT_EQ(Listing(a.WorkDir),
            (std::vector<std::string>{kWorkFolderOwnerFile, "ly1.gjs", "vwd001.gjs"}));
  EXPECT_EQ(Pixels(LoadBmp(LayerFile(a.WorkDir, 1))), Pixels(Picture(10)));
  EXPECT_EQ(test::ReadAll(FullViewFile(a.WorkDir, 1)), aView);
  // The first folder stays after its holder quits, and is the next holder's.
  Quit(a);
  EXPECT_TRUE(fs::is_directory(d.Folder("pelutemp")));
  EXPECT_EQ(SetUpWorkFolder(d.drives).WorkDir, d.Folder("pelutemp"));
}

TEST(WorkFolder, TheFolderOfAHolderThatDiedIsTakenOverWithWhatItHolds) {
  OneDrive d;
  const WorkFolders a = SetUpWorkFolder(d.drives);
  int ready[2], gate[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(gate), 0);
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // A second instance that imports and is killed: nothing emptied, nothing let go.
    close(gate[1]);
    const WorkFolders b = SetUpWorkFolder(d.drives);
    SaveBmp(Picture(5), LayerFile(b.WorkDir, 1));
    char c = b.WorkDir == d.Folder("pelutemp.2") ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    while (read(gate[0], &c, 1) < 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(gate[0]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  {
    WorkFolders busy = SetUpWorkFolder(d.drives);  // the child still holds pelutemp.2
    EXPECT_EQ(busy.WorkDir, d.Folder("pelutemp.3"));
  }
  close(gate[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  WorkFolders next = SetUpWorkFolder(d.drives);
  EXPECT_EQ(next.WorkDir, d.Folder("pelutemp.2"));
  EXPECT_EQ(Listing(next.WorkDir), (std::vector<std::string>{kWorkFolderOwnerFile, "ly1.gjs"}));
  Quit(next);
  EXPECT_FALSE(fs::exists(d.Folder("pelutemp.2")));
  EXPECT_EQ(Listing(a.WorkDir), std::vector<std::string>{kWorkFolderOwnerFile});
}

// A process that waits until its gate is closed; its id is a running process's meanwhile.
struct WaitingChild {
  pid_t pid = -1;
  int gate = -1;
  WaitingChild() {
    int fds[2];
    if (pipe(fds) != 0) return;
    fflush(nullptr);
    pid = fork();
    if (pid == 0) {
      close(fds[1]);
      char c;
      while (read(fds[0], &c, 1) < 0) {
      }
      _exit(0);
    }
    close(fds[0]);
    gate = fds[1];
  }
  void End() {
    if (gate >= 0) close(gate);
    gate = -1;
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  ~WaitingChild() { End(); }
};

// The stamp of a holder that took its folder without a lock (a host without a lock manager).
void PlantStamp(const std::string& folder, const OwnerStamp& stamp) {
  fs::create_directories(folder);
  const std::string text = FormatOwnerStamp(stamp);
  test::WriteAll(folder + kWorkFolderOwnerFile, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string FileText(const std::string& path) {
  const std::vector<uint8_t> bytes = test::ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(WorkFolder, AFolderHeldWithoutALockIsLeftToAHolderThatMayBeRunning) {
  WaitingChild running;
  WaitingChild gone;
  const pid_t gonePid = gone.pid;
  gone.End();
  struct Case {
    const char* what;
    std::function<void(OwnerStamp&)> change;
    bool takenOver;
  };
  const Case cases[] = {
      {"a process running here",
       [&](OwnerStamp& s) {
         s.Pid = running.pid;
         s.Start = LookUpProcess(running.pid).Start.value_or(0);
       },
       false},
      {"another host", [](OwnerStamp& s) { s.Host += ".elsewhere"; }, false},
      {"a process here that is gone", [&](OwnerStamp& s) { s.Pid = gonePid; }, true},
      {"written before this host last started",
       [](OwnerStamp& s) { s.Boot = "11111111-2222-3333-4444-555555555555"; }, true},
  };
  for (const Case& c : cases) {
    OneDrive d;
    OwnerStamp stamp = ThisProcessStamp(false);
    c.change(stamp);
    PlantStamp(d.Folder("pelutemp"), stamp);
    test::WriteAll(d.Folder("pelutemp") + "ly1.gjs", {1});
    WorkFolders w = SetUpWorkFolder(d.drives);
    EXPECT_EQ(w.WorkDir, d.Folder(c.takenOver ? "pelutemp" : "pelutemp.2")) << c.what;
    EXPECT_EQ(w.Error, "") << c.what;
    const std::string owner = d.Folder("pelutemp") + kWorkFolderOwnerFile;
    const std::optional<OwnerStamp> now = ParseOwnerStamp(FileText(owner));
    ASSERT_TRUE(now) << c.what;
    EXPECT_EQ(*now == stamp, !c.takenOver) << c.what;  // else this process's own
    Quit(w);
    // A holder lets go of its own folder only: a stamp it did not write stays.
    EXPECT_EQ(fs::exists(owner), !c.takenOver) << c.what;
    EXPECT_EQ(fs::exists(d.Folder("pelutemp") + "ly1.gjs"), !c.takenOver) << c.what;
    EXPECT_FALSE(fs::exists(d.Folder("pelutemp.2"))) << c.what;
  }
}

// Whether a file in folder can be locked here (no lock at all on a mount without a lock manager).
bool FilesLock(const std::string& folder) {
  const std::string probe = folder + "lock-probe";
  const int fd = open(probe.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const bool locks = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) close(fd);
  unlink(probe.c_str());
  return locks;
}

void SetAge(const std::string& file, int seconds) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec -= seconds;
  const struct timespec times[2] = {now, now};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// What a killed holder or a killed takeover leaves where no lock can be had: an owner file that
// cannot be read, or a takeover file. Such a file, unchanged for a minute, was left by a holder
// that is gone (a stamp is written in microseconds); a newer one may be a stamp being written.
TEST(WorkFolder, AnUnreadableOwnerFileOrATakeoverFileUnchangedForAMinuteIsLeftByTheDead) {
  WaitingChild gone;
  OwnerStamp dead = ThisProcessStamp(false);
  dead.Pid = gone.pid;
  gone.End();
  const std::string deadText = FormatOwnerStamp(dead);
  struct Case {
    const char* what;
    std::string owner;  // the owner file's text
    bool takeOverFile;  // a takeover file beside it
    int age;            // seconds since both were last changed
    bool takenWithoutLocks;
  };
  const Case cases[] = {
      {"the stamp of a holder that is gone", deadText, false, 0, true},
      {"an empty owner file, a minute old", "", false, 61, true},
      {"an owner file cut short, a minute old", deadText.substr(0, 40), false, 61, true},
      {"an empty owner file, just written", "", false, 0, false},
      {"a takeover file of a killed takeover, a minute old", deadText, true, 61, true},
      {"a takeover file, just made", deadText, true, 0, false},
  };
  for (const Case& c : cases) {
    OneDrive d;
    const std::string work = d.Folder("pelutemp");
    fs::create_directories(work);
    test::WriteAll(work + "ly1.gjs", {1});
    test::WriteAll(work + kWorkFolderOwnerFile,
                   std::vector<uint8_t>(c.owner.begin(), c.owner.end()));
    SetAge(work + kWorkFolderOwnerFile, c.age);
    if (c.takeOverFile) {
      test::WriteAll(work + kWorkFolderTakeOverFile, {});
      SetAge(work + kWorkFolderTakeOverFile, c.age);
    }
    // A reader of the stamp that is taken over never sees it emptied or half written: it is
    // replaced whole.
    const int reader = open((work + kWorkFolderOwnerFile).c_str(), O_RDONLY | O_CLOEXEC);
    const bool taken = c.takenWithoutLocks || FilesLock(d.dir.File("g/"));
    WorkFolders w = SetUpWorkFolder(d.drives);
    EXPECT_EQ(w.WorkDir, d.Folder(taken ? "pelutemp" : "pelutemp.2")) << c.what;
    EXPECT_EQ(w.Error, "") << c.what;
    const std::optional<OwnerStamp> now = ParseOwnerStamp(FileText(work + kWorkFolderOwnerFile));
    if (taken) {
      EXPECT_TRUE(now && now->Pid == getpid()) << c.what;
      EXPECT_TRUE(fs::exists(work + "ly1.gjs")) << c.what;  // taken over with what it holds
      if (!FilesLock(d.dir.File("g/"))) {
        EXPECT_FALSE(fs::exists(work + kWorkFolderTakeOverFile)) << c.what;
        char seen[512];
        const ssize_t got = pread(reader, seen, sizeof seen, 0);
        EXPECT_EQ(std::string(seen, static_cast<size_t>(std::max<ssize_t>(got, 0))), c.owner)
            << c.what;
      }
      // The folder is now this holder's: the next one works beside it.
      WorkFolders next = SetUpWorkFolder(d.drives);
      EXPECT_EQ(next.WorkDir, d.Folder("pelutemp.2")) << c.what;
      Quit(next);
    } else {
      EXPECT_EQ(FileText(work + kWorkFolderOwnerFile), c.owner) << c.what;
    }
    close(reader);
    Quit(w);
    // A holder lets go of what it took: the owner file it wrote goes with its hold.
    EXPECT_EQ(fs::exists(work + kWorkFolderOwnerFile), !taken) << c.what;
  }
}

// Six instances start at once, where pelutemp was left by a holder that is gone (and, where
// takeOverFileLeft, by a takeover killed a minute ago): one of them takes it over, and one only.
void StartSixAtOnce(bool takeOverFileLeft) {
  OneDrive d;
  WaitingChild gone;
  OwnerStamp dead = ThisProcessStamp(false);
  dead.Pid = gone.pid;
  gone.End();
  PlantStamp(d.Folder("pelutemp"), dead);
  if (takeOverFileLeft) {
    test::WriteAll(d.Folder("pelutemp") + kWorkFolderTakeOverFile, {});
    SetAge(d.Folder("pelutemp") + kWorkFolderTakeOverFile, 61);
  }

  constexpr int kInstances = 6;
  int start[2], results[2], hold[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(results), 0);
  ASSERT_EQ(pipe(hold), 0);
  std::vector<pid_t> children;
  fflush(nullptr);
  for (int i = 0; i < kInstances; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      close(start[1]);
      close(hold[1]);
      char c;
      while (read(start[0], &c, 1) < 0) {
      }
      const WorkFolders w = SetUpWorkFolder(d.drives);
      char name[64] = {};
      const std::string last = fs::path(w.WorkDir).parent_path().filename().string();
      last.copy(name, sizeof name - 1);
      if (write(results[1], name, sizeof name) != sizeof name) _exit(1);
      while (read(hold[0], &c, 1) < 0) {
      }
      _exit(0);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(results[1]);
  close(hold[0]);
  close(start[1]);  // all of them start now
  std::vector<std::string> taken;
  char name[64];
  while (read(results[0], name, sizeof name) == sizeof name) {
    taken.emplace_back(name);
    if (taken.size() == kInstances) break;
  }
  close(hold[1]);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  close(results[0]);
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken.size(), size_t{kInstances});
  EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
  EXPECT_EQ(std::count(taken.begin(), taken.end(), "pelutemp"), 1);
  for (const std::string& t : taken) EXPECT_NE(t, "") << "an instance found no folder";
}

TEST(WorkFolder, InstancesStartingAtOnceNeverShareAFolder) {
  StartSixAtOnce(false);
}

TEST(WorkFolder, InstancesStartingAtOnceClearATakeoverFileLeftAndNeverShareAFolder) {
  StartSixAtOnce(true);
}

// A sandbox (its own PID namespace and /proc) holds pelutemp; where no lock can be had (the
// lock-less run of these tests) only its stamp tells it is there: its process id names another
// process here, or none, and must not be taken for a holder that is gone.
TEST(WorkFolder, AHolderInAnotherPidNamespaceKeepsItsFolder) {
  OneDrive d;
  int ready[2], gate[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(gate), 0);
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(gate[1]);
    auto answer = [&](char c) {
      if (write(ready[1], &c, 1) != 1) _exit(1);
    };
    if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      answer('u');
      _exit(0);
    }
    const pid_t holder = fork();  // the first process of the new namespace
    if (holder == 0) {
      if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
        answer('m');
        _exit(0);
      }
      WorkFolders w = SetUpWorkFolder(d.drives);
      test::WriteAll(w.WorkDir + "ly1.gjs", {7});
      answer(w.WorkDir == d.Folder("pelutemp") && getpid() == 1 ? 'y' : 'n');
      char c;
      while (read(gate[0], &c, 1) < 0) {
      }
      Quit(w);
      _exit(0);
    }
    int status = 0;
    waitpid(holder, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
  }
  close(ready[1]);
  close(gate[0]);
  char answer = 0;
  const bool answered = read(ready[0], &answer, 1) == 1;
  close(ready[0]);
  auto end = [&] {
    close(gate[1]);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  };
  if (answer == 'u' || answer == 'm') {
    end();
    GTEST_SKIP() << (answer == 'u' ? "a new PID and mount namespace is refused here"
                                   : "/proc cannot be mounted in a new PID namespace here");
  }
  ASSERT_TRUE(answered);
  EXPECT_EQ(answer, 'y');
  {
    WorkFolders second = SetUpWorkFolder(d.drives);
    EXPECT_EQ(second.WorkDir, d.Folder("pelutemp.2"));
    EXPECT_EQ(test::ReadAll(d.Folder("pelutemp") + "ly1.gjs"), std::vector<uint8_t>{7});
    Quit(second);
  }
  EXPECT_EQ(test::ReadAll(d.Folder("pelutemp") + "ly1.gjs"), std::vector<uint8_t>{7});
  const int status = end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Its holder quit and let go: the folder is the next one's.
  EXPECT_EQ(SetUpWorkFolder(d.drives).WorkDir, d.Folder("pelutemp"));
}

// A cleaner going through the cache removes the owner file of a running holder.
TEST(WorkFolder, AFolderWhoseOwnerFileWasRemovedIsStillItsHoldersWhereFoldersLock) {
  OneDrive d;
  WorkFolders a = SetUpWorkFolder(d.drives);
  ASSERT_EQ(a.WorkDir, d.Folder("pelutemp"));
  {
    const int probe = open(d.dir.File("g").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool locks = flock(probe, LOCK_EX | LOCK_NB) == 0;
    const int error = errno;
    close(probe);
    if (!locks)
      GTEST_SKIP() << "a folder cannot be locked here (" << strerror(error)
                   << "): nothing is left to tell a holder whose owner file is gone";
  }
  SaveBmp(Picture(10), LayerFile(a.WorkDir, 1));
  ASSERT_EQ(unlink((a.WorkDir + kWorkFolderOwnerFile).c_str()), 0);
  WorkFolders b = SetUpWorkFolder(d.drives);
  EXPECT_EQ(b.WorkDir, d.Folder("pelutemp.2"));
  Quit(b);
  EXPECT_EQ(Listing(a.WorkDir), std::vector<std::string>{"ly1.gjs"});
  EXPECT_EQ(Pixels(LoadBmp(LayerFile(a.WorkDir, 1))), Pixels(Picture(10)));
  // Once it quits, the folder is the next one's.
  Quit(a);
  EXPECT_EQ(SetUpWorkFolder(d.drives).WorkDir, d.Folder("pelutemp"));
}

// A drive G: that is a small file system of its own (tmpfs), mounted with options; unmounted
// with the fixture. Mounted stays false where mounting is refused.
struct SmallDrive {
  test::TempDir dir;
  Drives drives;
  const std::string root = dir.File("g");
  bool mounted = false;
  std::string why;
  explicit SmallDrive(const char* options) {
    fs::create_directories(root);
    mounted = mount("tmpfs", root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
    if (!mounted) why = strerror(errno);
    drives.Map('C', dir.File("c"));  // missing: nothing to fall back on
    drives.Map('G', root);
    drives.SetFreeSpaceProbe([this](const std::string& f) { return f == root ? kTen + 1 : -1; });
  }
  ~SmallDrive() {
    if (mounted) umount2(root.c_str(), MNT_DETACH);
  }
};

// Fills the file system at folder: with one file until no byte is left, or with empty files
// until no file can be made.
void Fill(const std::string& folder, bool bytes) {
  if (bytes) {
    const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
    return;
  }
  for (int i = 0;; ++i) {
    const int fd =
        open((folder + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) break;
    close(fd);
    ASSERT_LT(i, 100000);
  }
}

TEST(WorkFolder, AFullDiskEndsTheSearchAtOnceSaysWhyAndLeavesNoFolderBehind) {
  struct Case {
    const char* what;
    const char* options;
    int fill;   // 0: nothing, 1: bytes (a folder can be made, no stamp written), 2: files
    bool held;  // pelutemp held by another holder, made before the disk was full
    const char* reason;
  };
  const Case cases[] = {
      {"no byte left", "size=64k,nr_inodes=64", 1, false, "No space left on device"},
      {"no file left", "size=1m,nr_inodes=16", 2, false, "No space left on device"},
      {"read-only", "ro,size=64k", 0, false, "Read-only file system"},
      {"pelutemp held, no byte left", "size=64k,nr_inodes=64", 1, true, "No space left on device"},
  };
  for (const Case& c : cases) {
    SmallDrive d(c.options);
    if (!d.mounted) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << d.why;
    WorkFolders first;
    if (c.held) first = SetUpWorkFolder(d.drives);
    if (c.fill) Fill(d.root, c.fill == 1);
    const std::vector<std::string> before = Listing(d.root);
    const WorkFolders w = SetUpWorkFolder(d.drives);
    EXPECT_EQ(w.WorkDir, "") << c.what;
    EXPECT_EQ(Listing(d.root), before) << c.what;
    const std::string name = c.held ? "/pelutemp.2" : "/pelutemp";
    EXPECT_NE(w.Error.find("\"" + d.root + name + "\" cannot be created: " + c.reason),
              std::string::npos)
        << c.what << ": " << w.Error;
    EXPECT_NE(w.Error.find("cannot be imported"), std::string::npos) << c.what << ": " << w.Error;
    first.Held.reset();
  }
}

TEST(WorkFolder, AFolderOthersMayWriteInIsMadeThisUsersAloneFirst) {
  for (const mode_t mode : {0777, 0775, 0757}) {
    OneDrive d;
    fs::create_directories(d.Folder("pelutemp"));
    ASSERT_EQ(chmod(d.dir.File("g/pelutemp").c_str(), mode), 0);
    const WorkFolders w = SetUpWorkFolder(d.drives);
    EXPECT_EQ(w.WorkDir, d.Folder("pelutemp"));
    struct stat st {};
    ASSERT_EQ(stat(d.dir.File("g/pelutemp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode & ~0022) << std::oct << mode;
  }
}

TEST(WorkFolder, TheSecondInstancesFoldersAreWorkFoldersToo) {
  test::TempDir dir;
  const std::pair<const char*, bool> cases[] = {
      {"pelutemp.2", true},  {"pelutemp.99", true},   {"pelutemp.1", false}, {"pelutemp.02", false},
      {"pelutemp.x", false}, {"pelutemp.100", false}, {"pelutemp2", false},  {"pelutemp.", false},
  };
  for (const auto& [name, emptied] : cases) {
    const std::string work = dir.File(std::string(name) + "/");
    fs::create_directories(work);
    test::WriteAll(work + "ly1.gjs", {1});
    EmptyWorkFolder(work);
    EXPECT_EQ(fs::exists(work + "ly1.gjs"), !emptied) << name;
  }
}

// ---- Work files relative to the held folder

TEST(WorkFolder, AWorkFolderReplacedByALinkAfterSetUpRedirectsNoWorkFile) {
  OneDrive d;
  WorkFolders w = SetUpWorkFolder(d.drives);
  ASSERT_EQ(w.WorkDir, d.Folder("pelutemp"));
  const std::string elsewhere = d.dir.File("elsewhere/");
  fs::create_directories(elsewhere);
  for (const char* name : {"ly1.gjs", "vw1.gjs", "vwd001.gjs"})
    test::WriteAll(elsewhere + name, {42});
  fs::rename(d.dir.File("g/pelutemp"), d.dir.File("g/moved"));
  fs::create_directory_symlink(elsewhere, d.dir.File("g/pelutemp"));

  Document doc;
  ReadPsdFile(test::DataFile("im_rgb_rle.psd"), w.WorkDir, doc);
  SaveBmp(Picture(3), ViewFile(w.WorkDir, 1));
  WriteViewBitmap(Picture(4), FullViewFile(w.WorkDir, 1), kFixedOne, kFixedOne);
  EXPECT_EQ(Pixels(LoadBmp(ViewFile(w.WorkDir, 1))), Pixels(Picture(3)));
  const std::vector<std::string> moved = Listing(d.dir.File("g/moved"));
  for (const char* name : {"ly1.gjs", "lyt1.gjs", "vw1.gjs", "vwd001.gjs"})
    EXPECT_EQ(std::count(moved.begin(), moved.end(), name), 1) << name;
  Quit(w);
  EXPECT_EQ(Listing(d.dir.File("g/moved")), std::vector<std::string>{});
  EXPECT_EQ(Listing(elsewhere), (std::vector<std::string>{"ly1.gjs", "vw1.gjs", "vwd001.gjs"}));
  for (const char* name : {"ly1.gjs", "vw1.gjs", "vwd001.gjs"})
    EXPECT_EQ(test::ReadAll(elsewhere + name), std::vector<uint8_t>{42}) << name;
}

TEST(WorkFolder, AWorkFileThatIsALinkOrAPipeIsReplacedNeverWrittenThrough) {
  OneDrive d;
  const WorkFolders w = SetUpWorkFolder(d.drives);
  const std::string outside = d.dir.File("outside.txt");
  const Bitmap pic = Picture(9);
  const std::vector<WorkFileWriter> writers = WorkFileWriters(pic);
  for (const bool pipe : {false, true}) {
    for (const auto& [what, write] : writers) {
      test::WriteAll(outside, {'k', 'e', 'e', 'p'});
      const std::string file = ViewFile(w.WorkDir, 1);
      fs::remove(file);
      int reader = -1;  // a pipe with a reader, so that a writer that opens it never waits
      if (pipe) {
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        reader = open(file.c_str(), O_RDONLY | O_NONBLOCK);
      } else {
        fs::create_symlink(outside, file);
      }
      write(file);
      if (reader >= 0) close(reader);
      EXPECT_EQ(test::ReadAll(outside), (std::vector<uint8_t>{'k', 'e', 'e', 'p'})) << what;
      struct stat st {};
      ASSERT_EQ(lstat(file.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << what << (pipe ? " over a pipe" : " over a link");
    }
  }
  // Read, a link is refused with the file's name; removed, the link goes and its target stays.
  const std::string link = LayerFile(w.WorkDir, 1);
  SaveBmp(pic, d.dir.File("outside.bmp"));
  fs::create_symlink(d.dir.File("outside.bmp"), link);
  try {
    LoadBmp(link);
    ADD_FAILURE() << "a linked work file was read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("\"" + link + "\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(RemoveFile(link));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(d.dir.File("outside.bmp")));
}

// An empty folder in a work file's place (left by anything: the folder's subfolders are never
// emptied) goes, and the file is made; a folder that holds something stays whole, and the error
// says it is what is in the way.
TEST(WorkFolder, AnEmptyFolderInAWorkFilesPlaceGoesAndAFullOneIsNamed) {
  OneDrive d;
  const WorkFolders w = SetUpWorkFolder(d.drives);
  const Bitmap pic = Picture(9);
  const std::vector<WorkFileWriter> writers = WorkFileWriters(pic);
  for (const auto& [what, write] : writers) {
    const std::string file = LayerFile(w.WorkDir, 1);
    fs::remove_all(file);
    fs::create_directory(file);
    write(file);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << what;

    fs::remove_all(file);
    fs::create_directories(file + "/inner");
    const std::vector<std::string> before = Listing(w.WorkDir);
    try {
      write(file);
      ADD_FAILURE() << what << ": written";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot create file \"" + file + "\": a folder that is not empty is in its place.")
          << what;
    }
    EXPECT_TRUE(fs::is_directory(file + "/inner")) << what;
    EXPECT_EQ(Listing(w.WorkDir), before) << what;  // no temporary left beside
  }
}

}  // namespace
}  // namespace lentora
