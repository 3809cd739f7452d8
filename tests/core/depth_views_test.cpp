#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/errors.h"
#include "synthesis/depth_map.h"
#include "synthesis/depth_views.h"
#include "synthesis/parallel_rows.h"
#include "synthesis_fixture.h"
#include "test_support.h"

namespace lentora {
namespace {

TEST(DepthViews, ShiftPerGreyAndNewPositions) {
  EXPECT_EQ(ShiftPerGrey(3000, 10000, 10000), 1000);  // 0.1 pixel per grey step
  EXPECT_EQ(ShiftPerGrey(3000, 0, 10000), 0);
  EXPECT_EQ(ShiftPerGrey(6000, -20000, 15000), -6000);
  EXPECT_EQ(ShiftPerGrey(15, 10000, 10000), 5);  // 0.0005
  EXPECT_EQ(ShiftPerGrey(1, 15000, 10000), 0);   // 0.5 raw goes to the even 0
  EXPECT_EQ(ShiftPerGrey(1, 45000, 10000), 2);   // 1.5 raw goes to 2
  // d = 105, raw 1000, render view 1 (factor -3), x = 100: 68.5 goes to the even 68.
  const ShiftTable left(1000, -3);
  EXPECT_EQ(left.NewX(105, 100), 68);
  EXPECT_EQ(left.NewX(105, 101), 70);  // 69.5 goes to 70
  EXPECT_EQ(left.NewX(0, 17), 17);
  EXPECT_EQ(left.NewX(-255, 0), 76);  // 76.5 goes to the even 76
}

// One row of `width` pixels whose pixel x holds the bytes x, x + 1, ... and whose mask holds
// x + 100, displaced with a map that lies 10 grey steps above the base grey at source pixels
// 10..19; the result lists the source pixel that each position shows.
std::vector<int> DisplacedRow(int bpp, int renderView, int width, uint8_t prior = 0xEE,
                              int lowFrom = 10, int lowTo = 19, int d = 10) {
  std::vector<uint8_t> map(width, 150), src(width * bpp), mask(width);
  for (int x = 0; x < width; ++x) {
    for (int b = 0; b < bpp; ++b) src[x * bpp + b] = static_cast<uint8_t>(x + b);
    mask[x] = static_cast<uint8_t>(x + 100);
  }
  for (int x = lowFrom; x <= lowTo; ++x) map[x] = static_cast<uint8_t>(150 + d);
  std::vector<uint8_t> out(width * bpp, prior), outMask(width, prior);
  DisplaceRow(map.data(), 150, src.data(), mask.data(), out.data(), outMask.data(), width, bpp,
              ShiftTable(1000, renderView - 4));
  std::vector<int> shown(width);
  for (int p = 0; p < width; ++p) {
    shown[p] = out[p * bpp];
    for (int b = 1; b < bpp; ++b) EXPECT_EQ(out[p * bpp + b], (shown[p] + b) & 0xFF) << p;
    if (shown[p] != prior) {
      EXPECT_EQ(outMask[p], shown[p] + 100) << "mask at " << p;
    }
  }
  return shown;
}

TEST(DepthViews, DisplacementOfTheWorkedRow) {
  std::vector<int> view7(30), view1(30);
  for (int p = 0; p < 30; ++p) view7[p] = view1[p] = p;
  // Render view 7 (file 1): 10..13 show 10, 14..21 show 11..18, 22 shows 22; 19..21 hidden.
  for (int p = 10; p <= 13; ++p) view7[p] = 10;
  for (int p = 14; p <= 21; ++p) view7[p] = p - 3;
  // Render view 1 (file 7): 7..16 show 10..19, 17..20 show 20.
  for (int p = 7; p <= 16; ++p) view1[p] = p + 3;
  for (int p = 17; p <= 20; ++p) view1[p] = 20;
  for (int bpp : {1, 3, 4}) {
    EXPECT_EQ(DisplacedRow(bpp, 7, 30), view7) << bpp;
    EXPECT_EQ(DisplacedRow(bpp, 1, 30), view1) << bpp;
    std::vector<int> own(30);
    for (int p = 0; p < 30; ++p) own[p] = p;
    EXPECT_EQ(DisplacedRow(bpp, 4, 30), own) << "the centre view moves nothing";
  }
}

// The displacement rule written out literally, with the real quotient rounded half to even.
void LiteralRow(const std::vector<uint8_t>& map, int base, const std::vector<uint8_t>& src,
                std::vector<uint8_t>& out, Fixed shift, int factor) {
  const int64_t w = static_cast<int64_t>(map.size());
  int64_t last = 0;
  auto put = [&](int64_t pos, int64_t from) {
    if (pos >= 0 && pos < w) out[pos] = src[from];
  };
  for (int64_t x = 0; x < w; ++x) {
    const int64_t d = map[x] - base;
    const int64_t newX = static_cast<int64_t>(
        std::nearbyint(static_cast<double>(d * shift * factor + 10000 * x) / 10000.0));
    const int64_t gap = newX - last;
    if (gap > 0 && x >= last) {
      for (int64_t p = last + 1; p <= newX; ++p) put(p, x);
      last = newX;
    } else if (gap > 0) {
      for (int64_t p = last + 1; p <= newX - 1; ++p) put(p, x - 1);
      put(newX, x);
      last = newX;
    } else if (x >= last) {
      put(newX, x);
      last = newX;
    }
  }
}

TEST(DepthViews, DisplacementMatchesTheLiteralRule) {
  std::mt19937 rng(11);
  const int w = 257;
  // Smoothed steps and gradients, with flat runs, at shifts that give ties (2500 x 2 = 5000).
  for (Fixed shift : {Fixed{1000}, Fixed{2500}, Fixed{-3333}, Fixed{40000}, Fixed{7}}) {
    for (int trial = 0; trial < 20; ++trial) {
      Bitmap map(w, 1, PixelFormat::Bit8);
      std::uniform_int_distribution<int> grey(0, 255), len(1, 40);
      for (int x = 0; x < w;) {
        const int g = grey(rng), n = len(rng);
        for (int k = 0; k < n && x < w; ++k, ++x) map.ScanLine(0)[x] = static_cast<uint8_t>(g);
      }
      if (trial % 2) SmoothDepthMap(map, 2);
      std::vector<uint8_t> m(map.ScanLine(0), map.ScanLine(0) + w), src(w), mask(w);
      for (int x = 0; x < w; ++x) src[x] = mask[x] = static_cast<uint8_t>(x * 7);
      for (int v = 1; v <= 7; ++v) {
        std::vector<uint8_t> want(w, 1), got(w, 1), gotMask(w, 1);
        LiteralRow(m, 150, src, want, shift, v - 4);
        DisplaceRow(m.data(), 150, src.data(), mask.data(), got.data(), gotMask.data(), w, 1,
                    ShiftTable(shift, v - 4));
        ASSERT_EQ(got, want) << "shift " << shift << " view " << v << " trial " << trial;
        ASSERT_EQ(gotMask, want);
      }
    }
  }
}

TEST(DepthViews, PixelZeroMovedRightLeavesPositionZeroAlone) {
  // Every pixel 10 steps in front: in view 7 all travel 3 to the right.
  const std::vector<int> row = DisplacedRow(1, 7, 12, 0xEE, 0, 11);
  EXPECT_EQ(row, (std::vector<int>{0xEE, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // And 3 to the left in view 1: the last three positions keep what they held.
  const std::vector<int> back = DisplacedRow(1, 1, 12, 0xEE, 0, 11);
  EXPECT_EQ(back, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 0xEE, 0xEE, 0xEE}));
}

TEST(DepthViews, NegativeShiftReversesTheDirection) {
  const int w = 40;
  std::vector<uint8_t> map(w), src(w), mask(w, 255);
  for (int x = 0; x < w; ++x) {
    map[x] = static_cast<uint8_t>(100 + 4 * x);
    src[x] = static_cast<uint8_t>(x);
  }
  std::vector<uint8_t> a(w, 0), am(w, 0), b(w, 0), bm(w, 0);
  DisplaceRow(map.data(), 150, src.data(), mask.data(), a.data(), am.data(), w, 1,
              ShiftTable(-2500, 3));
  DisplaceRow(map.data(), 150, src.data(), mask.data(), b.data(), bm.data(), w, 1,
              ShiftTable(2500, -3));
  EXPECT_EQ(a, b);
}

// A small document with one layer, its work files and a drawn-depth record.
struct DrawnLayer {
  test::TempDir dir;
  Document doc;
  Layer layer;
};

void MakeDrawnLayer(DrawnLayer& f, uint16_t mode, Fixed depth, uint8_t baseLevel) {
  std::mt19937 rng(mode);
  f.doc = test::EmptyDocument(f.dir.Path(), mode, 64, 24, 5000);
  f.doc.Dpi = 40 * kFixedOne;  // margin 10 at depth 1.0
  const PixelFormat pf = FormatForMode(mode);
  test::AddLayer(f.doc, test::RandomPicture(rng, 50, 20, pf), test::RandomAlpha(rng, 50, 20), 2, 7,
                 kKindDrawnCurrent);
  f.layer = f.doc.Layers[0];
  f.layer.Depth = depth;
  f.layer.BaseLevel = baseLevel;
  f.layer.Smooth = 1;
}

// The layer widened by its margin, as the renderer builds it before the first view.
void Widened(const Document& doc, int64_t margin, Bitmap& s, Bitmap& a) {
  const Bitmap layer = LoadBmp(LayerFile(doc.WorkDir, 1));
  const Bitmap alpha = LoadBmp(LayerAlphaFile(doc.WorkDir, 1));
  const int w = layer.Width() + 2 * static_cast<int>(margin);
  s = test::Filled(w, layer.Height(), layer.Format(), doc.ColorMode == kModeCmyk ? 255 : 0);
  a = test::Filled(w, layer.Height(), PixelFormat::Bit8, 0);
  const int bpp = layer.BytesPerPixel();
  for (int y = 0; y < layer.Height(); ++y)
    for (int x = 0; x < layer.Width(); ++x) {
      const int64_t to = x + margin;
      if (to < 0 || to >= w) continue;
      std::memcpy(s.ScanLine(y) + to * bpp, layer.ScanLine(y) + x * bpp, bpp);
      a.ScanLine(y)[to] = alpha.ScanLine(y)[x];
    }
}

TEST(DepthViews, RendersSevenViewsIntoTheWorkFiles) {
  for (uint16_t mode : {kModeGray, kModeRgb, kModeCmyk}) {
    DrawnLayer f;
    MakeDrawnLayer(f, mode, 10000, 7);
    LayerPaths paths(kDepthLevels);
    paths[0].push_back({{5, 2}, {20, 2}, {20, 10}, {5, 10}});
    std::vector<int> progress;
    EXPECT_TRUE(BuildDepthLayerViews(f.doc, f.layer, paths, 1, 30000,
                                     [&](int p) { progress.push_back(p); }));
    Bitmap s, a;
    Widened(f.doc, 10, s, a);
    const std::string& w = f.doc.WorkDir;
    for (int k = 1; k <= 7; ++k) {
      const Bitmap o = LoadBmp(DepthViewFile(w, 1, k));
      const Bitmap t = LoadBmp(DepthViewMaskFile(w, 1, k));
      EXPECT_EQ(o.Width(), 70);
      EXPECT_EQ(o.Height(), 20);
      EXPECT_EQ(o.Format(), FormatForMode(mode));
      EXPECT_EQ(t.Format(), PixelFormat::Bit8);
      // File 4 is render view 4: the widened layer exactly. The others differ.
      EXPECT_EQ(test::SamePixels(o, s), k == 4) << ModeName(mode) << " file " << k;
      EXPECT_EQ(test::SamePixels(t, a), k == 4) << ModeName(mode) << " file " << k;
      const Bitmap p = LoadBmp(DepthPreviewFile(w, 1, k));
      const Bitmap q = LoadBmp(DepthPreviewMaskFile(w, 1, k));
      Bitmap wantP(35, 10, o.Format()), wantQ(35, 10, PixelFormat::Bit8);
      StretchNearest(o, wantP);
      StretchNearest(t, wantQ);
      EXPECT_TRUE(test::SamePixels(p, wantP));
      EXPECT_TRUE(test::SamePixels(q, wantQ));
      const bool display = mode != kModeRgb;
      EXPECT_EQ(std::filesystem::exists(DepthPreviewDisplayFile(w, 1, k)), display);
      if (display) {
        const Bitmap v = LoadBmp(DepthPreviewDisplayFile(w, 1, k));
        EXPECT_EQ(v.Format(), PixelFormat::Bit24);
        EXPECT_EQ(v.Width(), 35);
      }
    }
    // Each view starts the bar at its base (20, 31, 43, 54, 66, 77, 89) and moves it to
    // Round(y x (80 / 7) / h) + base before row y; positions repeated row after row are told once.
    std::vector<int> want;
    for (int base : {20, 31, 43, 54, 66, 77, 89})
      for (int y = 0; y < 20; ++y) {
        const int pos = static_cast<int>(std::nearbyint(y * (80.0 / 7.0) / 20)) + base;
        if (y == 0 || want.back() != pos) want.push_back(pos);
      }
    EXPECT_EQ(progress, want);
    EXPECT_EQ(want.back(), 100);
  }
}

TEST(DepthViews, FlatMapsLeaveEveryViewAsTheWidenedLayer) {
  // Base level 15 and no paths: every pixel sits in the print plane.
  DrawnLayer f;
  MakeDrawnLayer(f, kModeRgb, 10000, 15);
  EXPECT_TRUE(BuildDepthLayerViews(f.doc, f.layer, LayerPaths(kDepthLevels), 1, 10000));
  Bitmap s, a;
  Widened(f.doc, 10, s, a);
  for (int k = 1; k <= 7; ++k) {
    EXPECT_TRUE(test::SamePixels(LoadBmp(DepthViewFile(f.doc.WorkDir, 1, k)), s)) << k;
    EXPECT_TRUE(test::SamePixels(LoadBmp(DepthViewMaskFile(f.doc.WorkDir, 1, k)), a)) << k;
  }
  // Global depth 0 moves nothing either, whatever the map.
  MakeDrawnLayer(f, kModeRgb, 10000, 7);
  EXPECT_TRUE(BuildDepthLayerViews(f.doc, f.layer, LayerPaths(kDepthLevels), 1, 0));
  for (int k = 1; k <= 7; ++k)
    EXPECT_TRUE(test::SamePixels(LoadBmp(DepthViewFile(f.doc.WorkDir, 1, k)), s)) << k;
}

TEST(DepthViews, StronglyNegativeDepthRendersTheLayerFlat) {
  // 50 pixels wide at a margin of -30: no widened map can exist.
  DrawnLayer f;
  MakeDrawnLayer(f, kModeGray, -30000, 7);
  EXPECT_FALSE(BuildDepthLayerViews(f.doc, f.layer, LayerPaths(kDepthLevels), 1, 10000));
  const Bitmap layer = LoadBmp(LayerFile(f.doc.WorkDir, 1));
  for (int k = 1; k <= 7; ++k)
    EXPECT_TRUE(test::SamePixels(LoadBmp(DepthViewFile(f.doc.WorkDir, 1, k)), layer)) << k;
}

TEST(DepthViews, ThreadsGiveTheSameViews) {
  std::mt19937 rng(9);
  const int w = 300, h = 500;
  Bitmap map = test::RandomPicture(rng, w, h, PixelFormat::Bit8);
  SmoothDepthMap(map, 3);
  const Bitmap src = test::RandomPicture(rng, w, h, PixelFormat::Bit24);
  const Bitmap mask = test::RandomAlpha(rng, w, h);
  Bitmap o1 = src, t1 = mask, o4 = src, t4 = mask;
  std::vector<int> p1, p4;
  SetWorkerThreadLimit(1);
  for (int v = 1; v <= 7; ++v)
    DisplaceView(
        map, 150, src, mask, o1, t1, 4321, v, [&](int p) { p1.push_back(p); }, 7 * v);
  SetWorkerThreadLimit(4);
  for (int v = 1; v <= 7; ++v)
    DisplaceView(
        map, 150, src, mask, o4, t4, 4321, v, [&](int p) { p4.push_back(p); }, 7 * v);
  SetWorkerThreadLimit(0);
  EXPECT_TRUE(test::SamePixels(o1, o4));
  EXPECT_TRUE(test::SamePixels(t1, t4));
  EXPECT_EQ(p1, p4);  // the progress positions too, in the same order
  EXPECT_EQ(p1.size(), 7u * 12u);
}

TEST(DepthViews, OtherColourModesWriteNothingAndMissingFilesRaise) {
  DrawnLayer f;
  MakeDrawnLayer(f, kModeRgb, 10000, 7);
  f.doc.ColorMode = 2;
  BuildDepthLayerViews(f.doc, f.layer, LayerPaths(kDepthLevels), 1, 10000);
  EXPECT_FALSE(std::filesystem::exists(DepthViewFile(f.doc.WorkDir, 1, 1)));
  f.doc.ColorMode = kModeRgb;
  std::filesystem::remove(LayerAlphaFile(f.doc.WorkDir, 1));
  EXPECT_THROW(BuildDepthLayerViews(f.doc, f.layer, LayerPaths(kDepthLevels), 1, 10000), FileError);
}

}  // namespace
}  // namespace lentora
