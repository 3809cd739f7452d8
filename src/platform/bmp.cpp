/*
 * Reads and writes uncompressed BMP files of 8, 24 or 32 bits per pixel. LoadBmp, BmpBandReader
 * and LoadBmpFromMemory all pass the first 54 bytes through ParseHeaders, which checks the format
 * and proves that every pixel row lies inside the file before any pixel is read. SaveBmp writes
 * the headers from BmpHeaders and then streams the rows bottom-up through a FileWriter, batching
 * short rows into larger writes.
 */
#include "platform/bmp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/binary_io.h"
#include "platform/errors.h"

namespace lentora {
namespace {

// The two header sizes add up to the 54 bytes that every reader takes in before it parses.
constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;

// All BMP header fields are little-endian, whatever the machine's byte order.
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

struct BmpLayout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  PixelFormat format = PixelFormat::None;
  uint32_t dataOffset = 0;
};

// Parses and checks the headers; fileSize bounds every offset.
BmpLayout ParseHeaders(const uint8_t* h, size_t have, uint64_t fileSize, const std::string& name) {
  const std::string bad = "\"" + name + "\" is not a valid bitmap file.";
  if (have < kFileHeader + kInfoHeader || h[0] != 'B' || h[1] != 'M') throw FormatError(bad);
  BmpLayout l;
  l.dataOffset = GetU32(h + 10);
  const uint32_t infoSize = GetU32(h + 14);
  const int32_t w = static_cast<int32_t>(GetU32(h + 18));
  const int32_t hgt = static_cast<int32_t>(GetU32(h + 22));
  const uint16_t bpp = GetU16(h + 28);
  const uint32_t compression = GetU32(h + 30);
  // A larger info header is accepted, since the pixels are found through dataOffset and not by
  // counting header bytes; only compression 0 (BI_RGB) is read.
  if (infoSize < kInfoHeader || compression != 0) throw FormatError(bad);
  if (bpp == 8)
    l.format = PixelFormat::Bit8;
  else if (bpp == 24)
    l.format = PixelFormat::Bit24;
  else if (bpp == 32)
    l.format = PixelFormat::Bit32;
  else
    throw FormatError(bad);
  // INT32_MIN is refused because negating it overflows; a negative height marks a top-down file.
  if (w < 0 || hgt == INT32_MIN || w > kMaxBitmapSide || std::abs(hgt) > kMaxBitmapSide)
    throw FormatError(bad);
  l.width = w;
  l.topDown = hgt < 0;
  l.height = hgt < 0 ? -hgt : hgt;
  // The size is computed in 64 bits. For example, width 3 at 24 bits has a 9-byte row padded to a
  // stride of 12, so height 2 needs 24 bytes after dataOffset.
  const uint64_t need =
      uint64_t{Bitmap::StrideFor(l.width, l.format)} * static_cast<uint64_t>(l.height);
  // dataOffset is compared with fileSize first, so the subtraction after it cannot wrap.
  if (l.dataOffset < kFileHeader + kInfoHeader || l.dataOffset > fileSize ||
      need > fileSize - l.dataOffset)
    throw ReadBeyondEndError(ReadBeyondEndText(name));
  return l;
}

// The rows, last first, in writes of about a megabyte assembled in a buffer that the thread
// keeps, so that a picture goes out in a few large calls.
void WriteRowsBottomUp(const Bitmap& bmp, FileWriter& out) {
  constexpr size_t kBatchBytes = size_t{1} << 20;
  const size_t stride = bmp.Stride();
  if (stride == 0) return;
  // Rows of half a batch or more gain nothing from copying, so each one is written directly.
  if (stride >= kBatchBytes / 2) {
    for (int y = bmp.Height() - 1; y >= 0; --y) out.Write(bmp.ScanLine(y), stride);
    return;
  }
  thread_local std::vector<uint8_t> batch;
  if (batch.size() < kBatchBytes) batch.resize(kBatchBytes);
  // A stride of 1024 gives 1024 rows per write. The last batch takes only the rows left, which is
  // y + 1.
  const int perBatch = static_cast<int>(kBatchBytes / stride);
  for (int y = bmp.Height() - 1; y >= 0;) {
    const int n = std::min(perBatch, y + 1);
    for (int i = 0; i < n; ++i) std::memcpy(batch.data() + stride * i, bmp.ScanLine(y - i), stride);
    out.Write(batch.data(), stride * static_cast<size_t>(n));
    y -= n;
  }
}

}  // namespace

std::vector<uint8_t> BmpHeaders(int width, int height, PixelFormat format) {
  const bool gray = format == PixelFormat::Bit8;
  // The offset is 54 bytes, or 1078 bytes when the 1024-byte grey colour table follows.
  const uint32_t offset = kFileHeader + kInfoHeader + (gray ? 256 * 4 : 0);
  const uint64_t image = uint64_t{Bitmap::StrideFor(width, format)} * uint64_t(height);
  std::vector<uint8_t> head(offset, 0);
  head[0] = 'B';
  head[1] = 'M';
  PutU32(&head[2], static_cast<uint32_t>(offset + image));
  PutU32(&head[10], offset);
  PutU32(&head[14], kInfoHeader);
  PutU32(&head[18], static_cast<uint32_t>(width));
  // The height is written positive, which marks the rows as stored bottom-up.
  PutU32(&head[22], static_cast<uint32_t>(height));
  PutU16(&head[26], 1);
  // The bits-per-pixel field takes the enum's value directly: 8, 24 or 32.
  PutU16(&head[28], static_cast<uint16_t>(static_cast<int>(format)));
  PutU32(&head[34], static_cast<uint32_t>(image));
  PutU32(&head[38], 2835);  // 72 dpi in pixels per metre
  PutU32(&head[42], 2835);
  if (gray) {
    // Each of the 256 table entries is B, G, R equal to its index, with the fourth byte left zero.
    PutU32(&head[46], 256);
    for (int i = 0; i < 256; ++i) {
      uint8_t* e = &head[kFileHeader + kInfoHeader + 4 * i];
      e[0] = e[1] = e[2] = static_cast<uint8_t>(i);
    }
  }
  return head;
}

