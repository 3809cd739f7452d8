/*
 * Checks the animated GIF export through giflib's reader and the gifsicle tool. ExportViewsGif
 * reads seven saved views, taking the display copies for grey and CMYK. It writes 14 frames at the
 * size GifFrameSizeFor gives, running view 1 to 7 and back over one global palette, each with a
 * looping extension and a tenth-second delay. A failed export leaves any file already at the
 * target, and the grid export follows Yd3dGridWalk.
 */
#include "output/gif_export.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <regex>

#include "output/colour_palette.h"
#include "output/plain_tiff.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::RunCommand;
using test::TempDir;

// The window's export: frames at most 800 pixels wide, a tenth of a second each.
GifExportJob Job(const std::string& fileName) {
  return {.FileName = fileName, .MaxWidth = 800, .Delay = 10};
}

// A decoded GIF through giflib's own reader.
struct Decoded {
  int width = 0, height = 0;
  std::vector<std::vector<uint8_t>> rgb;                // per frame, R G B per pixel
  std::vector<std::vector<ExtensionBlock>> extensions;  // Bytes point nowhere after decoding
  // Copies of each extension's bytes, taken before the file is closed.
  std::vector<std::vector<std::vector<uint8_t>>> extensionBytes;
};

// DGifSlurp reads every frame; each is expanded through its own colour map, or the global one when
// it has none. EXPECT is used because ASSERT cannot return a value from this helper.
Decoded Decode(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr);
  Decoded d;
  if (!gif) return d;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK);
  d.width = gif->SWidth;
  d.height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
    std::vector<uint8_t> rgb;
    for (int p = 0; p < img.ImageDesc.Width * img.ImageDesc.Height; ++p) {
      const GifColorType c = map->Colors[img.RasterBits[p]];
      rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
    }
    d.rgb.push_back(std::move(rgb));
    d.extensions.emplace_back(img.ExtensionBlocks, img.ExtensionBlocks + img.ExtensionBlockCount);
    std::vector<std::vector<uint8_t>> bytes;
    for (int e = 0; e < img.ExtensionBlockCount; ++e)
      bytes.emplace_back(img.ExtensionBlocks[e].Bytes,
                         img.ExtensionBlocks[e].Bytes + img.ExtensionBlocks[e].ByteCount);
    d.extensionBytes.push_back(std::move(bytes));
  }
  DGifCloseFile(gif, &error);
  return d;
}

// View n: a solid colour of its own with a bright stripe at a place of its own, so a frame shows
// which view it is and the colours stay few (the palette is then exact).
Bitmap SolidView(int n, int w, int h) {
  Bitmap b(w, h, PixelFormat::Bit24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      // View n's stripe lies in the nth eighth of the width: for w = 1200, view 3 has it at x 450
      // to 599.
      const bool stripe = x / (w / 8) == n;
      p[0] = stripe ? 250 : static_cast<uint8_t>(30 * n);        // blue
      p[1] = stripe ? 250 : static_cast<uint8_t>(255 - 20 * n);  // green
      p[2] = static_cast<uint8_t>(n * 35);                       // red
    }
  return b;
}

// Turns the picture's blue-green-red bytes into the red-green-blue order of Decoded.
std::vector<uint8_t> RgbOf(const Bitmap& b) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const uint8_t* p = b.ScanLine(y) + 3 * x;
      rgb.insert(rgb.end(), {p[2], p[1], p[0]});
    }
  return rgb;
}

// Width is capped at the maximum and height scaled to match: 1280 × 1020 gives 1020 × 800 / 1280 =
// 637.5 → 638, 10000 × 5 still gets a height of 1, and narrower pictures keep their size.
TEST(GifExport, FrameSizeRule) {
  struct Case {
    int w, h, fw, fh;
  } cases[] = {{1200, 800, 800, 533}, {1280, 1020, 800, 638}, {640, 480, 640, 480},
               {800, 600, 800, 600},  {799, 600, 799, 600},   {10000, 5, 800, 1}};
  for (const auto& c : cases) {
    const GifFrameSize s = GifFrameSizeFor(c.w, c.h, 800);
    EXPECT_EQ(s.Width, c.fw) << c.w << "x" << c.h;
    EXPECT_EQ(s.Height, c.fh) << c.w << "x" << c.h;
  }
}

