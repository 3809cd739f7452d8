/*
 * Checks the dot mask built from a sheet whose values are fixed-point at 10000 per unit.
 * ComputeDotMask turns size, dpi and the two lens pitches into lens counts, picture size, pitches
 * in millionths of a pixel, a dot diameter and two sets of column and row offsets. DrawDotMask
 * paints discs from that geometry into an 8-bit picture, SaveDotMask writes it as a BMP with its
 * resolution, and SetBmpDpi rewrites that resolution.
 */
#include "output/dot_mask.h"

#include <gtest/gtest.h>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::ReadAll;
using test::RunCommand;
using test::TempDir;

uint32_t U32LE(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
         uint32_t{b.at(at + 3)} << 24;
}

// The window's defaults: 600 dpi, 2 x 2 cm, X LPI 47.56, Y LPI 81.86.
constexpr DotMaskSheet kDefaultSheet{
    .WidthCm = 20000, .HeightCm = 20000, .Dpi = 6000000, .XLpi = 475600, .YLpi = 818600};

DotMaskGeometry Defaults() {
  return ComputeDotMask(kDefaultSheet);
}

// The numbers follow from 600 / 47.56 = 12.615643 and 600 / 81.86 = 7.329587 pixels per lens: 2 cm
// holds 37.45 lenses across, giving NX 37 and W = 37 × 12.6156 = 466.8 → 467, and 64.46 down,
// giving NY 64 and H = 64 × 7.3296 = 469.1 → 469.
TEST(DotMask, GeometryOfTheDefaults) {
  const DotMaskGeometry g = Defaults();
  EXPECT_EQ(g.NX, 37);
  EXPECT_EQ(g.W, 467);
  EXPECT_EQ(g.NY, 64);
  EXPECT_EQ(g.H, 469);
  EXPECT_EQ(g.PX, 12615643);
  EXPECT_EQ(g.PY, 7329587);
  EXPECT_EQ(g.D, 8);
  EXPECT_EQ(g.Columns, 38);
  EXPECT_EQ(g.Rows, 64);
  using V = std::vector<int32_t>;
  // A offsets match i times the pitch, rounded (0, 12.6, 25.2, 37.8); B offsets match (i + 0.5)
  // times it (6.3, 18.9, 31.5, 44.2).
  EXPECT_EQ(V(g.LeftA.begin(), g.LeftA.begin() + 4), (V{0, 13, 25, 38}));
  EXPECT_EQ(V(g.LeftB.begin(), g.LeftB.begin() + 4), (V{6, 19, 32, 44}));
  EXPECT_EQ(V(g.TopA.begin(), g.TopA.begin() + 4), (V{0, 7, 15, 22}));
  EXPECT_EQ(V(g.TopB.begin(), g.TopB.begin() + 4), (V{4, 11, 18, 26}));
  EXPECT_EQ(g.LeftA.back(), 467);  // outside the picture
}

// A single disc, with the B offsets put far outside; for each diameter its black pixels must fill
// exactly a d by d box from (3, 5).
TEST(DotMask, EachDiscFillsItsBox) {
  for (int d : {1, 2, 5, 8, 13}) {
    DotMaskGeometry g;
    g.W = 30;
    g.H = 30;
    g.D = d;
    g.Columns = 1;
    g.Rows = 1;
    g.LeftA = {3};
    g.TopA = {5};
    g.LeftB = {-100};
    g.TopB = {-100};
    const Bitmap m = DrawDotMask(g);
    int minX = 99, maxX = -1, minY = 99, maxY = -1, black = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const uint8_t v = m.ScanLine(y)[x];
        ASSERT_TRUE(v == 0 || v == 255);
        if (v == 0) {
          ++black;
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
          // Round: mirrored in both directions.
          EXPECT_EQ(m.ScanLine(y)[2 * 3 + d - 1 - x], 0) << d;
          EXPECT_EQ(m.ScanLine(2 * 5 + d - 1 - y)[x], 0) << d;
        }
      }
    EXPECT_EQ(minX, 3) << d;
    EXPECT_EQ(maxX, 3 + d - 1) << d;
    EXPECT_EQ(minY, 5) << d;
    EXPECT_EQ(maxY, 5 + d - 1) << d;
    if (d >= 5) {
      EXPECT_LT(black, d * d) << d;  // a disc, not its box
    }
  }
}

TEST(DotMask, SavedMaskCarriesItsResolution) {
  TempDir dir;
  const std::string path = dir.File("ydmask.bmp");
  SaveDotMask(path, kDefaultSheet);
  const auto f = ReadAll(path);
  // Offsets 38 and 42 are the BMP header's horizontal and vertical pixels per metre: 60000 /
  // 2.5406 = 23616.47 gives 23616.
  EXPECT_EQ(U32LE(f, 38), 23616u);
  EXPECT_EQ(U32LE(f, 42), 23616u);
  const Bitmap m = LoadBmp(path);
  EXPECT_EQ(m.Width(), 467);
  EXPECT_EQ(m.Height(), 469);
  EXPECT_EQ(m.Format(), PixelFormat::Bit8);
  EXPECT_EQ(m.ScanLine(0)[0], 255);  // the disc at (0, 0) leaves its box corner white
  EXPECT_EQ(m.ScanLine(3)[0], 0);    // but reaches the box's left edge
  EXPECT_EQ(m.ScanLine(0)[3], 0);    // and its top edge
  int status = -1;
  // An outside tool reads the file; its resolution times 2.54 must give back 600 dpi.
  const std::string id =
      RunCommand("identify -format '%w %h %[fx:round(resolution.x*2.54)]' " + path, &status);
  EXPECT_EQ(status, 0) << id;
  EXPECT_EQ(id, "467 469 600");

  // SetBmpDpi changes the two resolution fields and nothing else.
  SetBmpDpi(path, 720);
  const auto g = ReadAll(path);
  ASSERT_EQ(g.size(), f.size());
  EXPECT_EQ(U32LE(g, 38), 28340u);  // 72000 / 2.5406 = 28339.8
  EXPECT_EQ(U32LE(g, 42), 28340u);
  for (size_t i = 0; i < f.size(); ++i)
    if (i < 38 || i >= 46) {
      ASSERT_EQ(g[i], f[i]) << i;
    }

  // Four bytes are shorter than the header, and a missing file cannot be opened.
  test::WriteAll(dir.File("short.bmp"), {'B', 'M', 0, 0});
  EXPECT_THROW(SetBmpDpi(dir.File("short.bmp"), 600), ReadBeyondEndError);
  EXPECT_THROW(SetBmpDpi(dir.File("none.bmp"), 600), FileError);
}

// Each case changes one default field; a width of 10, a thousandth of a centimetre, holds no whole
// lens.
TEST(DotMask, RefusesImpossibleSettings) {
  const struct {
    const char* what;
    void (*change)(DotMaskSheet&);
  } cases[] = {
      {"zero dpi", [](DotMaskSheet& s) { s.Dpi = 0; }},
      {"zero X LPI", [](DotMaskSheet& s) { s.XLpi = 0; }},
      {"zero Y LPI", [](DotMaskSheet& s) { s.YLpi = 0; }},
      {"zero width", [](DotMaskSheet& s) { s.WidthCm = 0; }},
      {"no lens across", [](DotMaskSheet& s) { s.WidthCm = 10; }},
  };
  for (const auto& c : cases) {
    DotMaskSheet sheet = kDefaultSheet;
    c.change(sheet);
    EXPECT_THROW(ComputeDotMask(sheet), PlatformError) << c.what;
  }
}

}  // namespace
}  // namespace lentora
