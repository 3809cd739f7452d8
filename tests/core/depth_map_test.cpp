#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/errors.h"
#include "shared/placement.h"
#include "synthesis/depth_map.h"
#include "synthesis/parallel_rows.h"
#include "synthesis_fixture.h"
#include "test_support.h"

namespace lentora {
namespace {

DepthPath Rect(int l, int t, int r, int b) {
  return {{l, t}, {r, t}, {r, b}, {l, b}};
}

LayerPaths Levels() {
  return LayerPaths(kDepthLevels);
}

std::map<int, int> Histogram(const Bitmap& b) {
  std::map<int, int> h;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) ++h[b.ScanLine(y)[x]];
  return h;
}

TEST(DepthMap, LevelGreysAndBaseGrey) {
  EXPECT_EQ(LevelGrey(0), 255);
  EXPECT_EQ(LevelGrey(7), 150);
  EXPECT_EQ(LevelGrey(14), 45);
  EXPECT_EQ(BaseGreyFor(0), 255);
  EXPECT_EQ(BaseGreyFor(7), 150);
  EXPECT_EQ(BaseGreyFor(15), 30);
  EXPECT_EQ(BaseGreyFor(200), 30);  // out of range counts as 15
}

TEST(DepthMap, FrontLevelsCoverBackLevelsWithoutMixing) {
  LayerPaths paths = Levels();
  paths[14].push_back(Rect(10, 10, 90, 50));
  paths[0].push_back(Rect(30, 20, 50, 40));
  paths[5].push_back(Rect(40, 30, 70, 45));  // painted before level 0, partly under it
  const Bitmap m = PaintDepthPaths(paths, 120, 60);
  EXPECT_EQ(m.ScanLine(5)[5], kUncoveredGrey);
  EXPECT_EQ(m.ScanLine(15)[80], LevelGrey(14));
  EXPECT_EQ(m.ScanLine(30)[35], 255);
  EXPECT_EQ(m.ScanLine(35)[45], 255);  // level 0 over level 5
  EXPECT_EQ(m.ScanLine(43)[65], LevelGrey(5));
  // No anti-aliasing: only the four painted values occur.
  for (const auto& [v, n] : Histogram(m))
    EXPECT_TRUE(v == 30 || v == 45 || v == 180 || v == 255) << v << " x " << n;
  // Without paths the map is uncovered grey throughout.
  EXPECT_EQ(Histogram(PaintDepthPaths(Levels(), 30, 20)), (std::map<int, int>{{30, 600}}));
}

TEST(DepthMap, EvenOddLeavesDoublyCoveredPartsUnfilled) {
  LayerPaths paths = Levels();
  // A five-pointed star: its centre is covered twice.
  paths[3].push_back({{100, 10}, {130, 100}, {50, 40}, {150, 40}, {70, 100}});
  const Bitmap m = PaintDepthPaths(paths, 200, 120);
  EXPECT_EQ(m.ScanLine(55)[100], kUncoveredGrey);  // the centre
  EXPECT_EQ(m.ScanLine(30)[100], LevelGrey(3));    // the top point
}

TEST(DepthMap, PenWidthFollowsThePreviewWidth) {
  // 1200 wide: a pen of 6 pixels, so the outline reaches about 3 pixels outside the polygon.
  LayerPaths paths = Levels();
  paths[0].push_back(Rect(100, 20, 200, 60));
  const Bitmap wide = PaintDepthPaths(paths, 1200, 80);
  EXPECT_EQ(wide.ScanLine(40)[98], 255);
  EXPECT_EQ(wide.ScanLine(40)[95], kUncoveredGrey);
  EXPECT_EQ(wide.ScanLine(17)[150], 255);
  // 100 wide: Round(0.5) = 0, a one-pixel outline on the edge itself.
  const Bitmap thin = PaintDepthPaths(paths, 100, 80);
  EXPECT_EQ(thin.ScanLine(40)[99], kUncoveredGrey);
  // Paths with one or two vertices, or none, do not break the painting.
  LayerPaths odd = Levels();
  odd[0].push_back({});
  odd[0].push_back({{5, 5}});
  odd[1].push_back({{1, 1}, {8, 1}});
  const Bitmap o = PaintDepthPaths(odd, 10, 10);
  EXPECT_EQ(o.ScanLine(9)[9], kUncoveredGrey);
}

TEST(DepthMap, WidenedMapCutsTheLayerRectangleAtFullSize) {
  // Preview at half size: a 40 x 20 painted map stands for an 80 x 40 picture.
  Bitmap painted(40, 20, PixelFormat::Bit8);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) painted.ScanLine(y)[x] = static_cast<uint8_t>(x + 100);
  Layer layer;
  layer.Left = 10;
  layer.Top = 4;
  layer.Width = 60;
  layer.Height = 40;  // reaches 4 rows below the picture
  const Bitmap m = WidenedDepthMap(painted, 5000, layer, 15);
  ASSERT_EQ(m.Width(), 90);
  ASSERT_EQ(m.Height(), 40);
  // Map column c lies over picture column 10 - 15 + c, full-size column x shows painted x / 2.
  for (int c = 0; c < 90; ++c) {
    const int x = c - 5;
    const int want = (x < 0 || x >= 80) ? 100 : 100 + x / 2;
    EXPECT_EQ(m.ScanLine(0)[c], want) << c;
  }
  EXPECT_EQ(m.ScanLine(35)[5], 100 + 0);  // row 39 of the picture exists
  EXPECT_EQ(m.ScanLine(36)[30], 100);     // below the picture: the top-left grey
  // A negative margin narrows the map: column c over picture column Left + |M| + c.
  const Bitmap n = WidenedDepthMap(painted, 5000, layer, -20);
  ASSERT_EQ(n.Width(), 20);
  EXPECT_EQ(n.ScanLine(0)[0], 100 + 30 / 2);
  EXPECT_THROW(WidenedDepthMap(painted, 5000, layer, -30), PlatformError);
}

