/*
 * Tests WritePsdFromViews against the files that WriteViews leaves in a temporary work folder:
 * seven views and seven masks of seeded random bytes. The tests check section lengths and file
 * sizes for each colour mode, compare a whole RGB file byte by byte, and have identify and a Node
 * script read the layers and composite back. They also check that CMYK and gray composites keep
 * the stored bytes, and that every refused export throws and leaves an earlier output file
 * unchanged.
 */
#include "output/psd_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "output/plain_tiff.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "test_support.h"

namespace lentora {
namespace {

using test::ReadAll;
using test::RunCommand;
using test::TempDir;

// vector::at throws std::out_of_range on a short file, so a file that is too small fails the test
// instead of being read past its end.
uint32_t U32BE(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b.at(at)} << 24 | uint32_t{b.at(at + 1)} << 16 | uint32_t{b.at(at + 2)} << 8 |
         b.at(at + 3);
}
uint16_t U16BE(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1));
}

// Seven views and masks of random bytes, as the TIFF export leaves them in the work folder.
struct Views {
  std::vector<Bitmap> view, mask;  // index k - 1
};

// The same seed always gives the same bytes. The generator is drawn row by row, view bytes before
// mask bytes, so changing this order changes every expected plane.
Views WriteViews(const std::string& dir, int w, int h, uint16_t mode, unsigned seed = 1) {
  std::mt19937 rng(seed);
  Views v;
  for (int k = 1; k <= 7; ++k) {
    Bitmap b(w, h, FormatForMode(mode));
    Bitmap m(w, h, PixelFormat::Bit8);
    for (int y = 0; y < h; ++y) {
      for (int i = 0; i < w * b.BytesPerPixel(); ++i)
        b.ScanLine(y)[i] = static_cast<uint8_t>(rng());
      for (int i = 0; i < w; ++i) m.ScanLine(y)[i] = static_cast<uint8_t>(rng());
    }
    WriteViewBitmap(b, FullViewFile(dir, k), 300 * kFixedOne, 300 * kFixedOne);
    SaveBmp(m, FullViewMaskFile(dir, k));
    v.view.push_back(std::move(b));
    v.mask.push_back(std::move(m));
  }
  return v;
}

// Colour plane c (0-based, stored order) of a picture, as the PSD holds it.
std::vector<uint8_t> Plane(const Bitmap& b, int c) {
  std::vector<uint8_t> p;
  const int bpp = b.BytesPerPixel();
  // Three-byte pixels are kept blue, green, red, so PSD plane 0 (red) is byte 2. One- and
  // four-byte pixels map plane c to byte c.
  const int at = bpp == 3 ? 2 - c : c;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) p.push_back(b.ScanLine(y)[x * bpp + at]);
  return p;
}
std::vector<uint8_t> Plane8(const Bitmap& b) {
  return Plane(b, 0);
}

TEST(PsdExport, SizesOfSmallDocuments) {
  // record is the size of one layer record, L the layer info length and file the whole file size.
  struct Case {
    uint16_t mode;
    int w, h;
    uint64_t record, L, file;
  } cases[] = {{kModeGray, 2, 1, 256, 1850, 1912},
               {kModeRgb, 2, 1, 268, 1990, 2056},
               {kModeCmyk, 2, 1, 274, 2060, 2128},
               {kModeCmyk, 3, 3, 274, 2305, 60 + 2305 + 36}};
  // Worked numbers: a record is 256, 268 or 274 bytes, 6 more per channel, with one mask channel
  // beside the colours. L = 2 + 7 × record + 7 × channels × (2 + w × h); for RGB 2×1 that is 2 +
  // 1876 + 112 = 1990. The file size is 42 + L + 16 + 2 + w × h × colours, which is 2056 for RGB.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.L);
    TempDir dir;
    WriteViews(dir.Path(), c.w, c.h, c.mode);
    const std::string out = dir.File("out.psd");
    WritePsdFromViews(out, dir.Path(), 7, c.mode);
    const auto f = ReadAll(out);
    EXPECT_EQ(f.size(), c.file);
    EXPECT_EQ(PsdExportLayerInfoLength(7, c.mode, c.w, c.h), c.L);
    // Offset 34 follows the 26-byte header and two empty length fields. L + 20 is the info length
    // field, L itself and 16 more bytes.
    EXPECT_EQ(U32BE(f, 34), c.L + 20);
    EXPECT_EQ(U32BE(f, 38), c.L);
    // Records start at 44, after the count at 42. The extra length sits 18 bytes of rectangle and
    // channel count, 6 bytes per channel (mode + 1 channels) and 12 bytes of signature, blend key
    // and flags later.
    EXPECT_EQ(U32BE(f, 44 + 36 + 6 * c.mode), 210u);  // extra length of record 1
    // Record 2 starts right after record 1.
    EXPECT_EQ(U32BE(f, 44 + c.record + 8), static_cast<uint32_t>(c.h));
  }
}