void SaveBmp(const Bitmap& bmp, const std::string& path, bool atomic) {
  const bool gray = bmp.Format() == PixelFormat::Bit8;
  if (bmp.Format() == PixelFormat::None && !bmp.Empty())
    throw PlatformError("A picture without a pixel format cannot be saved.");
  // An empty picture without a format still gets valid 24-bit headers with no rows.
  const PixelFormat fmt = bmp.Format() == PixelFormat::None ? PixelFormat::Bit24 : bmp.Format();
  const uint32_t palette = gray ? 256 * 4 : 0;
  const uint32_t offset = kFileHeader + kInfoHeader + palette;
  const uint64_t image = uint64_t{Bitmap::StrideFor(bmp.Width(), fmt)} * bmp.Height();
  // The file-size header field has only 32 bits.
  if (image + offset > 0xFFFFFFFFull)
    throw PlatformError("The picture is too large for a bitmap file: " + path);

  const std::vector<uint8_t> head = BmpHeaders(bmp.Width(), bmp.Height(), fmt);
  FileWriter out(path, atomic);
  try {
    out.Write(head.data(), head.size());
    WriteRowsBottomUp(bmp, out);
    out.Commit();
  } catch (...) {
    // The atomic writer removes its own temporary file; a plain one leaves a truncated file.
    if (!atomic) RemoveFile(path);
    throw;
  }
}

Bitmap LoadBmp(const std::string& path) {
  FileReader in(path);
  uint8_t head[kFileHeader + kInfoHeader];
  // ReadSome lets a file shorter than 54 bytes reach ParseHeaders' check with its true byte count.
  const uint64_t have = in.ReadSome(head, sizeof head);
  const BmpLayout l = ParseHeaders(head, have, in.Size(), path);
  Bitmap bmp(l.width, l.height, l.format);
  // The file's rows are read in order, and y places each one at the right picture row.
  in.Seek(l.dataOffset);
  for (int r = 0; r < l.height; ++r) {
    const int y = l.topDown ? r : l.height - 1 - r;
    in.Read(bmp.ScanLine(y), bmp.Stride());
  }
  return bmp;
}

BmpBandReader::BmpBandReader(const std::string& path) : in_(std::make_unique<FileReader>(path)) {
  uint8_t head[kFileHeader + kInfoHeader];
  const uint64_t have = in_->ReadSome(head, sizeof head);
  const BmpLayout l = ParseHeaders(head, have, in_->Size(), path);
  width_ = l.width;
  height_ = l.height;
  topDown_ = l.topDown;
  format_ = l.format;
  dataOffset_ = l.dataOffset;
}

BmpBandReader::~BmpBandReader() = default;

ptrdiff_t BmpBandReader::Step() const {
  const auto stride = static_cast<ptrdiff_t>(Stride());
  return topDown_ ? stride : -stride;
}

const uint8_t* BmpBandReader::ReadBand(int first, int count, uint8_t* dst) const {
  if (first < 0 || count < 0 || count > height_ - first)
    throw ReadBeyondEndError(ReadBeyondEndText(in_->Path()));
  const size_t stride = Stride();
  // A bottom-up file holds the band's rows in reverse order, as one block all the same.
  const int fileRow = topDown_ ? first : height_ - first - count;
  in_->ReadAt(dataOffset_ + uint64_t{stride} * static_cast<uint64_t>(fileRow), dst,
              uint64_t{stride} * static_cast<uint64_t>(count));
  // The count == 0 case avoids the offset stride x (-1).
  return topDown_ || count == 0 ? dst : dst + stride * static_cast<size_t>(count - 1);
}

void BmpBandReader::ReadRowPart(int row, int x0, int n, uint8_t* dst) {
  // Writing the check as n > width_ - x0 keeps x0 + n from overflowing.
  if (row < 0 || row >= height_ || x0 < 0 || n < 0 || n > width_ - x0)
    throw ReadBeyondEndError(ReadBeyondEndText(in_->Path()));
  const int fileRow = topDown_ ? row : height_ - 1 - row;
  const uint64_t bpp = static_cast<uint64_t>(BytesPerPixel(format_));
  in_->ReadAt(dataOffset_ + uint64_t{Stride()} * static_cast<uint64_t>(fileRow) +
                  bpp * static_cast<uint64_t>(x0),
              dst, bpp * static_cast<uint64_t>(n));
}

Bitmap LoadBmpFromMemory(const uint8_t* data, size_t size, const std::string& name) {
  // The buffer size also bounds the offsets, just as a file's size does.
  const BmpLayout l = ParseHeaders(data, size, size, name);
  Bitmap bmp(l.width, l.height, l.format);
  // A picture of width 0 has rows of no bytes and no memory to hold them: nothing to copy.
  if (bmp.ByteCount() == 0) return bmp;
  for (int r = 0; r < l.height; ++r) {
    const int y = l.topDown ? r : l.height - 1 - r;
    // ParseHeaders has proved that all rows fit within size, so row r is read from dataOffset + r
    // x stride.
    std::memcpy(bmp.ScanLine(y), data + l.dataOffset + bmp.Stride() * r, bmp.Stride());
  }
  return bmp;
}

}  // namespace lentora