// The smoothing written out plainly: 21 taps, clamped, Round(sum / 52) half to even.
Bitmap ReferenceSmooth(const Bitmap& in, int64_t r) {
  static const int w[5][5] = {
      {0, 2, 2, 2, 0}, {2, 3, 3, 3, 2}, {2, 3, 4, 3, 2}, {2, 3, 3, 3, 2}, {0, 2, 2, 2, 0}};
  Bitmap out(in.Width(), in.Height(), PixelFormat::Bit8);
  for (int y = 0; y < in.Height(); ++y)
    for (int x = 0; x < in.Width(); ++x) {
      int sum = 0;
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
          const int64_t yy = std::clamp<int64_t>(y + (j - 2) * r, 0, in.Height() - 1);
          const int64_t xx = std::clamp<int64_t>(x + (i - 2) * r, 0, in.Width() - 1);
          sum += w[j][i] * in.ScanLine(static_cast<int>(yy))[xx];
        }
      out.ScanLine(y)[x] = static_cast<uint8_t>(std::nearbyint(sum / 52.0));
    }
  return out;
}

TEST(DepthMap, SmoothingMatchesThePlainTapSum) {
  std::mt19937 rng(3);
  for (int64_t r : {1, 2, 3, 7, 40, 1000}) {
    const Bitmap map = test::RandomPicture(rng, 83, 37, PixelFormat::Bit8);
    Bitmap got = map;
    SmoothDepthMap(got, r);
    EXPECT_TRUE(test::SamePixels(got, ReferenceSmooth(map, r))) << "radius " << r;
  }
  // Ties go to even. In a column of five pixels at radius 1 the middle output weighs the rows
  // 6, 13, 14, 13, 6: a second pixel of 2 gives 26 / 52 = 0.5 -> 0, one of 6 gives 1.5 -> 2.
  for (const auto& [second, want] : {std::pair{2, 0}, std::pair{6, 2}}) {
    Bitmap column = test::Filled(1, 5, PixelFormat::Bit8, 0);
    column.ScanLine(1)[0] = static_cast<uint8_t>(second);
    SmoothDepthMap(column, 1);
    EXPECT_EQ(column.ScanLine(2)[0], want) << second;
  }
}

