#include "synthesis/view_composite.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/work_files.h"
#include "synthesis/parallel_rows.h"
#include "synthesis/placement.h"

namespace lentora {
namespace {

// One byte channel: c = (c (255 - a) + s a + 127) div 255, with a given per byte. The sums stay
// below 65536, so 16-bit lanes hold them and the loop vectorises.
void BlendBytes(uint8_t* c, const uint8_t* s, const uint8_t* a, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const uint16_t al = a[k];
    const uint16_t v = static_cast<uint16_t>(c[k] * (255 - al) + s[k] * al + 127);
    c[k] = static_cast<uint8_t>(v / 255);
  }
}

void BlendMaskBytes(uint8_t* m, const uint8_t* a, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const uint16_t al = a[k];
    const uint16_t v = static_cast<uint16_t>(m[k] * (255 - al) + 127);
    m[k] = static_cast<uint8_t>(al + v / 255);
  }
}

// Spreads each alpha byte over the bpp bytes of its pixel.
void SpreadAlpha(const uint8_t* a, uint8_t* out, size_t n, int bpp) {
  switch (bpp) {
    case 3:
      for (size_t x = 0; x < n; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = a[x];
      break;
    case 4:
      for (size_t x = 0; x < n; ++x)
        out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = out[4 * x + 3] = a[x];
      break;
  }
}

void CheckLayerPictures(const Bitmap& src, const Bitmap& alpha, PixelFormat want,
                        const std::string& what) {
  if (src.Format() != want || alpha.Format() != PixelFormat::Bit8 || alpha.Width() != src.Width() ||
      alpha.Height() != src.Height())
    throw FormatError("The picture of " + what + " does not match the document.");
}

}  // namespace

int CompositeProgress(int base, int span, int layerCount, int i) {
  if (layerCount <= 0) return base;
  return static_cast<int>(Round(static_cast<double>(span) / layerCount * i)) + base;
}

void BlendLayer(Bitmap& canvas, Bitmap& mask, const Bitmap& src, const Bitmap& alpha, int64_t left,
                int64_t top) {
  if (src.Empty() || canvas.Empty()) return;
  const int64_t y0 = std::max<int64_t>(0, top);
  const int64_t y1 = std::min<int64_t>(canvas.Height() - 1, top + src.Height() - 1);
  const int64_t x0 = std::max<int64_t>(0, left);
  const int64_t x1 = std::min<int64_t>(canvas.Width() - 1, left + src.Width() - 1);
  if (y0 > y1 || x0 > x1) return;
  const int bpp = canvas.BytesPerPixel();
  const size_t n = static_cast<size_t>(x1 - x0 + 1);
  const size_t sx = static_cast<size_t>(x0 - left);
  ParallelRows(
      static_cast<int>(y0), static_cast<int>(y1) + 1,
      [&](int first, int last) {
        std::vector<uint8_t> spread(bpp > 1 ? n * bpp : 0);
        for (int y = first; y < last; ++y) {
          const int64_t sy = y - top;
          uint8_t* c = canvas.ScanLine(y) + x0 * bpp;
          uint8_t* m = mask.ScanLine(y) + x0;
          const uint8_t* s = src.ScanLine(static_cast<int>(sy)) + sx * bpp;
          const uint8_t* a = alpha.ScanLine(static_cast<int>(sy)) + sx;
          if (bpp == 1) {
            BlendBytes(c, s, a, n);
          } else {
            SpreadAlpha(a, spread.data(), n, bpp);
            BlendBytes(c, s, spread.data(), n * bpp);
          }
          BlendMaskBytes(m, a, n);
        }
      },
      64);
}

bool ComposeView(const Document& doc, const CameraGroups& groups, const ViewRequest& view,
                 ComposeSize size, Bitmap& composed, Bitmap& mask, const ProgressFn& progress) {
  if (!IsRenderedMode(doc.ColorMode)) return false;
  const int count = doc.LayerCount;
  const bool full = size == ComposeSize::Full;
  if (view.ViewIndex < 0 || view.ViewIndex >= kViewCount)
    throw PlatformError("View index " + std::to_string(view.ViewIndex) + " is out of range.");
  if (doc.Layers.size() < static_cast<size_t>(count) ||
      view.LayerX.size() < static_cast<size_t>(count) ||
      (!full && (doc.LayerBitmaps.size() < static_cast<size_t>(count) ||
                 doc.LayerAlphas.size() < static_cast<size_t>(count))))
    throw PlatformError("The layer positions do not match the document.");

  const PixelFormat format = FormatForMode(doc.ColorMode);
  const int v = view.ViewIndex + 1;
  composed.Reset(full ? doc.ImageWidth : doc.PreviewWidth,
                 full ? doc.ImageHeight : doc.PreviewHeight, format);
  composed.Fill(255);
  mask.Reset(composed.Width(), composed.Height(), PixelFormat::Bit8);
  if (!full) mask.Fill(255);

  // Full-size layers and every drawn-depth layer pass through these two, one layer at a time;
  // each is emptied before the next file is read, so only one layer is ever held.
  Bitmap picture, alpha;
  for (int i = 0; i < count; ++i) {
    if (progress) progress(CompositeProgress(view.ProgressBase, view.ProgressSpan, count, i));
    const Tlayer& layer = doc.Layers[i];
    if (IsGroupKind(layer.Kind) && !groups.ShowsInView(layer.Kind, i, view.ViewIndex)) continue;
    const bool drawn = layer.Kind == kKindDrawnCurrent;
    int64_t left = view.LayerX[i];
    if (drawn) left -= EffectiveDepthMargin(doc.Dpi, layer.Depth, layer.Width);
    int64_t top = layer.Top;
    if (!full) {
      left = ScaleToPreview(left, doc.PreviewScale);
      top = ScaleToPreview(top, doc.PreviewScale);
    }
    const Bitmap* src = &picture;
    const Bitmap* srcAlpha = &alpha;
    std::string pictureName;
    if (drawn || full) {
      pictureName = drawn ? (full ? DepthViewFile(doc.WorkDir, i + 1, v)
                                  : DepthPreviewFile(doc.WorkDir, i + 1, v))
                          : LayerFile(doc.WorkDir, i + 1);
      const std::string alphaName = drawn ? (full ? DepthViewMaskFile(doc.WorkDir, i + 1, v)
                                                  : DepthPreviewMaskFile(doc.WorkDir, i + 1, v))
                                          : LayerAlphaFile(doc.WorkDir, i + 1);
      picture.Clear();
      alpha.Clear();
      picture = LoadBmp(pictureName);
      alpha = LoadBmp(alphaName);
    } else {
      src = &doc.LayerBitmaps[i];
      srcAlpha = &doc.LayerAlphas[i];
      pictureName = "layer " + std::to_string(i + 1);
    }
    if (src->Empty()) continue;
    CheckLayerPictures(*src, *srcAlpha, format, pictureName);
    BlendLayer(composed, mask, *src, *srcAlpha, left, top);
  }
  return true;
}

}  // namespace lentora
