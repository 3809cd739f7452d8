// The JPEG decoder against libjpeg-turbo's own djpeg, on the about picture and on pictures
// ImageMagick wrote.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/jpeg_decode.h"
#include "test_support.h"

namespace lentora {
namespace {

// The RGB bytes of a binary PPM (P6) or PGM (P5, grey repeated) that djpeg wrote.
std::vector<uint8_t> PpmPixels(const std::string& ppm, int* w, int* h) {
  // %n stores the header's length without counting toward sscanf's result, so a whole header gives
  // 4; the +1 then skips the one whitespace byte that ends a binary PNM header, and each sample is
  // read as one byte.
  int kind = 0, maxval = 0, consumed = 0;
  EXPECT_EQ(std::sscanf(ppm.c_str(), "P%d %d %d %d%n", &kind, w, h, &maxval, &consumed), 4);
  std::vector<uint8_t> px(ppm.begin() + consumed + 1, ppm.end());
  // P6 is already interleaved RGB; each P5 grey byte becomes three equal bytes, so both kinds
  // compare the same way below.
  if (kind == 6) return px;
  std::vector<uint8_t> rgb;
  for (uint8_t g : px) rgb.insert(rgb.end(), 3, g);
  return rgb;
}

void ExpectSameAsDjpeg(const std::string& path) {
  const auto bytes = test::ReadAll(path);
  const Bitmap b = DecodeJpeg(bytes.data(), bytes.size(), path);
  int status = 0;
  // The path is single-quoted for the shell, and a non-zero status stops the test before the
  // output is parsed.
  const std::string ppm = test::RunCommand("djpeg -ppm '" + path + "'", &status);
  ASSERT_EQ(status, 0);
  int w = 0, h = 0;
  const auto rgb = PpmPixels(ppm, &w, &h);
  ASSERT_EQ(b.Width(), w);
  ASSERT_EQ(b.Height(), h);
  ASSERT_EQ(b.Format(), PixelFormat::Bit24);
  // The bitmap keeps each pixel blue first, so bitmap byte c meets PPM byte 2 - c; every byte must
  // match exactly, and a failure names the pixel.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(b.ScanLine(y)[3 * x + c], rgb[(static_cast<size_t>(y) * w + x) * 3 + 2 - c])
            << x << "," << y;
}

TEST(JpegDecode, AboutPictureMatchesDjpeg) {
  ExpectSameAsDjpeg(std::string(LENTORA_TEST_DATA) + "/../../src/app/resources/about.jpg");
}

TEST(JpegDecode, GreyAndProgressiveMatchDjpeg) {
  test::TempDir dir;
  int status = 0;
  // 37 x 21 here and 45 x 30 below are not multiples of 8, and a failing convert stops the test
  // before any decoding.
  test::RunCommand(
      "convert -size 37x21 gradient:black-white -colorspace Gray '" + dir.File("grey.jpg") + "'",
      &status);
  ASSERT_EQ(status, 0);
  // The fixed seed makes the plasma picture the same on every run.
  test::RunCommand("convert -seed 3 -size 45x30 plasma:fractal -interlace JPEG '" +
                       dir.File("progressive.jpg") + "'",
                   &status);
  ASSERT_EQ(status, 0);
  ExpectSameAsDjpeg(dir.File("grey.jpg"));
  ExpectSameAsDjpeg(dir.File("progressive.jpg"));
}

TEST(JpegDecode, BrokenDataIsAFormatError) {
  const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
  EXPECT_THROW(DecodeJpeg(junk, sizeof junk, "junk"), FormatError);
  // A size of zero must fail the same way as the bytes that stop short.
  EXPECT_THROW(DecodeJpeg(junk, 0, "empty"), FormatError);
}

}  // namespace
}  // namespace lentora
