/*
 * Checks the uncompressed little-endian TIFF writer and its readers: files from WriteViewBitmap
 * are taken apart byte by byte against a fixed layout, given to libtiff's tiffinfo and to
 * ImageMagick, and read back through LoadTiffAsBitmap, ReadTiffInfo, ReadTiffLayout and the band
 * readers. Files are written into a TempDir, then patched in place with PutU16 or single bytes to
 * hide tags, enlarge sizes or set compression, so the readers' defaults and errors can be checked.
 * The layout is an 8-byte header, a 17-entry directory from byte 8, the next-directory offset at
 * 214, tag values from 218 and the pixels from 326 + 2 × samples.
 */
#include "output/plain_tiff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "platform/errors.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::ReadAll;
using test::RunCommand;
using test::TempDir;
using test::WriteAll;

// Little-endian reads, as the file's II order asks; at() throws past the end, so a file shorter
// than expected fails the test instead of reading outside the vector.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
         uint32_t{b.at(at + 3)} << 24;
}
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

// A picture whose bytes all differ from their neighbours, so any reordering shows.
Bitmap Pattern(int w, int h, PixelFormat f) {
  Bitmap b(w, h, f);
  const int bpp = b.BytesPerPixel();
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w * bpp; ++i) b.ScanLine(y)[i] = static_cast<uint8_t>(y * 31 + i * 7 + 1);
  return b;
}

// One 12-byte directory entry: tag, field type (2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL), count, and
// the value itself or the offset of the values.
struct Entry {
  uint16_t tag, type;
  uint32_t count, value;
};

// The whole directory as the layout fixes it, for a W x H picture of s samples.
std::vector<Entry> ExpectedDirectory(uint32_t s, uint32_t w, uint32_t h) {
  // After the s bits-per-sample shorts from 218 come two 8-byte resolution rationals at x, then
  // 60-, 20- and 12-byte strings, ending at x + 108 = 326 + 2s, the pixel offset. One sample's 8
  // fits inside its entry; more are stored at 218. Photometric 1, 2 and 5 are grey, RGB and CMYK;
  // rows per strip equal to h makes a single strip.
  const uint32_t x = 218 + 2 * s;
  return {{254, 4, 1, 0},           {256, 4, 1, w},
          {257, 4, 1, h},           {258, 3, s, s == 1 ? 8u : 218u},
          {259, 3, 1, 1},           {262, 3, 1, s == 1 ? 1u : s == 3 ? 2u : 5u},
          {273, 4, 1, 326 + 2 * s}, {277, 3, 1, s},
          {278, 4, 1, h},           {279, 4, 1, w * h * s},
          {282, 5, 1, x},           {283, 5, 1, x + 8},
          {284, 3, 1, 1},           {296, 3, 1, 2},
          {305, 2, 60, x + 16},     {306, 2, 20, x + 76},
          {315, 2, 12, x + 96}};
}

