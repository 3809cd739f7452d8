#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include <QImage>

#include "file_size_limit.h"
#include "platform/bitmap.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/packbits.h"
#include "platform/rounding.h"
#include "test_support.h"

namespace lentora {
namespace {

TEST(Rounding, TiesGoToEven) {
  struct Case {
    double v;
    int64_t want;
  } cases[] = {{0.5, 0},     {1.5, 2},     {2.5, 2},   {-0.5, 0},   {-1.5, -2},
               {799.5, 800}, {300.5, 300}, {62.5, 62}, {2.4999, 2}, {2.5001, 3}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.v), c.want) << c.v;
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
}

TEST(Rounding, RoundDivIsExactHalfEven) {
  EXPECT_EQ(RoundDiv(5, 2), 2);
  EXPECT_EQ(RoundDiv(7, 2), 4);
  EXPECT_EQ(RoundDiv(-5, 2), -2);
  EXPECT_EQ(RoundDiv(-7, 2), -4);
  EXPECT_EQ(RoundDiv(16384, 255), 64);
  EXPECT_EQ(RoundDiv(10, -4), -2);
}

TEST(Bitmap, RowsArePaddedToFourBytes) {
  struct Case {
    int w;
    PixelFormat f;
    size_t stride;
  } cases[] = {{1, PixelFormat::Bit8, 4},   {5, PixelFormat::Bit8, 8},
               {1, PixelFormat::Bit24, 4},  {3, PixelFormat::Bit24, 12},
               {5, PixelFormat::Bit24, 16}, {3, PixelFormat::Bit32, 12}};
  for (const auto& c : cases) {
    Bitmap b(c.w, 2, c.f);
    EXPECT_EQ(b.Stride(), c.stride);
    EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), static_cast<ptrdiff_t>(c.stride));
  }
}

TEST(Bitmap, RefusesImpossibleSizes) {
  EXPECT_THROW(Bitmap(-1, 5, PixelFormat::Bit8), PlatformError);
  EXPECT_THROW(Bitmap(kMaxBitmapSide + 1, 1, PixelFormat::Bit8), PlatformError);
  EXPECT_THROW(Bitmap(kMaxBitmapSide, kMaxBitmapSide, PixelFormat::Bit32), PlatformError);
}

TEST(Bitmap, PaintingGoesStraightIntoTheRows) {
  Bitmap b(3, 2, PixelFormat::Bit24);
  QImage img = b.AsImage();
  img.setPixelColor(1, 1, QColor(10, 20, 30));
  const uint8_t* p = b.ScanLine(1) + 3;
  EXPECT_EQ(p[0], 30);  // blue first
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
}

TEST(StretchNearest, KeepsValuesAndPicksCentres) {
  Bitmap src(4, 1, PixelFormat::Bit8);
  for (int x = 0; x < 4; ++x) src.ScanLine(0)[x] = static_cast<uint8_t>(10 * (x + 1));
  Bitmap half(2, 1, PixelFormat::Bit8);
  StretchNearest(src, half);
  EXPECT_EQ(half.ScanLine(0)[0], 20);
  EXPECT_EQ(half.ScanLine(0)[1], 40);
  Bitmap twice(8, 2, PixelFormat::Bit8);
  StretchNearest(src, twice);
  const uint8_t want[8] = {10, 10, 20, 20, 30, 30, 40, 40};
  for (int y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(twice.ScanLine(y), want, 8), 0);
}

TEST(StretchNearest, KeepsAllFourCmykBytes) {
  Bitmap src(3, 3, PixelFormat::Bit32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 12; ++x) src.ScanLine(y)[x] = static_cast<uint8_t>(y * 12 + x);
  Bitmap dst(2, 2, PixelFormat::Bit32);
  StretchNearest(src, dst);
  // Target pixel (1, 1) sits over source pixel (2, 2).
  EXPECT_EQ(std::memcmp(dst.ScanLine(1) + 4, src.ScanLine(2) + 8, 4), 0);
}