TEST(PsdExport, RgbFileByteByByte) {
  TempDir dir;
  const Views v = WriteViews(dir.Path(), 3, 2, kModeRgb);
  const std::string out = dir.File("out.psd");
  WritePsdFromViews(out, dir.Path(), 7, kModeRgb);
  const auto f = ReadAll(out);
  // Signature, version 1, six zeros, 3 channels, height 2, width 3, depth 8 and mode 3.
  const uint8_t header[] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0,
                            3,   0,   0,   0,   2, 0, 0, 0, 3, 0, 8, 0, 3};
  ASSERT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 26),
            std::vector<uint8_t>(std::begin(header), std::end(header)));
  EXPECT_EQ(U32BE(f, 26), 0u);
  EXPECT_EQ(U32BE(f, 30), 0u);
  EXPECT_EQ(U16BE(f, 42), 7);
  // A is 3 × 2 pixels, the bytes in one plane.
  const uint32_t A = 6;
  const size_t recordSize = 268;
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    // The rectangle is top 0, left 0, bottom 2, right 3, and there are 4 channels.
    std::vector<uint8_t> want = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 4};
    for (int id : {0xFFFF, 0, 1, 2}) {
      want.insert(want.end(), {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)});
      want.insert(want.end(), {0, 0, 0, A + 2});
    }
    for (char c : std::string("8BIMnorm")) want.push_back(static_cast<uint8_t>(c));
    // 210 = 4 + 4 + 40 blending bytes + 8 name bytes + 26 + 16 + 16 + 48 + 20 + 28, the tags'
    // 12-byte headers plus their data.
    want.insert(want.end(), {255, 0, 0x28, 0, 0, 0, 0, 210, 0, 0, 0, 0, 0, 0, 0, 40});
    for (int i = 0; i < 10; ++i) want.insert(want.end(), {0, 0, 0xFF, 0xFF});
    const uint8_t d1 = static_cast<uint8_t>('0' + k / 10), d2 = static_cast<uint8_t>('0' + k % 10);
    // The name is "quv" plus two digits, 6 bytes with its length byte, padded to 8.
    want.insert(want.end(), {5, 'q', 'u', 'v', d1, d2, 0, 0});
    // Only the last length byte is set, so len must stay under 256.
    auto tag = [&](const char* key, uint32_t len) {
      for (const char* p : {"8BIM", key})
        for (int i = 0; i < 4; ++i) want.push_back(static_cast<uint8_t>(p[i]));
      want.insert(want.end(), {0, 0, 0, static_cast<uint8_t>(len)});
    };
    tag("luni", 14);
    // The name again, as a count and then two-byte characters.
    want.insert(want.end(), {0, 0, 0, 5, 0, 'q', 0, 'u', 0, 'v', 0, d1, 0, d2});
    tag("lyid", 4);
    // Layer k has id k + 6.
    want.insert(want.end(), {0, 0, 0, static_cast<uint8_t>(k + 6)});
    tag("clbl", 4);
    want.insert(want.end(), {1, 0, 0, 0});
    for (const char* key : {"infx", "knko", "lspf"}) {
      tag(key, 4);
      want.insert(want.end(), 4, 0);
    }
    tag("lclr", 8);
    want.insert(want.end(), 8, 0);
    tag("fxrp", 16);
    want.insert(want.end(), 16, 0);
    // ASSERT, because every offset below assumes 268-byte records.
    ASSERT_EQ(want.size(), recordSize);
    const size_t at = 44 + (k - 1) * recordSize;
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + at, f.begin() + at + recordSize), want);
  }
  // Channel data: layer k, channels -1, 0, 1, 2, each a zero word and A bytes.
  size_t at = 44 + 7 * recordSize;
  // Each layer's mask plane comes first, then its colour planes in PSD order.
  for (int k = 1; k <= 7; ++k) {
    std::vector<std::vector<uint8_t>> planes = {Plane8(v.mask[k - 1]), Plane(v.view[k - 1], 0),
                                                Plane(v.view[k - 1], 1), Plane(v.view[k - 1], 2)};
    for (const auto& p : planes) {
      EXPECT_EQ(U16BE(f, at), 0);
      EXPECT_EQ(std::vector<uint8_t>(f.begin() + at + 2, f.begin() + at + 2 + A), p) << k;
      at += 2 + A;
    }
  }
  // 16 bytes follow the channel data, compared exactly as written.
  const uint8_t trailer[] = {0, 0, 0, 0, '8', 'B', 'I', 'M', 'z', 'e', 'f', 'a', 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(f.begin() + at, f.begin() + at + 16),
            std::vector<uint8_t>(std::begin(trailer), std::end(trailer)));
  at += 16;
  // The merged image is compression 0 and then view 7's three planes, and the file ends exactly
  // there.
  EXPECT_EQ(U16BE(f, at), 0);
  at += 2;
  for (int c = 0; c < 3; ++c, at += A)
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + at, f.begin() + at + A), Plane(v.view[6], c));
  EXPECT_EQ(at, f.size());
}

