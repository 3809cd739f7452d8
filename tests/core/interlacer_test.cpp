/*
 * Tests the interlacer, which turns seven view files into one TIFF for printing under a lenticular
 * sheet. ComputeInterlaceGeometry takes the view size and the print's DPI, LPI, size in inches and
 * vertical compression and returns the output size, lens count, band height and fixed-point steps.
 * BuildInterlaceColumns turns that geometry into per-column tables of view, fraction and source
 * column. InterlaceViewsToTiff reads the views in bands, writes the TIFF and reports progress. The
 * tests check worked figures, edge cases and refusals, and compare real output with an independent
 * computation, across thread counts and against tiffinfo.
 */
#include "output/interlacer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "output/plain_tiff.h"
#include "platform/errors.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::ReadAll;
using test::RunCommand;
using test::TempDir;

// Fixed holds four decimal places, rounded half away from zero: F(42.4775) is 424775 and F(-0.5)
// is -5000; the added half also absorbs the binary error in v * 10000.
constexpr Fixed F(double v) {
  return static_cast<Fixed>(v * 10000 + (v >= 0 ? 0.5 : -0.5));
}

// Steps are ratios scaled by 10^7. Lenses 3.937 x 42.4775 = 167.2 gives 167; W = 167 x 720 /
// 42.4775 = 2830.7 gives 2831; H = 3.937 x 720 = 2834.6, truncated to 2834; RowStep = 1200 x 10^7
// / 2834; ViewStep = 7 x 42.4775 / 720 x 10^7.
TEST(InterlacerGeometry, WorkedExample) {
  // LPI 42.4775 at 720 DPI, 10 cm square (3.9370 in), views of 1200 x 1200.
  const InterlaceGeometry g = ComputeInterlaceGeometry(
      1200, 1200, {.Dpi = F(720), .Lpi = F(42.4775), .WidthIn = F(3.937), .HeightIn = F(3.937)});
  EXPECT_EQ(g.Lenses, 167);
  EXPECT_EQ(g.W, 2831);
  EXPECT_EQ(g.H, 2834);
  EXPECT_EQ(g.Band, 119);
  EXPECT_EQ(g.RowStep, 4234298);
  EXPECT_EQ(g.ColStep, 4238785);
  EXPECT_EQ(g.ViewStep, 4129757);
  EXPECT_EQ(g.YRes, F(720));
  // View is floor(x x ViewStep / 10^7) mod 7, and Frac is the remainder in thousandths: column 3
  // gives 12389271, so view 1 and fraction 238.9, rounded to 239.
  const InterlaceColumns c = BuildInterlaceColumns(g);
  const int view[] = {0, 0, 0, 1, 1, 2, 2, 2};
  const int frac[] = {0, 413, 826, 239, 652, 65, 478, 891};
  const int sx[] = {0, 0, 0, 1, 1, 2, 2, 2};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(c.View[x], view[x]) << x;
    EXPECT_EQ(c.Frac[x], frac[x]) << x;
    EXPECT_EQ(c.SourceX[x], sx[x]) << x;
  }
  // Column 17: 17 x 4129757 = 70205869, so 7 mod 7 = 0 and fraction 20.6, rounded to 21.
  EXPECT_EQ(c.View[17], 0);
  EXPECT_EQ(c.Frac[17], 21);
  EXPECT_EQ(c.View[2830], 6);
  EXPECT_EQ(c.SourceX[2830], 1199);
  // The table has one entry past the last column, W, and it holds the last view, 6, so the last
  // real column can still look one column ahead.
  EXPECT_EQ(c.View[2831], 6);
  EXPECT_EQ(InterlaceSourceRow(g, 2833), 1199);
}

