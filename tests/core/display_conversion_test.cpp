/*
 * Checks the in-place display conversions. A 32-bit CMYK picture becomes 24-bit: each of its first
 * three bytes is scaled by the fourth over 255 and rounded. An 8-bit grey picture becomes 24-bit
 * with the grey in all three channels, and other formats or no format stay byte for byte.
 * ConvertToRgb24 must give a 24-bit target, empty the source and work when source and target are
 * one picture.
 */
#include "shared/display_conversion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/rounding.h"

namespace lentora {
namespace {

// Copies the bytes to the start of the only row, so they must fit in that row.
Bitmap OnePixel(PixelFormat f, std::initializer_list<uint8_t> bytes) {
  Bitmap b(1, 1, f);
  std::copy(bytes.begin(), bytes.end(), b.ScanLine(0));
  return b;
}

// Blue, green, red of pixel (x, y) of a 24-bit picture, as red, green, blue.
std::vector<int> Rgb(const Bitmap& b, int x = 0, int y = 0) {
  const uint8_t* p = b.ScanLine(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

TEST(CmykToRgbDisplay, StoredInkBytes) {
  struct Case {
    uint8_t c, m, y, k;
    std::vector<int> rgb;
  } cases[] = {
      {255, 0, 0, 255, {255, 0, 0}},          // no cyan, full magenta and yellow: red
      {255, 255, 255, 255, {255, 255, 255}},  // no ink: white
      {17, 200, 255, 0, {0, 0, 0}},           // full black whatever the rest holds
      {128, 128, 128, 128, {64, 64, 64}},     // 16384 / 255 = 64.25
      {200, 100, 50, 100, {78, 39, 20}},
  };
  for (const Case& c : cases) {
    Bitmap b = OnePixel(PixelFormat::Bit32, {c.c, c.m, c.y, c.k});
    CmykToRgbDisplay(b);
    ASSERT_EQ(b.Format(), PixelFormat::Bit24);
    EXPECT_EQ(Rgb(b), c.rgb);
  }
}

// Rows hold the black byte and columns the channel byte, so all 65536 pairs are covered; the other
// two channels get 255 − v and v XOR 0x55, so they too meet every byte value in each row.
TEST(CmykToRgbDisplay, EveryByteAndBlackGiveTheRoundedProduct) {
  Bitmap b(256, 256, PixelFormat::Bit32);
  for (int k = 0; k < 256; ++k)
    for (int v = 0; v < 256; ++v) {
      uint8_t* p = b.ScanLine(k) + 4 * v;
      p[0] = uint8_t(v);
      p[1] = uint8_t(255 - v);
      p[2] = uint8_t(v ^ 0x55);
      p[3] = uint8_t(k);
    }
  CmykToRgbDisplay(b);
  for (int k = 0; k < 256; ++k)
    for (int v = 0; v < 256; ++v) {
      const std::vector<int> want = {int(Round(v * k / 255.0)), int(Round((255 - v) * k / 255.0)),
                                     int(Round((v ^ 0x55) * k / 255.0))};
      ASSERT_EQ(Rgb(b, v, k), want) << v << " " << k;
    }
}

TEST(GrayToRgbDisplay, CopiesTheGreyIntoAllThree) {
  Bitmap b(3, 2, PixelFormat::Bit8);
  const uint8_t greys[3] = {0, 128, 255};
  for (int y = 0; y < 2; ++y) std::memcpy(b.ScanLine(y), greys, 3);
  GrayToRgbDisplay(b);
  ASSERT_EQ(b.Format(), PixelFormat::Bit24);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Rgb(b, x, y), std::vector<int>(3, greys[x]));
}

// Each conversion acts only on its own source format; copies are compared with the originals over
// ByteCount, and an empty Bitmap keeps format None.
TEST(DisplayConversions, OtherFormatsAreLeftUntouched) {
  const Bitmap rgb = OnePixel(PixelFormat::Bit24, {1, 2, 3});
  const Bitmap gray = OnePixel(PixelFormat::Bit8, {9});
  const Bitmap cmyk = OnePixel(PixelFormat::Bit32, {1, 2, 3, 4});
  for (const Bitmap* b : {&rgb, &gray}) {
    Bitmap c = *b;
    CmykToRgbDisplay(c);
    EXPECT_EQ(c.Format(), b->Format());
    EXPECT_EQ(std::memcmp(c.Bits(), b->Bits(), b->ByteCount()), 0);
  }
  for (const Bitmap* b : {&rgb, &cmyk}) {
    Bitmap c = *b;
    GrayToRgbDisplay(c);
    EXPECT_EQ(c.Format(), b->Format());
    EXPECT_EQ(std::memcmp(c.Bits(), b->Bits(), b->ByteCount()), 0);
  }
  Bitmap none;
  CmykToRgbDisplay(none);
  GrayToRgbDisplay(none);
  EXPECT_EQ(none.Format(), PixelFormat::None);
}

TEST(ConvertToRgb24, MakesANewPictureAndFreesTheSource) {
  // 5 pixels wide, so that rows are padded differently in 24 bits.
  Bitmap rgb(5, 2, PixelFormat::Bit24);
  for (size_t i = 0; i < rgb.ByteCount(); ++i) rgb.Bits()[i] = uint8_t(i * 7);
  // A copy is converted, because ConvertToRgb24 empties its source and rgb is still needed for
  // comparing.
  Bitmap source = rgb;
  Bitmap target;
  ConvertToRgb24(source, target);
  EXPECT_TRUE(source.Empty());
  ASSERT_EQ(target.Format(), PixelFormat::Bit24);
  // Only the 15 pixel bytes of each row are compared, leaving out any row padding.
  for (int y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(target.ScanLine(y), rgb.ScanLine(y), 15), 0);

  Bitmap cmyk = OnePixel(PixelFormat::Bit32, {200, 100, 50, 100});
  ConvertToRgb24(cmyk, target);
  EXPECT_EQ(Rgb(target), (std::vector<int>{78, 39, 20}));
  Bitmap gray(5, 1, PixelFormat::Bit8);
  gray.Fill(77);
  ConvertToRgb24(gray, gray);  // the same picture as both
  ASSERT_EQ(gray.Format(), PixelFormat::Bit24);
  EXPECT_EQ(Rgb(gray, 4), std::vector<int>(3, 77));

  Bitmap none;
  Bitmap kept = OnePixel(PixelFormat::Bit8, {5});
  ConvertToRgb24(none, kept);  // nothing happens: the target is not set
  EXPECT_EQ(kept.Format(), PixelFormat::Bit8);
}

}  // namespace
}  // namespace lentora