TEST(PlainTiff, LayoutOfTheThreeSampleCountsByteByByte) {
  TempDir dir;
  struct Case {
    PixelFormat format;
    uint32_t s;
  } cases[] = {{PixelFormat::Bit8, 1}, {PixelFormat::Bit24, 3}, {PixelFormat::Bit32, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    const std::string path = dir.File("v" + std::to_string(c.s) + ".tif");
    const Bitmap bmp = Pattern(5, 3, c.format);
    WriteViewBitmap(bmp, path, 720 * kFixedOne, 180 * kFixedOne);
    const std::vector<uint8_t> f = ReadAll(path);
    const uint32_t data = 326 + 2 * c.s;
    // Header, directory and values take 326 + 2s bytes, then 15 pixels of s bytes, with nothing
    // after.
    ASSERT_EQ(f.size(), data + 15 * c.s);
    EXPECT_EQ(f[0], 'I');
    EXPECT_EQ(f[1], 'I');
    EXPECT_EQ(U16(f, 2), 42);
    EXPECT_EQ(U32(f, 4), 8u);
    EXPECT_EQ(U16(f, 8), 17);
    const auto want = ExpectedDirectory(c.s, 5, 3);
    for (size_t i = 0; i < want.size(); ++i) {
      const size_t at = 10 + 12 * i;
      EXPECT_EQ(U16(f, at), want[i].tag) << i;
      EXPECT_EQ(U16(f, at + 2), want[i].type) << i;
      EXPECT_EQ(U32(f, at + 4), want[i].count) << i;
      EXPECT_EQ(U32(f, at + 8), want[i].value) << i;
    }
    // A 17th entry would start at 10 + 17 × 12 = 214; the next-directory offset there is 0, so
    // there is one directory.
    EXPECT_EQ(U32(f, 214), 0u);
    for (uint32_t i = 0; i < c.s; ++i) EXPECT_EQ(U16(f, 218 + 2 * i), 8);
    const size_t x = 218 + 2 * c.s;
    // The resolution is stored over 10000: 720 as 7200000 / 10000.
    EXPECT_EQ(U32(f, x), 7200000u);
    EXPECT_EQ(U32(f, x + 4), 10000u);
    EXPECT_EQ(U32(f, x + 8), 1800000u);
    EXPECT_EQ(U32(f, x + 12), 10000u);
    const std::string software(reinterpret_cast<const char*>(&f[x + 16]));
    EXPECT_FALSE(software.empty());
    EXPECT_LE(software.size(), 59u);
    // Each string's field ends with a zero in its last byte: at most 59 characters in 60 bytes, 19
    // in 20 for the date, 11 in 12.
    EXPECT_EQ(f[x + 16 + 59], 0);
    const std::string date(reinterpret_cast<const char*>(&f[x + 76]));
    EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}:\d\d:\d\d \d\d:\d\d:\d\d)"))) << date;
    EXPECT_EQ(f[x + 95], 0);
    const std::string artist(reinterpret_cast<const char*>(&f[x + 96]));
    EXPECT_FALSE(artist.empty());
    EXPECT_LE(artist.size(), 11u);
    EXPECT_EQ(f[x + 107], 0);
    // Rows top to bottom, no padding; 24-bit rows stored red first.
    for (int y = 0; y < 3; ++y)
      for (int i = 0; i < 5 * static_cast<int>(c.s); ++i) {
        // A 24-bit pixel's bytes come reversed in the file: file byte 3 of a row is bitmap byte 5,
        // byte 4 stays 4, byte 5 is bitmap byte 3.
        const int src = c.s == 3 ? (i / 3) * 3 + 2 - i % 3 : i;
        ASSERT_EQ(f[data + y * 5 * c.s + i], bmp.ScanLine(y)[src]) << y << "," << i;
      }
  }
}