// Figures that pin the table rules where the steps are exact, round to a boundary, or are capped.
TEST(InterlacerGeometry, EdgeCases) {
  {  // "(Auto)": seven columns per lens, no fractions, item x mod 7.
    const auto g = ComputeInterlaceGeometry(
        1000, 800,
        {.Dpi = 7 * F(42.4775), .Lpi = F(42.4775), .WidthIn = F(3.937), .HeightIn = F(2.0)});
    // With DPI exactly 7 x LPI, each lens is seven whole columns and ViewStep is one view.
    EXPECT_EQ(g.W, 7 * g.Lenses);
    EXPECT_EQ(g.ViewStep, kRatioOne);
    const auto c = BuildInterlaceColumns(g);
    for (int x = 0; x < g.W; ++x) {
      ASSERT_EQ(c.View[x], x % 7) << x;
      ASSERT_EQ(c.Frac[x], 0) << x;
    }
  }
  {  // 14 x LPI: two columns per view share, the odd one half way into it.
    const auto g = ComputeInterlaceGeometry(
        1000, 800, {.Dpi = 14 * F(50), .Lpi = F(50), .WidthIn = F(2), .HeightIn = F(2)});
    // At 14 x LPI a column is half a view, so odd columns carry Frac 500.
    EXPECT_EQ(g.ViewStep, kRatioOne / 2);
    const auto c = BuildInterlaceColumns(g);
    for (int x = 0; x < 40; ++x) {
      EXPECT_EQ(c.View[x], (x / 2) % 7) << x;
      EXPECT_EQ(c.Frac[x], x % 2 ? 500 : 0) << x;
    }
  }
  // Lenses round half to even: 100.5 -> 100, 101.5 -> 102.
  const InterlacePrint inch{.Dpi = F(300), .Lpi = F(50), .WidthIn = F(1), .HeightIn = F(1)};
  InterlacePrint wide = inch;
  wide.WidthIn = F(2.01);
  EXPECT_EQ(ComputeInterlaceGeometry(100, 100, wide).Lenses, 100);
  wide.WidthIn = F(2.03);
  EXPECT_EQ(ComputeInterlaceGeometry(100, 100, wide).Lenses, 102);
  {  // Vertical compression 4: a quarter of the rows, a quarter of the Y resolution.
    const auto g = ComputeInterlaceGeometry(
        100, 100,
        {.Dpi = F(720), .Lpi = F(60), .WidthIn = F(1), .HeightIn = F(3.3333), .VCompress = 4});
    // H is truncated, not rounded, so 599.994 gives 599, and YRes is DPI / VCompress.
    EXPECT_EQ(g.H, 599);  // 3.3333 x 720 / 4 = 599.994
    EXPECT_EQ(g.YRes, F(180));
    // 100 / 3 = 33.3333 inches, held as 333333.
    EXPECT_EQ(ComputeInterlaceGeometry(
                  100, 100,
                  {.Dpi = F(100), .Lpi = F(60), .WidthIn = F(1), .HeightIn = F(1), .VCompress = 3})
                  .YRes,
              333333);
  }
  // Bands: 3000 wide -> 47 rows; a view lower than that is one band; very wide views still
  // get bands of one row.
  EXPECT_EQ(ComputeInterlaceGeometry(3000, 1000, inch).Band, 47);
  // The band shrinks as the view widens (1200 gives 119, 3000 gives 47). It is capped at the view
  // height and never drops below one row.
  EXPECT_EQ(ComputeInterlaceGeometry(3000, 40, inch).Band, 40);
  EXPECT_EQ(ComputeInterlaceGeometry(150000, 10, inch).Band, 1);
  {  // The rounding of the steps can carry the last row and column past the view: clamped.
    const auto g = ComputeInterlaceGeometry(
        1, 1, {.Dpi = F(10000), .Lpi = F(10000), .WidthIn = F(1.0001), .HeightIn = F(1.0001)});
    // RowStep 10^7 / 10001 = 999.9 rounds up to 1000, so row 10000 maps to 10000 x 1000 / 10^7 =
    // row 1 of a one-row view; it must clamp to 0.
    EXPECT_EQ(g.W, 10001);
    EXPECT_EQ(g.H, 10001);
    EXPECT_EQ(g.RowStep, 1000);
    EXPECT_EQ(InterlaceSourceRow(g, 10000), 0);
    EXPECT_EQ(BuildInterlaceColumns(g).SourceX[10000], 0);
  }
  {  // A Frac of 1000: 0.9999 of a view per column.
    const auto g = ComputeInterlaceGeometry(
        100, 100, {.Dpi = F(7000), .Lpi = F(999.9), .WidthIn = F(0.01), .HeightIn = F(1)});
    const auto c = BuildInterlaceColumns(g);
    // ViewStep 7 x 999.9 / 7000 = 0.9999 of a view. Column 1's fraction 999.9 thousandths rounds
    // to 1000, so every row of it takes the next view.
    EXPECT_EQ(g.ViewStep, 9999000);
    EXPECT_EQ(c.Frac[1], 1000);
  }
}