TEST(DepthMap, SmoothingRadiusZeroLeavesTheMap) {
  std::mt19937 rng(4);
  const Bitmap map = test::RandomPicture(rng, 20, 10, PixelFormat::Bit8);
  Bitmap got = map;
  SmoothDepthMap(got, 0);
  EXPECT_TRUE(test::SamePixels(got, map));
  EXPECT_EQ(SmoothRadius(3000, 5), 30);
  EXPECT_EQ(SmoothRadius(1250, 1), 2);  // 2.5 to the even 2
  EXPECT_EQ(SmoothRadius(750, 1), 2);   // 1.5 to 2
  EXPECT_EQ(SmoothRadius(499, 1), 1);
  EXPECT_EQ(SmoothRadius(200, 1), 0);
}

TEST(DepthMap, SmoothingOnThreadsEqualsOneThread) {
  std::mt19937 rng(5);
  const Bitmap map = test::RandomPicture(rng, 300, 400, PixelFormat::Bit8);
  Bitmap one = map, many = map;
  SetWorkerThreadLimit(1);
  SmoothDepthMap(one, 6);
  SetWorkerThreadLimit(4);
  SmoothDepthMap(many, 6);
  SetWorkerThreadLimit(0);
  EXPECT_TRUE(test::SamePixels(one, many));
}

TEST(DepthMap, MarginsFollowTheDepth) {
  test::TempDir dir;
  Document d = test::EmptyDocument(dir.Path(), kModeGray, 400, 50, 10000);
  Layer layer;
  layer.Width = 400;
  layer.Height = 50;
  layer.Smooth = 1;
  layer.BaseLevel = 7;
  struct Case {
    Fixed depth;
    int64_t margin;
    int width;
  } cases[] = {{10000, 75, 550}, {0, 0, 400},      {-10000, -75, 250},
               {3000, 22, 444},  {-26666, 0, 400}, {-40000, 0, 400}};
  // 300 DPI x 0.3 / 4 = 22.5 goes to the even 22; at -2.6666 the widened width would be 0 and
  // at -4.0 negative: no usable map, the layer keeps its own width at the base grey.
  for (const auto& c : cases) {
    layer.Depth = c.depth;
    const DepthMapData m = BuildDepthMap(d, layer, Levels());
    EXPECT_EQ(m.Margin, c.margin) << c.depth;
    EXPECT_EQ(m.Map.Width(), c.width) << c.depth;
    EXPECT_EQ(m.BaseGrey, 150);
    if (layer.Width + 2 * DepthMargin(d.Dpi, c.depth) <= 0)
      EXPECT_EQ(Histogram(m.Map), (std::map<int, int>{{150, 400 * 50}}));
    else
      EXPECT_EQ(Histogram(m.Map), (std::map<int, int>{{30, c.width * 50}}));
  }
}

TEST(DepthMap, PathOverTheTopLeftCornerFillsTheMarginsOutsideThePicture) {
  test::TempDir dir;
  Document d = test::EmptyDocument(dir.Path(), kModeRgb, 100, 40, 10000);
  Layer layer;
  layer.Left = 0;
  layer.Width = 100;
  layer.Height = 40;
  layer.Depth = 10000;  // margin 75
  LayerPaths paths = Levels();
  paths[2].push_back(Rect(0, 0, 10, 10));
  const DepthMapData m = BuildDepthMap(d, layer, paths);
  ASSERT_EQ(m.Map.Width(), 250);
  EXPECT_EQ(m.Map.ScanLine(20)[10], LevelGrey(2));   // left of the picture
  EXPECT_EQ(m.Map.ScanLine(20)[240], LevelGrey(2));  // right of it
  EXPECT_EQ(m.Map.ScanLine(30)[75 + 60], kUncoveredGrey);
}

}  // namespace
}  // namespace lentora
