// The editor's own path clipboard: cut, copy and paste across levels and layers.
#include <gtest/gtest.h>

#include "editor/path_clipboard.h"
#include "editor/path_model.h"

namespace lentora {
namespace {

// Three vertices, enough for a path to survive compaction; the x shift lets each triangle be told
// apart from the others in the comparisons.
DepthPath Tri(int x) {
  return {{x, 0}, {x + 5, 0}, {x, 5}};
}

// Storage for a clipboard: the copied paths and, at the same positions, the level each came from.
// The tests read both members after a copy or cut, so the functions are expected to fill them
// through what Ref returns.
struct Clip {
  LevelPaths paths;
  std::vector<uint8_t> levels;
  PathClipboard Ref() { return {paths, levels}; }
};

TEST(PathClipboard, CopyThenPasteAddsSelectedCopiesAtTheirLevels) {
  LayerPaths levels(kDepthLevels);
  levels[2] = {Tri(0), Tri(10)};
  levels[9] = {Tri(20)};
  Clip clip;
  // The clipboard keeps the selection's order, not the levels' order: level 9's path first, then
  // level 2's.
  CopyPathsToClipboard(levels, {{9, 0}, {2, 1}}, clip.Ref());
  EXPECT_EQ(clip.levels, (std::vector<uint8_t>{9, 2}));

  // Each copy is appended at the end of its level, so the new indexes are the old sizes: level 9
  // held 1 path, level 2 held 2.
  PathIds pasted = PastePathsFromClipboard(levels, clip.paths, clip.levels);
  EXPECT_EQ(pasted, (PathIds{{9, 1}, {2, 2}}));
  EXPECT_EQ(levels[9], (LevelPaths{Tri(20), Tri(20)}));
  EXPECT_EQ(levels[2], (LevelPaths{Tri(0), Tri(10), Tri(10)}));

  // A second paste adds one more copy of each.
  pasted = PastePathsFromClipboard(levels, clip.paths, clip.levels);
  EXPECT_EQ(pasted, (PathIds{{9, 2}, {2, 3}}));
  EXPECT_EQ(levels[2].size(), 4u);
}

TEST(PathClipboard, CutAcrossLevelsThenPastePutsEachBackAfterItsLevelsPaths) {
  LayerPaths levels(kDepthLevels);
  levels[0] = {Tri(0), Tri(1), Tri(2)};
  levels[4] = {Tri(3), Tri(4)};
  levels[8] = {{{1, 1}, {2, 2}}};  // too short: the cut's compaction removes it
  PathIds ids{{0, 0}, {4, 1}};
  LevelPaths copies{Tri(0), Tri(4)};
  Clip clip;
  CutPathsToClipboard(levels, ids, copies, clip.Ref());
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(copies.empty());
  EXPECT_EQ(levels[0], (LevelPaths{Tri(1), Tri(2)}));
  EXPECT_EQ(levels[4], (LevelPaths{Tri(3)}));
  EXPECT_TRUE(levels[8].empty());

  // The cut left level 0 with 2 paths and level 4 with 1, so the copies land at indexes 2 and 1 of
  // their own levels.
  const PathIds pasted = PastePathsFromClipboard(levels, clip.paths, clip.levels);
  EXPECT_EQ(pasted, (PathIds{{0, 2}, {4, 1}}));
  EXPECT_EQ(levels[0], (LevelPaths{Tri(1), Tri(2), Tri(0)}));
  EXPECT_EQ(levels[4], (LevelPaths{Tri(3), Tri(4)}));
}

TEST(PathClipboard, HoldsThePathsAsTheyWereAtTheCopyAndPastesOnAnotherLayer) {
  LayerPaths first(kDepthLevels), second(kDepthLevels);
  first[6] = {Tri(0)};
  Clip clip;
  CopyPathsToClipboard(first, {{6, 0}}, clip.Ref());
  first[6][0][0] = {99, 99};
  PastePathsFromClipboard(second, clip.paths, clip.levels);
  EXPECT_EQ(second[6], (LevelPaths{Tri(0)}));
}

TEST(PathClipboard, EmptySelectionEmptiesAndAFullLevelRefusesThePaste) {
  LayerPaths levels(kDepthLevels);
  // 255 paths fill level 1: its copy is refused at the paste, while level 3's copy still goes in.
  levels[1].assign(255, Tri(0));
  levels[3] = {Tri(7)};
  Clip clip;
  CopyPathsToClipboard(levels, {{1, 0}, {3, 0}, {5, 5}}, clip.Ref());
  EXPECT_EQ(clip.paths.size(), 2u);  // the name of no path is not copied
  const PathIds pasted = PastePathsFromClipboard(levels, clip.paths, clip.levels);
  EXPECT_EQ(pasted, (PathIds{{3, 1}}));
  EXPECT_EQ(levels[1].size(), 255u);

  CopyPathsToClipboard(levels, {}, clip.Ref());
  EXPECT_TRUE(clip.paths.empty());
  EXPECT_TRUE(clip.levels.empty());
  EXPECT_TRUE(PastePathsFromClipboard(levels, clip.paths, clip.levels).empty());
}

}  // namespace
}  // namespace lentora
