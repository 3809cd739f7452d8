#include "document/psd_reader.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "document/channel_rows.h"
#include "document/psd_structure.h"
#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"

namespace lentora {
namespace {

// Four bytes in memory order as one 32-bit value.
inline uint32_t Bytes4(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
  if constexpr (std::endian::native == std::endian::little)
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
  else
    return b0 << 24 | b1 << 16 | b2 << 8 | b3;
}

// A picture row from one row of each colour channel. The rows never overlap the picture, which
// lets the compiler keep the loops tight.
void PutRow3(uint8_t* __restrict d, const uint8_t* __restrict r0, const uint8_t* __restrict r1,
             const uint8_t* __restrict r2, int w) {
  // Four bytes stored per pixel, the fourth overwritten by the next pixel: one store instead of
  // three. The last pixel is stored byte by byte so that nothing is written past the row.
  int x = 0;
  for (; x + 1 < w; ++x, d += 3) {
    const uint32_t v = Bytes4(r0[x], r1[x], r2[x], 0);
    std::memcpy(d, &v, 4);
  }
  if (x < w) {
    d[0] = r0[x];
    d[1] = r1[x];
    d[2] = r2[x];
  }
}

void PutRow4(uint8_t* __restrict d, const uint8_t* __restrict r0, const uint8_t* __restrict r1,
             const uint8_t* __restrict r2, const uint8_t* __restrict r3, int w) {
  for (int x = 0; x < w; ++x, d += 4) {
    const uint32_t v = Bytes4(r0[x], r1[x], r2[x], r3[x]);
    std::memcpy(d, &v, 4);
  }
}

// `rows` holds the rows in the order of the pixel's bytes (RGB: blue, green, red), a missing
// channel as a row of zeros.
void PutRow(uint8_t* dst, const uint8_t* const* rows, int bpp, int w) {
  switch (bpp) {
    case 1:
      std::memcpy(dst, rows[0], size_t(w));
      break;
    case 3:
      PutRow3(dst, rows[0], rows[1], rows[2], w);
      break;
    case 4:
      PutRow4(dst, rows[0], rows[1], rows[2], rows[3], w);
      break;
  }
}

// Where colour channel c goes in a pixel: grey in byte 0, RGB stored blue, green, red, CMYK in
// file order.
int ByteIndexOf(uint16_t mode, int c) {
  return mode == kModeRgb ? 2 - c : c;
}

// Gives pic the size and format, keeping its memory when they are unchanged: every pixel is
// written afresh, and reusing the memory spares the system clearing it again for every layer.
void Shape(Bitmap& pic, int w, int h, PixelFormat f) {
  if (pic.Width() != w || pic.Height() != h || pic.Format() != f) pic.Reset(w, h, f);
}

// Decodes layer i into picture and alpha, a row of every channel at a time.
void DecodeLayer(FileReader& in, const PsdStructure& s, size_t i, Bitmap& picture, Bitmap& alpha) {
  const Tlayer& l = s.layers[i];
  const ChannelRoles& roles = s.roles[i];
  const int bpp = picture.BytesPerPixel();
  const std::vector<uint8_t> zeros(size_t(l.Width), 0);
  std::vector<std::unique_ptr<ChannelRows>> colour(static_cast<size_t>(bpp));
  for (int c = 0; c < ColourChannelCount(s.colorMode); ++c) {
    if (roles.colour[c] >= 0)
      colour[size_t(ByteIndexOf(s.colorMode, c))] = std::make_unique<ChannelRows>(
          in, s.channels[i][size_t(roles.colour[c])], l.Width, l.Height);
  }
  std::unique_ptr<ChannelRows> transparency;
  if (roles.alpha >= 0)
    transparency =
        std::make_unique<ChannelRows>(in, s.channels[i][size_t(roles.alpha)], l.Width, l.Height);
  std::vector<const uint8_t*> rows(static_cast<size_t>(bpp));
  for (int y = 0; y < l.Height; ++y) {
    for (size_t b = 0; b < rows.size(); ++b) rows[b] = colour[b] ? colour[b]->Next() : zeros.data();
    PutRow(picture.ScanLine(y), rows.data(), bpp, l.Width);
    // A layer without transparency is opaque.
    if (transparency)
      std::memcpy(alpha.ScanLine(y), transparency->Next(), size_t(l.Width));
    else
      std::memset(alpha.ScanLine(y), 255, size_t(l.Width));
  }
}

// Decodes layer i, writes its work files and makes its preview-size pictures. picture and alpha
// are working pictures handed from layer to layer.
void ReadLayer(FileReader& in, const PsdStructure& s, size_t i, Fixed scale,
               const std::string& workDir, Bitmap& picture, Bitmap& alpha, Bitmap& preview,
               Bitmap& previewAlpha) {
  const Tlayer& l = s.layers[i];
  const PixelFormat format = FormatForMode(s.colorMode);
  Shape(picture, l.Width, l.Height, format);
  Shape(alpha, l.Width, l.Height, PixelFormat::Bit8);
  if (!picture.Empty()) DecodeLayer(in, s, i, picture, alpha);
  const int n = static_cast<int>(i) + 1;
  SaveBmp(picture, LayerFile(workDir, n));
  SaveBmp(alpha, LayerAlphaFile(workDir, n));
  preview.Reset(PreviewSide(l.Width, scale), PreviewSide(l.Height, scale), format);
  StretchNearest(picture, preview);
  previewAlpha.Reset(preview.Width(), preview.Height(), PixelFormat::Bit8);
  StretchNearest(alpha, previewAlpha);
}

Fixed CentimetresOf(int32_t side, Fixed dpi) {
  return FixedFromReal(static_cast<double>(side) / FixedToReal(dpi) * 2.54);
}

}  // namespace

Fixed PreviewScaleFor(int32_t imageWidth) {
  if (imageWidth <= kPreviewWidthLimit) return kFixedOne;
  return RoundDiv(int64_t{kReducedPreviewWidth} * kFixedOne, imageWidth);
}

int32_t PreviewSide(int32_t side, Fixed scale) {
  return static_cast<int32_t>(Round(static_cast<double>(int64_t{side} * scale) / 10000.0));
}

void ReadPsdFile(const std::string& path, const std::string& workDir, Document& doc) {
  FileReader in(path);
  PsdStructure s = ReadPsdStructure(in);
  const Fixed scale = PreviewScaleFor(s.width);
  const size_t count = s.layers.size();
  abitmap bitmaps(count);
  abitmap alphas(count);
  if (IsRenderedMode(s.colorMode)) {
    Bitmap picture, alpha;  // the one layer held at full size
    for (size_t i = 0; i < count; ++i)
      ReadLayer(in, s, i, scale, workDir, picture, alpha, bitmaps[i], alphas[i]);
  }

  doc.ImageWidth = s.width;
  doc.ImageHeight = s.height;
  doc.PreviewScale = scale;
  doc.PreviewWidth = s.width <= kPreviewWidthLimit ? s.width : kReducedPreviewWidth;
  doc.PreviewHeight = PreviewSide(s.height, scale);
  doc.ColorMode = s.colorMode;
  doc.LayerCount = static_cast<uint16_t>(count);
  doc.Layers = std::move(s.layers);
  doc.LayerBitmaps = std::move(bitmaps);
  doc.LayerAlphas = std::move(alphas);
  doc.Dpi = s.dpi;
  doc.WidthCm = CentimetresOf(s.width, s.dpi);
  doc.HeightCm = CentimetresOf(s.height, s.dpi);
}

}  // namespace lentora
