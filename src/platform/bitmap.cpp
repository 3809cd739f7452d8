#include "platform/bitmap.h"

#include <QImage>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace lentora {
namespace {

// The picture pool. A picture of 32 MiB or more lies above the size at which the C library hands
// memory back to the system when it is freed, so the next picture of that size would come as
// fresh pages, each faulted in on first touch: on some virtual machines that costs more than
// the work done on the picture (a full-size composite per view, the seven views of an export,
// the drawn-depth build). Such blocks are kept here instead, two of them, and handed to the
// next picture whose size fits them closely. A request that no kept block fits empties the pool
// before fresh memory is taken, so kept blocks never sit beside a fresh large picture and the peak
// of the picture work does not grow; between uses they stay resident (two blocks at most).
constexpr size_t kPooledBytes = size_t{32} << 20;
constexpr size_t kPoolSlots = 2;

struct PicturePool {
  std::mutex lock;
  std::vector<std::pair<uint8_t*, size_t>> blocks;  // oldest first
};

PicturePool& Pool() {
  static PicturePool* pool = new PicturePool;  // outlives every static picture
  return *pool;
}

// A kept block of at least bytes and at most an eighth more, or nullptr after the pool is
// emptied. *capacity gets the block's size.
uint8_t* TakeBlock(size_t bytes, size_t* capacity) {
  PicturePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  for (size_t i = pool.blocks.size(); i-- > 0;) {
    const auto [p, size] = pool.blocks[i];
    if (size >= bytes && bytes >= size - size / 8) {
      pool.blocks.erase(pool.blocks.begin() + static_cast<std::ptrdiff_t>(i));
      *capacity = size;
      return p;
    }
  }
  for (const auto& b : pool.blocks) std::free(b.first);
  pool.blocks.clear();
  return nullptr;
}

void GiveBlock(uint8_t* p, size_t bytes) {
  if (bytes < kPooledBytes) {
    std::free(p);
    return;
  }
  PicturePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  pool.blocks.emplace_back(p, bytes);
  if (pool.blocks.size() > kPoolSlots) {
    std::free(pool.blocks.front().first);
    pool.blocks.erase(pool.blocks.begin());
  }
}

}  // namespace

void ReleaseKeptPictures() {
  PicturePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  for (const auto& b : pool.blocks) std::free(b.first);
  pool.blocks.clear();
}

void Bitmap::FreeDeleter::operator()(uint8_t* p) const {
  GiveBlock(p, bytes);
}

int BytesPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat::Bit8:
      return 1;
    case PixelFormat::Bit24:
      return 3;
    case PixelFormat::Bit32:
      return 4;
    default:
      return 0;
  }
}

size_t Bitmap::StrideFor(int width, PixelFormat format) {
  const size_t row = static_cast<size_t>(width) * lentora::BytesPerPixel(format);
  return (row + 3) & ~size_t{3};
}

Bitmap::Bitmap(int width, int height, PixelFormat format) {
  Reset(width, height, format);
}

Bitmap::Bitmap(const Bitmap& other) {
  *this = other;
}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this == &other) return *this;
  Reset(other.width_, other.height_, other.format_);
  if (ByteCount() > 0) std::memcpy(data_.get(), other.data_.get(), ByteCount());
  return *this;
}

void Bitmap::Reset(int width, int height, PixelFormat format) {
  if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
    throw PlatformError("Invalid picture size " + std::to_string(width) + " x " +
                        std::to_string(height) + ".");
  }
  const size_t stride = StrideFor(width, format);
  const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
  if (bytes > static_cast<uint64_t>(kMaxBitmapBytes)) {
    throw PlatformError("Not enough memory for a picture of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels.");
  }
  data_.reset();
  width_ = width;
  height_ = height;
  format_ = format;
  stride_ = stride;
  if (bytes > 0) {
    size_t capacity = bytes;
    uint8_t* block = bytes >= kPooledBytes ? TakeBlock(bytes, &capacity) : nullptr;
    if (block)
      std::memset(block, 0, bytes);
    else  // calloc hands out zeroed pages without touching them for large pictures.
      block = static_cast<uint8_t*>(std::calloc(bytes, 1));
    data_ = std::unique_ptr<uint8_t, FreeDeleter>(block, FreeDeleter{capacity});
    if (!data_) {
      width_ = height_ = 0;
      stride_ = 0;
      throw PlatformError("Not enough memory for a picture of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels.");
    }
  }
}

void Bitmap::Fill(uint8_t v) {
  const size_t row = static_cast<size_t>(width_) * BytesPerPixel();
  for (int y = 0; y < height_; ++y) std::memset(ScanLine(y), v, row);
}

QImage Bitmap::AsImage() {
  if (Empty()) return QImage();
  switch (format_) {
    case PixelFormat::Bit8:
      return QImage(data_.get(), width_, height_, static_cast<qsizetype>(stride_),
                    QImage::Format_Grayscale8);
    case PixelFormat::Bit24:
      return QImage(data_.get(), width_, height_, static_cast<qsizetype>(stride_),
                    QImage::Format_BGR888);
    default:
      throw PlatformError("A 32-bit picture cannot be painted on.");
  }
}

void StretchNearest(const Bitmap& src, Bitmap& dst) {
  StretchNearestRows(src, 0, src.Height(), dst, 0, dst.Height());
}

void StretchNearestRows(const Bitmap& src, int64_t srcFirst, int64_t srcRows, Bitmap& dst,
                        int64_t dstFirst, int64_t dstRows) {
  if (dst.Empty()) return;
  if (src.Format() != dst.Format()) throw PlatformError("Stretch between different pixel formats.");
  const int bpp = src.BytesPerPixel();
  if (src.Empty()) {
    for (int y = 0; y < dst.Height(); ++y)
      std::memset(dst.ScanLine(y), 0, static_cast<size_t>(dst.Width()) * bpp);
    return;
  }
  // Each target pixel takes the source pixel under its centre.
  const int64_t sw = src.Width(), dw = dst.Width();
  std::vector<int> sx(dw);
  for (int64_t x = 0; x < dw; ++x) sx[x] = static_cast<int>(((2 * x + 1) * sw) / (2 * dw));
  for (int64_t y = 0; y < dst.Height(); ++y) {
    const int64_t syy = ((2 * (dstFirst + y) + 1) * srcRows) / (2 * dstRows) - srcFirst;
    if (syy < 0 || syy >= src.Height()) throw PlatformError("Stretch outside the source rows.");
    const uint8_t* s = src.ScanLine(static_cast<int>(syy));
    uint8_t* d = dst.ScanLine(static_cast<int>(y));
    switch (bpp) {
      case 1:
        for (int64_t x = 0; x < dw; ++x) d[x] = s[sx[x]];
        break;
      case 3:
        for (int64_t x = 0; x < dw; ++x) std::memcpy(d + 3 * x, s + 3 * sx[x], 3);
        break;
      case 4:
        for (int64_t x = 0; x < dw; ++x) std::memcpy(d + 4 * x, s + 4 * sx[x], 4);
        break;
    }
  }
}

}  // namespace lentora
