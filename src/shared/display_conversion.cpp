#include "shared/display_conversion.h"

#include <cstring>

namespace lentora {
namespace {

// Round(b x k / 255) for bytes b and k, in integers: b x k / 255 never ends in exactly .5, so
// adding 127 and dividing truncates to the nearest value.
inline uint8_t Ink(unsigned b, unsigned k) {
  return static_cast<uint8_t>((b * k + 127) / 255);
}

void CmykRows(const Bitmap& src, Bitmap& dst) {
  const int w = src.Width();
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.ScanLine(y);
    uint8_t* d = dst.ScanLine(y);
    for (int x = 0; x < w; ++x, s += 4, d += 3) {
      const unsigned k = s[3];
      d[0] = Ink(s[2], k);  // blue from Y
      d[1] = Ink(s[1], k);  // green from M
      d[2] = Ink(s[0], k);  // red from C
    }
  }
}

void GrayRows(const Bitmap& src, Bitmap& dst) {
  const int w = src.Width();
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* s = src.ScanLine(y);
    uint8_t* d = dst.ScanLine(y);
    for (int x = 0; x < w; ++x, d += 3) d[0] = d[1] = d[2] = s[x];
  }
}

void CopyRows(const Bitmap& src, Bitmap& dst) {
  const size_t row = size_t(src.Width()) * 3;
  for (int y = 0; y < src.Height(); ++y) std::memcpy(dst.ScanLine(y), src.ScanLine(y), row);
}

// Turns picture into 24 bits, filling it from a copy of itself by rows().
template <typename Rows>
void ConvertInPlace(Bitmap& picture, Rows rows) {
  Bitmap copy(std::move(picture));
  picture.Reset(copy.Width(), copy.Height(), PixelFormat::Bit24);
  rows(copy, picture);
}

}  // namespace

void CmykToRgbDisplay(Bitmap& picture) {
  if (picture.Format() == PixelFormat::Bit32) ConvertInPlace(picture, CmykRows);
}

void GrayToRgbDisplay(Bitmap& picture) {
  if (picture.Format() == PixelFormat::Bit8) ConvertInPlace(picture, GrayRows);
}

void ConvertToRgb24(Bitmap& source, Bitmap& target) {
  void (*rows)(const Bitmap&, Bitmap&) = nullptr;
  switch (source.Format()) {
    case PixelFormat::Bit8:
      rows = GrayRows;
      break;
    case PixelFormat::Bit24:
      rows = CopyRows;
      break;
    case PixelFormat::Bit32:
      rows = CmykRows;
      break;
    default:
      return;
  }
  Bitmap made(source.Width(), source.Height(), PixelFormat::Bit24);
  rows(source, made);
  source.Clear();
  target = std::move(made);
}

}  // namespace lentora
