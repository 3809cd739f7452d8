/*
 * Checks the anaglyph build: the red channel is the grey of view 2 and green and blue the grey of
 * view 6, the grey comes from GreyOf, and BitmapToGray works in place. It also covers which view
 * files each colour mode reads, and how the output file name is made from the document's name.
 */
#include <gtest/gtest.h>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "synthesis/anaglyph.h"
#include "test_support.h"

namespace lentora {
namespace {

// Bit24 rows hold each pixel as blue, green, red, so the bytes are written in reverse.
Bitmap OnePixel(uint8_t r, uint8_t g, uint8_t b) {
  Bitmap p(1, 1, PixelFormat::Bit24);
  p.ScanLine(0)[0] = b;
  p.ScanLine(0)[1] = g;
  p.ScanLine(0)[2] = r;
  return p;
}

// Reads pixel x of row 0, three bytes per pixel, back in red, green, blue order.
std::array<int, 3> Rgb(const Bitmap& p, int x = 0) {
  const uint8_t* q = p.ScanLine(0) + 3 * x;
  return {q[2], q[1], q[0]};
}

// First case: the grey of view 2 (100) fills red; the grey of pure blue 200 (22) fills green and
// blue.
TEST(Anaglyph, RedFromViewTwoCyanFromViewSix) {
  struct Case {
    std::array<int, 3> view2, view6, want;
  } cases[] = {
      {{100, 100, 100}, {0, 0, 200}, {100, 22, 22}},
      {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      // 0.30 x 255 comes out exactly 76.5 in double and goes to the even 76.
      {{255, 0, 0}, {0, 255, 0}, {76, 150, 150}},
  };
  for (const auto& c : cases) {
    const Bitmap a = ComposeAnaglyph(OnePixel(c.view2[0], c.view2[1], c.view2[2]),
                                     OnePixel(c.view6[0], c.view6[1], c.view6[2]));
    EXPECT_EQ(Rgb(a), c.want);
  }
  EXPECT_EQ(GreyOf(100, 100, 100), 100);
  EXPECT_EQ(GreyOf(0, 0, 200), 22);
}

// The same Bits pointer afterwards shows the pixels were converted in place; byte 3 is the blue
// byte of the second pixel.
TEST(Anaglyph, GreyKeepsThePictureObject) {
  Bitmap p(2, 1, PixelFormat::Bit24);
  const uint8_t* before = p.Bits();
  p.ScanLine(0)[3] = 200;  // second pixel pure blue
  BitmapToGray(p);
  EXPECT_EQ(p.Bits(), before);
  EXPECT_EQ(Rgb(p, 1), (std::array<int, 3>{22, 22, 22}));
  Bitmap grey(1, 1, PixelFormat::Bit8);
  EXPECT_THROW(BitmapToGray(grey), PlatformError);
}

// RGB reads the view files; grey and CMYK read the display files (black at 2, white at 6). Views
// of unequal size throw, and missing files throw FileError.
TEST(Anaglyph, ReadsTheViewFilesOfTheColourMode) {
  test::TempDir dir;
  SaveBmp(OnePixel(100, 100, 100), ViewFile(dir.Path(), 2));
  SaveBmp(OnePixel(0, 0, 200), ViewFile(dir.Path(), 6));
  SaveBmp(OnePixel(0, 0, 0), ViewDisplayFile(dir.Path(), 2));
  SaveBmp(OnePixel(255, 255, 255), ViewDisplayFile(dir.Path(), 6));
  EXPECT_EQ(Rgb(AnaglyphFromViewFiles(dir.Path(), kModeRgb)), (std::array<int, 3>{100, 22, 22}));
  EXPECT_EQ(Rgb(AnaglyphFromViewFiles(dir.Path(), kModeGray)), (std::array<int, 3>{0, 255, 255}));
  EXPECT_EQ(Rgb(AnaglyphFromViewFiles(dir.Path(), kModeCmyk)), (std::array<int, 3>{0, 255, 255}));
  EXPECT_THROW(AnaglyphFromViewFiles(dir.Path(), 2), PlatformError);
  SaveBmp(Bitmap(2, 1, PixelFormat::Bit24), ViewFile(dir.Path(), 2));
  EXPECT_THROW(AnaglyphFromViewFiles(dir.Path(), kModeRgb), PlatformError);
  test::TempDir empty;
  EXPECT_THROW(AnaglyphFromViewFiles(empty.Path(), kModeRgb), FileError);
}

}  // namespace
}  // namespace lentora

namespace lentora {
namespace {

// The last four characters are cut whatever they are, then "_zefa.bmp" is added.
TEST(Anaglyph, FileNameCutsExactlyFourCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"/pics/cat.psd", "/pics/cat_zefa.bmp"},
      {"/pics/cat.PSD", "/pics/cat_zefa.bmp"},
      {"/pics/cat.tiff", "/pics/cat._zefa.bmp"},  // a five-character extension keeps its dot
      {"/pics/cat.ps", "/pics/ca_zefa.bmp"},      // a short one takes a letter of the name too
      {"abc", "_zefa.bmp"},
  };
  for (const auto& [psd, bmp] : cases) EXPECT_EQ(AnaglyphFileName(psd), bmp) << psd;
}

}  // namespace
}  // namespace lentora