TEST(PackBits, DecodesLiteralRepeatAndNoOp) {
  // literal of 3, no-op -128, repeat 0xAA four times
  const uint8_t src[] = {2, 1, 2, 3, 0x80, 0xFD, 0xAA};
  uint8_t dst[7] = {};
  EXPECT_EQ(PackBitsDecode(src, sizeof src, dst, sizeof dst), 7u);
  const uint8_t want[] = {1, 2, 3, 0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(std::memcmp(dst, want, 7), 0);
}

// The reader hands the decoder its buffer piece by piece and asks for a row at a time, passing
// over the rows before the ones it keeps: runs and literals go on across both boundaries.
TEST(PackBits, AStreamInPiecesDecodesAsAWhole) {
  const std::vector<uint8_t> packed = {0x02, 1,    2,    3,    0xFD, 9,  0x80, 0x00, 7, 0xF9,
                                       4,    0x04, 10,   11,   12,   13, 14,   0xFF, 5, 0x01,
                                       6,    8,    0xFE, 0x2A, 0x05, 1,  2};  // a cut literal
  std::vector<uint8_t> whole(64, 0xEE);
  const size_t n = PackBitsDecode(packed.data(), packed.size(), whole.data(), whole.size());
  ASSERT_EQ(n, 30u);
  for (size_t piece : {1, 2, 3, 5, 27})
    for (size_t row : {1, 2, 4, 7, 36}) {
      PackBitsDecoder d;
      std::vector<uint8_t> got(n, 0xEE);
      size_t used = 0, out = 0;
      for (size_t r = 0; out < n; ++r) {
        const size_t want = std::min(row, n - out);
        size_t k = 0;
        while (k < want && used < packed.size()) {
          const uint8_t* p = packed.data() + used;
          const uint8_t* end = packed.data() + std::min(packed.size(), used + piece);
          k += d.Decode(p, end, r % 3 == 1 ? nullptr : got.data() + out + k, want - k);
          used = static_cast<size_t>(p - packed.data());
        }
        if (r % 3 == 1) std::copy_n(whole.begin() + out, k, got.begin() + out);  // passed over
        ASSERT_EQ(k, want) << "piece " << piece << ", row " << row;
        out += k;
      }
      EXPECT_EQ(got, std::vector<uint8_t>(whole.begin(), whole.begin() + n))
          << "piece " << piece << ", row " << row;
    }
}

TEST(PackBits, StopsAtEitherBufferEnd) {
  uint8_t dst[8];
  std::memset(dst, 0xEE, sizeof dst);
  // A repeat of 128 bytes into a 5-byte output writes exactly five.
  const uint8_t run[] = {0x81, 7};
  EXPECT_EQ(PackBitsDecode(run, sizeof run, dst, 5), 5u);
  EXPECT_EQ(dst[4], 7);
  EXPECT_EQ(dst[5], 0xEE);
  // A literal that claims 10 bytes but has 2 copies the 2.
  const uint8_t lit[] = {9, 4, 5};
  EXPECT_EQ(PackBitsDecode(lit, sizeof lit, dst, 8), 2u);
  // A repeat header without its byte produces nothing.
  const uint8_t cut[] = {0xFE};
  EXPECT_EQ(PackBitsDecode(cut, sizeof cut, dst, 8), 0u);
  EXPECT_EQ(PackBitsDecode(nullptr, 0, dst, 8), 0u);
}

class BmpTest : public ::testing::TestWithParam<PixelFormat> {};

TEST_P(BmpTest, RoundTripKeepsEveryByteAndImageMagickReadsIt) {
  test::TempDir dir;
  Bitmap b(7, 5, GetParam());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width() * b.BytesPerPixel(); ++x)
      b.ScanLine(y)[x] = static_cast<uint8_t>(y * 37 + x * 11);
  const std::string path = dir.File("a.gjs");
  SaveBmp(b, path);
  Bitmap back = LoadBmp(path);
  ASSERT_EQ(back.Format(), b.Format());
  ASSERT_EQ(back.Width(), 7);
  ASSERT_EQ(back.Height(), 5);
  for (int y = 0; y < b.Height(); ++y)
    EXPECT_EQ(std::memcmp(back.ScanLine(y), b.ScanLine(y), 7 * b.BytesPerPixel()), 0) << y;

  int status = 0;
  const std::string out =
      test::RunCommand("identify -format '%w %h' 'bmp:" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "7 5");
}

