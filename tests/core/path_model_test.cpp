// Compaction, scaling and the selection bookkeeping of the depth paths.
#include <gtest/gtest.h>

#include "editor/path_model.h"

namespace lentora {
namespace {

// A closed four-vertex path, its corners in order from (x, y).
DepthPath Square(int x, int y, int side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// n vertices (i, 2i): n tells the paths apart, and n below 3 makes a path short enough for
// compaction to drop.
DepthPath Line(int n) {
  DepthPath l;
  for (int i = 0; i < n; ++i) l.push_back({i, i * 2});
  return l;
}

TEST(CompactPaths, DropsShortPathsAndRenumbersKeepingOrder) {
  LayerPaths levels(kDepthLevels);
  // Line(2), Line(0) and Line(1) are the short ones; the three others keep their relative order.
  levels[0] = {Line(3), Line(2), Line(5), Line(0), Line(4)};
  levels[7] = {Line(1)};
  levels[14] = {Square(1, 2, 3)};
  CompactPaths(levels);
  ASSERT_EQ(levels.size(), 15u);
  ASSERT_EQ(levels[0].size(), 3u);
  EXPECT_EQ(levels[0][0], Line(3));
  EXPECT_EQ(levels[0][1], Line(5));
  EXPECT_EQ(levels[0][2], Line(4));
  EXPECT_TRUE(levels[7].empty());
  EXPECT_EQ(levels[14][0], Square(1, 2, 3));
}

TEST(CompactPaths, LevelsWithoutShortPathsStayAsTheyWere) {
  LayerPaths levels(kDepthLevels);
  levels[3] = {Square(0, 0, 5), Square(10, 10, 2), Line(7)};
  const LayerPaths before = levels;
  CompactPaths(levels);
  EXPECT_EQ(levels, before);
}

TEST(ScaleSelectedPaths, RoundsEachProductHalfToEvenAboutTheOrigin) {
  LayerPaths levels(kDepthLevels);
  // x offsets from the origin (10, 20): 3, 5, -3, -5; y offsets 1, 3, 0, -1.
  levels[2] = {{{13, 21}, {15, 23}, {7, 20}, {5, 19}}};
  LevelPaths dest;
  // Factors are in ten-thousandths, so 15000 is 1.5; each result is the origin plus the rounded
  // product, e.g. (13, 21) gives 10 + 4 and 20 + 2, or (14, 22).
  ScaleSelectedPaths(levels, {{2, 0}}, 10, 20, 15000, 15000, dest);
  ASSERT_EQ(dest.size(), 1u);
  // 4.5 -> 4, 7.5 -> 8, -4.5 -> -4, -7.5 -> -8; 1.5 -> 2, 4.5 -> 4, 0, -1.5 -> -2.
  const DepthPath expected{{14, 22}, {18, 24}, {6, 20}, {2, 18}};
  EXPECT_EQ(dest[0], expected);
  // The source is only read.
  EXPECT_EQ(levels[2][0][0], (PicturePoint{13, 21}));
}

TEST(ScaleSelectedPaths, ZeroFlattensNegativeMirrorsAndAxesAreIndependent) {
  LayerPaths levels(kDepthLevels);
  levels[0] = {Square(0, 0, 10)};
  levels[5] = {{{4, 4}, {6, 8}, {2, 9}}};
  LevelPaths dest;
  // A zero x factor puts every x on the origin's 5; -10000 mirrors y about 5, so 0 becomes 10 and
  // 8 becomes 2. dest gets one entry per id, in the ids' order.
  ScaleSelectedPaths(levels, {{0, 0}, {5, 0}}, 5, 5, 0, -10000, dest);
  ASSERT_EQ(dest.size(), 2u);
  EXPECT_EQ(dest[0], (DepthPath{{5, 10}, {5, 10}, {5, 0}, {5, 0}}));
  EXPECT_EQ(dest[1], (DepthPath{{5, 6}, {5, 2}, {5, 1}}));
}

TEST(ScaleSelectedPaths, AnIdOfNoPathGivesAnEmptyEntry) {
  LayerPaths levels(kDepthLevels);
  levels[1] = {Square(0, 0, 4)};
  // dest's two old entries are replaced, not appended to: its size ends equal to the id count.
  LevelPaths dest{Line(9), Line(9)};
  ScaleSelectedPaths(levels, {{1, 3}, {1, 0}}, 0, 0, 20000, 20000, dest);
  ASSERT_EQ(dest.size(), 2u);
  EXPECT_TRUE(dest[0].empty());
  EXPECT_EQ(dest[1], Square(0, 0, 8));
}

TEST(Selection, AllPathIdsRunsFromTheBackLevelAndStopsAt255) {
  LayerPaths levels(kDepthLevels);
  levels[0] = {Line(3)};
  levels[9] = {Line(3), Line(3)};
  EXPECT_EQ(AllPathIds(levels), (PathIds{{9, 0}, {9, 1}, {0, 0}}));
  // From level 14 down, 12 full levels give 240 ids and level 2 the last 15, ending at its index
  // 14.
  for (int l = 0; l < kDepthLevels; ++l) levels[l].assign(20, Line(3));  // 300 paths
  const PathIds all = AllPathIds(levels);
  ASSERT_EQ(all.size(), 255u);
  EXPECT_EQ(all.front(), (PathId{14, 0}));
  EXPECT_EQ(all.back(), (PathId{2, 14}));
}

TEST(Selection, AppendRefusesTheLevelsPath256) {
  LayerPaths levels(kDepthLevels);
  PathId id;
  // Each level holds at most 255 paths; the id of the last one taken is {4, 254}.
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(AppendPath(levels, 4, Line(3), &id));
  EXPECT_EQ(id, (PathId{4, 254}));
  EXPECT_FALSE(AppendPath(levels, 4, Line(3), &id));
  EXPECT_EQ(levels[4].size(), 255u);
  // Level 15 is past the last of the 15 levels, so the append fails, here with no id asked for.
  EXPECT_FALSE(AppendPath(levels, 15, Line(3)));
}

TEST(Selection, PruneDropsMissingAndRepeatedEntriesKeepingCopiesInStep) {
  LayerPaths levels(kDepthLevels);
  levels[1] = {Line(3), Line(4)};
  PathIds ids{{1, 1}, {1, 5}, {3, 0}, {1, 1}, {1, 0}};
  LevelPaths copies{Line(4), Line(9), Line(9), Line(8), Line(3)};
  // {1, 5} and {3, 0} name no path and the second {1, 1} repeats the first; each copy goes with
  // its id, so Line(9), Line(9) and Line(8) leave.
  PruneSelection(levels, ids, copies);
  EXPECT_EQ(ids, (PathIds{{1, 1}, {1, 0}}));
  EXPECT_EQ(copies, (LevelPaths{Line(4), Line(3)}));
}

TEST(Selection, ToggleRemovesOrAppendsAndRefusesEntry256) {
  PathIds ids{{0, 0}, {0, 1}};
  ToggleSelected(ids, {0, 0});
  EXPECT_EQ(ids, (PathIds{{0, 1}}));
  ToggleSelected(ids, {3, 2});
  EXPECT_EQ(ids, (PathIds{{0, 1}, {3, 2}}));
  // A selection already holding 255 entries refuses the new id.
  ids.assign(255, PathId{1, 1});
  ToggleSelected(ids, {2, 2});
  EXPECT_EQ(ids.size(), 255u);
}

TEST(Selection, DeleteSelectedRemovesThemAndEveryShortPath) {
  LayerPaths levels(kDepthLevels);
  levels[0] = {Line(3), Line(4), Line(5)};
  levels[6] = {Line(2), Line(6)};
  PathIds ids{{0, 1}};
  LevelPaths copies{Line(4)};
  // Level 6's Line(2) goes too, though it was not selected.
  DeleteSelectedPaths(levels, ids, copies);
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(copies.empty());
  EXPECT_EQ(levels[0], (LevelPaths{Line(3), Line(5)}));
  EXPECT_EQ(levels[6], (LevelPaths{Line(6)}));
}

}  // namespace
}  // namespace lentora
