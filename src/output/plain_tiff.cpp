/*
 * Writes and reads a fixed little-endian TIFF layout whose header size depends only on the sample
 * count. WriteTiffHeader fills a HeaderBuffer with the 8-byte file header, one 17-entry directory
 * and the out-of-line values, and WriteViewBitmapTo streams the rows after it in batches, turning
 * 24-bit rows from blue-first to red-first. The readers walk the same directory with ForEachEntry
 * to get size, sample count, compression and data offset. They then either load the whole picture,
 * swapping 24-bit rows back, or read one band of rows starting from the data offset.
 */
#include "output/plain_tiff.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/errors.h"

namespace lentora {
namespace {

constexpr uint16_t kEntryCount = 17;
// The offset of the first out-of-line value is 8 bytes of file header, 2 for the entry count, 17
// entries of 12 bytes and the 4-byte next-directory offset: 8 + 2 + 204 + 4 = 218.
constexpr uint32_t kOutOfLine = kEntryCount * 12 + 14;  // 218
constexpr size_t kSoftwareLen = 60;
constexpr size_t kDateTimeLen = 20;
constexpr size_t kArtistLen = 12;
// The maker texts fill their fields up to the one closing zero byte: TIFF readers warn about a
// text field with more than one zero byte in it.
constexpr char kSoftware[] = "Lentora 10.1.3 - lenticular 3D pictures from layered images";
constexpr char kArtist[] = "Lentora v10";
static_assert(sizeof kSoftware == kSoftwareLen && sizeof kArtist == kArtistLen);

constexpr uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5;

class HeaderBuffer {
 public:
  explicit HeaderBuffer(size_t n) : b_(n, 0) {}
  void U16(uint16_t v) {
    b_[pos_++] = static_cast<uint8_t>(v);
    b_[pos_++] = static_cast<uint8_t>(v >> 8);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[pos_++] = static_cast<uint8_t>(v >> (8 * i));
  }
  // One 12-byte directory entry. A SHORT value written through U32 lands in the entry's first two
  // bytes, which is where a little-endian reader looks for it, and two zero bytes follow.
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    U16(tag);
    U16(type);
    U32(count);
    U32(value);
  }
  // A text field of n bytes: the text, then zero bytes (at least one).
  void Text(const char* text, size_t n) {
    // Copies at most n - 1 bytes and then skips all n, so the zeros left from construction end the
    // text. A 19-character DateTime in its 20-byte field gets one closing zero.
    const size_t len = std::strlen(text);
    std::memcpy(&b_[pos_], text, len < n ? len : n - 1);
    pos_ += n;
  }
  size_t Pos() const { return pos_; }
  const std::vector<uint8_t>& Bytes() const { return b_; }

 private:
  std::vector<uint8_t> b_;
  size_t pos_ = 0;
};

// The TIFF DateTime form, local time: "YYYY:MM:DD HH:MM:SS".
std::string DateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char b[32];
  std::snprintf(b, sizeof b, "%04d:%02d:%02d %02d:%02d:%02d", (tm.tm_year + 1900) % 10000,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return b;
}

// The resolution rational is res over kFixedOne, so the numerator is the fixed-point value itself.
// A negative value, or one beyond 32 bits, has no such numerator and is refused.
uint32_t ResolutionNumerator(Fixed res, const std::string& path) {
  if (res < 0 || res > static_cast<Fixed>(UINT32_MAX))
    throw PlatformError("The resolution of \"" + path + "\" cannot be stored in a TIFF file.");
  return static_cast<uint32_t>(res);
}

std::string BadTiffText(const std::string& path) {
  return "\"" + path + "\" is not a valid picture file of this program.";
}

// Reads the directory entries at offset 8 and hands each (tag, count, value) to f.
template <typename F>
void ForEachEntry(const std::string& fileName, F f) {
  FileReader in(fileName);
  in.Seek(8);
  const uint16_t count = in.U16LE();
  // The whole directory is read in one call of count x 12 bytes. The type field (bytes 2 and 3) is
  // ignored, and the value field is taken as a 32-bit little-endian number, which matches the
  // zero-padded SHORT values the writer stores.
  std::vector<uint8_t> dir(size_t{count} * 12);
  in.Read(dir.data(), dir.size());
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = &dir[i * 12];
    const uint16_t tag = static_cast<uint16_t>(e[0] | e[1] << 8);
    const uint32_t n =
        uint32_t{e[4]} | uint32_t{e[5]} << 8 | uint32_t{e[6]} << 16 | uint32_t{e[7]} << 24;
    const uint32_t v =
        uint32_t{e[8]} | uint32_t{e[9]} << 8 | uint32_t{e[10]} << 16 | uint32_t{e[11]} << 24;
    f(tag, n, v);
  }
}