INSTANTIATE_TEST_SUITE_P(Formats, BmpTest,
                         ::testing::Values(PixelFormat::Bit8, PixelFormat::Bit24,
                                           PixelFormat::Bit32));

TEST(Bmp, GreyValuesReadBackThroughImageMagick) {
  test::TempDir dir;
  Bitmap b(3, 1, PixelFormat::Bit8);
  b.ScanLine(0)[0] = 0;
  b.ScanLine(0)[1] = 128;
  b.ScanLine(0)[2] = 255;
  SaveBmp(b, dir.File("g.bmp"));
  const std::string out =
      test::RunCommand("convert " + dir.File("g.bmp") + " -depth 8 gray:- | od -An -tu1 | xargs");
  EXPECT_EQ(out, "0 128 255\n");
}

TEST(Bmp, MalformedFilesGiveAnErrorNotACrash) {
  test::TempDir dir;
  Bitmap b(4, 4, PixelFormat::Bit24);
  SaveBmp(b, dir.File("ok.bmp"));
  const auto good = test::ReadAll(dir.File("ok.bmp"));
  for (size_t cut : {size_t{0}, size_t{10}, size_t{53}, good.size() - 1}) {
    test::WriteAll(dir.File("cut.bmp"), std::vector<uint8_t>(good.begin(), good.begin() + cut));
    EXPECT_THROW(LoadBmp(dir.File("cut.bmp")), PlatformError) << cut;
  }
  auto bad = good;
  bad[28] = 16;  // 16 bits per pixel is not ours
  test::WriteAll(dir.File("bad.bmp"), bad);
  EXPECT_THROW(LoadBmp(dir.File("bad.bmp")), FormatError);
  EXPECT_THROW(LoadBmp(dir.File("missing.bmp")), FileError);
}

}  // namespace

