#include "synthesis/view_composite.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/layer_rows.h"
#include "shared/placement.h"
#include "shared/work_files.h"
#include "synthesis/parallel_rows.h"

namespace lentora {
namespace {

// Eight bytes at a time in 16-bit lanes (GCC/Clang vector extensions of SSE2 width, no
// intrinsics).
typedef uint8_t U8x8 __attribute__((vector_size(8)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));

// x div 255 for 0 <= x < 65535, exactly: (x + 1 + (x >> 8)) >> 8.
inline U16x8 Div255(U16x8 x) {
  return (x + 1 + (x >> 8)) >> 8;
}
inline uint32_t Div255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

inline U16x8 Load8(const uint8_t* p) {
  U8x8 v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, U16x8);
}
inline void Store8(uint8_t* p, U16x8 v) {
  const U8x8 b = __builtin_convertvector(v, U8x8);
  std::memcpy(p, &b, sizeof b);
}

// c = (c (255 - a) + s a + 127) div 255 on 16 bytes, a given per byte; the sums stay below 65536.
inline void Blend16(uint8_t* c, const uint8_t* s, const uint8_t* a) {
  for (int h = 0; h < 16; h += 8) {
    const U16x8 al = Load8(a + h);
    Store8(c + h, Div255(Load8(c + h) * (255 - al) + Load8(s + h) * al + 127));
  }
}

// m = a + (m (255 - a) + 127) div 255 on 16 mask bytes.
inline void BlendMask16(uint8_t* m, const uint8_t* a) {
  for (int h = 0; h < 16; h += 8) {
    const U16x8 al = Load8(a + h);
    Store8(m + h, al + Div255(Load8(m + h) * (255 - al) + 127));
  }
}

// Spreads 16 alpha bytes over the bpp bytes of their pixels.
inline void Spread16(const uint8_t* a, uint8_t* out, int bpp) {
  for (int x = 0; x < 16; ++x)
    for (int b = 0; b < bpp; ++b) out[x * bpp + b] = a[x];
}

// One row of n pixels. Runs of 16 fully transparent pixels are skipped and runs of 16 opaque
// ones copied; the rest are blended 16 bytes at a time. Every path gives the blend's exact bytes.
template <int B>
void BlendRow(uint8_t* c, uint8_t* m, const uint8_t* s, const uint8_t* a, size_t n) {
  size_t x = 0;
  uint8_t spread[16 * B];
  for (; x + 16 <= n; x += 16) {
    uint64_t w[2];
    std::memcpy(w, a + x, 16);
    if ((w[0] | w[1]) == 0) continue;
    if ((w[0] & w[1]) == ~uint64_t{0}) {
      std::memcpy(c + x * B, s + x * B, 16 * B);
      std::memset(m + x, 255, 16);
      continue;
    }
    if (B == 1) {
      Blend16(c + x, s + x, a + x);
    } else {
      Spread16(a + x, spread, B);
      for (int k = 0; k < B; ++k) Blend16(c + x * B + 16 * k, s + x * B + 16 * k, spread + 16 * k);
    }
    BlendMask16(m + x, a + x);
  }
  for (; x < n; ++x) {
    const uint32_t al = a[x];
    for (int b = 0; b < B; ++b)
      c[x * B + b] =
          static_cast<uint8_t>(Div255(c[x * B + b] * (255 - al) + s[x * B + b] * al + 127));
    m[x] = static_cast<uint8_t>(al + Div255(m[x] * (255 - al) + 127));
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
        for (int y = first; y < last; ++y) {
          const int64_t sy = y - top;
          uint8_t* c = canvas.ScanLine(y) + x0 * bpp;
          uint8_t* m = mask.ScanLine(y) + x0;
          const uint8_t* s = src.ScanLine(static_cast<int>(sy)) + sx * bpp;
          const uint8_t* a = alpha.ScanLine(static_cast<int>(sy)) + sx;
          switch (bpp) {
            case 1:
              BlendRow<1>(c, m, s, a, n);
              break;
            case 3:
              BlendRow<3>(c, m, s, a, n);
              break;
            case 4:
              BlendRow<4>(c, m, s, a, n);
              break;
          }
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
  const int w = full ? doc.ImageWidth : doc.PreviewWidth;
  const int h = full ? doc.ImageHeight : doc.PreviewHeight;
  // Pictures of the right size and format are refilled in place, which spares the export's
  // seven full-size views a fresh allocation each.
  if (composed.Width() != w || composed.Height() != h || composed.Format() != format)
    composed.Reset(w, h, format);
  if (mask.Width() != w || mask.Height() != h || mask.Format() != PixelFormat::Bit8)
    mask.Reset(w, h, PixelFormat::Bit8);
  composed.Fill(255);
  mask.Fill(full ? 0 : 255);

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
    if (!full) left = ScaleToPreview(left, doc.PreviewScale);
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
    // The picture may hold only the layer's rows that can show; its height tells where it starts.
    const int64_t top = full ? FullPictureTop(doc, layer, src->Height())
                             : PreviewPictureTop(doc, layer, src->Height());
    BlendLayer(composed, mask, *src, *srcAlpha, left, top);
  }
  return true;
}

}  // namespace lentora
