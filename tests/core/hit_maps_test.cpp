// The tint mask and the colour-coded hit maps of the path editor.
#include <gtest/gtest.h>

#include <set>

#include "editor/hit_maps.h"

namespace lentora {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb At(const Bitmap& bmp, int x, int y) {
  const uint8_t* p = bmp.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

DepthPath Rect(int l, int t, int r, int b) {
  return {{l, t}, {r, t}, {r, b}, {l, b}};
}

ShownLevels AllShown() {
  ShownLevels s;
  s.fill(true);
  return s;
}

TEST(HitPenWidth, IsTwoScreenPixelsRoundedHalfToEven) {
  EXPECT_EQ(HitPenWidthFor(12500), 2);  // 2.5
  EXPECT_EQ(HitPenWidthFor(17500), 4);  // 3.5
  EXPECT_EQ(HitPenWidthFor(10000), 2);
  EXPECT_EQ(HitPenWidthFor(2500), 0);  // 0.5
  EXPECT_EQ(HitPenWidthFor(2000), 0);
  EXPECT_EQ(HitPenWidthFor(15000), 3);
  EXPECT_EQ(HitPenWidthFor(int64_t{10000} * 1000), 255);
}

TEST(TintMask, FillsShownLevelsByLevelOutlinesBlackAndSkipsHiddenLevels) {
  LayerPaths paths(kDepthLevels);
  paths[0] = {Rect(10, 10, 30, 30)};
  paths[14] = {Rect(20, 20, 50, 50)};
  paths[5] = {Rect(60, 5, 90, 25)};
  ShownLevels shown = AllShown();
  shown[5] = false;
  Bitmap mask;
  BuildTintMask(mask, 100, 60, paths, shown, 2);
  ASSERT_EQ(mask.Width(), 100);
  ASSERT_EQ(mask.Format(), PixelFormat::Bit24);
  EXPECT_EQ(At(mask, 2, 2), (Rgb{255, 255, 255}));
  EXPECT_EQ(At(mask, 15, 15), (Rgb{0, 0, 110}));      // front level
  EXPECT_EQ(At(mask, 25, 25), (Rgb{0, 0, 110}));      // front covers back
  EXPECT_EQ(At(mask, 40, 40), (Rgb{0, 0, 250}));      // level 14
  EXPECT_EQ(At(mask, 10, 20), (Rgb{0, 0, 0}));        // outline
  EXPECT_EQ(At(mask, 75, 15), (Rgb{255, 255, 255}));  // hidden level: no tint
}

TEST(TintMask, TintScalesRedAndGreenByTheMaskAndKeepsBlue) {
  Bitmap picture(4, 1, PixelFormat::Bit24), mask(4, 1, PixelFormat::Bit24);
  const uint8_t pic[] = {10, 200, 255, 10, 200, 255, 10, 200, 255, 7, 8, 9};
  const uint8_t msk[] = {255, 255, 255, 110, 0, 0, 0, 0, 0, 250, 0, 0};
  std::copy(std::begin(pic), std::end(pic), picture.ScanLine(0));
  std::copy(std::begin(msk), std::end(msk), mask.ScanLine(0));
  const QImage tinted = TintPicture(picture, mask);
  const uint8_t* t = tinted.constScanLine(0);
  // White leaves the pixel; 110: 200 x 110 / 255 = 86.27, 255 x 110 / 255 = 110; black keeps
  // only blue; 250: 8 x 250 / 255 = 7.84, 9 x 250 / 255 = 8.82.
  const uint8_t expected[] = {10, 200, 255, 10, 86, 110, 10, 0, 0, 7, 8, 9};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), t));
}