// Each case must throw PlatformError. "Less than a lens" is 0.005 x 50 = 0.25 lenses, rounding to
// 0; "less than a row" is 0.05 x 300 / 16 = 0.94 rows, truncating to 0.
TEST(InterlacerGeometry, RefusesImpossibleParameters) {
  struct Case {
    const char* what;
    int32_t w, h;
    uint8_t vc;
    Fixed dpi, lpi, widthIn, heightIn;
  } cases[] = {
      {"zero width", 100, 100, 1, F(300), F(50), 0, F(1)},
      {"zero height", 100, 100, 1, F(300), F(50), F(1), 0},
      {"zero dpi", 100, 100, 1, 0, F(50), F(1), F(1)},
      {"zero lpi", 100, 100, 1, F(300), 0, F(1), F(1)},
      {"zero compression", 100, 100, 0, F(300), F(50), F(1), F(1)},
      {"view of width 0", 0, 100, 1, F(300), F(50), F(1), F(1)},
      {"less than a lens", 100, 100, 1, F(300), F(50), F(0.005), F(1)},
      {"less than a row", 100, 100, 16, F(300), F(50), F(1), F(0.05)},
      {"huge", 100, 100, 1, F(10000), F(50), F(1000), F(1)},
  };
  for (const auto& c : cases)
    EXPECT_THROW(ComputeInterlaceGeometry(c.w, c.h,
                                          {.Dpi = c.dpi,
                                           .Lpi = c.lpi,
                                           .WidthIn = c.widthIn,
                                           .HeightIn = c.heightIn,
                                           .VCompress = c.vc}),
                 PlatformError)
        << c.what;
}

