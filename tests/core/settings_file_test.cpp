// The settings file byte for byte: a new file, an empty file, the clamps, short and long lines,
// the low-byte rule, and a file that cannot be read.
#include <gtest/gtest.h>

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

TEST(SettingsFile, EmptyFileReadsZerosAndTakesTheSubstitutes) {
  SettingsValues v;
  EXPECT_EQ(Load("", &v), File("0 0 0 0 0 0  1.00000000000000E+0000",
                               " 4.24775000000000E+0001 7  1.20000000000000E+0003  "
                               "5.00000000000000E+0000  5.00000000000000E+0000 0 1"));
  EXPECT_EQ(v.GlobalDepth, 10000);
  EXPECT_EQ(v.LanguageChinese, 0);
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