TEST(PathHitMap, FrontLevelCoversBackAndLaterPathCoversEarlierWhetherShownOrNot) {
  LayerPaths paths(kDepthLevels);
  paths[3] = {Rect(0, 0, 40, 40), Rect(30, 30, 60, 60)};
  paths[1] = {Rect(50, 0, 70, 20)};
  paths[9] = {Rect(45, 5, 99, 15)};
  Bitmap map;
  BuildPathHitMap(map, 100, 70, paths, 2);
  EXPECT_FALSE(ReadPathHit(map, 90, 60).Hit);
  EXPECT_EQ(ReadPathHit(map, 10, 10).Id, (PathId{3, 0}));
  EXPECT_EQ(ReadPathHit(map, 35, 35).Id, (PathId{3, 1}));
  EXPECT_EQ(ReadPathHit(map, 60, 10).Id, (PathId{1, 0}));  // front over level 9
  EXPECT_EQ(ReadPathHit(map, 90, 10).Id, (PathId{9, 0}));
  EXPECT_EQ(At(map, 35, 35), (Rgb{0, 3, 1}));
  EXPECT_FALSE(ReadPathHit(map, -1, 5).Hit);
  EXPECT_FALSE(ReadPathHit(map, 100, 5).Hit);
}

TEST(PathHitMap, EveryPixelIsAnExactCode) {
  LayerPaths paths(kDepthLevels);
  paths[2] = {{{3, 4}, {90, 17}, {40, 66}, {70, 5}, {12, 50}}};  // self-intersecting
  paths[6] = {{{0, 0}, {99, 69}, {0, 69}}};
  Bitmap map;
  BuildPathHitMap(map, 100, 70, paths, 3);
  std::set<std::tuple<int, int, int>> seen;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 100; ++x) {
      const Rgb c = At(map, x, y);
      seen.insert({c.r, c.g, c.b});
    }
  const std::set<std::tuple<int, int, int>> codes{{255, 255, 255}, {0, 2, 0}, {0, 6, 0}};
  EXPECT_EQ(seen, codes);
}

TEST(PointHitMap, VerticesEvenSegmentsOddClosingSegmentLast) {
  LayerPaths paths(kDepthLevels);
  paths[4] = {{}, {{20, 20}, {80, 20}, {80, 60}}};  // an empty path, then path 1
  Bitmap map;
  BuildPointHitMap(map, 100, 80, paths, 1);  // pen 5, squares of half-size 2
  auto code = [&](int x, int y) { return ReadPointHit(map, x, y); };
  EXPECT_EQ(code(20, 20).Code, 0);
  EXPECT_EQ(code(20, 20).Id, (PathId{4, 1}));
  EXPECT_EQ(code(80, 20).Code, 2);
  EXPECT_EQ(code(80, 60).Code, 4);
  EXPECT_EQ(code(50, 20).Code, 1);             // P0 -> P1
  EXPECT_EQ(code(80, 40).Code, 3);             // P1 -> P2
  EXPECT_EQ(code(50, 40).Code, 5);             // closing P2 -> P0: 2n - 1
  EXPECT_EQ(code(50, 30).Code, kNoPointCode);  // inside the path: nothing
  EXPECT_EQ(At(map, 80, 40), (Rgb{4, 1, 3}));
}

// A long path winding through rows of 50 vertices 20 pixels apart, the rows 40 pixels apart and
// run left to right, then right to left, so every square and the middle of every segment within
// a row stands clear; the closing segment runs up the left edge.
DepthPath WindingPath(int n) {
  DepthPath path;
  for (int k = 0; k < n; ++k) {
    const int row = k / 50, column = row % 2 == 0 ? k % 50 : 49 - k % 50;
    path.push_back({10 + 20 * column, 10 + 40 * row});
  }
  return path;
}