TEST(PsdExport, OtherProgramsReadTheLayersBack) {
  TempDir dir;
  const int w = 5, h = 4;
  const Views v = WriteViews(dir.Path(), w, h, kModeRgb, 4);
  const std::string out = dir.File("out.psd");
  WritePsdFromViews(out, dir.Path(), 7, kModeRgb);

  int status = -1;
  // %W %H is the page size and %w %h the picture size. Eight lines are expected: the composite and
  // then seven layers.
  const std::string id = RunCommand("identify -format '%W %H %w %h\\n' " + out + " 2>&1", &status);
  EXPECT_EQ(status, 0) << id;
  std::string want;
  for (int i = 0; i < 8; ++i) want += "5 4 5 4\n";  // the composite and seven layers
  EXPECT_EQ(id, want);

  const std::string json = RunCommand(
      "node " + std::string(LENTORA_TEST_DATA) + "/../tools/read_psd.js " + out + " 2>&1", &status);
  ASSERT_EQ(status, 0) << json;
  EXPECT_NE(json.find("\"width\":5,\"height\":4,\"colorMode\":3"), std::string::npos) << json;
  auto hex = [](const std::vector<uint8_t>& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) s += {d[c >> 4], d[c & 15]};
    return s;
  };
  // The search starts at the previous match, so the layers must appear in order 1 to 7.
  size_t pos = 0;
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    std::vector<uint8_t> rgba;
    const auto r = Plane(v.view[k - 1], 0), g = Plane(v.view[k - 1], 1),
               b = Plane(v.view[k - 1], 2), a = Plane8(v.mask[k - 1]);
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r[i], g[i], b[i], a[i]});
    // The "quv0" prefix matches two-digit names only while k < 10.
    const std::string layer = "{\"name\":\"quv0" + std::to_string(k) +
                              "\",\"top\":0,\"left\":0,\"bottom\":4,\"right\":5,\"opacity\":1,"
                              "\"blendMode\":\"normal\",\"id\":" +
                              std::to_string(k + 6) + ",\"pixels\":\"" + hex(rgba) + "\"}";
    const size_t found = json.find(layer, pos);
    ASSERT_NE(found, std::string::npos) << json;
    pos = found;
  }
  std::vector<uint8_t> composite;
  const auto r = Plane(v.view[6], 0), g = Plane(v.view[6], 1), b = Plane(v.view[6], 2);
  // The composite is view 7 with full alpha.
  for (int i = 0; i < w * h; ++i) composite.insert(composite.end(), {r[i], g[i], b[i], 255});
  EXPECT_NE(json.find("\"composite\":\"" + hex(composite) + "\""), std::string::npos) << json;
}

