// The choice of the work folder on the drives, and the emptying of the work folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/drives.h"
#include "platform/errors.h"
#include "shared/work_folder.h"
#include "test_support.h"

namespace lentora {
namespace {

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

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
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

}  // namespace
}  // namespace lentora