// A print too large for 64-bit figures is refused with its true size: a height of 10^19 rows
// once came out negative, and 2^64 + 400 lenses came out as 400 and made a picture.
TEST(InterlacerGeometry, TooLargeGivesTheTrueFigures) {
  struct Case {
    const char* what;
    Fixed dpi, lpi, widthIn, heightIn;
    std::string message;
  } cases[] = {
      {"rows beyond 2^63", F(100000), F(50), F(1), Fixed{1'000'000'000'000'000'000},
       "The output picture is too large (100000 x 10000000000000000000 pixels)."},
      {"lenses beyond 2^64", F(100000), F(40000), (Fixed{1} << 62) + 100, F(0.01),
       "The output picture is too large (18446744073709552016 lenses across)."},
      {"too wide within 64 bits", F(100000), F(50), F(65.536), F(0.01),
       "The output picture is too large (6554000 x 1000 pixels)."},
      // At 1 DPI a picture 100 columns wide, each column crossing 14,000,000,000,000 views.
      {"column step beyond 2^63", F(1), F(2'000'000'000'000), F(100), F(1000),
       "The LPI is too large for the output resolution (14000000000000 views per output column)."},
  };
  // The messages carry the exact figures. 10^14 in x 100000 DPI gives 10^19 rows. (2^62 + 100) /
  // 10^4 in x 40000 LPI gives 2^64 + 400 lenses. 65.536 x 50 = 3276.8 rounds to 3277 lenses, and
  // 3277 x 100000 / 50 = 6554000 columns. 7 x 2 x 10^12 / 1 gives 1.4 x 10^13 views per column.
  for (const Case& c : cases) {
    try {
      ComputeInterlaceGeometry(
          100, 100, {.Dpi = c.dpi, .Lpi = c.lpi, .WidthIn = c.widthIn, .HeightIn = c.heightIn});
      ADD_FAILURE() << c.what << ": no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

// Seven views of random bytes, written as view files; list item i is view 7 - i.
struct ViewSet {
  std::vector<Bitmap> bitmaps;  // by list item
  std::vector<std::string> files;
};

// The same seed gives the same bytes, so two calls with one seed give identical views. widthOfLast
// changes only list item 6, written as view file 1, to make a zero or unequal width.
ViewSet MakeViews(const TempDir& dir, int w, int h, PixelFormat f, unsigned seed,
                  int widthOfLast = -1) {
  std::mt19937 rng(seed);
  ViewSet v;
  for (int i = 0; i < 7; ++i) {
    Bitmap b(i == 6 && widthOfLast >= 0 ? widthOfLast : w, h, f);
    for (int y = 0; y < h; ++y)
      for (int k = 0; k < b.Width() * b.BytesPerPixel(); ++k)
        b.ScanLine(y)[k] = static_cast<uint8_t>(rng());
    // Item i is written under the name ending in 7 - i, so the files run from view 7 down to view
    // 1 in list order.
    const std::string name = dir.File("vwd00" + std::to_string(7 - i) + ".gjs");
    WriteViewBitmap(b, name, F(300), F(300));
    v.bitmaps.push_back(std::move(b));
    v.files.push_back(name);
  }
  return v;
}

// The output computed straight from the rules, without the interlacer's tables or bands: a
// column with fraction f takes the next column's item in row y exactly when floor((y+1) f / 1000)
// passes floor(y f / 1000), which is what the running accumulator does.
Bitmap Expected(const ViewSet& v, int w, int h, Fixed dpi, Fixed lpi, Fixed widthIn, Fixed heightIn,
                int vc) {
  // Everything is recomputed here in long double and llrint, independent of the interlacer's
  // integer arithmetic, so a shared mistake in the fixed-point code would not pass unnoticed.
  const int s = v.bitmaps[0].BytesPerPixel();
  const long double D = dpi / 1e4L, L = lpi / 1e4L;
  const int64_t lenses = std::llrint(static_cast<double>(widthIn / 1e4L * L));
  const int W = static_cast<int>(std::llrint(static_cast<double>(lenses * D / L)));
  // The cast truncates, matching the geometry's rule that H is never rounded up.
  const int H = static_cast<int>(heightIn / 1e4L * D / vc);
  const int64_t rowStep = std::llrint(static_cast<double>(h * 1e7L / H));
  const int64_t colStep = std::llrint(static_cast<double>(w * 1e7L / W));
  const int64_t viewStep = std::llrint(static_cast<double>(7 * L / D * 1e7L));
  // Column W, one past the end, reads as view 6, the same as the interlacer's extra table entry.
  auto viewOf = [&](int x) { return x == W ? 6 : static_cast<int>((x * viewStep / 10000000) % 7); };
  Bitmap out(W, H, s == 3 ? PixelFormat::Bit24 : s == 1 ? PixelFormat::Bit8 : PixelFormat::Bit32);
  for (int x = 0; x < W; ++x) {
    const int64_t f = std::llrint((x * viewStep % 10000000) / 10000.0);
    const int sx = std::min<int64_t>(x * colStep / 10000000, w - 1);
    for (int y = 0; y < H; ++y) {
      const int sy = std::min<int64_t>(y * rowStep / 10000000, h - 1);
      // Going from row y to row y + 1 takes the next column's view exactly when floor(y x f /
      // 1000) steps up. With f = 500, row 0 stays and row 1 moves (2 x 500 / 1000 = 1), so odd
      // rows take the next view.
      const bool next = (y + 1) * f / 1000 > y * f / 1000;
      const int item = next ? viewOf(x + 1) : viewOf(x);
      const uint8_t* p = v.bitmaps[item].ScanLine(sy) + sx * s;
      uint8_t* o = out.ScanLine(y) + x * s;
      // Four-sample output is compared as 255 minus each view byte, as the TIFF read back holds
      // it; other formats are compared unchanged.
      for (int k = 0; k < s; ++k) o[k] = s == 4 ? 255 - p[k] : p[k];
    }
  }
  return out;
}

// An ASSERT failure here only leaves this helper, but the test is still marked failed. Stopping at
// the first differing byte keeps the report short.
void ExpectSamePixels(const Bitmap& got, const Bitmap& want) {
  ASSERT_EQ(got.Width(), want.Width());
  ASSERT_EQ(got.Height(), want.Height());
  ASSERT_EQ(got.Format(), want.Format());
  for (int y = 0; y < got.Height(); ++y)
    for (int i = 0; i < got.Width() * got.BytesPerPixel(); ++i)
      ASSERT_EQ(got.ScanLine(y)[i], want.ScanLine(y)[i]) << "row " << y << " byte " << i;
}

// Each case sets the sample format, the document mode passed as PsdMode (1 gray, 3 RGB, 4 CMYK),
// the view size and the print.
TEST(Interlacer, OutputMatchesAnIndependentComputation) {
  struct Case {
    const char* what;
    PixelFormat f;
    uint16_t mode;
    int w, h;
    Fixed dpi, lpi, widthIn, heightIn;
    uint8_t vc;
  } cases[] = {
      // Several bands (3000 wide: 47 rows each), upsampled rows, fractional columns.
      {"gray bands", PixelFormat::Bit8, 1, 3000, 100, F(300), F(40.33), F(1.3), F(0.5), 1},
      // Few output rows from a tall view: rows sample bands 0, 1, 2, 4, 5, 7 (3 and 6 skipped).
      {"gray skipped bands", PixelFormat::Bit8, 1, 3000, 400, F(300), F(40.33), F(0.3), F(0.02), 1},
      {"rgb auto", PixelFormat::Bit24, 3, 61, 37, 7 * F(42.4775), F(42.4775), F(0.5), F(0.4), 1},
      {"rgb compressed", PixelFormat::Bit24, 3, 50, 90, F(720), F(60.1), F(0.3), F(0.3), 3},
      {"cmyk", PixelFormat::Bit32, 4, 40, 30, F(600), F(75.55), F(0.2), F(0.1), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const ViewSet v = MakeViews(dir, c.w, c.h, c.f, 7);
    const std::string out = dir.File("out.tif");
    InterlaceViewsToTiff({.Views = v.files,
                          .OutFile = out,
                          .Print = {.Dpi = c.dpi,
                                    .Lpi = c.lpi,
                                    .WidthIn = c.widthIn,
                                    .HeightIn = c.heightIn,
                                    .VCompress = c.vc},
                          .PsdMode = c.mode});
    Bitmap got;
    ASSERT_TRUE(LoadTiffAsBitmap(out, got));
    // The loader turns 3 samples into blue, green, red; compare in file order.
    if (c.f == PixelFormat::Bit24)
      for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
          std::swap(got.ScanLine(y)[3 * x], got.ScanLine(y)[3 * x + 2]);
    // Expected reads the views, so a swapped copy is made; v itself stays as written to disk.
    ViewSet fileOrder = v;
    if (c.f == PixelFormat::Bit24)
      for (auto& b : fileOrder.bitmaps)
        for (int y = 0; y < b.Height(); ++y)
          for (int x = 0; x < b.Width(); ++x)
            std::swap(b.ScanLine(y)[3 * x], b.ScanLine(y)[3 * x + 2]);
    ExpectSamePixels(got, Expected(fileOrder, c.w, c.h, c.dpi, c.lpi, c.widthIn, c.heightIn, c.vc));
  }
}

TEST(Interlacer, ThreadCountDoesNotChangeTheOutput) {
  TempDir dir;
  const ViewSet v = MakeViews(dir, 700, 200, PixelFormat::Bit24, 3);
  std::vector<uint8_t> first;
  // Each thread count writes its own file; every output is compared byte for byte with the first,
  // once the time bytes are blanked.
  for (int threads : {1, 2, 3, 4, 7}) {
    const std::string out = dir.File("t" + std::to_string(threads) + ".tif");
    InterlaceViewsToTiff(
        {.Views = v.files,
         .OutFile = out,
         .Print = {.Dpi = F(720), .Lpi = F(51.3), .WidthIn = F(3.1), .HeightIn = F(0.9)},
         .PsdMode = 3,
         .Threads = threads});
    auto bytes = ReadAll(out);
    // The DateTime text may differ by a second between runs.
    std::fill(bytes.begin() + 300, bytes.begin() + 320, 0);
    if (first.empty())
      first = bytes;
    else
      EXPECT_TRUE(bytes == first) << threads << " threads";
  }
  // The picture is 2232 x 648 RGB pixels, so the comparison covers several bands of real data, not
  // just headers.
  EXPECT_GT(first.size(), 1000000u);
}

TEST(Interlacer, RealOutputPassesTiffinfoAndReportsProgress) {
  TempDir dir;
  const ViewSet v = MakeViews(dir, 120, 80, PixelFormat::Bit32, 5);
  std::vector<int> progress;
  int pumps = 0;
  InterlaceCallbacks cb{[&](int p) { progress.push_back(p); }, [&] { ++pumps; }};
  const std::string out = dir.File("out.tif");
  InterlaceViewsToTiff({.Views = v.files,
                        .OutFile = out,
                        .Print = {.Dpi = F(720),
                                  .Lpi = F(42.4775),
                                  .WidthIn = F(3.937),
                                  .HeightIn = F(1.9685),
                                  .VCompress = 4},
                        .PsdMode = 4},
                       cb);
  int status = -1;
  const std::string info = RunCommand("tiffinfo " + out + " 2>&1", &status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
  // 2831 columns is the worked example's width; 1.9685 x 720 / 4 = 354.3 truncates to 354 rows, at
  // 720 by 180 DPI. "separated" is TIFF's name for CMYK.
  EXPECT_NE(info.find("Image Width: 2831 Image Length: 354"), std::string::npos) << info;
  EXPECT_NE(info.find("Resolution: 720, 180 pixels/inch"), std::string::npos) << info;
  EXPECT_NE(info.find("separated"), std::string::npos) << info;
  // pumps counts calls to the second callback, expected three times. Progress climbs in percent to
  // 100 and then reports 0, so only the entries before the last must be sorted.
  EXPECT_EQ(pumps, 3);
  ASSERT_GE(progress.size(), 10u);
  const std::vector<int> head(progress.begin(), progress.begin() + 8);
  EXPECT_EQ(head, (std::vector<int>{3, 6, 9, 11, 14, 17, 20, 25}));
  EXPECT_EQ(progress[progress.size() - 3], 98);
  EXPECT_EQ(progress[progress.size() - 2], 100);
  EXPECT_EQ(progress.back(), 0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
}

// Whatever stood under the output's name is replaced by the picture and left alone otherwise: a
// file that a reader still holds keeps its old bytes for it, and a link stays a link and the file
// it leads to is the one replaced. A named pipe is not a file to replace: it is refused, neither
// opened nor waited on, and stays.
TEST(Interlacer, ReplacesWhatStoodUnderTheNameAndTouchesNothingElse) {
  // The output made under a fresh name is the reference picture; each later case must produce the
  // same bytes apart from the time.
  TempDir dir;
  const ViewSet v = MakeViews(dir, 40, 30, PixelFormat::Bit24, 11);
  const InterlacePrint print{.Dpi = F(300), .Lpi = F(40.33), .WidthIn = F(0.5), .HeightIn = F(0.2)};
  const std::string fresh = dir.File("fresh.tif");
  InterlaceViewsToTiff({.Views = v.files, .OutFile = fresh, .Print = print, .PsdMode = 3});
  auto picture = [](std::vector<uint8_t> bytes) {
    std::fill(bytes.begin() + 300, bytes.begin() + 320, 0);  // the DateTime text
    return bytes;
  };
  const std::vector<uint8_t> want = picture(ReadAll(fresh));
  const std::string elsewhere = dir.File("elsewhere.bin");
  test::WriteAll(elsewhere, {4, 5, 6});
  for (const char* what : {"file", "link", "pipe"}) {
    SCOPED_TRACE(what);
    const std::string out = dir.File(std::string("out-") + what + ".tif");
    // A reader holding the old file open must still read {1, 2, 3} afterwards. The picture
    // therefore reaches the name as a new file rather than being written into the old one.
    std::FILE* held = nullptr;
    if (std::string(what) == "file") {
      test::WriteAll(out, {1, 2, 3});
      held = std::fopen(out.c_str(), "rb");
      ASSERT_NE(held, nullptr);
    } else if (std::string(what) == "link") {
      // The link leads to elsewhere.bin; afterwards the link must remain and elsewhere.bin must
      // hold the picture.
      std::filesystem::create_symlink(elsewhere, out);
    } else {
      ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
    }
    if (std::string(what) == "pipe") {
      // Reaching EXPECT_THROW at all shows the writer did not block opening the FIFO, which would
      // wait for a reader.
      EXPECT_THROW(
          InterlaceViewsToTiff({.Views = v.files, .OutFile = out, .Print = print, .PsdMode = 3}),
          FileError);
      EXPECT_TRUE(std::filesystem::is_fifo(out));
      continue;
    }
    InterlaceViewsToTiff({.Views = v.files, .OutFile = out, .Print = print, .PsdMode = 3});
    if (std::string(what) == "link") {
      EXPECT_TRUE(std::filesystem::is_symlink(out));
      EXPECT_EQ(picture(ReadAll(elsewhere)), want);
    } else {
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(out)));
    }
    EXPECT_EQ(picture(ReadAll(out)), want);
    if (held) {
      uint8_t old[4] = {};
      // fread reports 3 bytes, so the held file keeps its old three-byte content and length.
      EXPECT_EQ(std::fread(old, 1, 4, held), 3u);
      EXPECT_EQ(std::vector<uint8_t>(old, old + 3), (std::vector<uint8_t>{1, 2, 3}));
      std::fclose(held);
    }
  }
}

// Each refusal must throw PlatformError before out.tif is touched.
TEST(Interlacer, BadInputEndsBeforeTheOutputIsTouched) {
  TempDir dir;
  const ViewSet v = MakeViews(dir, 30, 20, PixelFormat::Bit24, 9);
  const std::string out = dir.File("out.tif");
  test::WriteAll(out, {1, 2, 3});  // a previous output that must survive
  auto expectRefused = [&](const std::vector<std::string>& views, uint8_t vc, Fixed dpi, Fixed lpi,
                           Fixed wi, Fixed hi, uint16_t mode, const char* what) {
    EXPECT_THROW(
        InterlaceViewsToTiff(
            {.Views = views,
             .OutFile = out,
             .Print = {.Dpi = dpi, .Lpi = lpi, .WidthIn = wi, .HeightIn = hi, .VCompress = vc},
             .PsdMode = mode}),
        PlatformError)
        << what;
    EXPECT_EQ(ReadAll(out), (std::vector<uint8_t>{1, 2, 3})) << what;
    // Seven views plus out.tif make 8 entries; a ninth would be a leftover temporary output.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 8) << what;
  };
  expectRefused(v.files, 1, F(300), F(50), 0, F(1), 3, "zero width");
  expectRefused(v.files, 1, F(300), F(50), F(1), 0, 3, "zero height");
  expectRefused(v.files, 1, 0, F(50), F(1), F(1), 3, "zero dpi");
  expectRefused(v.files, 1, F(300), 0, F(1), F(1), 3, "zero lpi");
  expectRefused(v.files, 0, F(300), F(50), F(1), F(1), 3, "compression 0");
  expectRefused({v.files.begin(), v.files.begin() + 6}, 1, F(300), F(50), F(1), F(1), 3,
                "six views");
  expectRefused(v.files, 1, F(300), F(50), F(1), F(1), 1, "RGB views for a Gray document");
  auto missing = v.files;
  missing[3] = dir.File("nothing.gjs");
  expectRefused(missing, 1, F(300), F(50), F(1), F(1), 3, "missing view");

  // These sets go in another folder so the count of 8 in dir stays true. Each set overwrites the
  // same seven names there.
  TempDir other;
  const ViewSet zero = MakeViews(other, 30, 20, PixelFormat::Bit24, 9, 0);
  expectRefused(zero.files, 1, F(300), F(50), F(1), F(1), 3, "view of width 0");
  const ViewSet narrow = MakeViews(other, 30, 20, PixelFormat::Bit24, 9, 29);
  expectRefused(narrow.files, 1, F(300), F(50), F(1), F(1), 3, "views of unequal width");
  const ViewSet cut = MakeViews(other, 30, 20, PixelFormat::Bit24, 9);
  // Cutting one byte off the end of a view must be caught as bad input, not read as a short
  // picture.
  std::filesystem::resize_file(cut.files[5], std::filesystem::file_size(cut.files[5]) - 1);
  expectRefused(cut.files, 1, F(300), F(50), F(1), F(1), 3, "truncated view");
}

}  // namespace
}  // namespace lentora
