#include "document/psd_reader.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "document/channel_rows.h"
#include "document/psd_structure.h"
#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/layer_rows.h"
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

// Decodes the rows [first, first + picture height) of layer i into picture and alpha, a row of
// every channel at a time.
void DecodeLayer(FileReader& in, const PsdStructure& s, size_t i, int first, Bitmap& picture,
                 Bitmap& alpha) {
  const Tlayer& l = s.layers[i];
  const ChannelRoles& roles = s.roles[i];
  const int bpp = picture.BytesPerPixel();
  const std::vector<uint8_t> zeros(size_t(l.Width), 0);
  std::vector<std::unique_ptr<ChannelRows>> colour(static_cast<size_t>(bpp));
  for (int c = 0; c < ColourChannelCount(s.colorMode); ++c) {
    if (roles.colour[c] >= 0)
      colour[size_t(ByteIndexOf(s.colorMode, c))] = std::make_unique<ChannelRows>(
          in, s.channels[i][size_t(roles.colour[c])], l.Width, l.Height, first);
  }
  std::unique_ptr<ChannelRows> transparency;
  if (roles.alpha >= 0)
    transparency = std::make_unique<ChannelRows>(in, s.channels[i][size_t(roles.alpha)], l.Width,
                                                 l.Height, first);
  std::vector<const uint8_t*> rows(static_cast<size_t>(bpp));
  for (int y = 0; y < picture.Height(); ++y) {
    for (size_t b = 0; b < rows.size(); ++b) rows[b] = colour[b] ? colour[b]->Next() : zeros.data();
    PutRow(picture.ScanLine(y), rows.data(), bpp, l.Width);
    // A layer without transparency is opaque.
    if (transparency)
      std::memcpy(alpha.ScanLine(y), transparency->Next(), size_t(l.Width));
    else
      std::memset(alpha.ScanLine(y), 255, size_t(l.Width));
  }
}

// Decodes the rows of layer i that can show (see shared/layer_rows.h), writes its work files
// and makes its preview-size pictures. picture and alpha are working pictures handed from layer
// to layer.
void ReadLayer(FileReader& in, const PsdStructure& s, size_t i, Fixed scale, int32_t previewHeight,
               const std::string& workDir, Bitmap& picture, Bitmap& alpha, Bitmap& preview,
               Bitmap& previewAlpha) {
  const Tlayer& l = s.layers[i];
  const PixelFormat format = FormatForMode(s.colorMode);
  const RowSpan kept = KeptRows(l, s.height, scale, previewHeight);
  const RowSpan shown = ShownPreviewRows(l, scale, previewHeight);
  Shape(picture, l.Width, kept.Count, format);
  Shape(alpha, l.Width, kept.Count, PixelFormat::Bit8);
  if (!picture.Empty()) DecodeLayer(in, s, i, kept.First, picture, alpha);
  const int n = static_cast<int>(i) + 1;
  SaveBmp(picture, LayerFile(workDir, n));
  SaveBmp(alpha, LayerAlphaFile(workDir, n));
  const int64_t previewRows = PreviewRowsOf(l.Height, scale);
  preview.Reset(PreviewSide(l.Width, scale), shown.Count, format);
  StretchNearestRows(picture, kept.First, l.Height, preview, shown.First, previewRows);
  previewAlpha.Reset(preview.Width(), preview.Height(), PixelFormat::Bit8);
  StretchNearestRows(alpha, kept.First, l.Height, previewAlpha, shown.First, previewRows);
}

Fixed CentimetresOf(int32_t side, Fixed dpi) {
  return FixedFromReal(static_cast<double>(side) / FixedToReal(dpi) * 2.54);
}

// The window keeps the picture's proportions as width / height in four decimals and divides by
// them: a picture with a side of less than 0.0001 cm, or narrower than 1/20000 of its height,
// has no proportions it can keep.
void CheckProportions(const std::string& path, const PsdStructure& s) {
  const Fixed w = CentimetresOf(s.width, s.dpi), h = CentimetresOf(s.height, s.dpi);
  if (w != 0 && h != 0 && FixedFromReal(FixedToReal(w) / FixedToReal(h)) != 0) return;
  throw FormatError("\"" + path + "\" cannot be imported: the picture is " +
                    std::to_string(s.width) + " x " + std::to_string(s.height) + " pixels (" +
                    FixedToText(w) + " x " + FixedToText(h) + " cm at " + FixedToText(s.dpi) +
                    " dpi); a picture narrower than 1/20000 of its height, or with a side below "
                    "0.0001 cm, cannot be imported.");
}

// Rethrows the error being handled so that its message names the document: errors about the
// document and its work files name their file already; running out of memory does not.
[[noreturn]] void NameTheDocument(const std::string& path) {
  try {
    throw;
  } catch (const FileError&) {
    throw;
  } catch (const FormatError&) {
    throw;
  } catch (const PlatformError& e) {
    throw PlatformError("\"" + path + "\" cannot be imported: " + e.what());
  } catch (const std::bad_alloc&) {
    throw PlatformError("\"" + path + "\" cannot be imported: there is not enough memory.");
  }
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
  CheckProportions(path, s);
  const Fixed scale = PreviewScaleFor(s.width);
  const int32_t previewHeight = PreviewSide(s.height, scale);
  const size_t count = s.layers.size();
  abitmap bitmaps(count);
  abitmap alphas(count);
  if (IsRenderedMode(s.colorMode)) {
    // A failed import takes its work files with it: the work folder never holds part of one.
    size_t begun = 0;
    try {
      Bitmap picture, alpha;  // the one layer held at full size
      for (size_t i = 0; i < count; ++i) {
        begun = i + 1;
        ReadLayer(in, s, i, scale, previewHeight, workDir, picture, alpha, bitmaps[i], alphas[i]);
      }
    } catch (...) {
      for (size_t i = 0; i < begun; ++i) {
        const int n = static_cast<int>(i) + 1;
        std::remove(LayerFile(workDir, n).c_str());
        std::remove(LayerAlphaFile(workDir, n).c_str());
      }
      NameTheDocument(path);
    }
  }

  doc.ImageWidth = s.width;
  doc.ImageHeight = s.height;
  doc.PreviewScale = scale;
  doc.PreviewWidth = s.width <= kPreviewWidthLimit ? s.width : kReducedPreviewWidth;
  doc.PreviewHeight = previewHeight;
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
