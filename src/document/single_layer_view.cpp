#include "document/single_layer_view.h"

#include <algorithm>

#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/layer_rows.h"
#include "shared/placement.h"

namespace lentora {
namespace {

PixelFormat CanvasFormat(uint16_t mode) {
  if (mode == kModeGray) return PixelFormat::Bit8;
  if (mode == kModeRgb) return PixelFormat::Bit24;
  return PixelFormat::Bit32;
}

void FillCheckerboard(Bitmap& b) {
  const int bpp = b.BytesPerPixel();
  for (int y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x)
      std::fill_n(row + x * bpp, bpp, IsCheckerCell(x, y) ? kCheckerCell : kCheckerFill);
  }
}

}  // namespace

void ComposeSingleLayerView(const Document& doc, int index, Bitmap& composed, Bitmap& mask) {
  composed.Reset(doc.PreviewWidth, doc.PreviewHeight, CanvasFormat(doc.ColorMode));
  mask.Reset(doc.PreviewWidth, doc.PreviewHeight, PixelFormat::Bit8);
  FillCheckerboard(composed);
  mask.Fill(255);
  if (index < 0 || index >= static_cast<int>(doc.Layers.size()) ||
      index >= static_cast<int>(doc.LayerBitmaps.size()) ||
      index >= static_cast<int>(doc.LayerAlphas.size()))
    return;
  const Bitmap& src = doc.LayerBitmaps[index];
  const Bitmap& alpha = doc.LayerAlphas[index];
  if (src.Empty() || src.Format() != composed.Format() || alpha.Format() != PixelFormat::Bit8)
    return;
  // The preview may hold only the layer's rows that can show; its height tells where it starts.
  const int64_t top = PreviewPictureTop(doc, doc.Layers[index], src.Height());
  const int64_t left = ScaleToPreview(doc.Layers[index].Left, doc.PreviewScale);
  const int w = std::min(src.Width(), alpha.Width());
  const int h = std::min(src.Height(), alpha.Height());
  const int64_t y0 = std::max<int64_t>(0, top), y1 = std::min<int64_t>(top + h, doc.PreviewHeight);
  const int64_t x0 = std::max<int64_t>(0, left), x1 = std::min<int64_t>(left + w, doc.PreviewWidth);
  const int bpp = composed.BytesPerPixel();
  for (int64_t y = y0; y < y1; ++y) {
    uint8_t* dst = composed.ScanLine(static_cast<int>(y));
    uint8_t* m = mask.ScanLine(static_cast<int>(y));
    const uint8_t* s = src.ScanLine(static_cast<int>(y - top));
    const uint8_t* a = alpha.ScanLine(static_cast<int>(y - top));
    for (int64_t x = x0; x < x1; ++x) {
      const int av = a[x - left];
      uint8_t* d = dst + x * bpp;
      const uint8_t* sp = s + (x - left) * bpp;
      for (int c = 0; c < bpp; ++c)
        d[c] = static_cast<uint8_t>(RoundDiv(d[c] * (255 - av) + sp[c] * av, 255));
      m[x] = static_cast<uint8_t>(RoundDiv((255 - av) * m[x] + 255 * av, 255));
    }
  }
}

}  // namespace lentora
