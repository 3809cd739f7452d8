// A picture in memory as the program's pixel code expects it: 8, 24 (bytes B, G, R) or 32 bits
// (four raw bytes) per pixel, rows top-down, each row padded to a multiple of 4 bytes.
// Painting wraps the same memory in a QImage; 32-bit pictures are never painted on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class QImage;

namespace lentora {

enum class PixelFormat : int { None = 0, Bit8 = 8, Bit24 = 24, Bit32 = 32 };

int BytesPerPixel(PixelFormat f);

// Largest side and byte count a picture may have; larger requests raise a PlatformError instead
// of an allocation that cannot succeed.
constexpr int kMaxBitmapSide = 1 << 20;
constexpr int64_t kMaxBitmapBytes = int64_t{16} << 30;

// Gives a block back to the picture pool (bitmap.cpp), which keeps blocks of a few MiB and more
// for reuse.
struct PoolBlockDeleter {
  size_t bytes = 0;  // the block's size
  void operator()(uint8_t* p) const;
};

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, PixelFormat format);
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap& other);
  Bitmap(Bitmap&&) noexcept = default;
  Bitmap& operator=(Bitmap&&) noexcept = default;

  // Changes size and format; the pixels are all zero afterwards. Pictures of 256 KiB and more
  // reuse the memory of one freed before them when the size fits (see the picture pool in
  // bitmap.cpp).
  void Reset(int width, int height, PixelFormat format);
  // The same for a caller that writes every byte of every row, padding included: the pixels are
  // undefined afterwards, and memory taken from the pool is not cleared first.
  void Reshape(int width, int height, PixelFormat format);
  void Clear() { Reset(0, 0, PixelFormat::None); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  int BytesPerPixel() const { return lentora::BytesPerPixel(format_); }
  size_t Stride() const { return stride_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  size_t ByteCount() const { return stride_ * static_cast<size_t>(height_); }

  uint8_t* ScanLine(int y) { return data_.get() + stride_ * static_cast<size_t>(y); }
  const uint8_t* ScanLine(int y) const { return data_.get() + stride_ * static_cast<size_t>(y); }
  uint8_t* Bits() { return data_.get(); }
  const uint8_t* Bits() const { return data_.get(); }

  // Fills every pixel byte (not the padding) with v.
  void Fill(uint8_t v);

  // A QImage over this picture's memory for painting with QPainter (8-bit: Grayscale8,
  // 24-bit: BGR888). The image must not outlive the picture nor a Reset of it.
  QImage AsImage();

  static size_t StrideFor(int width, PixelFormat format);

 private:
  void Make(int width, int height, PixelFormat format, bool zeroed);

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::None;
  size_t stride_ = 0;
  std::unique_ptr<uint8_t, PoolBlockDeleter> data_;
};

// Working memory that keeps its pages from one use to the next: its blocks come from the picture
// pool and go back to it, as pictures' memory does, so a buffer made afresh for every call (the
// read buffers of an import) takes over the pages of the last one instead of faulting in new ones.
class ScratchBytes {
 public:
  // At least bytes of memory. When the buffer has to grow its contents are lost; a request of
  // 256 KiB or more is rounded up to a power of two, so that buffers of like sizes share blocks.
  // Raises std::bad_alloc when there is no memory.
  uint8_t* Reserve(size_t bytes);
  uint8_t* Data() const { return data_.get(); }
  size_t Capacity() const { return data_ ? data_.get_deleter().bytes : 0; }

 private:
  std::unique_ptr<uint8_t, PoolBlockDeleter> data_;
};

// Draws src stretched over the whole of dst by nearest-neighbour sampling: values are dropped or
// repeated, never mixed. Both pictures have the same pixel format; dst keeps its size.
void StretchNearest(const Bitmap& src, Bitmap& dst);

// A band of such a stretch: dst holds target rows [dstFirst, dstFirst + dst.Height()) of a
// stretch to dstRows rows from a source of srcRows rows, of which src holds rows [srcFirst,
// srcFirst + src.Height()); each band row comes out as in the whole stretch. Raises a
// PlatformError when a sampled row is not in src.
void StretchNearestRows(const Bitmap& src, int64_t srcFirst, int64_t srcRows, Bitmap& dst,
                        int64_t dstFirst, int64_t dstRows);

// Hands the memory of the large pictures the pool keeps for reuse back to the system.
void ReleaseKeptPictures();

}  // namespace lentora