PicturePoint Middle(PicturePoint a, PicturePoint b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Every vertex and every segment has a code of its own, also far past vertex 127: the code's
// high bits sit above the level in the red byte.
TEST(PointHitMap, EveryVertexAndSegmentOfALongPathHasItsOwnCode) {
  const DepthPath path = WindingPath(300);
  LayerPaths paths(kDepthLevels);
  paths[14] = {{}, {}, path};
  Bitmap map;
  BuildPointHitMap(map, 1010, 260, paths, 1);
  for (int k = 0; k < 300; ++k) {
    const PointHit vertex = ReadPointHit(map, path[k].x, path[k].y);
    EXPECT_EQ(vertex.Code, 2 * k) << k;
    EXPECT_EQ(vertex.Id, (PathId{14, 2})) << k;
    if (k == 0 || (k % 100 == 0)) continue;  // the closing segment covers these
    const PicturePoint mid = Middle(path[k - 1], path[k]);
    const PointHit segment = ReadPointHit(map, mid.x, mid.y);
    EXPECT_EQ(segment.Code, 2 * k - 1) << k;
    EXPECT_EQ(segment.Id, (PathId{14, 2})) << k;
  }
  EXPECT_EQ(ReadPointHit(map, 10, 110).Code, 599);  // the closing segment: 2n - 1
  // Vertex 128: code 256 is red 14 + 16, blue 0; the segment ending there is code 255.
  EXPECT_EQ(At(map, path[128].x, path[128].y), (Rgb{14 + 16, 2, 0}));
  const PicturePoint mid = Middle(path[127], path[128]);
  EXPECT_EQ(At(map, mid.x, mid.y), (Rgb{14, 2, 255}));
  EXPECT_EQ(ReadPointHit(map, 1005, 255).Code, kNoPointCode);
}

// Codes end at kMaxPointCode: vertices past 2047 and the segments ending past vertex 2048 are
// not in the map, so nothing under the pointer ever names another vertex.
TEST(PointHitMap, FiguresPastTheLargestCodeAreLeftOut) {
  const DepthPath path = WindingPath(2100);
  LayerPaths paths(kDepthLevels);
  paths[0] = {path};
  Bitmap map;
  BuildPointHitMap(map, 1010, 1700, paths, 1);
  struct Case {
    PicturePoint at;
    int code;
  };
  const Case cases[] = {{path[2047], 4094},
                        {Middle(path[2046], path[2047]), 4093},
                        {Middle(path[2047], path[2048]), 4095},
                        {path[2049], kNoPointCode},
                        {path[2099], kNoPointCode},
                        {Middle(path[2059], path[2060]), kNoPointCode}};
  for (const Case& c : cases) EXPECT_EQ(ReadPointHit(map, c.at.x, c.at.y).Code, c.code) << c.code;
}

TEST(HandleHitMap, CodesByPlaceAndLaterFiguresOnTop) {
  XformBox box{20, 10, 80, 50, 50, 30};
  Bitmap map(100, 60, PixelFormat::Bit24);
  BuildHandleHitMap(map, 100, 60, box, 2);  // bands and squares 4 either side
  struct Case {
    int x, y, code;
  };
  const Case cases[] = {{50, 40, 0}, {50, 30, 10},  {50, 8, 1},  {81, 30, 2}, {50, 52, 3},
                        {17, 30, 4}, {18, 8, 5},    {82, 12, 6}, {83, 53, 7}, {17, 52, 8},
                        {5, 5, 255}, {95, 30, 255}, {50, 14, 0}, {50, 13, 1}};
  for (const Case& c : cases) EXPECT_EQ(ReadHandleCode(map, c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST(HandleHitMap, APenWidthOfZeroLeavesOnlyTheBox) {
  XformBox box{20, 10, 80, 50, 50, 30};
  Bitmap map(100, 60, PixelFormat::Bit24);
  BuildHandleHitMap(map, 100, 60, box, 0);
  EXPECT_EQ(ReadHandleCode(map, 20, 10), 0);
  EXPECT_EQ(ReadHandleCode(map, 50, 30), 0);
  EXPECT_EQ(ReadHandleCode(map, 19, 30), 255);
  EXPECT_EQ(ReadHandleCode(map, 80, 30), 255);
}

}  // namespace
}  // namespace lentora