// Reads up to Width x bpp x rows bytes, starting at DataOffset + band x that count. The start is
// computed in 128 bits so a large band number cannot wrap. A start at or past the end of the file
// reads nothing and returns 0. Example: width 1000, bpp 3 and 16 rows give 48000 bytes a band, so
// band 2 of an RGB file starts at 332 + 96000 = 96332.
uint64_t ReadBand(const ViewFileLayout& layout, int32_t band, uint8_t* dest, int32_t rows,
                  int bpp) {
  if (band < 0 || rows < 0 || layout.Width < 0)
    throw PlatformError("Invalid band request for \"" + layout.FileName + "\".");
  const uint64_t count = static_cast<uint64_t>(layout.Width) * bpp * static_cast<uint64_t>(rows);
  const unsigned __int128 pos =
      uint64_t{layout.DataOffset} + static_cast<unsigned __int128>(band) * count;
  FileReader in(layout.FileName);
  if (pos >= in.Size()) return 0;
  in.Seek(static_cast<uint64_t>(pos));
  return in.ReadSome(dest, count);
}

}  // namespace

// Checks the arguments, builds the whole header in memory and writes it at position 0 in one call.
// Example for s = 3: bits per sample sit at 218 to 223, x resolution at 224, y resolution at 232,
// Software at 240, DateTime at 300 and Artist at 320, and the pixels start at 332.
uint32_t WriteTiffHeader(FileWriter& stream, uint16_t samples, int32_t width, int32_t height,
                         Fixed xRes, Fixed yRes) {
  if (samples != 1 && samples != 3 && samples != 4)
    throw PlatformError("A TIFF file of " + std::to_string(samples) +
                        " samples per pixel cannot be written.");
  if (width < 0 || height < 0)
    throw PlatformError("Invalid picture size for \"" + stream.Path() + "\".");
  const uint32_t s = samples;
  const uint32_t dataOffset = PlainTiffDataOffset(samples);
  // The strip size is computed in 64 bits. The strip byte count and the end of the file must both
  // fit the 32-bit LONG fields, so the strip plus the header must stay within 4 GiB.
  const uint64_t stripBytes = uint64_t{static_cast<uint32_t>(width)} * height * s;
  if (stripBytes + dataOffset > UINT32_MAX)
    throw PlatformError("The picture is too large for a TIFF file (more than 4 GB): \"" +
                        stream.Path() + "\".");

  const uint32_t bitsAt = kOutOfLine;  // after the directory and its next-directory offset
  const uint32_t xResAt = bitsAt + 2 * s;
  const uint32_t yResAt = xResAt + 8;
  const uint32_t softwareAt = yResAt + 8;
  const uint32_t dateAt = softwareAt + kSoftwareLen;
  const uint32_t artistAt = dateAt + kDateTimeLen;
  static_assert(kOutOfLine == 218);

  HeaderBuffer h(dataOffset);
  h.U16(0x4949);
  h.U16(42);
  h.U32(8);
  h.U16(kEntryCount);
  // Entries go in ascending tag order, as TIFF requires. Rows per strip equals the height, so the
  // pixels form one strip. Compression 1 means none, planar configuration 1 means interleaved
  // samples, and resolution unit 2 means inches.
  h.Entry(254, kLong, 1, 0);
  h.Entry(256, kLong, 1, static_cast<uint32_t>(width));
  h.Entry(257, kLong, 1, static_cast<uint32_t>(height));
  // With one sample, the 8 fits in the entry itself. With 3 or 4 samples, the SHORTs need more
  // than 4 bytes, so the entry points at bitsAt. The loop further down still writes 2s bytes there
  // for every s, and PlainTiffDataOffset counts them.
  h.Entry(258, kShort, s, s == 1 ? 8 : bitsAt);
  h.Entry(259, kShort, 1, 1);
  h.Entry(262, kShort, 1, s == 1 ? 1 : s == 3 ? 2 : 5);
  h.Entry(273, kLong, 1, dataOffset);
  h.Entry(277, kShort, 1, s);
  h.Entry(278, kLong, 1, static_cast<uint32_t>(height));
  h.Entry(279, kLong, 1, static_cast<uint32_t>(stripBytes));
  h.Entry(282, kRational, 1, xResAt);
  h.Entry(283, kRational, 1, yResAt);
  h.Entry(284, kShort, 1, 1);
  h.Entry(296, kShort, 1, 2);
  h.Entry(305, kAscii, kSoftwareLen, softwareAt);
  h.Entry(306, kAscii, kDateTimeLen, dateAt);
  h.Entry(315, kAscii, kArtistLen, artistAt);
  h.U32(0);
  for (uint32_t i = 0; i < s; ++i) h.U16(8);
  h.U32(ResolutionNumerator(xRes, stream.Path()));
  h.U32(static_cast<uint32_t>(kFixedOne));
  h.U32(ResolutionNumerator(yRes, stream.Path()));
  h.U32(static_cast<uint32_t>(kFixedOne));
  h.Text(kSoftware, kSoftwareLen);
  h.Text(DateTimeText().c_str(), kDateTimeLen);
  h.Text(kArtist, kArtistLen);

  stream.Seek(0);
  stream.Write(h.Bytes().data(), h.Bytes().size());
  return static_cast<uint32_t>(stream.Tell());
}

