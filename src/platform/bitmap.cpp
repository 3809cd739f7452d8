#include "platform/bitmap.h"

#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace lentora {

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
    // calloc hands out zeroed pages without touching them for large pictures.
    data_.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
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
