#include "platform/bitmap.h"

#include <QImage>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace lentora {
namespace {

// The picture pool. Memory that the C library hands back to the system when it is freed comes
// back as fresh pages when the next picture takes it, each faulted in on first touch: on some
// virtual machines that costs more than the work done on the picture. Pictures of 32 MiB and
// more always lie above that size (a full-size composite per view, the seven views of an export,
// the drawn-depth build); blocks of a few MiB often do too (the C library moves its limit with
// the blocks freed) or are trimmed off the top of its heap, such as the previews and the read
// buffers of every import. Freed blocks of such sizes are kept here instead, each size class
// within a bound, and handed to the next request whose size fits them closely.
//
// The peak does not grow: before fresh memory is taken for a request that no kept block fits,
// kept blocks of at least its size are let go (all large ones for a large request), so what is
// in use and kept together never exceeds what was in use at some earlier time. Between uses the
// kept blocks stay resident, within the bounds.
constexpr size_t kPooledBytes = size_t{32} << 20;
constexpr size_t kLargeSlots = 2;
// Medium blocks: the previews of a document (a few MB per layer), pictures of that size and
// working buffers (ScratchBytes).
constexpr size_t kMediumPooledBytes = size_t{256} << 10;
constexpr size_t kMediumKeptBytes = size_t{64} << 20;

struct Kept {
  std::vector<std::pair<uint8_t*, size_t>> blocks;  // oldest first
  size_t bytes = 0;

  void Add(uint8_t* p, size_t size) {
    blocks.emplace_back(p, size);
    bytes += size;
  }
  void DropOldest() {
    std::free(blocks.front().first);
    bytes -= blocks.front().second;
    blocks.erase(blocks.begin());
  }
  void Empty() {
    for (const auto& b : blocks) std::free(b.first);
    blocks.clear();
    bytes = 0;
  }
  // The smallest block of at least size whose surplus is at most 1 / slack of it (the latest of
  // equals), taken out; or nullptr.
  uint8_t* Take(size_t size, size_t slack, size_t* capacity) {
    size_t best = blocks.size();
    for (size_t i = blocks.size(); i-- > 0;) {
      const size_t have = blocks[i].second;
      if (have >= size && size >= have - have / slack &&
          (best == blocks.size() || have < blocks[best].second))
        best = i;
    }
    if (best == blocks.size()) return nullptr;
    const auto [p, have] = blocks[best];
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(best));
    bytes -= have;
    *capacity = have;
    return p;
  }
};

struct PicturePool {
  std::mutex lock;
  Kept large, medium;
};

PicturePool& Pool() {
  static PicturePool* pool = new PicturePool;  // outlives every static picture
  return *pool;
}

// A kept block for a request of bytes (*capacity gets the block's size) at most 1 / slack larger,
// or nullptr after the pool has let go of at least as much as the fresh block will take.
uint8_t* TakeBlock(size_t bytes, size_t slack, size_t* capacity) {
  PicturePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  const bool large = bytes >= kPooledBytes;
  Kept& kept = large ? pool.large : pool.medium;
  if (uint8_t* p = kept.Take(bytes, slack, capacity)) return p;
  size_t freed = 0;
  if (large) {
    freed = pool.large.bytes;
    pool.large.Empty();
  }
  while (freed < bytes && !pool.medium.blocks.empty()) {
    freed += pool.medium.blocks.front().second;
    pool.medium.DropOldest();
  }
  return nullptr;
}

void GiveBlock(uint8_t* p, size_t bytes) {
  if (bytes < kMediumPooledBytes) {
    std::free(p);
    return;
  }
  PicturePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  if (bytes >= kPooledBytes) {
    pool.large.Add(p, bytes);
    if (pool.large.blocks.size() > kLargeSlots) pool.large.DropOldest();
  } else {
    pool.medium.Add(p, bytes);
    while (pool.medium.bytes > kMediumKeptBytes) pool.medium.DropOldest();
  }
}

}  // namespace

void ReleaseKeptPictures() {
  PicturePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  pool.large.Empty();
  pool.medium.Empty();
}

void PoolBlockDeleter::operator()(uint8_t* p) const {
  GiveBlock(p, bytes);
}

uint8_t* ScratchBytes::Reserve(size_t bytes) {
  if (bytes <= Capacity()) return data_.get();
  data_.reset();
  const size_t capacity = bytes >= kMediumPooledBytes ? std::bit_ceil(bytes) : bytes;
  size_t taken = capacity;
  uint8_t* block = capacity >= kMediumPooledBytes ? TakeBlock(capacity, 2, &taken) : nullptr;
  if (!block) block = static_cast<uint8_t*>(std::malloc(capacity));
  if (!block) throw std::bad_alloc();
  data_ = std::unique_ptr<uint8_t, PoolBlockDeleter>(block, PoolBlockDeleter{taken});
  return block;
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
  Make(width, height, format, true);
}

void Bitmap::Reshape(int width, int height, PixelFormat format) {
  Make(width, height, format, false);
}

void Bitmap::Make(int width, int height, PixelFormat format, bool zeroed) {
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
    uint8_t* block = bytes >= kMediumPooledBytes ? TakeBlock(bytes, 8, &capacity) : nullptr;
    if (block) {
      if (zeroed) std::memset(block, 0, bytes);
    } else {  // calloc hands out zeroed pages without touching them for large pictures.
      block = static_cast<uint8_t*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
    }
    data_ = std::unique_ptr<uint8_t, PoolBlockDeleter>(block, PoolBlockDeleter{capacity});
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