// Rows read a band at a time land where LoadBmp puts them, for files stored bottom-up (as other
// programs and our writer store them) and top-down (a negative height), in any band size.
TEST(Bmp, BandsReadTheRowsLoadBmpReads) {
  test::TempDir dir;
  const std::string up = dir.File("up.bmp");
  int status = 0;
  const std::string out = test::RunCommand(
      "convert -size 13x9 gradient:red-blue -fx 'u+i/20' -type TrueColor BMP3:" + up + " 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  // The same pixels top-down: the height negated and the rows in reverse order.
  const Bitmap whole = LoadBmp(up);
  auto bytes = test::ReadAll(up);
  const uint32_t offset = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | bytes[13] << 24;
  const size_t stride = whole.Stride();
  auto down = bytes;
  for (int r = 0; r < whole.Height(); ++r)
    std::memcpy(&down[offset + stride * r], whole.ScanLine(r), stride);
  const int32_t negative = -whole.Height();
  std::memcpy(&down[22], &negative, 4);
  test::WriteAll(dir.File("down.bmp"), down);

  for (const std::string& path : {up, dir.File("down.bmp")}) {
    BmpBandReader reader(path);
    ASSERT_EQ(reader.Width(), 13);
    ASSERT_EQ(reader.Height(), 9);
    ASSERT_EQ(reader.Format(), PixelFormat::Bit24);
    const struct { int first, count; } bands[] = {{0, 9}, {0, 1}, {8, 1}, {2, 4}, {5, 4}, {3, 0}};
    for (const auto& b : bands) {
      std::vector<uint8_t> band(stride * 9 + 1, 0xEE);
      const uint8_t* row = reader.ReadBand(b.first, b.count, band.data());
      for (int i = 0; i < b.count; ++i)
        EXPECT_EQ(std::memcmp(row + i * reader.Step(), whole.ScanLine(b.first + i), stride), 0)
            << path << " band " << b.first << "+" << b.count << " row " << i;
      EXPECT_EQ(band[stride * b.count], 0xEE) << "a band writes only its own rows";
    }
    std::vector<uint8_t> band(stride * 10);
    EXPECT_THROW(reader.ReadBand(5, 5, band.data()), ReadBeyondEndError);
    EXPECT_THROW(reader.ReadBand(-1, 2, band.data()), ReadBeyondEndError);
  }
}

// A work file whose write fails is removed rather than left truncated; an atomic save keeps the
// file it would have replaced.
TEST(Bmp, AFailedSaveLeavesNoTruncatedFile) {
  test::TempDir dir;
  Bitmap big(400, 300, PixelFormat::Bit24);
  big.Fill(7);
  Bitmap small(2, 2, PixelFormat::Bit8);
  const std::string plain = dir.File("vw5.gjs"), atomic = dir.File("kept.bmp");
  SaveBmp(small, plain);
  SaveBmp(small, atomic);
  const auto before = test::ReadAll(atomic);
  {
    test::FileSizeLimit limit(100000);
    EXPECT_THROW(SaveBmp(big, plain), FileError);
    EXPECT_THROW(SaveBmp(big, atomic, true), FileError);
  }
  EXPECT_FALSE(std::filesystem::exists(plain));
  EXPECT_EQ(test::ReadAll(atomic), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// A large picture that takes over the memory of one freed before it still starts all zero, and
// pictures of other sizes are made whole, of their own size.
TEST(BitmapMemory, AReusedLargePictureStartsBlank) {
  const uint8_t* first = nullptr;
  {
    Bitmap canvas(4000, 3000, PixelFormat::Bit24);  // 36 MB
    canvas.Fill(0x5A);
    first = canvas.Bits();
  }
  Bitmap again(4000, 3000, PixelFormat::Bit24);
  EXPECT_EQ(again.Bits(), first) << "the freed picture's memory is taken again";
  size_t nonZero = 0;
  for (int y = 0; y < again.Height(); ++y)
    for (size_t x = 0; x < again.Stride(); ++x) nonZero += again.ScanLine(y)[x] != 0;
  EXPECT_EQ(nonZero, 0u);
  Bitmap other(5000, 3000, PixelFormat::Bit24);
  other.Fill(1);
  EXPECT_EQ(other.ScanLine(2999)[14999], 1);
}

// Pictures and scratch buffers of a few hundred KiB and more take over the memory of ones freed
// before them: a picture still starts all zero, padding included; a scratch buffer keeps its
// block while it is large enough and grows by powers of two.
TEST(BitmapMemory, MediumBlocksAreReused) {
  ReleaseKeptPictures();
  const uint8_t* first = nullptr;
  {
    Bitmap preview(701, 400, PixelFormat::Bit24);  // 842 KB, rows padded by one byte
    std::memset(preview.Bits(), 0x5A, preview.ByteCount());
    first = preview.Bits();
  }
  Bitmap again(701, 400, PixelFormat::Bit24);
  EXPECT_EQ(again.Bits(), first);
  EXPECT_EQ(std::count(again.Bits(), again.Bits() + again.ByteCount(), 0),
            std::ptrdiff_t(again.ByteCount()));

  const uint8_t* block = nullptr;
  {
    ScratchBytes read;
    block = read.Reserve(300000);
    EXPECT_EQ(read.Capacity(), size_t{512} << 10);
    EXPECT_EQ(read.Reserve(500000), block) << "large enough: the same block";
  }
  ScratchBytes next;
  EXPECT_EQ(next.Reserve(400000), block) << "the freed buffer's block";
  next.Reserve(600000);
  EXPECT_EQ(next.Capacity(), size_t{1} << 20);
}

// A picture of several write batches (about 1 MiB each, written last row first) reads back whole,
// through our reader and ImageMagick's.
TEST(Bmp, PictureOfSeveralWriteBatchesReadsBack) {
  test::TempDir dir;
  Bitmap b(1001, 800, PixelFormat::Bit24);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width() * 3; ++x)
      b.ScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 13 + (x >> 8));
  const std::string path = dir.File("big.bmp");
  SaveBmp(b, path);
  const Bitmap back = LoadBmp(path);
  for (int y = 0; y < b.Height(); ++y)
    ASSERT_EQ(std::memcmp(back.ScanLine(y), b.ScanLine(y), b.Stride()), 0) << y;
  const std::string got = test::RunCommand("convert 'bmp:" + path +
                                           "[1x1+1000+450]' -depth 8 rgb:- | od -An -tu1 | xargs");
  const uint8_t* p = b.ScanLine(450) + 3000;
  EXPECT_EQ(got,
            std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]) + "\n");
}

}  // namespace lentora