void WriteViewBitmap(const Bitmap& bmp, const std::string& fileName, Fixed xRes, Fixed yRes) {
  if (bmp.BytesPerPixel() == 0)
    throw PlatformError("A picture without a pixel format cannot be saved: \"" + fileName + "\".");
  // Written beside the target and renamed at the end: a failed write leaves no partial view.
  FileWriter out(fileName, true);
  WriteViewBitmapTo(bmp, out, xRes, yRes);
  out.Commit();
}

void WriteViewBitmapTo(const Bitmap& bmp, FileWriter& out, Fixed xRes, Fixed yRes) {
  const int bpp = bmp.BytesPerPixel();
  if (bpp == 0)
    throw PlatformError("A picture without a pixel format cannot be saved: \"" + out.Path() +
                        "\".");
  const size_t rowBytes = static_cast<size_t>(bmp.Width()) * bpp;
  WriteTiffHeader(out, static_cast<uint16_t>(bpp), bmp.Width(), bmp.Height(), xRes, yRes);
  // Rows go out in writes of about a megabyte, assembled (and turned to R, G, B) in a buffer the
  // thread keeps, so that the seven views of an export neither ask for fresh memory nor make a
  // call per row.
  constexpr size_t kBatchBytes = size_t{1} << 20;
  thread_local std::vector<uint8_t> batch;
  // Each batch holds whole rows, at least one even when a row exceeds a megabyte. A zero-width
  // picture would divide by zero, so it takes one empty row per batch. Example: 4000 pixels at 3
  // bytes give 12000-byte rows, and 1048576 / 12000 = 87 rows, a 1044000-byte batch.
  const size_t perBatch = rowBytes == 0 ? 1 : std::max<size_t>(1, kBatchBytes / rowBytes);
  if (batch.size() < perBatch * rowBytes) batch.resize(perBatch * rowBytes);
  for (int y = 0; y < bmp.Height();) {
    const int n =
        static_cast<int>(std::min<size_t>(perBatch, static_cast<size_t>(bmp.Height() - y)));
    for (int r = 0; r < n; ++r) {
      const uint8_t* src = bmp.ScanLine(y + r);
      uint8_t* dst = batch.data() + rowBytes * static_cast<size_t>(r);
      if (bpp == 3) {
        // Two pixels per 64-bit word: bytes 0 and 3 trade places with bytes 2 and 5. Each store
        // writes two bytes too many, which the next word or the tail overwrites.
        static_assert(std::endian::native == std::endian::little);
        size_t i = 0;
        // The loop runs while a full 8-byte load stays inside the row, and the last one or two
        // pixels go to the byte-by-byte tail. Example: a 12-byte row of 4 pixels does the word at
        // 0 (pixels 0 and 1), then the tail handles pixels at bytes 6 and 9.
        for (; i + 8 <= rowBytes; i += 6) {
          uint64_t w;
          std::memcpy(&w, src + i, 8);
          // In the little-endian word, byte j sits at bits 8j. The first mask moves bytes 0 and 3
          // up to 2 and 5, the middle mask keeps bytes 1, 4, 6 and 7, and the shifted mask brings
          // bytes 2 and 5 down to 0 and 3.
          w = ((w & 0x0000FF0000FFull) << 16) | (w & 0xFFFF00FF0000FF00ull) |
              ((w >> 16) & 0x0000FF0000FFull);
          std::memcpy(dst + i, &w, 8);
        }
        for (; i < rowBytes; i += 3) {
          dst[i] = src[i + 2];
          dst[i + 1] = src[i + 1];
          dst[i + 2] = src[i];
        }
      } else {
        std::memcpy(dst, src, rowBytes);
      }
    }
    out.Write(batch.data(), rowBytes * static_cast<size_t>(n));
    y += n;
  }
}