TEST(GifExport, FourteenFramesRockThroughTheViews) {
  TempDir dir;
  std::vector<Bitmap> views;
  for (int n = 1; n <= 7; ++n) {
    views.push_back(SolidView(n, 1200, 800));
    SaveBmp(views.back(), ViewFile(dir.Path(), n));
  }
  std::vector<int> progress;
  const std::string gif = dir.File("views.gif");
  EXPECT_EQ(ExportViewsGif(Job(gif), dir.Path(), kModeRgb, [&](int p) { progress.push_back(p); }),
            0);
  // Progress starts at 0, then reports 10 + 90 × i / 14 rounded for i from 0 to 14 (i = 1 gives
  // 16.4 → 16), and returns to 0.
  EXPECT_EQ(progress,
            (std::vector<int>{0, 10, 16, 23, 29, 36, 42, 49, 55, 61, 68, 74, 81, 87, 94, 100, 0}));

  int status = -1;
  const std::string info = RunCommand("gifsicle --info " + gif + " 2>&1", &status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_NE(info.find("14 images"), std::string::npos) << info;
  EXPECT_NE(info.find("logical screen 800x533"), std::string::npos) << info;
  EXPECT_NE(info.find("loop forever"), std::string::npos) << info;
  EXPECT_NE(info.find("global color table [256]"), std::string::npos) << info;
  const std::regex frame(R"(\+ image #\d+ 800x533\n\s+delay 0\.10s)");
  EXPECT_EQ(std::distance(std::sregex_iterator(info.begin(), info.end(), frame), {}), 14) << info;

  const Decoded d = Decode(gif);
  ASSERT_EQ(d.rgb.size(), 14u);
  // Frames rock from view 1 to 7 and back, each end view shown twice.
  const int order[] = {1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1};
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    Bitmap want(800, 533, PixelFormat::Bit24);
    // The expected frame is the view scaled by StretchNearest to 800 × 533, its 1200 × 800 capped
    // at 800 wide.
    StretchNearest(views[order[i] - 1], want);
    EXPECT_TRUE(d.rgb[i] == RgbOf(want));  // few colours: the palette is exact
    // The looping extension, its data block, then the graphic control extension (delay 10).
    ASSERT_EQ(d.extensions[i].size(), 3u);
    EXPECT_EQ(d.extensions[i][0].Function, APPLICATION_EXT_FUNC_CODE);
    EXPECT_EQ(d.extensionBytes[i][0],
              std::vector<uint8_t>({'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}));
    EXPECT_EQ(d.extensions[i][1].Function, CONTINUE_EXT_FUNC_CODE);
    // The data block is 1 followed by a 16-bit loop count of 0, which means loop forever.
    EXPECT_EQ(d.extensionBytes[i][1], std::vector<uint8_t>({1, 0, 0}));
    EXPECT_EQ(d.extensions[i][2].Function, GRAPHICS_EXT_FUNC_CODE);
    GraphicsControlBlock gcb;
    DGifExtensionToGCB(static_cast<size_t>(d.extensionBytes[i][2].size()),
                       d.extensionBytes[i][2].data(), &gcb);
    EXPECT_EQ(gcb.DelayTime, 10);
    EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
  }
}

// The 8-bit view files would not match if read, so frame 13 equalling view 1 at its full 640 width
// shows both modes used the 24-bit display copies.
TEST(GifExport, GrayAndCmykUseTheDisplayCopies) {
  TempDir dir;
  for (int n = 1; n <= 7; ++n) {
    SaveBmp(SolidView(n, 640, 480), ViewDisplayFile(dir.Path(), n));
    SaveBmp(Bitmap(640, 480, PixelFormat::Bit8), ViewFile(dir.Path(), n));  // never read
  }
  for (uint16_t mode : {kModeGray, kModeCmyk}) {
    const std::string gif = dir.File("g.gif");
    ExportViewsGif(Job(gif), dir.Path(), mode);
    const Decoded d = Decode(gif);
    ASSERT_EQ(d.rgb.size(), 14u);
    EXPECT_EQ(d.width, 640);
    EXPECT_TRUE(d.rgb[13] == RgbOf(SolidView(1, 640, 480)));
  }
}

// Noisy views have far more than 256 colours, so the palette must approximate: one global colour
// map, no local ones, and each pixel's entry at the smallest squared distance of all 256, ties
// allowed.
TEST(GifExport, ManyColoursMapToTheNearestOfOneSharedPalette) {
  TempDir dir;
  std::mt19937 rng(5);
  std::vector<Bitmap> views;
  for (int n = 1; n <= 7; ++n) {
    Bitmap b(300, 200, PixelFormat::Bit24);
    for (int y = 0; y < 200; ++y)
      for (int i = 0; i < 900; ++i)
        b.ScanLine(y)[i] = static_cast<uint8_t>((i % 3 == 0 ? n * 30 : 0) + rng() % 100);
    SaveBmp(b, ViewFile(dir.Path(), n));
    views.push_back(std::move(b));
  }
  const std::string gif = dir.File("m.gif");
  ExportViewsGif(Job(gif), dir.Path(), kModeRgb);
  int error = 0;
  GifFileType* g = DGifOpenFileName(gif.c_str(), &error);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(DGifSlurp(g), GIF_OK);
  ASSERT_EQ(g->ImageCount, 14);
  ASSERT_NE(g->SColorMap, nullptr);
  for (int i = 0; i < g->ImageCount; ++i) EXPECT_EQ(g->SavedImages[i].ImageDesc.ColorMap, nullptr);
  const GifColorType* pal = g->SColorMap->Colors;
  // Every pixel of frame 3 (view 4) took a nearest palette colour.
  const SavedImage& img = g->SavedImages[3];
  long long totalError = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const uint8_t* p = views[3].ScanLine(y) + 3 * x;
      auto dist = [&](const GifColorType& c) {
        return (c.Red - p[2]) * (c.Red - p[2]) + (c.Green - p[1]) * (c.Green - p[1]) +
               (c.Blue - p[0]) * (c.Blue - p[0]);
      };
      int best = 1 << 30;
      for (int k = 0; k < 256; ++k) best = std::min(best, dist(pal[k]));
      const int got = dist(pal[img.RasterBits[y * 300 + x]]);
      ASSERT_EQ(got, best) << x << "," << y;
      totalError += got;
    }
  // A useful palette: the mean error per pixel stays small against a 100-wide noise.
  EXPECT_LT(totalError / (300 * 200), 300);
  DGifCloseFile(g, &error);
}

// View 5 is missing, so the export throws; x.gif keeps its two bytes and the folder holds just six
// views and x.gif, so no scratch file stays.
TEST(GifExport, AFailedExportLeavesNoFile) {
  TempDir dir;
  for (int n = 1; n <= 7; ++n)
    if (n != 5) SaveBmp(SolidView(n, 100, 80), ViewFile(dir.Path(), n));
  const std::string gif = dir.File("x.gif");
  test::WriteAll(gif, {7, 7});
  EXPECT_THROW(ExportViewsGif(Job(gif), dir.Path(), kModeRgb), FileError);
  EXPECT_EQ(test::ReadAll(gif), (std::vector<uint8_t>{7, 7}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 7);
}

TEST(GifExport, GridGifWalksTheBorder) {
  using Walk = std::vector<std::pair<int, int>>;
  // With no grid size the walk is the single cell (1, 1); a 3 × 3 grid is walked along the top,
  // down the right, back along the bottom and up the left, leaving out the centre.
  EXPECT_EQ(Yd3dGridWalk(0, 0), (Walk{{1, 1}}));
  EXPECT_EQ(Yd3dGridWalk(3, 3),
            (Walk{{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}));

  TempDir dir;
  // A 900 × 300 CMYK file with no ink, named for cell (1, 1), gives one white frame of 800 × 267
  // (300 × 800 / 900 = 266.7) with progress 0, 10, 0.
  Bitmap cmyk(900, 300, PixelFormat::Bit32);
  cmyk.Fill(255);  // no ink: white
  WriteViewBitmap(cmyk, dir.File("x001y001.gjs"), 300 * 10000, 300 * 10000);
  std::vector<int> progress;
  const std::string gif = dir.File("grid.gif");
  EXPECT_EQ(ExportYd3dGif(Job(gif), dir.Path(), 0, 0, [&](int p) { progress.push_back(p); }), 0);
  EXPECT_EQ(progress, (std::vector<int>{0, 10, 0}));
  int status = -1;
  const std::string info = RunCommand("gifsicle --info " + gif + " 2>&1", &status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_NE(info.find("1 image"), std::string::npos) << info;
  EXPECT_NE(info.find("logical screen 800x267"), std::string::npos) << info;
  const Decoded d = Decode(gif);
  ASSERT_EQ(d.rgb.size(), 1u);
  EXPECT_EQ(d.rgb[0][0], 255);
}

// Two of the four pixels are equal, so the three colours stay exact and each pixel maps back to
// its own colour in PaletteColour's red, green, blue order.
TEST(ColourPalette, FewColoursAreKeptExactly) {
  Bitmap b(4, 1, PixelFormat::Bit24);
  const uint8_t px[] = {1, 2, 3, 1, 2, 3, 200, 100, 0, 9, 9, 9};
  std::memcpy(b.ScanLine(0), px, sizeof px);
  PaletteBuilder builder;
  builder.Add(b);
  const auto palette = builder.Build(256);
  ASSERT_EQ(palette.size(), 3u);
  NearestColour nearest(palette);
  const auto idx = nearest.Map(b);
  for (int x = 0; x < 4; ++x) {
    const PaletteColour c = palette[idx[x]];
    EXPECT_EQ(c, (PaletteColour{px[3 * x + 2], px[3 * x + 1], px[3 * x]}));
  }
}

}  // namespace
}  // namespace lentora
