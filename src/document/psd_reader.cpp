#include "document/psd_reader.h"

#include <cstring>
#include <vector>

#include "document/psd_structure.h"
#include "platform/binary_io.h"
#include "platform/bmp.h"
#include "platform/packbits.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"

namespace lentora {
namespace {

// Channel buffers reused from layer to layer.
struct PlaneBuffers {
  std::vector<uint8_t> plane;
  std::vector<uint8_t> packed;
};

// Reads one channel into buf.plane as W x H bytes. Bytes that a short packed channel does not
// produce are 0.
const uint8_t* ReadPlane(FileReader& in, const PsdChannel& ch, const Tlayer& l, PlaneBuffers& buf) {
  const size_t pixels = size_t(l.Width) * size_t(l.Height);
  if (buf.plane.size() < pixels) buf.plane.resize(pixels);
  uint8_t* plane = buf.plane.data();
  if (ch.compression == ChannelCompression::Raw) {
    in.Seek(ch.offset + 2);
    in.Read(plane, pixels);
    return plane;
  }
  // The row byte counts are not needed: the rows decode back to back as one stream.
  const uint64_t rowCounts = 2 * uint64_t(l.Height);
  const uint64_t packedLength = ch.length - 2 - rowCounts;
  buf.packed.resize(packedLength);
  in.Seek(ch.offset + 2 + rowCounts);
  in.Read(buf.packed.data(), packedLength);
  const size_t produced = PackBitsDecode(buf.packed.data(), packedLength, plane, pixels);
  std::memset(plane + produced, 0, pixels - produced);
  return plane;
}

// Copies a plane into byte `byteIndex` of every pixel of pic.
void PutPlane(const uint8_t* plane, Bitmap& pic, int byteIndex) {
  const int w = pic.Width();
  const int bpp = pic.BytesPerPixel();
  for (int y = 0; y < pic.Height(); ++y) {
    const uint8_t* src = plane + size_t(y) * size_t(w);
    uint8_t* dst = pic.ScanLine(y) + byteIndex;
    if (bpp == 1) {
      std::memcpy(dst, src, size_t(w));
    } else {
      for (int x = 0; x < w; ++x) dst[size_t(x) * bpp] = src[x];
    }
  }
}

// Where colour channel c goes in a pixel: grey in byte 0, RGB stored blue, green, red, CMYK in
// file order.
int ByteIndexOf(uint16_t mode, int c) {
  return mode == kModeRgb ? 2 - c : c;
}

// Decodes layer i, writes its work files and makes its preview-size pictures.
void ReadLayer(FileReader& in, const PsdStructure& s, size_t i, Fixed scale,
               const std::string& workDir, PlaneBuffers& buf, Bitmap& preview,
               Bitmap& previewAlpha) {
  const Tlayer& l = s.layers[i];
  const ChannelRoles& roles = s.roles[i];
  const PixelFormat format = FormatForMode(s.colorMode);
  Bitmap picture(l.Width, l.Height, format);
  Bitmap alpha(l.Width, l.Height, PixelFormat::Bit8);
  if (!picture.Empty()) {
    // A colour channel the layer lacks stays 0; a layer without transparency is opaque.
    for (int c = 0; c < ColourChannelCount(s.colorMode); ++c) {
      if (roles.colour[c] < 0) continue;
      const PsdChannel& ch = s.channels[i][size_t(roles.colour[c])];
      PutPlane(ReadPlane(in, ch, l, buf), picture, ByteIndexOf(s.colorMode, c));
    }
    if (roles.alpha >= 0)
      PutPlane(ReadPlane(in, s.channels[i][size_t(roles.alpha)], l, buf), alpha, 0);
    else
      alpha.Fill(255);
  }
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
    PlaneBuffers buf;
    for (size_t i = 0; i < count; ++i)
      ReadLayer(in, s, i, scale, workDir, buf, bitmaps[i], alphas[i]);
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
