#include "platform/drives.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support.h"

namespace lentora {
namespace {

// The [Drives] group of a configuration file maps D: to G: to clean folder paths; other groups,
// other letters and empty values map nothing, and C: keeps its folder.
TEST(Drives, ConfigurationFileMapsDToGOnly) {
  test::TempDir dir;
  const std::string ini = dir.File("Lentora.ini");
  std::ofstream(ini) << "[General]\nG=/general\n\n"
                        "[Drives]\nD=/media/shared/\nE = \"  /tmp/e//  \"\nF=/mnt/../srv/f//x\n"
                        "G=\nC=/not/c\nH=/h\n";
  Drives drives;
  drives.Map('C', "/cache");
  drives.LoadConfigurationFile(ini);
  const struct {
    char letter;
    const char* folder;
  } cases[] = {{'C', "/cache"}, {'D', "/media/shared"},
               {'e', "/tmp/e"}, {'F', "/srv/f/x"},
               {'G', ""},       {'H', ""}};
  for (const auto& c : cases) EXPECT_EQ(drives.Folder(c.letter), c.folder) << c.letter;
}

TEST(Drives, MissingConfigurationFileMapsNothing) {
  test::TempDir dir;
  Drives drives;
  drives.LoadConfigurationFile(dir.File("none.ini"));
  for (char letter = 'D'; letter <= 'G'; ++letter) EXPECT_EQ(drives.Folder(letter), "");
}

}  // namespace
}  // namespace lentora
