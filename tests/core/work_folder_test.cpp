// The choice of the work folder on the drives, and the emptying of the work folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/drives.h"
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
  EmptyWorkFolder(work);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"sub"});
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

}  // namespace
}  // namespace lentora
