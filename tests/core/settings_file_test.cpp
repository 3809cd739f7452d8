// The settings file byte for byte: a new file, an empty file, the clamps, short and long lines,
// the low-byte rule, a file that cannot be read, and what the start does with a damaged one.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "project/settings_file.h"
#include "test_support.h"

namespace lentora {
namespace {

const std::string kLine3 = "Lentora 10.1 settings - https://lentora.example/\r\n";

std::string File(const std::string& line1, const std::string& line2) {
  return line1 + "\r\n" + line2 + "\r\n" + kLine3;
}

std::string Load(const std::string& content, SettingsValues* out = nullptr) {
  test::TempDir dir;
  const std::string path = dir.File("lentora101T.inf");
  test::WriteAll(path, std::vector<uint8_t>(content.begin(), content.end()));
  SettingsValues v = LoadSettingsFile(path);
  if (out) *out = v;
  const auto bytes = test::ReadAll(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(SettingsFile, MissingFileIsCreatedWithTheNewValues) {
  test::TempDir dir;
  const std::string path = dir.File("lentora101T.inf");
  const SettingsValues v = LoadSettingsFile(path);
  const auto bytes = test::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            File("0 0 0 0 0 0  1.00000000000000E+0000",
                 " 4.24775000000000E+0001 7  7.20000000000000E+0002  5.00000000000000E+0000  "
                 "5.00000000000000E+0000 2 1"));
  EXPECT_EQ(v.Lpi, 424775);
  EXPECT_EQ(v.OutDpi, 7200000);
  EXPECT_EQ(v.InterlaceColorOption, 2);
  EXPECT_EQ(v.VCompress, 1);
}

// A file that holds no number (emptied by a crash or a full disk) starts as a new one, not with
// the clamps' substitutes (resolution 1200, colour option 0).
TEST(SettingsFile, EmptyFileStartsWithTheNewValues) {
  for (const std::string empty : {"", " \r\n\r\n\t "}) {
    SettingsValues v;
    EXPECT_EQ(Load(empty, &v), FormatSettings(NewSettings()));
    EXPECT_EQ(v.OutDpi, 7200000);
    EXPECT_EQ(v.InterlaceColorOption, 2);
  }
}

struct ClampCase {
  const char* name;
  const char* line1;  // fields 1..7
  const char* line2;
  std::string line1Out;
  std::string line2Out;
};

class SettingsClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(SettingsClamp, RewritesTheClampedValues) {
  const ClampCase& c = GetParam();
  EXPECT_EQ(Load(File(c.line1, c.line2)), File(c.line1Out, c.line2Out));
}

const std::string kDefault2 =
    " 4.24775000000000E+0001 7  7.20000000000000E+0002  5.00000000000000E+0000  "
    "5.00000000000000E+0000 2 1";

const std::string kReserved = "7 -1 0 2147483647 -2147483648 ";

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsClamp,
    testing::Values(
        ClampCase{"AllAccepted", "7 -1 0 2147483647 -2147483648 1 100", "9 7 10160 500 1 0 32",
                  kReserved + "1  1.00000000000000E+0002",
                  " 9.00000000000000E+0000 7  1.01600000000000E+0004  5.00000000000000E+0002  "
                  "1.00000000000000E+0000 0 32"},
        ClampCase{"OtherBounds", "7 -1 0 2147483647 -2147483648 0 0.0001", "210 7 100 1 500 2 1",
                  kReserved + "0  1.00000000000000E-0004",
                  " 2.10000000000000E+0002 7  1.00000000000000E+0002  1.00000000000000E+0000  "
                  "5.00000000000000E+0002 2 1"},
        ClampCase{"AutoResolution", "7 -1 0 2147483647 -2147483648 1 1", "42.4775 7 10000 5 5 2 1",
                  kReserved + "1  1.00000000000000E+0000",
                  " 4.24775000000000E+0001 7  1.00000000000000E+0004  5.00000000000000E+0000  "
                  "5.00000000000000E+0000 2 1"},
        ClampCase{"JustOutside", "7 -1 0 2147483647 -2147483648 1 100.0001",
                  "8.9999 7 99 500.5 0 3 33", kReserved + "1  1.00000000000000E+0000",
                  " 4.24775000000000E+0001 7  1.20000000000000E+0003  5.00000000000000E+0000  "
                  "5.00000000000000E+0000 2 1"},
        ClampCase{"AboveUpperBounds", "7 -1 0 2147483647 -2147483648 1 -1",
                  "210.0001 7 10160.5 5 500.0001 2 0", kReserved + "1  1.00000000000000E+0000",
                  " 4.24775000000000E+0001 7  1.20000000000000E+0003  5.00000000000000E+0000  "
                  "5.00000000000000E+0000 2 1"},
        // Bytes keep their low eight bits: the colour option 258 is 2 (accepted) and -1 is 255
        // (replaced by 2); the compression 257 is 1; the language 258 is written back as 2.
        ClampCase{"LowByte", "7 -1 0 2147483647 -2147483648 258 1", "42.4775 7 720 5 5 258 257",
                  kReserved + "2  1.00000000000000E+0000", kDefault2},
        ClampCase{"MinusOneColour", "7 -1 0 2147483647 -2147483648 0 1", "42.4775 7 720 5 5 -1 1",
                  kReserved + "0  1.00000000000000E+0000", kDefault2}),
    [](const testing::TestParamInfo<ClampCase>& i) { return std::string(i.param.name); });

TEST(SettingsFile, LanguageIsWrittenBackAsRead) {
  SettingsValues v;
  Load(File("0 0 0 0 0 1 1", "42.4775 7 720 5 5 2 1"), &v);
  EXPECT_EQ(v.LanguageChinese, 1);
}

TEST(SettingsFile, ExtraNumbersAreIgnoredAndLineEndsSkipped) {
  // Seven numbers spread over several lines; extra ones after the seventh are ignored.
  SettingsValues v;
  const std::string out =
      Load("0 0\n0 0 0 0\n 2 99 99\r\n42.4775 7 720 5 5 2 1 8 8 8\r\nanything\r\n", &v);
  EXPECT_EQ(v.GlobalDepth, 20000);
  EXPECT_EQ(v.Lpi, 424775);
}

// A first line of six numbers takes the depth from line 2, skips the rest of line 2 and reads
// line 2's fields from the text of line 3, which fails.
TEST(SettingsFile, ShortFirstLineFailsOnTheTextLine) {
  test::TempDir dir;
  const std::string path = dir.File("lentora101T.inf");
  const std::string content = File("0 0 0 0 0 0", kDefault2);
  test::WriteAll(path, std::vector<uint8_t>(content.begin(), content.end()));
  EXPECT_THROW(LoadSettingsFile(path), ConvertError);
  const auto bytes = test::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);  // not rewritten
}

std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// One unreadable value anywhere: the start keeps the file byte for byte beside it, says where,
// and starts with the values of a new file, which it writes in the file's place.
TEST(SettingsStart, DamagedFileIsKeptBesideItAndNamed) {
  const std::string user1 = "1 2 3 4 5 0  3.00000000000000E+0000";
  const std::string user2 =
      " 7.55000000000000E+0001 7  1.44000000000000E+0003  2.10000000000000E+0001  "
      "1.48000000000000E+0001 1 2";
  const struct {
    const char* name;
    std::string from, to;  // a field of the user's file and what it became
  } cases[] = {
      {"letter after digits", " 7.55000000000000E+0001", " 3x"},
      {"nan", "  1.44000000000000E+0003", "  nan"},
      {"inf", "  2.10000000000000E+0001", "  inf"},
      {"beyond a double", "  3.00000000000000E+0000", "  1E+0400"},
      {"real for an integer", " 1 2\r\n", " 1.5 2\r\n"},
      {"binary garbage", "1.48000000000000E+0001", std::string("\x01\xff\x00\xfe", 4)},
      {"reserved beyond 64 bits", "1 2 3", "1 99999999999999999999 3"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string path = dir.File("lentora101T.inf");
    std::string damaged = File(user1, user2);
    ASSERT_NE(damaged.find(c.from), std::string::npos) << c.name;
    damaged.replace(damaged.find(c.from), c.from.size(), c.to);
    test::WriteAll(path, std::vector<uint8_t>(damaged.begin(), damaged.end()));

    const SettingsAtStart start = StartSettingsFile(path);
    EXPECT_EQ(start.KeptDamagedAs, path + ".damaged") << c.name;
    EXPECT_EQ(Text(test::ReadAll(path + ".damaged")), damaged) << c.name;
    EXPECT_EQ(FormatSettings(start.Values), FormatSettings(NewSettings())) << c.name;
    EXPECT_EQ(Text(test::ReadAll(path)), FormatSettings(NewSettings())) << c.name;
    EXPECT_TRUE(start.WriteAtExit) << c.name;
    EXPECT_NE(start.Problem.find("\"" + path + "\" cannot be read"), std::string::npos)
        << start.Problem;
    EXPECT_NE(start.Problem.find("kept unchanged as \"" + path + ".damaged\""), std::string::npos)
        << start.Problem;
  }
}

// A second damaged file never replaces the first one kept.
TEST(SettingsStart, EarlierDamagedCopiesStay) {
  test::TempDir dir;
  const std::string path = dir.File("lentora101T.inf");
  test::WriteAll(path + ".damaged", {'o', 'n', 'e'});
  test::WriteAll(path + ".damaged-2", {'t', 'w', 'o'});
  test::WriteAll(path, {'n', 'a', 'n'});
  EXPECT_EQ(StartSettingsFile(path).KeptDamagedAs, path + ".damaged-3");
  EXPECT_EQ(Text(test::ReadAll(path + ".damaged")), "one");
  EXPECT_EQ(Text(test::ReadAll(path + ".damaged-2")), "two");
  EXPECT_EQ(Text(test::ReadAll(path + ".damaged-3")), "nan");
  EXPECT_EQ(DamagedSettingsName(path, 1), path + ".damaged");
}

// What is not a regular file (here a link to a damaged file) is left alone and not written at
// exit; a good file starts with its values and a missing one with a new file's, silently.
TEST(SettingsStart, UnreadableThingsAreLeftAloneAndGoodFilesRead) {
  test::TempDir dir;
  const std::string path = dir.File("lentora101T.inf");
  test::WriteAll(dir.File("elsewhere"), {'3', 'x'});
  std::filesystem::create_symlink(dir.File("elsewhere"), path);
  SettingsAtStart start = StartSettingsFile(path);
  EXPECT_FALSE(start.WriteAtExit);
  EXPECT_TRUE(start.KeptDamagedAs.empty());
  EXPECT_NE(start.Problem.find("left as it is"), std::string::npos) << start.Problem;
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(Text(test::ReadAll(dir.File("elsewhere"))), "3x");
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));

