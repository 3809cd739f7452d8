/*
 * Tests the stereo pair writer against real decoders. Seven solid views go in as BMPs, and
 * `WriteStereoPair` writes one JPEG that is then decoded by `djpeg`. The checks are that views 2
 * and 6 sit side by side at double width, that the file is baseline colour JPEG at quality 90,
 * that grey views become colour and that a missing view throws.
 */
#include "output/stereo_pair.h"

#include <gtest/gtest.h>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "shared/work_files.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::ReadAll;
using test::RunCommand;
using test::TempDir;

// Bytes go in B, G, R order per pixel, so the parameters follow that order.
Bitmap Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Bitmap p(w, h, PixelFormat::Bit24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      p.ScanLine(y)[3 * x] = b;
      p.ScanLine(y)[3 * x + 1] = g;
      p.ScanLine(y)[3 * x + 2] = r;
    }
  return p;
}

// The decoded picture as "P6" bytes through libjpeg-turbo's own command-line decoder.
struct Ppm {
  int w = 0, h = 0;
  std::string pixels;
  const uint8_t* At(int x, int y) const {
    return reinterpret_cast<const uint8_t*>(pixels.data()) + 3 * (static_cast<size_t>(y) * w + x);
  }
};

Ppm Djpeg(const std::string& path) {
  int status = -1;
  const std::string out = RunCommand("djpeg -pnm " + path, &status);
  EXPECT_EQ(status, 0);
  Ppm p;
  char magic[3] = {};
  int max = 0, used = 0;
  // `%n` records how far the header was read; the `+ 1` below skips the single whitespace byte
  // after the maximum value.
  EXPECT_EQ(std::sscanf(out.c_str(), "%2s %d %d %d%n", magic, &p.w, &p.h, &max, &used), 4);
  EXPECT_EQ(std::string(magic), "P6");
  p.pixels = out.substr(static_cast<size_t>(used) + 1);
  EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.w) * p.h * 3);
  return p;
}

bool Near(const uint8_t* p, int r, int g, int b) {
  // A tolerance of 3 per channel allows for JPEG loss.
  return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
}

TEST(StereoPair, ViewsTwoAndSixSideBySide) {
  TempDir dir;
  // View n gets blue 20n and red 200 - 20n, so view 2 is red 160 and blue 40, and view 6 is red 80
  // and blue 120.
  for (int n = 1; n <= 7; ++n)
    SaveBmp(Solid(1200, 800, static_cast<uint8_t>(20 * n), 100, static_cast<uint8_t>(200 - 20 * n)),
            ViewFile(dir.Path(), n));
  const std::string path = WriteStereoPair(dir.Path());
  EXPECT_EQ(path, dir.File("glasses.jps"));
  const Ppm p = Djpeg(path);
  ASSERT_EQ(p.w, 2400);
  ASSERT_EQ(p.h, 800);
  EXPECT_TRUE(Near(p.At(600, 400), 160, 100, 40));  // view 2: red 160, blue 40
  EXPECT_TRUE(Near(p.At(1180, 10), 160, 100, 40));
  EXPECT_TRUE(Near(p.At(1220, 10), 80, 100, 120));  // view 6 from column 1200
  EXPECT_TRUE(Near(p.At(2399, 799), 80, 100, 120));

  // Baseline colour JPEG at quality 90.
  const auto bytes = ReadAll(path);
  bool sof0 = false, progressive = false;
  // The `i + 9` bound keeps the SOF0 component count at offset 9 in range. Scanning stops at start
  // of scan so that compressed data is not read as markers.
  for (size_t i = 0; i + 9 < bytes.size(); ++i) {
    if (bytes[i] != 0xFF) continue;
    if (bytes[i + 1] == 0xC0) {
      sof0 = true;
      EXPECT_EQ(bytes[i + 9], 3);  // components
    }
    if (bytes[i + 1] == 0xC2) progressive = true;
    if (bytes[i + 1] == 0xDA) break;  // start of scan
  }
  EXPECT_TRUE(sof0);
  EXPECT_FALSE(progressive);
  int status = -1;
  EXPECT_EQ(RunCommand("identify -format '%Q %[colorspace]' " + path, &status), "90 sRGB");

  // A second run replaces the file.
  SaveBmp(Solid(1200, 800, 0, 0, 0), ViewFile(dir.Path(), 2));
  WriteStereoPair(dir.Path());
  EXPECT_TRUE(Near(Djpeg(path).At(600, 400), 0, 0, 0));
}

TEST(StereoPair, GrayViewsGiveAColourPictureOfTheirGreys) {
  TempDir dir;
  for (int n : {2, 6}) {
    Bitmap g(40, 30, PixelFormat::Bit8);
    // View 2 is filled with 60 and view 6 with 180.
    g.Fill(static_cast<uint8_t>(n * 30));
    SaveBmp(g, ViewFile(dir.Path(), n));
  }
  const Ppm p = Djpeg(WriteStereoPair(dir.Path()));
  ASSERT_EQ(p.w, 80);
  EXPECT_TRUE(Near(p.At(10, 10), 60, 60, 60));
  EXPECT_TRUE(Near(p.At(70, 10), 180, 180, 180));
}

TEST(StereoPair, MissingViewIsAnError) {
  TempDir dir;
  // Only view 2 exists, so view 6 is missing.
  SaveBmp(Solid(10, 10, 1, 2, 3), ViewFile(dir.Path(), 2));
  EXPECT_THROW(WriteStereoPair(dir.Path()), FileError);
}

}  // namespace
}  // namespace lentora
