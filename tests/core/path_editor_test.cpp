// The path tools driven as the picture's mouse drives them, at zoom 1.0 without margins, so a
// control point is a preview pixel.
#include <gtest/gtest.h>

#include "editor/path_editor.h"
#include "editor/path_model.h"

namespace lentora {
namespace {

class PathEditorTest : public ::testing::Test {
 protected:
  PathEditorState s;
  LayerPaths paths = LayerPaths(kDepthLevels);
  Bitmap overlay;
  Bitmap composed{200, 150, PixelFormat::Bit24};
  QImage canvas;
  ShownLevels shown;
  EditorEffects last;

  void SetUp() override {
    composed.Fill(200);
    shown.fill(true);
  }

  template <typename F>
  EditorEffects Run(F f) {
    EditorView v{s, paths, overlay, composed, canvas, shown, ScreenMapping{10000, 0, 0}, 150};
    PathEditor e(v);
    f(e);
    last = e.Effects;
    return e.Effects;
  }
  void Move(int x, int y, bool shift = false) {
    Run([&](PathEditor& e) { e.MouseMove(shift, x, y); });
  }
  void Press(int x, int y, bool shift = false, Qt::MouseButton b = Qt::LeftButton) {
    Run([&](PathEditor& e) { e.MouseDown(b, shift, x, y); });
  }
  void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
    Run([&](PathEditor& e) { e.MouseUp(b, false, x, y); });
  }
  // A click as the user makes it: the pointer arrives, presses and releases.
  void Click(int x, int y, Qt::MouseButton b = Qt::LeftButton, bool shift = false) {
    Move(x, y, shift);
    Press(x, y, shift, b);
    Release(x, y, b);
  }
  void Drag(PicturePoint from, PicturePoint to) {
    Move(from.x, from.y);
    Press(from.x, from.y);
    Move((from.x + to.x) / 2, (from.y + to.y) / 2);
    Move(to.x, to.y);
    Release(to.x, to.y);
  }
  void Enter() {
    Run([](PathEditor& e) {
      e.DrawPathOverlay();
      e.ChooseMoveLine();
    });
  }
  // A path drawn with the Draw Line tool: left clicks, then a right click on the last vertex.
  void DrawPath(const DepthPath& vertices) {
    Run([](PathEditor& e) { e.ChooseDrawLine(); });
    for (size_t k = 0; k + 1 < vertices.size(); ++k) Click(vertices[k].x, vertices[k].y);
    Click(vertices.back().x, vertices.back().y, Qt::RightButton);
  }
  QColor Shown(int x, int y) const { return canvas.pixelColor(x, y); }
};

const DepthPath kTriangle{{40, 30}, {120, 30}, {80, 100}};

TEST_F(PathEditorTest, TwoLeftClicksAndARightClickMakeAThreeVertexPathOnTheOrderLevel) {
  s.OrderLevel = 3;
  Enter();
  DrawPath(kTriangle);
  ASSERT_EQ(paths[3].size(), 1u);
  EXPECT_EQ(paths[3][0], kTriangle);
  EXPECT_EQ(s.SelPathIds, (PathIds{{3, 0}}));
  EXPECT_EQ(s.DrawPointCount, 0);
  EXPECT_TRUE(s.DrawPoints.empty());
  // Tinted: red and green scaled by (110 + 10 x 3) / 255, blue kept.
  EXPECT_EQ(Shown(80, 50), QColor(110, 110, 200));
  EXPECT_EQ(Shown(5, 5), QColor(200, 200, 200));
}

TEST_F(PathEditorTest, ARightClickAfterOneLeftClickDropsThePath) {
  Enter();
  s.SelPathIds = {{0, 0}};
  Run([](PathEditor& e) { e.ChooseDrawLine(); });
  Click(10, 10);
  Click(50, 50, Qt::RightButton);
  EXPECT_EQ(TotalPathCount(paths), 0);
  EXPECT_TRUE(s.SelPathIds.empty());
  EXPECT_EQ(s.DrawPointCount, 0);
}

TEST_F(PathEditorTest, RubberBandFollowsThePointerSnapsAndIsRemovedByTheNextMove) {
  Enter();
  const QImage plain = canvas.copy();
  Run([](PathEditor& e) { e.ChooseDrawLine(); });
  Click(50, 60);
  Move(150, 60);
  EXPECT_NE(Shown(100, 60), plain.pixelColor(100, 60));
  Move(150, 4);  // within 8 pixels of the top: the band ends at the top edge
  EXPECT_EQ(s.RubberEnd, (PicturePoint{150, 0}));
  EXPECT_EQ(Shown(100, 60), plain.pixelColor(100, 60));
  Release(150, 4);  // the vertex is the release point itself
  EXPECT_EQ(s.DrawPoints, (DepthPath{{50, 60}, {150, 4}}));
  // Undo removes it and the band starts again at the remaining vertex.
  Run([](PathEditor& e) { e.Undo(); });
  EXPECT_EQ(s.DrawPoints, (DepthPath{{50, 60}}));
  EXPECT_EQ(s.LastPoint, (PicturePoint{50, 60}));
  EXPECT_EQ(canvas, plain);
  Run([](PathEditor& e) { e.Undo(); });
  Run([](PathEditor& e) { e.Undo(); });  // nothing left: does nothing
  EXPECT_EQ(s.DrawPointCount, 0);
}

TEST_F(PathEditorTest, WithoutAToolAPressDoesNothingAndTheReleaseChoosesMoveLine) {
  paths[0] = {kTriangle};
  Run([](PathEditor& e) { e.DrawPathOverlay(); });
  Press(80, 50);
  EXPECT_EQ(s.MouseDownFlag, 0);
  Release(80, 50);
  EXPECT_EQ(s.PathTool, kToolMoveLine);
  Move(80, 50);
  EXPECT_EQ(s.Cursor, ToolCursor::SizeAll);
}

TEST_F(PathEditorTest, MoveLineDragsTheSelectionAndShiftTogglesWithoutDragging) {
  paths[2] = {kTriangle, {{150, 100}, {190, 100}, {170, 140}}};
  Enter();
  Move(5, 5);
  EXPECT_EQ(s.Cursor, ToolCursor::No);
  Drag({80, 50}, {90, 55});
  EXPECT_EQ(paths[2][0], (DepthPath{{50, 35}, {130, 35}, {90, 105}}));
  EXPECT_EQ(s.SelPathIds, (PathIds{{2, 0}}));
  EXPECT_TRUE(last.OrderLevelChanged);
  EXPECT_EQ(s.OrderLevel, 2);

  Click(170, 120, Qt::LeftButton, true);  // Shift adds the second path and drags nothing
  EXPECT_EQ(s.SelPathIds, (PathIds{{2, 0}, {2, 1}}));
  Drag({90, 55}, {80, 50});  // a press on a selected path drags the whole selection
  EXPECT_EQ(paths[2][0], kTriangle);
  EXPECT_EQ(paths[2][1], (DepthPath{{140, 95}, {180, 95}, {160, 135}}));
  Click(160, 120, Qt::LeftButton, true);  // Shift on a selected path takes it out
  EXPECT_EQ(s.SelPathIds, (PathIds{{2, 0}}));
  Click(5, 140);  // on nothing: the selection is emptied
  EXPECT_TRUE(s.SelPathIds.empty());
}

TEST_F(PathEditorTest, AHiddenLevelIsNotTintedButMoveLineStillPicksIt) {
  paths[6] = {kTriangle};
  shown[6] = false;
  Enter();
  EXPECT_EQ(Shown(80, 50), QColor(200, 200, 200));
  Move(80, 50);
  EXPECT_EQ(s.Cursor, ToolCursor::SizeAll);
}

TEST_F(PathEditorTest, AddPointInsertsIntoTheSegmentUnderThePointer) {
  paths[0] = {kTriangle};
  Enter();
  Run([](PathEditor& e) { e.ChooseAddPoint(); });
  Move(80, 30);  // over a vertex? no: the first segment
  EXPECT_EQ(s.Cursor, ToolCursor::Cross);
  Move(40, 30);  // over vertex 0
  EXPECT_EQ(s.Cursor, ToolCursor::No);
  Press(40, 30);
  EXPECT_EQ(paths[0][0].size(), 3u);
  // The closing segment from (80, 100) to (40, 30): the new vertex becomes vertex 3.
  Click(60, 65);
  EXPECT_EQ(paths[0][0], (DepthPath{{40, 30}, {120, 30}, {80, 100}, {60, 65}}));
  Click(80, 30);
  EXPECT_EQ(paths[0][0], (DepthPath{{40, 30}, {80, 30}, {120, 30}, {80, 100}, {60, 65}}));
}

TEST_F(PathEditorTest, MovePointDragsAVertexOrBothEndsOfASegment) {
  paths[1] = {kTriangle};
  Enter();
  Run([](PathEditor& e) { e.ChooseMovePoint(); });
  Drag({120, 30}, {130, 20});
  EXPECT_EQ(paths[1][0], (DepthPath{{40, 30}, {130, 20}, {80, 100}}));
  EXPECT_EQ(s.SelPointIds, (std::vector<uint16_t>{1}));
  // The closing segment: the last vertex and vertex 0 move together.
  Drag({60, 65}, {55, 70});
  EXPECT_EQ(paths[1][0], (DepthPath{{35, 35}, {130, 20}, {75, 105}}));
  EXPECT_EQ(s.SelPointIds, (std::vector<uint16_t>{2, 0}));
  // Delete Select in Move Point removes the first selected vertex.
  Run([](PathEditor& e) { e.DeleteSelect(); });
  EXPECT_EQ(paths[1][0], (DepthPath{{35, 35}, {130, 20}}));
}

// The press shows the squares only; from the first move on, the outline where the path was
// stays beside the moved one, and the segments that did not move cancel out.
TEST_F(PathEditorTest, MovePointShowsWhereThePathWasWhileTheVertexMoves) {
  paths[1] = {kTriangle};
  Enter();
  const QImage tinted = canvas.copy();
  Run([](PathEditor& e) { e.ChooseMovePoint(); });
  Move(120, 30);
  Press(120, 30);
  EXPECT_EQ(Shown(80, 30), tinted.pixelColor(80, 30));
  EXPECT_EQ(Shown(60, 65), tinted.pixelColor(60, 65));
  Move(130, 20);
  EXPECT_NE(Shown(80, 30), tinted.pixelColor(80, 30));  // the segment as it was
  EXPECT_EQ(Shown(60, 65), tinted.pixelColor(60, 65));  // the closing segment did not move
  Release(130, 20);
  EXPECT_EQ(paths[1][0], (DepthPath{{40, 30}, {130, 20}, {80, 100}}));
}

TEST_F(PathEditorTest, DeletePointRemovesAVertexButNotASegment) {
  paths[0] = {{{40, 30}, {120, 30}, {120, 100}, {40, 100}}};
  Enter();
  Run([](PathEditor& e) { e.ChooseDeletePoint(); });
  Move(80, 30);
  EXPECT_EQ(s.Cursor, ToolCursor::No);
  Press(80, 30);
  EXPECT_EQ(paths[0][0].size(), 4u);
  Click(120, 100);
  EXPECT_EQ(paths[0][0], (DepthPath{{40, 30}, {120, 30}, {40, 100}}));
}

TEST_F(PathEditorTest, FreeTransformScalesAboutTheBoxCentre) {
  paths[0] = {{{40, 40}, {120, 40}, {120, 100}, {40, 100}}};
  Enter();
  Run([](PathEditor& e) { e.SelectAll(); });
  EXPECT_EQ(s.PathTool, kToolMoveLine);
  Run([](PathEditor& e) { e.FreeTransform(); });
  ASSERT_EQ(s.PathTool, kToolFreeTransform);
  EXPECT_EQ(s.Xform, (XformBox{40, 40, 120, 100, 80, 70}));
  const QImage framed = canvas.copy();
  Move(80, 40);
  EXPECT_EQ(s.Cursor, ToolCursor::SizeNS);
  // The top edge up by 10: the bottom edge goes down by 10 (factor 40 / 30 about y = 70).
  Drag({80, 40}, {80, 30});
  EXPECT_EQ(paths[0][0], (DepthPath{{40, 30}, {120, 30}, {120, 110}, {40, 110}}));
  EXPECT_EQ(s.Xform, (XformBox{40, 30, 120, 110, 80, 70}));
  // A corner scales both axes on their own: the right edge from 120 to 140, the bottom kept.
  Drag({120, 110}, {140, 110});
  EXPECT_EQ(paths[0][0], (DepthPath{{20, 30}, {140, 30}, {140, 110}, {20, 110}}));
  // Inside the box moves; the centre mark and outside drag nothing.
  Drag({60, 60}, {65, 58});
  EXPECT_EQ(paths[0][0][0], (PicturePoint{25, 28}));
  Drag({85, 68}, {100, 100});
  Drag({190, 140}, {100, 100});
  EXPECT_EQ(paths[0][0][0], (PicturePoint{25, 28}));
  EXPECT_NE(canvas, framed);
  // The double click ends it; the release that follows chooses Move Line.
  Run([](PathEditor& e) { e.DoubleClick(); });
  EXPECT_EQ(s.PathTool, kToolNone);
  Release(85, 68);
  EXPECT_EQ(s.PathTool, kToolMoveLine);
}

TEST_F(PathEditorTest, EdgeDragsScaleOneAxisFlattenOnTheCentreAndNotFromTheCentreRow) {
  paths[0] = {{{40, 40}, {120, 40}, {120, 100}, {40, 100}}};
  s.SelPathIds = {{0, 0}};
  Enter();
  Run([](PathEditor& e) { e.FreeTransform(); });
  Drag({40, 70}, {30, 70});  // the left edge: x alone, about the centre
  EXPECT_EQ(paths[0][0], (DepthPath{{30, 40}, {130, 40}, {130, 100}, {30, 100}}));
  Drag({80, 40}, {80, 70});  // the top edge onto the centre line flattens the selection
  EXPECT_EQ(paths[0][0], (DepthPath{{30, 70}, {130, 70}, {130, 70}, {30, 70}}));
  // The flat box's edge bands lie in the centre row: a drag there has no factor to scale by.
  Move(80, 70);
  EXPECT_EQ(s.Cursor, ToolCursor::SizeNS);
  Drag({80, 70}, {80, 50});
  EXPECT_EQ(paths[0][0], (DepthPath{{30, 70}, {130, 70}, {130, 70}, {30, 70}}));
}

TEST_F(PathEditorTest, EnterRedrawsTheTintAndKeepsTheHandlesLive) {
  paths[4] = {kTriangle};
  s.SelPathIds = {{4, 0}};
  Enter();
  const QImage tinted = canvas.copy();
  Run([](PathEditor& e) { e.FreeTransform(); });
  Run([](PathEditor& e) { e.EnterKey(); });
  EXPECT_EQ(s.PathTool, kToolFreeTransform);
  EXPECT_EQ(canvas.pixelColor(70, 45), tinted.pixelColor(70, 45));
  EXPECT_NE(canvas, tinted);  // with the frame on it
  Move(70, 45);
  EXPECT_EQ(s.Cursor, ToolCursor::SizeAll);  // the handle map, not the path map
}

// The events only some tools take: Enter and the double click belong to the free transform,
// Delete Select to Move Line (the selected paths) and Move Point (the selected vertex).
TEST_F(PathEditorTest, EnterDeleteSelectAndDoubleClickGoOnlyToTheToolsThatTakeThem) {
  enum class Deletes { Nothing, Path, Vertex };
  struct Case {
    const char* tool;
    void (*choose)(PathEditor&);
    bool takesEnterAndDoubleClick;
    Deletes deletes;
  };
  const Case cases[] = {
      {"Draw Line", [](PathEditor& e) { e.ChooseDrawLine(); }, false, Deletes::Nothing},
      {"Move Line", [](PathEditor& e) { e.ChooseMoveLine(); }, false, Deletes::Path},
      {"Add Point", [](PathEditor& e) { e.ChooseAddPoint(); }, false, Deletes::Nothing},
      {"Move Point", [](PathEditor& e) { e.ChooseMovePoint(); }, false, Deletes::Vertex},
      {"Delete Point", [](PathEditor& e) { e.ChooseDeletePoint(); }, false, Deletes::Nothing},
      {"Free Transform", [](PathEditor& e) { e.FreeTransform(); }, true, Deletes::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    s = PathEditorState{};
    paths = LayerPaths(kDepthLevels);
    paths[4] = {kTriangle};
    s.SelPathIds = {{4, 0}};
    Enter();
    Run(c.choose);
    s.SelPointIds = {0};
    const uint8_t tool = s.PathTool;
    const QImage before = canvas.copy();

    Run([](PathEditor& e) { e.EnterKey(); });
    EXPECT_EQ(canvas != before, c.takesEnterAndDoubleClick);
    Run([](PathEditor& e) { e.DeleteSelect(); });
    const LevelPaths expected = c.deletes == Deletes::Path ? LevelPaths{}
                                : c.deletes == Deletes::Vertex
                                    ? LevelPaths{{kTriangle[1], kTriangle[2]}}
                                    : LevelPaths{kTriangle};
    EXPECT_EQ(paths[4], expected);
    Run([](PathEditor& e) { e.DoubleClick(); });
    EXPECT_EQ(s.PathTool, c.takesEnterAndDoubleClick ? uint8_t{kToolNone} : tool);
  }
}

TEST_F(PathEditorTest, SelectAllOnNoPathsAndFreeTransformOnNothingDoNothing) {
  Enter();
  Run([](PathEditor& e) { e.SelectAll(); });
  EXPECT_TRUE(s.SelPathIds.empty());
  EXPECT_EQ(s.PathTool, kToolMoveLine);
  Run([](PathEditor& e) { e.FreeTransform(); });
  EXPECT_EQ(s.PathTool, kToolMoveLine);
  Run([](PathEditor& e) { e.DeleteSelect(); });
  Run([](PathEditor& e) { e.ChooseMovePoint(); });
  Run([](PathEditor& e) { e.DeleteSelect(); });  // no vertex picked yet
  EXPECT_EQ(TotalPathCount(paths), 0);
}

TEST_F(PathEditorTest, DeleteSelectInMoveLineRemovesTheSelectionAndShortPaths) {
  paths[0] = {kTriangle, {{1, 1}, {2, 2}}};
  paths[5] = {{{150, 100}, {190, 100}, {170, 140}}};
  Enter();
  Click(80, 50);
  Run([](PathEditor& e) { e.DeleteSelect(); });
  EXPECT_TRUE(paths[0].empty());
  EXPECT_EQ(paths[5].size(), 1u);
  EXPECT_TRUE(s.SelPathIds.empty());
  Move(80, 50);
  EXPECT_EQ(s.Cursor, ToolCursor::No);
}

TEST_F(PathEditorTest, LevelCommandsKeepTheSelectionToExistingPathsAndTheToolsMap) {
  paths[3] = {kTriangle, {{150, 100}, {190, 100}, {170, 140}}};
  s.OrderLevel = 3;
  Enter();
  Click(170, 120);
  EXPECT_EQ(s.SelPathIds, (PathIds{{3, 1}}));
  Run([](PathEditor& e) { e.ChooseAddPoint(); });
  Run([](PathEditor& e) { e.DeleteLine(); });
  EXPECT_TRUE(s.SelPathIds.empty());
  Move(80, 30);
  EXPECT_EQ(s.Cursor, ToolCursor::Cross);  // the point map was rebuilt, not left as a path map

  s.SelPathIds = {{3, 0}};
  const EditorEffects fx = Run([](PathEditor& e) { e.MoveLevel(-1); });
  EXPECT_EQ(s.SelPathIds, (PathIds{{2, 0}}));
  EXPECT_TRUE(fx.OrderLevelChanged);
  EXPECT_TRUE(fx.MoveLineButton);
  EXPECT_EQ(s.OrderLevel, 2);
  EXPECT_EQ(s.PathTool, kToolMoveLine);
  s.SelPathIds = {{2, 0}};
  for (int i = 0; i < 2; ++i) Run([](PathEditor& e) { e.MoveLevel(-1); });
  EXPECT_EQ(last.Beeps, 0);
  EXPECT_EQ(Run([](PathEditor& e) { e.MoveLevel(-1); }).Beeps, 1);
  EXPECT_EQ(s.SelPathIds, (PathIds{{0, 0}}));

  // With nothing selected a move moves nothing but still compacts the levels, and the map
  // follows the renumbered paths.
  paths[5] = {{{1, 1}, {2, 2}}, {{150, 100}, {190, 100}, {170, 140}}};
  Run([](PathEditor& e) { e.BuildPathHitMap(); });
  s.SelPathIds.clear();
  EXPECT_EQ(Run([](PathEditor& e) { e.MoveLevel(+1); }).Beeps, 0);
  EXPECT_EQ(paths[5], (LevelPaths{{{150, 100}, {190, 100}, {170, 140}}}));
  EXPECT_EQ(paths[0].size(), 1u);
  Click(170, 120);
  EXPECT_EQ(s.SelPathIds, (PathIds{{5, 0}}));
}

TEST_F(PathEditorTest, ClipboardCommandsEndInMoveLineWithThePasteSelected) {
  paths[7] = {kTriangle};
  s.SelPathIds = {{7, 0}};
  Enter();
  Run([](PathEditor& e) { e.Copy(); });
  EXPECT_EQ(s.SelPathIds, (PathIds{{7, 0}}));
  Run([](PathEditor& e) { e.Paste(); });
  EXPECT_EQ(s.SelPathIds, (PathIds{{7, 1}}));
  EXPECT_EQ(paths[7], (LevelPaths{kTriangle, kTriangle}));
  Run([](PathEditor& e) { e.Cut(); });
  EXPECT_EQ(paths[7], (LevelPaths{kTriangle}));
  EXPECT_TRUE(s.SelPathIds.empty());
  EXPECT_EQ(s.PathTool, kToolMoveLine);
  Run([](PathEditor& e) { e.DeleteAll(); });
  EXPECT_EQ(TotalPathCount(paths), 0);
  EXPECT_EQ(paths.size(), 15u);
}

}  // namespace
}  // namespace lentora