TEST(PsdExport, CmykAndGrayKeepTheStoredBytes) {
  for (uint16_t mode : {kModeGray, kModeCmyk}) {
    TempDir dir;
    const Views v = WriteViews(dir.Path(), 3, 3, mode, 11);
    const std::string out = dir.File("out.psd");
    WritePsdFromViews(out, dir.Path(), 7, mode);
    const auto f = ReadAll(out);
    // mode doubles as the plane count: 1 for gray, 4 for CMYK. A is 3 × 3.
    const size_t A = 9, m = mode;
    // The composite at the end: view 7's planes in stored order.
    size_t at = f.size() - m * A;
    for (size_t c = 0; c < m; ++c, at += A)
      EXPECT_EQ(std::vector<uint8_t>(f.begin() + at, f.begin() + at + A),
                Plane(v.view[6], static_cast<int>(c)));
    int status = -1;
    const std::string id = RunCommand("identify " + out + " 2>&1", &status);
    EXPECT_EQ(status, 0) << id;
  }
}

TEST(PsdExport, FailuresLeaveAnEarlierFileAlone) {
  TempDir dir;
  WriteViews(dir.Path(), 4, 3, kModeRgb);
  const std::string out = dir.File("out.psd");
  // Each refused export must leave these three bytes as they are.
  test::WriteAll(out, {9, 9, 9});
  auto expectRefused = [&](uint16_t mode, const char* what) {
    EXPECT_THROW(WritePsdFromViews(out, dir.Path(), 7, mode), PlatformError) << what;
    EXPECT_EQ(ReadAll(out), (std::vector<uint8_t>{9, 9, 9})) << what;
  };
  expectRefused(2, "indexed mode");
  expectRefused(kModeGray, "views of another mode");
  // Mask 3 is one row short, and it is put back at 4×3 below before view 6 is widened.
  SaveBmp(Bitmap(4, 2, PixelFormat::Bit8), FullViewMaskFile(dir.Path(), 3));
  expectRefused(kModeRgb, "mask of another size");
  SaveBmp(Bitmap(4, 3, PixelFormat::Bit8), FullViewMaskFile(dir.Path(), 3));
  WriteViewBitmap(Bitmap(5, 3, PixelFormat::Bit24), FullViewFile(dir.Path(), 6), 0, 0);
  expectRefused(kModeRgb, "view of another size");
  // With view 6 removed, the export must fail on the missing file.
  std::remove(FullViewFile(dir.Path(), 6).c_str());
  expectRefused(kModeRgb, "missing view");

  // A damaged first view that claims 10000 x 10000 pixels: refused before memory is taken.
  TempDir gray;
  WriteViews(gray.Path(), 4, 3, kModeGray);
  auto bytes = ReadAll(FullViewFile(gray.Path(), 1));
  for (size_t entry : {1, 2}) {  // ImageWidth, ImageLength
    // 0x10 then 0x27 is 10000 read low byte first. It goes into byte 8 of each 12-byte entry, the
    // entries being counted from offset 10.
    bytes[10 + 12 * entry + 8] = 0x10;
    bytes[10 + 12 * entry + 9] = 0x27;
  }
  test::WriteAll(FullViewFile(gray.Path(), 1), bytes);
  EXPECT_THROW(WritePsdFromViews(gray.File("g.psd"), gray.Path(), 7, kModeGray),
               ReadBeyondEndError);
  // 14 = 6 views (view 6 was deleted) + 7 masks + out.psd, so the failed exports left no other
  // files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 14);
}

}  // namespace
}  // namespace lentora