  std::filesystem::remove(path);
  start = StartSettingsFile(path);
  EXPECT_TRUE(start.Problem.empty()) << start.Problem;
  EXPECT_EQ(Text(test::ReadAll(path)), FormatSettings(NewSettings()));
  const std::string good = File("0 0 0 0 0 0 2", "60 7 300 10 10 1 1");
  test::WriteAll(path, std::vector<uint8_t>(good.begin(), good.end()));
  start = StartSettingsFile(path);
  EXPECT_TRUE(start.Problem.empty()) << start.Problem;
  EXPECT_EQ(start.Values.Lpi, 600000);
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

TEST(SettingsFile, NotANumberOfTheExpectedKind) {
  EXPECT_THROW(ParseSettings("0 0 0 0 0 0.5 1\r\n"), ConvertError);  // a real for an integer
  EXPECT_THROW(ParseSettings("0 0 0 0 0 0 1,5\r\n"), ConvertError);  // a decimal comma
  EXPECT_NO_THROW(ParseSettings("0 0 0 0 0 0 1E300\r\n"));
}

TEST(SettingsFile, SaveWritesTheValuesAsTheyStand) {
  test::TempDir dir;
  const std::string path = dir.File("lentora101T.inf");
  SettingsValues v = NewSettings();
  v.Reserved = {1, 2, 3, 4, 5};
  v.LanguageChinese = 1;
  v.GlobalDepth = 20000;
  v.Lpi = 755500;
  v.OutDpi = 100000000;
  v.OutWidthCm = 148493;
  SaveSettingsFile(path, v);
  const auto bytes = test::ReadAll(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            File("1 2 3 4 5 1  2.00000000000000E+0000",
                 " 7.55500000000000E+0001 7  1.00000000000000E+0004  1.48493000000000E+0001  "
                 "5.00000000000000E+0000 2 1"));
}

// Every value of a file passes through the parameters and comes back as it was, and the
// parameters the file does not hold stay as they were.
TEST(SettingsFile, ValuesGoThroughTheParametersUnchanged) {
  SettingsValues v;
  v.Reserved = {-1, 2, 70000, 4, -5};
  v.LanguageChinese = 1;
  v.GlobalDepth = 12345;
  v.Lpi = 424775;
  v.OutDpi = 3600000;
  v.OutWidthCm = 210000;
  v.OutHeightCm = 50001;
  v.InterlaceColorOption = 3;
  v.VCompress = 2;
  Parameters p;
  p.FocusRow = 6;
  ReadSettingsInto(v, p);
  EXPECT_EQ(p.FocusRow, 6);
  EXPECT_EQ(FormatSettings(SettingsFrom(p, 1)), FormatSettings(v));
  v.LanguageChinese = 0;
  EXPECT_EQ(FormatSettings(SettingsFrom(p, 0)), FormatSettings(v));
}

TEST(SettingsFile, UnwritableFolderRaisesAFileError) {
  test::TempDir dir;
  EXPECT_THROW(SaveSettingsFile(dir.File("missing/lentora101T.inf"), NewSettings()), FileError);
}

}  // namespace
}  // namespace lentora