TEST(PlainTiff, OtherProgramsReadTheFiles) {
  TempDir dir;
  struct Case {
    PixelFormat format;
    const char* photometric;
    const char* magick;
  } cases[] = {{PixelFormat::Bit8, "min-is-black", "Gray"},
               {PixelFormat::Bit24, "RGB color", "sRGB"},
               {PixelFormat::Bit32, "separated", "CMYK"}};
  for (const auto& c : cases) {
    const std::string path = dir.File("x.tif");
    WriteViewBitmap(Pattern(7, 4, c.format), path, 300 * kFixedOne, 75 * kFixedOne);
    int status = -1;
    const std::string info = RunCommand("tiffinfo " + path + " 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
    EXPECT_NE(info.find("Image Width: 7 Image Length: 4"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 300, 75 pixels/inch"), std::string::npos) << info;
    EXPECT_NE(info.find(c.photometric), std::string::npos) << info;
    EXPECT_NE(info.find("Rows/Strip: 4"), std::string::npos) << info;
    const std::string id =
        RunCommand("identify -format '%w %h %[colorspace] %z' " + path + " 2>&1", &status);
    EXPECT_EQ(status, 0) << id;
    // identify prints width, height, colour space and bit depth, so each picture must read as 8
    // bits per sample in the space its sample count implies.
    EXPECT_EQ(id, std::string("7 4 ") + c.magick + " 8") << id;
  }
}

TEST(PlainTiff, RoundTripKeepsEveryByte) {
  TempDir dir;
  for (PixelFormat f : {PixelFormat::Bit8, PixelFormat::Bit24, PixelFormat::Bit32}) {
    // 13 pixels give 8- and 24-bit rows of 13 and 39 bytes, off any 4-byte boundary, so padding
    // added on one side and not the other would show.
    const Bitmap bmp = Pattern(13, 6, f);
    WriteViewBitmap(bmp, dir.File("r.tif"), 200 * kFixedOne, 200 * kFixedOne);
    Bitmap back;
    ASSERT_TRUE(LoadTiffAsBitmap(dir.File("r.tif"), back));
    ASSERT_EQ(back.Format(), f);
    ASSERT_EQ(back.Width(), 13);
    ASSERT_EQ(back.Height(), 6);
    for (int y = 0; y < 6; ++y)
      EXPECT_EQ(0, std::memcmp(back.ScanLine(y), bmp.ScanLine(y), 13 * bmp.BytesPerPixel()));
    const TiffInfo t = ReadTiffInfo(dir.File("r.tif"));
    EXPECT_EQ(t.Samples, bmp.BytesPerPixel());
    EXPECT_EQ(t.Compression, 1u);
    EXPECT_EQ(t.DataOffset, PlainTiffDataOffset(bmp.BytesPerPixel()));
  }
}

TEST(PlainTiff, TallPictureKeepsRowsPerStripAsLong) {
  TempDir dir;
  // 70000 rows do not fit a SHORT, so entry 8, rows per strip, must be a LONG (type 4) to hold the
  // height.
  WriteViewBitmap(Bitmap(1, 70000, PixelFormat::Bit8), dir.File("t.tif"), 300 * kFixedOne,
                  300 * kFixedOne);
  const auto f = ReadAll(dir.File("t.tif"));
  EXPECT_EQ(U16(f, 10 + 12 * 8), 278);
  EXPECT_EQ(U16(f, 10 + 12 * 8 + 2), 4);
  EXPECT_EQ(U32(f, 10 + 12 * 8 + 8), 70000u);
  ViewFileLayout r;
  ReadTiffLayout(dir.File("t.tif"), r);
  EXPECT_EQ(r.Height, 70000);
}

TEST(PlainTiff, DirectoryReadersAndTheirDefaults) {
  TempDir dir;
  WriteViewBitmap(Pattern(6, 2, PixelFormat::Bit24), dir.File("a.tif"), 0, 0);
  auto f = ReadAll(dir.File("a.tif"));
  // Retag BitsPerSample, ImageLength and StripOffsets as private tags: their values go missing.
  PutU16(f, 10 + 12 * 3, 65000);
  PutU16(f, 10 + 12 * 2, 65001);
  PutU16(f, 10 + 12 * 6, 65002);
  WriteAll(dir.File("b.tif"), f);
  const TiffInfo t = ReadTiffInfo(dir.File("b.tif"));
  EXPECT_EQ(t.Width, 6);
  EXPECT_EQ(t.Height, 0);
  EXPECT_EQ(t.Samples, 4);
  EXPECT_EQ(t.DataOffset, 0u);
  // Preset fields show which ones the reader overwrites: the file name and width are filled from
  // the file, while Height and DataOffset, whose tags went missing, keep 22 and 33.
  ViewFileLayout r{"old", 11, 22, 33};
  ReadTiffLayout(dir.File("b.tif"), r);
  EXPECT_EQ(r.FileName, dir.File("b.tif"));
  EXPECT_EQ(r.Width, 6);
  EXPECT_EQ(r.Height, 22);
  EXPECT_EQ(r.DataOffset, 33u);
}

TEST(PlainTiff, BandsOfAViewEndWithAShortBand) {
  TempDir dir;
  struct Case {
    PixelFormat f;
    uint64_t (*read)(const ViewFileLayout&, int32_t, uint8_t*, int32_t);
  } cases[] = {{PixelFormat::Bit8, ReadTiffBand8},
               {PixelFormat::Bit24, ReadTiffBand24},
               {PixelFormat::Bit32, ReadTiffBand32}};
  for (const auto& c : cases) {
    const Bitmap bmp = Pattern(3, 10, c.f);
    const int bpp = bmp.BytesPerPixel();
    WriteViewBitmap(bmp, dir.File("b.tif"), 0, 0);
    const auto file = ReadAll(dir.File("b.tif"));
    ViewFileLayout r;
    ReadTiffLayout(dir.File("b.tif"), r);
    const uint64_t rowBytes = 3 * bpp;
    // Ten rows in bands of 4: two full bands, a band of the last 2 rows, and 0 bytes for a band
    // past the end.
    const uint64_t want[] = {4 * rowBytes, 4 * rowBytes, 2 * rowBytes, 0};
    for (int band = 0; band < 4; ++band) {
      std::vector<uint8_t> buf(4 * rowBytes, 0xEE);
      ASSERT_EQ(c.read(r, band, buf.data(), 4), want[band]) << band;
      // The bands hold the file's bytes unchanged from DataOffset on, so 24-bit bands come in the
      // file's byte order; the 0xEE filler shows any byte written past the count returned.
      const size_t from = r.DataOffset + band * 4 * rowBytes;
      for (uint64_t i = 0; i < want[band]; ++i) ASSERT_EQ(buf[i], file[from + i]);
      for (uint64_t i = want[band]; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE);
    }
  }
}

TEST(PlainTiff, DamagedFilesGiveErrors) {
  TempDir dir;
  WriteViewBitmap(Pattern(4, 4, PixelFormat::Bit24), dir.File("good.tif"), 0, 0);
  const auto good = ReadAll(dir.File("good.tif"));
  Bitmap keep = Pattern(2, 2, PixelFormat::Bit8);

  // Cut inside the directory: the directory readers fail.
  WriteAll(dir.File("cut.tif"), std::vector<uint8_t>(good.begin(), good.begin() + 100));
  EXPECT_THROW(ReadTiffInfo(dir.File("cut.tif")), ReadBeyondEndError);
  ViewFileLayout r;
  EXPECT_THROW(ReadTiffLayout(dir.File("cut.tif"), r), ReadBeyondEndError);
  EXPECT_THROW(LoadTiffAsBitmap(dir.File("cut.tif"), keep), ReadBeyondEndError);

  // Cut inside the pixels: the loader fails before allocating, the bitmap is kept.
  WriteAll(dir.File("short.tif"), std::vector<uint8_t>(good.begin(), good.end() - 1));
  EXPECT_THROW(LoadTiffAsBitmap(dir.File("short.tif"), keep), ReadBeyondEndError);
  EXPECT_EQ(keep.Width(), 2);

  // A huge size in a small file is refused without a huge allocation.
  auto huge = good;
  // Entry 1, image width, has its value at bytes 30 to 33; FF FF 0F in bytes 30 to 32, with 33
  // still 0, gives 0x0FFFFF.
  huge[10 + 12 + 8] = 0xFF;
  huge[10 + 12 + 9] = 0xFF;
  huge[10 + 12 + 10] = 0x0F;  // width 1,048,575
  // Byte 44 is the third byte of entry 2's value, so the height 4 becomes 0x0F0004.
  huge[10 + 24 + 10] = 0x0F;  // height about 983,044
  WriteAll(dir.File("huge.tif"), huge);
  // Width × height × 3 is over 3 × 10^12 bytes, from a file of 380 bytes.
  EXPECT_THROW(LoadTiffAsBitmap(dir.File("huge.tif"), keep), PlatformError);

  // A negative width is refused.
  auto negative = good;
  // Byte 33 is the top byte of the width: 0x80 there makes 0x80000004, negative as a signed 32-bit
  // value.
  negative[10 + 12 + 11] = 0x80;
  WriteAll(dir.File("neg.tif"), negative);
  EXPECT_THROW(LoadTiffAsBitmap(dir.File("neg.tif"), keep), FormatError);

  // A data offset past the end.
  auto far = good;
  // Byte 93 is the top byte of entry 6's strip offset: 0x7F turns 332 into 0x7F00014C, far past
  // the file's end.
  far[10 + 12 * 6 + 11] = 0x7F;
  WriteAll(dir.File("far.tif"), far);
  EXPECT_THROW(LoadTiffAsBitmap(dir.File("far.tif"), keep), ReadBeyondEndError);

  EXPECT_THROW(ReadTiffInfo(dir.File("missing.tif")), FileError);
  EXPECT_EQ(keep.Width(), 2);
}

TEST(PlainTiff, CompressedFileIsNotLoaded) {
  TempDir dir;
  WriteViewBitmap(Pattern(4, 4, PixelFormat::Bit8), dir.File("c.tif"), 0, 0);
  auto f = ReadAll(dir.File("c.tif"));
  // Entry 4 is compression; byte 8 of an entry is the low byte of its value.
  f[10 + 12 * 4 + 8] = 5;  // LZW
  WriteAll(dir.File("c.tif"), f);
  Bitmap keep = Pattern(2, 2, PixelFormat::Bit24);
  // A compressed file gives false rather than an exception, and keep's format and size stay as
  // they were.
  EXPECT_FALSE(LoadTiffAsBitmap(dir.File("c.tif"), keep));
  EXPECT_EQ(keep.Format(), PixelFormat::Bit24);
  EXPECT_EQ(keep.Width(), 2);
}

TEST(PlainTiff, WriterRefusesWhatItCannotStore) {
  TempDir dir;
  EXPECT_THROW(WriteViewBitmap(Bitmap(), dir.File("e.tif"), 0, 0), PlatformError);
  FileWriter out(dir.File("h.tif"), false);
  EXPECT_THROW(WriteTiffHeader(out, 2, 1, 1, 0, 0), PlatformError);
  // 40000 × 40000 × 3 bytes are more than 32-bit offsets and counts can reach.
  EXPECT_THROW(WriteTiffHeader(out, 3, 40000, 40000, 0, 0), PlatformError);  // 4.8 GB
  // 332 = 326 + 2 × 3, the pixel offset for three samples, as in the layout test.
  EXPECT_EQ(WriteTiffHeader(out, 3, 100, 100, 720 * kFixedOne, 720 * kFixedOne), 332u);
}

}  // namespace
// A picture of several write batches (about 1 MiB each) keeps every byte, as ImageMagick reads it.
TEST(PlainTiff, PictureOfSeveralWriteBatchesKeepsEveryByte) {
  TempDir dir;
  // 1001 × 3 = 3003 bytes a row, 2,402,400 in all: more than two batches, with an odd row length.
  Bitmap bmp(1001, 800, PixelFormat::Bit24);
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width() * 3; ++x)
      bmp.ScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 13 + (x >> 8));
  const std::string path = dir.File("big.tif");
  WriteViewBitmap(bmp, path, 300 * kFixedOne, 300 * kFixedOne);
  Bitmap back;
  ASSERT_TRUE(LoadTiffAsBitmap(path, back));
  ASSERT_EQ(back.Height(), 800);
  for (int y = 0; y < bmp.Height(); ++y)
    ASSERT_EQ(0, std::memcmp(back.ScanLine(y), bmp.ScanLine(y), 1001 * 3)) << y;
  // ImageMagick's R, G, B of a few pixels are the picture's bytes 2, 1, 0.
  for (const auto& [x, y] : {std::pair{0, 0}, {1000, 349}, {333, 350}, {999, 799}}) {
    // convert crops the one pixel and writes its raw 8-bit R, G, B; od prints them as unsigned
    // decimals and xargs joins them on one line ending in a newline.
    const std::string got =
        RunCommand("convert '" + path + "[1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                   "]' -depth 8 rgb:- | od -An -tu1 | xargs");
    const uint8_t* p = bmp.ScanLine(y) + 3 * x;
    EXPECT_EQ(got,
              std::to_string(p[2]) + " " + std::to_string(p[1]) + " " + std::to_string(p[0]) + "\n")
        << x << "," << y;
  }
}

}  // namespace lentora
