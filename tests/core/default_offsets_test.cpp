// The default offsets around the focus layer and the layer table's texts.
#include <gtest/gtest.h>

#include "document/default_offsets.h"

namespace lentora {
namespace {

// Layers bottom first; each char is the Kind: '.' ordinary, 'A'.. camera group 1...
std::vector<Layer> Layers(const std::string& kinds) {
  std::vector<Layer> out(kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i)
    out[i].Kind = kinds[i] == '.' ? 0 : static_cast<uint8_t>(kinds[i] - 'A' + 1);
  return out;
}

struct OffsetCase {
  const char* name;
  int width;
  std::string kinds;                 // bottom layer first
  std::vector<std::string> offsets;  // column 2, top row first
  int focusRow;
  Fixed front, back;  // 0 = not checked
};

class DefaultOffsetTable : public testing::TestWithParam<OffsetCase> {};

// Each step feeds the next: the ungrouped layer list and its count give the pick, both give the
// focus row, and the same list and pick give the offsets whose texts are compared, with table rows
// running top first.
TEST_P(DefaultOffsetTable, FillsTheTable) {
  const OffsetCase& c = GetParam();
  const std::vector<Layer> layers = Layers(c.kinds);
  const int count = static_cast<int>(layers.size());
  const auto ungrouped = FindUngroupedLayers(layers);
  const int pick = DefaultFocusPick(static_cast<int>(ungrouped.size()));
  const int focusRow = DefaultFocusRow(count, ungrouped, pick);
  EXPECT_EQ(focusRow, c.focusRow);
  // The width enters as a Fixed value times 625; for Five1600 that is 1600 × 625 = 1000000.
  const DefaultOffsets d = ComputeDefaultOffsets(count, ungrouped, pick, Fixed{c.width} * 625);
  if (c.front) {
    EXPECT_EQ(d.FrontStep, c.front);
  }
  if (c.back) {
    EXPECT_EQ(d.BackStep, c.back);
  }
  const auto rows = LayerTableTexts(layers, d.LayerOffsets, focusRow);
  ASSERT_EQ(rows.size(), c.offsets.size());
  // Row r is shown top first, so row 1 holds the highest layer; column 0 is its number, with "
  // <F>" only on the focus row.
  for (int r = 1; r <= count; ++r) {
    EXPECT_EQ(rows[r - 1][2], c.offsets[r - 1]) << "row " << r;
    const std::string number = std::to_string(r) + (r == focusRow ? " <F>" : "");
    EXPECT_EQ(rows[r - 1][0], number);
  }
}

// In every case the focus row reads "0", rows above it go negative and rows below go positive;
// AllGrouped has no ungrouped layer, so its focus row is 0 and every offset is "0".
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultOffsetTable,
    testing::Values(
        OffsetCase{"Five1600", 1600, ".....", {"-67", "-33", "0", "50", "100"}, 3, 333167, 499750},
        OffsetCase{"Three3000", 3000, "...", {"-125", "0", "187"}, 2, 0, 0},
        OffsetCase{
            "Seven2400", 2400, ".......", {"-100", "-50", "0", "37", "75", "112", "150"}, 3, 0, 0},
        OffsetCase{"Two1200", 1200, "..", {"0", "75"}, 1, 0, 0},
        OffsetCase{"TieToEven1001", 1001, "..", {"0", "62"}, 1, 0, 0},
        OffsetCase{"One", 800, ".", {"0"}, 1, 0, 0},
        OffsetCase{"AllGrouped", 1600, "AABB", {"0", "0", "0", "0"}, 0, 0, 0},
        // A camera-group member between ungrouped layers takes no step.
        OffsetCase{
            "GroupInBetween", 1600, "..B...", {"-67", "-33", "0", "0", "50", "100"}, 3, 0, 0}),
    [](const testing::TestParamInfo<OffsetCase>& i) { return std::string(i.param.name); });

// The table matches floor(2n / 5): n = 7 gives 14 / 5 = 2, and n = 12 gives 24 / 5 = 4.
TEST(DefaultOffsets, FocusPickIsTwoFifthsDown) {
  const int expected[] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(DefaultFocusPick(n), expected[n - 1]) << n;
  EXPECT_EQ(DefaultFocusPick(0), 0);
}

// Rows run top first, so row 0 is the 'B' layer and row 3 is bottom layer 0 with kind 100; a focus
// row of 0 marks no row.
TEST(DefaultOffsets, GroupLettersAndMarks) {
  std::vector<Layer> layers = Layers(".A.B");
  layers[0].Kind = 100;  // a drawn layer keeps no mark from before
  const auto rows = LayerTableTexts(layers, std::vector<Fixed>(4, 0), 0);
  EXPECT_EQ(rows[0][1], "B");
  EXPECT_EQ(rows[1][1], "");
  EXPECT_EQ(rows[2][1], "A");
  EXPECT_EQ(rows[3][1], "\u00A4");  // code 164
  for (const auto& r : rows) EXPECT_EQ(r[0].find("<F>"), std::string::npos);
}

// The ungrouped list starts at the top layer index, 299, so the focus row is the count minus the
// picked layer index.
TEST(DefaultOffsets, MoreThan256LayersStayAddressable) {
  const std::vector<Layer> layers(300);
  const auto ungrouped = FindUngroupedLayers(layers);
  ASSERT_EQ(ungrouped.size(), 300u);
  EXPECT_EQ(ungrouped.front(), 299);
  const int pick = DefaultFocusPick(300);
  EXPECT_EQ(DefaultFocusRow(300, ungrouped, pick), 300 - ungrouped[pick]);
  const DefaultOffsets d = ComputeDefaultOffsets(300, ungrouped, pick, 1000 * 625);
  EXPECT_LT(d.LayerOffsets[299], 0);
  EXPECT_GT(d.LayerOffsets[0], 0);
}

// A focus row outside 1..count, here 0 or 4, leaves every number unmarked.
TEST(DefaultOffsets, RowNumbers) {
  EXPECT_EQ(RowNumberTexts(3, 3), (std::vector<std::string>{"1", "2", "3 <F>"}));
  EXPECT_EQ(RowNumberTexts(3, 0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(RowNumberTexts(3, 4), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace lentora
