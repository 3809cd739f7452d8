/*
 * Checks how one view is composited. BlendByte and BlendMask are tested on worked numbers, and
 * BlendLayer's row loop is checked against the rounded real quotient for every byte triple.
 * ComposeView is then checked against a per-pixel reference blend in gray, RGB and CMYK, at full
 * and at preview size. Full-size layers are read from their work files, which the tests write,
 * remove or replace to steer it; preview-size layers come from the document's in-memory pictures.
 * Further cases pin the start fill, half-to-even preview placement, depth-layer margins, progress
 * steps, camera groups, errors part-way, wide positions and thread independence.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/errors.h"
#include "shared/placement.h"
#include "synthesis/blend.h"
#include "synthesis/camera_groups.h"
#include "synthesis/parallel_rows.h"
#include "synthesis/view_composite.h"
#include "synthesis_fixture.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::AddLayer;
using test::EmptyDocument;
using test::Filled;

// Canvas byte c under source s at alpha a gives the rounded (c(255 - a) + s a) / 255. For 200 and
// 100 at alpha 100 that is 41000 / 255 = 160.78, so 161. Alpha 0 keeps the canvas and alpha 255
// takes the source.
TEST(Blend, WorkedNumbers) {
  struct Case {
    int c, s, a, want;
  } cases[] = {{255, 0, 128, 127}, {200, 100, 100, 161}, {17, 99, 0, 17},
               {17, 99, 255, 99},  {0, 255, 1, 1},       {255, 255, 77, 255}};
  for (const auto& k : cases) EXPECT_EQ(BlendByte(k.c, k.s, k.a), k.want) << k.c << " " << k.a;
  // These values fit the mask rule a + m(255 - a) / 255 used by the row loop test below, which
  // reads the same either way round. For example 37 over 255 gives 37 + 218 = 255, and either
  // input at 255 stays 255.
  EXPECT_EQ(BlendMask(0, 128), 128);
  EXPECT_EQ(BlendMask(0, 0), 0);
  EXPECT_EQ(BlendMask(255, 0), 255);
  EXPECT_EQ(BlendMask(255, 37), 255);
  EXPECT_EQ(BlendMask(100, 255), 255);
}

// Every canvas byte, source byte and alpha through the composite's own row loop, against the
// rounded real quotient.
TEST(Blend, RowLoopMatchesTheRealQuotientEverywhere) {
  // 263 columns: sixteen-pixel blocks and a tail of seven; column x holds canvas byte x mod 256.
  const int w = 263;
  // Row y of the source holds byte y, so every pairing of source byte and canvas byte occurs for
  // each alpha.
  Bitmap src(w, 256, PixelFormat::Bit8), alpha(w, 256, PixelFormat::Bit8);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < w; ++x) src.ScanLine(y)[x] = static_cast<uint8_t>(y);
  for (int a = 0; a < 256; ++a) {
    // Canvas and mask are remade for each alpha because BlendLayer changes them in place; both
    // start from the column's byte.
    Bitmap canvas(w, 256, PixelFormat::Bit8), mask(w, 256, PixelFormat::Bit8);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < w; ++x) canvas.ScanLine(y)[x] = mask.ScanLine(y)[x] = uint8_t(x);
    alpha.Fill(static_cast<uint8_t>(a));
    // Placed at 0, 0 the source covers the whole canvas, so every pixel is blended.
    BlendLayer(canvas, mask, src, alpha, 0, 0);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < w; ++x) {
        // x & 255 is the byte that uint8_t(x) stored, which is also the start value for columns
        // 256 to 262.
        const int c0 = x & 255;
        const double c = std::nearbyint((c0 * (255.0 - a) + y * double(a)) / 255.0);
        // The mask starts at c0 too, so its expected value is a + c0(255 - a) / 255, rounded.
        const double m = std::nearbyint(a + c0 * (255.0 - a) / 255.0);
        ASSERT_EQ(canvas.ScanLine(y)[x], c) << x << " " << y << " " << a;
        ASSERT_EQ(mask.ScanLine(y)[x], m) << x << " " << a;
      }
  }
}

// With no positions given, each layer's LayerX is its own Left, so the view draws the layers where
// the document placed them. The view index counts from 0.
ViewRequest Request(const Document& d, int viewIndex, std::vector<int64_t> x = {}) {
  ViewRequest r;
  r.ViewIndex = viewIndex;
  r.LayerX = x;
  if (r.LayerX.empty())
    for (const Layer& l : d.Layers) r.LayerX.push_back(l.Left);
  return r;
}

// Random layers, partly outside the canvas, in every mode and at both sizes, against the
// per-pixel reference.
TEST(ViewComposite, MatchesThePerPixelReference) {
  for (uint16_t mode : {kModeGray, kModeRgb, kModeCmyk}) {
    // The reference multiplies preview positions by scale / 10000, so 10000 keeps them, 5000
    // halves them and 7995 gives positions that must round.
    for (Fixed scale : {Fixed{10000}, Fixed{5000}, Fixed{7995}}) {
      test::TempDir dir;
      // Seeding from mode and scale makes every run draw the same random pictures.
      std::mt19937 rng(mode * 100 + static_cast<int>(scale));
      const PixelFormat f = FormatForMode(mode);
      Document d = EmptyDocument(dir.Path(), mode, 61, 47, scale);
      // Each row is left, top, width, height, since AddLayer takes top before left. The layers
      // cover the canvas exactly, cross its left, top and right edges, lie below it, lie far left
      // of it, and cover one pixel.
      const int places[][4] = {{0, 0, 61, 47},   {-7, 10, 30, 20},  {30, -9, 40, 25},
                               {40, 50, 10, 10}, {-100, 0, 20, 20}, {5, 5, 1, 1}};
      for (const auto& p : places)
        AddLayer(d, test::RandomPicture(rng, p[2], p[3], f), test::RandomAlpha(rng, p[2], p[3]),
                 p[1], p[0]);
      // These positions replace the lefts. The value 3 pushes the full-canvas layer 3 columns past
      // the right edge, and -99 keeps the fifth layer wholly outside.
      const std::vector<int64_t> shifted = {3, -8, 33, 41, -99, 60};
      const CameraGroups groups = BuildCameraGroups(d.Layers, d.LayerCount);
      for (ComposeSize size : {ComposeSize::Full, ComposeSize::Preview}) {
        const bool full = size == ComposeSize::Full;
        Bitmap got, gotMask;
        ASSERT_TRUE(ComposeView(d, groups, Request(d, 2, shifted), size, got, gotMask));
        // The reference starts from the same fill as ComposeView: canvas 255, and mask 0 at full
        // size or 255 at preview size.
        Bitmap want = Filled(full ? d.ImageWidth : d.PreviewWidth,
                             full ? d.ImageHeight : d.PreviewHeight, f, 255);
        Bitmap wantMask = Filled(want.Width(), want.Height(), PixelFormat::Bit8, full ? 0 : 255);
        for (int i = 0; i < d.LayerCount; ++i) {
          const double s = scale / 10000.0;
          // At preview size positions are scaled and rounded half to even. At scale 5000 a left of
          // 33 becomes 16.5 and then 16, and a top of 5 becomes 2.
          const int64_t left = full ? shifted[i] : std::nearbyint(shifted[i] * s);
          const int64_t top = full ? d.Layers[i].Top : std::nearbyint(d.Layers[i].Top * s);
          // Full size blends the pictures saved in the layer's work files; preview size blends
          // those kept in the document.
          if (full)
            test::ReferenceBlend(want, wantMask, LoadBmp(LayerFile(d.WorkDir, i + 1)),
                                 LoadBmp(LayerAlphaFile(d.WorkDir, i + 1)), left, top);
          else
            test::ReferenceBlend(want, wantMask, d.LayerBitmaps[i], d.LayerAlphas[i], left, top);
        }
        EXPECT_TRUE(test::SamePixels(got, want)) << ModeName(mode) << " " << scale << " " << full;
        EXPECT_TRUE(test::SamePixels(gotMask, wantMask)) << ModeName(mode) << " " << full;
      }
    }
  }
}

TEST(ViewComposite, StartFillsAndMaskStartValues) {
  test::TempDir dir;
  for (uint16_t mode : {kModeGray, kModeRgb, kModeCmyk}) {
    Document d = EmptyDocument(dir.Path(), mode, 9, 5, 10000);
    // Pictures of the right size already hold something: it is all replaced.
    Bitmap c = Filled(9, 5, FormatForMode(mode), 7), m = Filled(9, 5, PixelFormat::Bit8, 9);
    // With no layers and an empty group table, only the start fill is left.
    ComposeView(d, {}, Request(d, 0), ComposeSize::Full, c, m);
    EXPECT_TRUE(test::SamePixels(c, Filled(9, 5, FormatForMode(mode), 255))) << mode;
    EXPECT_TRUE(test::SamePixels(m, Filled(9, 5, PixelFormat::Bit8, 0)));
    // Only the mask is checked at preview size, where it starts at 255 rather than 0.
    ComposeView(d, {}, Request(d, 0), ComposeSize::Preview, c, m);
    EXPECT_TRUE(test::SamePixels(m, Filled(9, 5, PixelFormat::Bit8, 255)));
  }
}

TEST(ViewComposite, OtherColourModesLeaveThePicturesAlone) {
  test::TempDir dir;
  // Colour mode 2 is none of gray, RGB and CMYK, so ComposeView returns false and neither picture
  // changes, not even to the document's 9 x 5 size.
  Document d = EmptyDocument(dir.Path(), 2, 9, 5, 10000);
  Bitmap c = Filled(3, 2, PixelFormat::Bit24, 7), m = Filled(3, 2, PixelFormat::Bit8, 9);
  EXPECT_FALSE(ComposeView(d, {}, Request(d, 0), ComposeSize::Full, c, m));
  EXPECT_TRUE(test::SamePixels(c, Filled(3, 2, PixelFormat::Bit24, 7)));
  EXPECT_TRUE(test::SamePixels(m, Filled(3, 2, PixelFormat::Bit8, 9)));
}

// Where a one-pixel opaque black layer lands on the canvas.
std::pair<int, int> FindBlack(const Bitmap& c) {
  // Scans row by row and tests only each pixel's first byte. It returns the first pixel whose
  // first channel is 0, or -1, -1 if there is none.
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.ScanLine(y)[x * c.BytesPerPixel()] == 0) return {x, y};
  return {-1, -1};
}

TEST(ViewComposite, PreviewPlacementRoundsHalvesToEven) {
  test::TempDir dir;
  // Scale 5000 halves every position, so odd tops and lefts fall on .5 and show the rounding.
  Document d = EmptyDocument(dir.Path(), kModeGray, 40, 40, 5000);
  struct Case {
    int top;
    int64_t x;
    int wantRow, wantCol;
  } cases[] = {{5, 3, 2, 2}, {7, 5, 4, 2}, {6, 9, 3, 4}};
  // Top 5 gives 2.5, so row 2; top 7 gives 3.5, so row 4; x 3 gives 1.5, so column 2; x 5 gives
  // 2.5, so column 2; x 9 gives 4.5, so column 4. Each half goes to the even neighbour.
  for (const auto& k : cases) {
    // Each case works on a copy, so each composition holds just its one layer.
    Document one = d;
    // A 2 x 2 layer scales to one preview pixel.
    AddLayer(one, Filled(2, 2, PixelFormat::Bit8, 0), Filled(2, 2, PixelFormat::Bit8, 255), k.top,
             0);
    Bitmap c, m;
    ComposeView(one, {}, Request(one, 0, {k.x}), ComposeSize::Preview, c, m);
    // FindBlack returns the column first, so the expected pair is wantCol, wantRow.
    EXPECT_EQ(FindBlack(c), std::make_pair(k.wantCol, k.wantRow)) << k.top << " " << k.x;
  }
}

TEST(ViewComposite, DrawnDepthLayerSitsItsMarginFurtherLeft) {
  test::TempDir dir;
  Document d = EmptyDocument(dir.Path(), kModeRgb, 700, 10, 5000);
  AddLayer(d, Filled(4, 4, PixelFormat::Bit24, 0), Filled(4, 4, PixelFormat::Bit8, 255), 2, 500,
           kKindDrawnCurrent);
  EXPECT_EQ(DepthMargin(d.Dpi, d.Layers[0].Depth), 75);
  // The renderer's files: widened by 75 on each side, here one black opaque pixel at column 0.
  Bitmap wide = Filled(154, 4, PixelFormat::Bit24, 255),
         wideMask = Filled(154, 4, PixelFormat::Bit8, 0);
  std::memset(wide.ScanLine(0), 0, 3);
  wideMask.ScanLine(0)[0] = 255;
  // These are the files that the ViewIndex 2 requests for layer 1 below read.
  SaveBmp(wide, DepthViewFile(d.WorkDir, 1, 3));
  SaveBmp(wideMask, DepthViewMaskFile(d.WorkDir, 1, 3));
  Bitmap c, m;
  // With the depth files present, the full view draws them from 500 - 75 = 425, at the layer's top
  // row 2.
  ComposeView(d, {}, Request(d, 2, {500}), ComposeSize::Full, c, m);
  EXPECT_EQ(FindBlack(c), std::make_pair(425, 2));
  // Preview size reads the "xgx" files, placed at Round((500 - 75) x 0.5) = 212 (212.5 to even).
  Bitmap pw = Filled(77, 2, PixelFormat::Bit24, 255), pm = Filled(77, 2, PixelFormat::Bit8, 0);
  std::memset(pw.ScanLine(0), 0, 3);
  pm.ScanLine(0)[0] = 255;
  SaveBmp(pw, DepthPreviewFile(d.WorkDir, 1, 3));
  SaveBmp(pm, DepthPreviewMaskFile(d.WorkDir, 1, 3));
  ComposeView(d, {}, Request(d, 2, {500}), ComposeSize::Preview, c, m);
  EXPECT_EQ(FindBlack(c), std::make_pair(212, 1));
  // Kind 255 is drawn from its ordinary picture at LayerX.
  d.Layers[0].Kind = kKindDrawnStale;
  ComposeView(d, {}, Request(d, 2, {500}), ComposeSize::Full, c, m);
  // Drawn from its own 4 x 4 picture, the black pixel sits at LayerX itself, with no margin.
  EXPECT_EQ(FindBlack(c), std::make_pair(500, 2));
}

TEST(ViewComposite, ProgressMovesBeforeEveryLayer) {
  test::TempDir dir;
  Document d = EmptyDocument(dir.Path(), kModeGray, 10, 10, 10000);
  for (int i = 0; i < 3; ++i)
    AddLayer(d, Filled(2, 2, PixelFormat::Bit8, 0), Filled(2, 2, PixelFormat::Bit8, 255), 0,
             i == 1 ? 5000 : 0);  // the middle layer lies wholly outside
  ViewRequest r = Request(d, 0);
  r.ProgressBase = 60;
  r.ProgressSpan = 40;
  std::vector<int> seen;
  Bitmap c, m;
  ComposeView(d, {}, r, ComposeSize::Full, c, m, [&](int p) { seen.push_back(p); });
  // Progress is reported before each of the three layers, the outside one included, as 60 + 40 x i
  // / 3 rounded: 60, then 73.3 to 73, then 86.7 to 87.
  EXPECT_EQ(seen, (std::vector<int>{60, 73, 87}));
  // With both last arguments zero, the result is the first argument, 10, unchanged.
  EXPECT_EQ(CompositeProgress(10, 13, 0, 0), 10);
}

TEST(ViewComposite, GroupMembersAppearOnlyInTheirViews) {
  test::TempDir dir;
  Document d = EmptyDocument(dir.Path(), kModeGray, 4, 1, 10000);
  // Three members of group 1, each a black pixel in its own column.
  for (int i = 0; i < 3; ++i)
    AddLayer(d, Filled(1, 1, PixelFormat::Bit8, 0), Filled(1, 1, PixelFormat::Bit8, 255), 0, i, 1);
  const CameraGroups groups = BuildCameraGroups(d.Layers, d.LayerCount);
  // Views 1 and 2 show the first member, views 3 and 4 the second, and views 5 to 7 the third.
  const int wantColumn[7] = {0, 0, 1, 1, 2, 2, 2};
  for (int v = 0; v < 7; ++v) {
    Bitmap c, m;
    ComposeView(d, groups, Request(d, v), ComposeSize::Full, c, m);
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(c.ScanLine(0)[x], x == wantColumn[v] ? 0 : 255) << "view " << v + 1;
  }
  // A stale table that does not know the group draws none of its members.
  Bitmap c, m;
  ComposeView(d, CameraGroups{}, Request(d, 0), ComposeSize::Full, c, m);
  EXPECT_TRUE(test::SamePixels(c, Filled(4, 1, PixelFormat::Bit8, 255)));
}

TEST(ViewComposite, MissingWorkFileStopsAfterTheLayersDrawnSoFar) {
  test::TempDir dir;
  Document d = EmptyDocument(dir.Path(), kModeGray, 3, 1, 10000);
  for (int i = 0; i < 3; ++i)
    AddLayer(d, Filled(1, 1, PixelFormat::Bit8, 0), Filled(1, 1, PixelFormat::Bit8, 255), 0, i);
  // Layer 2's picture is removed, so drawing fails there after layer 1 has been drawn.
  std::filesystem::remove(LayerFile(d.WorkDir, 2));
  Bitmap c, m;
  EXPECT_THROW(ComposeView(d, {}, Request(d, 0), ComposeSize::Full, c, m), FileError);
  // The canvas is kept as drawn: layer 1's black pixel and full mask in column 0, while column 1
  // is still white with mask 0.
  EXPECT_EQ(c.ScanLine(0)[0], 0);
  EXPECT_EQ(c.ScanLine(0)[1], 255);
  EXPECT_EQ(m.ScanLine(0)[0], 255);
  EXPECT_EQ(m.ScanLine(0)[1], 0);
}

TEST(ViewComposite, RefusesMismatchedPicturesAndRequests) {
  test::TempDir dir;
  Document d = EmptyDocument(dir.Path(), kModeRgb, 8, 8, 10000);
  AddLayer(d, Filled(4, 4, PixelFormat::Bit24, 0), Filled(4, 4, PixelFormat::Bit8, 255), 0, 0);
  // An alpha 3 wide beside a picture 4 wide is refused at full size, which reads these files.
  SaveBmp(Filled(3, 4, PixelFormat::Bit8, 255), LayerAlphaFile(d.WorkDir, 1));
  Bitmap c, m;
  EXPECT_THROW(ComposeView(d, {}, Request(d, 0), ComposeSize::Full, c, m), FormatError);
  d.LayerBitmaps[0] = Filled(4, 4, PixelFormat::Bit8, 0);  // wrong format for an RGB document
  EXPECT_THROW(ComposeView(d, {}, Request(d, 0), ComposeSize::Preview, c, m), FormatError);
  // Views count from 0 to 6, so 7 is out of range. An empty LayerX list does not match the one
  // layer.
  ViewRequest bad = Request(d, 7);
  EXPECT_THROW(ComposeView(d, {}, bad, ComposeSize::Preview, c, m), PlatformError);
  bad = Request(d, 0);
  bad.LayerX.clear();
  EXPECT_THROW(ComposeView(d, {}, bad, ComposeSize::Preview, c, m), PlatformError);
}

// Positions beyond 16 bits and CMYK pictures wider than 8192 pixels are composed like any other.
TEST(ViewComposite, PicturesBeyondSixteenBitPositions) {
  test::TempDir dir;
  // 40000 columns of 4 CMYK bytes make rows of 160000 bytes, and 33000 is past 32767, the largest
  // signed 16-bit value.
  Document d = EmptyDocument(dir.Path(), kModeCmyk, 40000, 2, 10000);
  AddLayer(d, Filled(3, 1, PixelFormat::Bit32, 0), Filled(3, 1, PixelFormat::Bit8, 255), 1, 0);
  Bitmap c, m;
  ComposeView(d, {}, Request(d, 0, {33000}), ComposeSize::Full, c, m);
  // The 3-wide layer covers columns 33000 to 33002, and its neighbours on each side keep the white
  // fill. The canvas index is 4 x x because each pixel has four bytes.
  for (int x : {32999, 33000, 33002, 33003})
    EXPECT_EQ(c.ScanLine(1)[4 * x], x >= 33000 && x <= 33002 ? 0 : 255) << x;
  // The mask has one byte per pixel, so it is indexed by the column itself.
  EXPECT_EQ(m.ScanLine(1)[33001], 255);
}

TEST(ViewComposite, ThreadsGiveTheSameResultAsOne) {
  test::TempDir dir;
  std::mt19937 rng(7);
  Document d = EmptyDocument(dir.Path(), kModeRgb, 300, 700, 10000);
  for (int i = 0; i < 3; ++i)
    AddLayer(d, test::RandomPicture(rng, 250, 650, PixelFormat::Bit24),
             test::RandomAlpha(rng, 250, 650), 10 * i, 20 * i);
  Bitmap one, oneMask, many, manyMask;
  // A limit of 1 forces one thread and 4 allows more. 0 restores all threads, as the band test
  // below relies on.
  SetWorkerThreadLimit(1);
  ComposeView(d, {}, Request(d, 0), ComposeSize::Full, one, oneMask);
  SetWorkerThreadLimit(4);
  ComposeView(d, {}, Request(d, 0), ComposeSize::Full, many, manyMask);
  SetWorkerThreadLimit(0);
  EXPECT_TRUE(test::SamePixels(one, many));
  EXPECT_TRUE(test::SamePixels(oneMask, manyMask));
}

// Full-size layers are read from their work files by every thread a band of about 256 KiB at a
// time: layers of several bands, reaching past the canvas at the top and the bottom or ending
// inside it, give the reference's pixels in every mode, on one thread and on all of them.
TEST(ViewComposite, LayersOfSeveralBandsMatchTheReference) {
  for (uint16_t mode : {kModeGray, kModeRgb, kModeCmyk})
    for (int threads : {1, 0}) {
      SetWorkerThreadLimit(threads);
      test::TempDir dir;
      std::mt19937 rng(mode);
      const PixelFormat f = FormatForMode(mode);
      const int w = 2000;
      // Rows in one band are 256 KiB over the row stride: 131 rows when a gray row takes its 2000
      // bytes.
      const int bandRows = static_cast<int>((size_t{256} << 10) / Bitmap::StrideFor(w, f));
      const int h = 1017;
      // The canvas is 617 rows high, so the first layer, 1017 rows at top -150, reaches 150 rows
      // above it and 250 rows below.
      Document d = EmptyDocument(dir.Path(), mode, w, h - 400, 10000);
      AddLayer(d, test::RandomPicture(rng, w, h, f), test::RandomAlpha(rng, w, h), -150, 0);
      // The second layer is five rows taller than a band and starts at row bandRows - 3, so it
      // spans two bands and ends inside the canvas.
      AddLayer(d, test::RandomPicture(rng, w - 100, bandRows + 5, f),
               test::RandomAlpha(rng, w - 100, bandRows + 5), bandRows - 3, 0);
      // Lefts -20 and 130: the first layer reaches past the left edge, and the second, 1900 wide,
      // ends at 2030, past the right edge.
      const std::vector<int64_t> x = {-20, 130};
      Bitmap got, gotMask;
      ASSERT_TRUE(ComposeView(d, {}, Request(d, 0, x), ComposeSize::Full, got, gotMask));
      Bitmap want = Filled(d.ImageWidth, d.ImageHeight, f, 255);
      Bitmap wantMask = Filled(d.ImageWidth, d.ImageHeight, PixelFormat::Bit8, 0);
      for (int i = 0; i < d.LayerCount; ++i)
        test::ReferenceBlend(want, wantMask, LoadBmp(LayerFile(d.WorkDir, i + 1)),
                             LoadBmp(LayerAlphaFile(d.WorkDir, i + 1)), x[i], d.Layers[i].Top);
      EXPECT_TRUE(test::SamePixels(got, want)) << ModeName(mode) << threads;
      EXPECT_TRUE(test::SamePixels(gotMask, wantMask)) << ModeName(mode) << threads;
      SetWorkerThreadLimit(0);
    }
}

}  // namespace
}  // namespace lentora