void ReadTiffInfo(const std::string& fileName, int32_t& width, int32_t& height, uint16_t& samples,
                  uint32_t& compression, uint32_t& dataOffset) {
  width = 0;
  height = 0;
  samples = 4;
  compression = 1;
  dataOffset = 0;
  ForEachEntry(fileName, [&](uint16_t tag, uint32_t count, uint32_t value) {
    switch (tag) {
      case 256:
        width = static_cast<int32_t>(value);
        break;
      case 257:
        height = static_cast<int32_t>(value);
        break;
      case 258:
        samples = static_cast<uint16_t>(count);
        break;
      case 259:
        compression = value;
        break;
      case 273:
        dataOffset = value;
        break;
      default:
        break;
    }
  });
}

TiffInfo ReadTiffInfo(const std::string& fileName) {
  TiffInfo t;
  ReadTiffInfo(fileName, t.Width, t.Height, t.Samples, t.Compression, t.DataOffset);
  return t;
}

void ReadTiffLayout(const std::string& fileName, ViewFileLayout& layout) {
  layout.FileName = fileName;
  ForEachEntry(fileName, [&](uint16_t tag, uint32_t, uint32_t value) {
    if (tag == 256) layout.Width = static_cast<int32_t>(value);
    if (tag == 257) layout.Height = static_cast<int32_t>(value);
    if (tag == 273) layout.DataOffset = value;
  });
}

// The picture is read into a local Bitmap and moved into bmp only after every row is read, so bmp
// also keeps its old contents when a check or read throws. A file without tag 258 keeps the
// default of 4 samples and loads as 32-bit.
bool LoadTiffAsBitmap(const std::string& fileName, Bitmap& bmp) {
  const TiffInfo t = ReadTiffInfo(fileName);
  if (t.Compression != 1) return false;
  if (t.Width < 0 || t.Height < 0 || t.Width > kMaxBitmapSide || t.Height > kMaxBitmapSide)
    throw FormatError(BadTiffText(fileName));
  const PixelFormat format = t.Samples == 4   ? PixelFormat::Bit32
                             : t.Samples == 3 ? PixelFormat::Bit24
                                              : PixelFormat::Bit8;
  const int bpp = BytesPerPixel(format);
  const size_t rowBytes = static_cast<size_t>(t.Width) * bpp;
  FileReader in(fileName);
  // Check the pixels are all there before allocating for them.
  in.Seek(t.DataOffset);
  in.Require(uint64_t{rowBytes} * static_cast<uint64_t>(t.Height));
  Bitmap loaded(t.Width, t.Height, format);
  for (int y = 0; y < t.Height; ++y) {
    uint8_t* row = loaded.ScanLine(y);
    in.Read(row, rowBytes);
    // File rows are red first; swapping bytes 0 and 2 of each pixel restores the blue, green, red
    // order the picture keeps in memory.
    if (bpp == 3)
      for (size_t i = 0; i < rowBytes; i += 3) std::swap(row[i], row[i + 2]);
  }
  bmp = std::move(loaded);
  return true;
}

uint64_t ReadTiffBand8(const ViewFileLayout& layout, int32_t band, uint8_t* dest, int32_t rows) {
  return ReadBand(layout, band, dest, rows, 1);
}
uint64_t ReadTiffBand24(const ViewFileLayout& layout, int32_t band, uint8_t* dest, int32_t rows) {
  return ReadBand(layout, band, dest, rows, 3);
}
uint64_t ReadTiffBand32(const ViewFileLayout& layout, int32_t band, uint8_t* dest, int32_t rows) {
  return ReadBand(layout, band, dest, rows, 4);
}

}  // namespace lentora
