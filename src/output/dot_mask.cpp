/*
 * Turns a sheet description into dot-mask geometry, draws the mask and writes it as a BMP whose
 * header resolution is patched afterwards. ComputeDotMask validates the inputs and derives lens
 * counts, picture size, pitches and disc positions. DrawDotMask reads only that geometry.
 * SaveDotMask runs both after checking the target, then SetBmpDpi rewrites the resolution fields
 * of the saved file.
 */
#include "output/dot_mask.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/save_target.h"

namespace lentora {
namespace {

// More dots than any lens sheet has; beyond it the numbers are nonsense.
constexpr int64_t kMaxDots = int64_t{1} << 22;

void Refuse(const std::string& text) {
  throw PlatformError(text);
}

}  // namespace

DotMaskGeometry ComputeDotMask(const DotMaskSheet& sheet) {
  const Fixed widthCm = sheet.WidthCm, heightCm = sheet.HeightCm, dpi = sheet.Dpi;
  const Fixed xLpi = sheet.XLpi, yLpi = sheet.YLpi;
  if (dpi <= 0) Refuse("The output resolution (DPI) must be greater than 0.");
  if (xLpi <= 0 || yLpi <= 0) Refuse("The X and Y LPI must be greater than 0.");
  if (widthCm <= 0 || heightCm <= 0) Refuse("The width and height must be greater than 0.");
  const double width = static_cast<double>(widthCm), height = static_cast<double>(heightCm);
  const double d = static_cast<double>(dpi);
  const double lx = static_cast<double>(xLpi), ly = static_cast<double>(yLpi);
  DotMaskGeometry g;
  // Example: a raw width of 100000 and a raw X LPI of 600000 give 100000 / 25400 x 600000 / 10000
  // = 236.2, so NX = 236.
  g.NX = Round(width / 25400 * lx / 10000);
  g.NY = Round(height / 25400 * ly / 10000);
  // Lenses times pixels per lens: a raw DPI of 3000000 over a raw LPI of 600000 is 5, so W = 236 x
  // 5 = 1180.
  const int64_t w = Round(static_cast<double>(g.NX) * (d / lx));
  const int64_t h = Round(static_cast<double>(g.NY) * (d / ly));
  if (w <= 0 || h <= 0) Refuse("The mask would be empty: it is less than one lens wide or high.");
  if (w > kMaxBitmapSide || h > kMaxBitmapSide) Refuse("The mask would be too large.");
  g.W = static_cast<int32_t>(w);
  g.H = static_cast<int32_t>(h);
  g.PX = Round(d / lx * 100 * 10000);
  g.PY = Round(d / ly * 100 * 10000);
  if (g.PX <= 0 || g.PY <= 0) Refuse("The lenses are smaller than a pixel at this resolution.");
  // Continuing the example, PX = 5000000 and D = Trunc(3.5) = 3.
  g.D = static_cast<int32_t>(Trunc(static_cast<double>(g.PX) / 100 * 0.7 / 10000));
  // One more than the number of whole pitches that fit, so 1180 / 5 gives 237 columns.
  const int64_t columns =
      Trunc(static_cast<double>(g.W) / static_cast<double>(g.PX) * 100 * 10000) + 1;
  const int64_t rows =
      Trunc(static_cast<double>(g.H) / static_cast<double>(g.PY) * 100 * 10000) + 1;
  // The product is checked in 64 bits before any position is pushed.
  if (columns * rows > kMaxDots) Refuse("The mask would hold too many dots.");
  g.Columns = static_cast<int32_t>(columns);
  g.Rows = static_cast<int32_t>(rows);
  const double px = static_cast<double>(g.PX), py = static_cast<double>(g.PY);
  for (int32_t c = 0; c < g.Columns; ++c) {
    // Each position is rounded from c times the pitch, so fractional pitches do not add up errors
    // along the row.
    g.LeftA.push_back(static_cast<int32_t>(Round(c * px / 100 / 10000)));
    g.LeftB.push_back(static_cast<int32_t>(Round((c + 0.5) * px / 100 / 10000)));
  }
  for (int32_t r = 0; r < g.Rows; ++r) {
    g.TopA.push_back(static_cast<int32_t>(Round(r * py / 100 / 10000)));
    g.TopB.push_back(static_cast<int32_t>(Round((r + 0.5) * py / 100 / 10000)));
  }
  return g;
}

Bitmap DrawDotMask(const DotMaskGeometry& g) {
  Bitmap mask(g.W, g.H, PixelFormat::Bit8);
  mask.Fill(255);
  // The disc's span on each row of its box: the pixels whose centres lie inside the circle that
  // touches all four sides of the box.
  std::vector<std::pair<int32_t, int32_t>> span;
  const double r = g.D / 2.0;
  for (int32_t j = 0; j < g.D; ++j) {
    const double dy = j + 0.5 - r;
    // A row with no pixel inside keeps from above to and draws nothing; with D = 4 the first row
    // spans pixels 1 and 2.
    int32_t from = g.D, to = 0;
    for (int32_t i = 0; i < g.D; ++i) {
      const double dx = i + 0.5 - r;
      if (dx * dx + dy * dy <= r * r) {
        from = std::min(from, i);
        to = i + 1;
      }
    }
    span.emplace_back(from, to);
  }
  auto disc = [&](int32_t left, int32_t top) {
    for (int32_t j = 0; j < g.D; ++j) {
      const int32_t y = top + j;
      if (y < 0 || y >= g.H) continue;
      // Rows and columns outside the picture are clipped, so a disc may start at any position.
      const int32_t x0 = std::max(0, left + span[j].first);
      const int32_t x1 = std::min(g.W, left + span[j].second);
      if (x1 > x0) std::memset(mask.ScanLine(y) + x0, 0, static_cast<size_t>(x1 - x0));
    }
  };
  for (int32_t row = 0; row < g.Rows; ++row)
    for (int32_t c = 0; c < g.Columns; ++c) disc(g.LeftA[c], g.TopA[row]);
  for (int32_t row = 0; row < g.Rows; ++row)
    for (int32_t c = 0; c < g.Columns; ++c) disc(g.LeftB[c], g.TopB[row]);
  return mask;
}

void SetBmpDpi(const std::string& fileName, double dpi) {
  const int fd = OpenRegularFile(fileName, O_RDWR);
  std::FILE* f = fdopen(fd, "r+b");
  if (!f) {
    ::close(fd);
    throw FileError(FileNotFoundText(fileName));
  }
  uint8_t info[40];
  // The 40-byte info header follows the 14-byte file header; within it the horizontal and vertical
  // pixels per metre sit at offsets 24 and 28, little-endian.
  const bool read = std::fseek(f, 14, SEEK_SET) == 0 && std::fread(info, 1, 40, f) == 40;
  if (!read) {
    std::fclose(f);
    throw ReadBeyondEndError(ReadBeyondEndText(fileName));
  }
  // Example: 300 DPI gives Round(30000 / 2.5406) = 11808.
  const uint32_t ppm = static_cast<uint32_t>(Round(dpi * 100 / 2.5406));
  for (int at : {24, 28})
    for (int i = 0; i < 4; ++i) info[at + i] = static_cast<uint8_t>(ppm >> (8 * i));
  const bool written = std::fseek(f, 14, SEEK_SET) == 0 && std::fwrite(info, 1, 40, f) == 40;
  // The stream is closed before the outcome is judged, so a failed write never leaves it open.
  if (std::fclose(f) != 0 || !written) throw FileError(WriteErrorText(fileName));
}

void SaveDotMask(const std::string& fileName, const DotMaskSheet& sheet) {
  CheckSaveTarget(fileName);  // before the mask is drawn
  const DotMaskGeometry g = ComputeDotMask(sheet);
  SaveBmp(DrawDotMask(g), fileName, true);
  // The header is patched after the save, in the finished file.
  SetBmpDpi(fileName, FixedToReal(sheet.Dpi));
}

}  // namespace lentora
