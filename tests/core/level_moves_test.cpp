// Moving selected paths between depth levels, and the level deletes.
#include <gtest/gtest.h>

#include "editor/level_moves.h"
#include "editor/path_model.h"

namespace lentora {
namespace {

// The paths differ by x, so the equality checks can tell which path went where.
DepthPath Tri(int x) {
  return {{x, 0}, {x + 5, 0}, {x, 5}};
}

TEST(LevelMoves, TwoPathsMovedBackEndAsTheLastTwoOfTheNextLevel) {
  LayerPaths levels(kDepthLevels);
  levels[3] = {Tri(0), Tri(1), Tri(2)};
  levels[4] = {Tri(10)};
  PathIds ids{{3, 0}, {3, 2}};
  LevelPaths copies;
  // Both paths join level 4 after its own path in their old order, Tri(0) then Tri(2), while the
  // selection and the copies come back last-first; no beep is counted.
  EXPECT_EQ(MoveSelectedPaths(levels, ids, copies, +1), 0);
  EXPECT_EQ(levels[3], (LevelPaths{Tri(1)}));
  EXPECT_EQ(levels[4], (LevelPaths{Tri(10), Tri(0), Tri(2)}));
  // The first entry names the level's last path, the second the one before it.
  EXPECT_EQ(ids, (PathIds{{4, 2}, {4, 1}}));
  EXPECT_EQ(copies, (LevelPaths{Tri(2), Tri(0)}));
}

TEST(LevelMoves, PastTheBackOrFrontLevelBeepsOncePerPathAndGoesToTheLevelsEnd) {
  struct Case {
    const char* name;
    int step;
    PathIds ids;
    int beeps;
    PathIds after;
  };
  // At level 14 with +1 or level 0 with -1 a path cannot move on, so it is taken out and appended
  // to its own level, costing one beep per call however many such paths there are.
  const Case cases[] = {
      {"back level", +1, {{14, 0}}, 1, {{14, 1}}},
      {"13 and 14 back", +1, {{13, 0}, {14, 0}}, 1, {{14, 2}, {14, 1}}},
      {"front level", -1, {{0, 0}}, 1, {{0, 1}}},
      {"1 and 0 forward", -1, {{0, 1}, {1, 0}}, 1, {{0, 2}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerPaths levels(kDepthLevels);
    levels[0] = {Tri(0), Tri(1)};
    levels[1] = {Tri(2)};
    levels[13] = {Tri(3)};
    levels[14] = {Tri(4), Tri(5)};
    const LayerPaths before = levels;
    PathIds ids = c.ids;
    LevelPaths copies;
    EXPECT_EQ(MoveSelectedPaths(levels, ids, copies, c.step), c.beeps);
    EXPECT_EQ(ids, c.after);
    // The selection names exactly the moved paths (as a set).
    LevelPaths named, moved;
    for (size_t i = 0; i < ids.size(); ++i) {
      named.push_back(*FindPath(levels, ids[i]));
      // The returned ids run in reverse of the input order, so entry i is matched with input entry
      // size - 1 - i.
      moved.push_back(*FindPath(before, c.ids[ids.size() - 1 - i]));
    }
    EXPECT_EQ(named, moved);
    EXPECT_EQ(TotalPathCount(levels), TotalPathCount(before));
  }
}

TEST(LevelMoves, AlsoCompactsAndAFullTargetLevelKeepsThePath) {
  LayerPaths levels(kDepthLevels);
  // The one-vertex path is dropped during the move, which is why the refused Tri(2) ends at index
  // 1; level 6 holds 255 paths, full here, so it takes none and no beep is counted.
  levels[5] = {Tri(0), {{1, 1}}, Tri(2)};
  levels[6].assign(255, Tri(9));
  // The empty path is dropped too, leaving Tri(3) alone at index 0 to move on to level 3.
  levels[2] = {{}, Tri(3)};
  PathIds ids{{5, 2}, {2, 1}};
  LevelPaths copies;
  EXPECT_EQ(MoveSelectedPaths(levels, ids, copies, +1), 0);
  EXPECT_EQ(levels[5], (LevelPaths{Tri(0), Tri(2)}));  // refused: stays, renumbered
  EXPECT_EQ(levels[6].size(), 255u);
  EXPECT_TRUE(levels[2].empty());
  EXPECT_EQ(levels[3], (LevelPaths{Tri(3)}));
  EXPECT_EQ(ids, (PathIds{{5, 1}, {3, 0}}));
}

TEST(LevelMoves, ANameOfNoPathIsDroppedFromTheSelection) {
  LayerPaths levels(kDepthLevels);
  levels[7] = {Tri(0)};
  // {7, 4} names no path and vanishes from the selection, while {7, 0} moves on to level 6.
  PathIds ids{{7, 4}, {7, 0}};
  LevelPaths copies;
  MoveSelectedPaths(levels, ids, copies, -1);
  EXPECT_EQ(ids, (PathIds{{6, 0}}));
  EXPECT_TRUE(levels[7].empty());
}

TEST(LevelMoves, DeleteLineRemovesTheNewestPathAndDeleteLevelEveryPath) {
  LayerPaths levels(kDepthLevels);
  levels[2] = {Tri(0), Tri(1)};
  EXPECT_TRUE(DeleteLastPath(levels, 2));
  EXPECT_EQ(levels[2], (LevelPaths{Tri(0)}));
  // Level 3 is empty and 15 lies past the back level 14, so both report false.
  EXPECT_FALSE(DeleteLastPath(levels, 3));
  EXPECT_FALSE(DeleteLastPath(levels, 15));
  ClearLevel(levels, 2);
  EXPECT_TRUE(levels[2].empty());
}

}  // namespace
}  // namespace lentora
