#include "synthesis/view_composite.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/layer_previews.h"
#include "shared/layer_rows.h"
#include "shared/placement.h"
#include "shared/work_files.h"
#include "synthesis/parallel_rows.h"

namespace lentora {
namespace {

constexpr int kMinRowsPerThread = 64;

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

// Where a layer of the given size lands on the canvas: canvas rows y0..y1 and columns x0..x1
// (inclusive; empty when y0 > y1 or x0 > x1), with its top-left corner at (left, top).
struct Placement {
  int64_t left, top, y0, y1, x0, x1;
};

Placement Place(const Bitmap& canvas, int64_t width, int64_t height, int64_t left, int64_t top) {
  return {left,
          top,
          std::max<int64_t>(0, top),
          std::min<int64_t>(canvas.Height() - 1, top + height - 1),
          std::max<int64_t>(0, left),
          std::min<int64_t>(canvas.Width() - 1, left + width - 1)};
}

// Rows of a source picture in memory: row sy lies at row0 + (sy - first) x step.
struct SourceRows {
  const uint8_t* row0;
  ptrdiff_t step;
  int64_t first;
  const uint8_t* Row(int64_t sy) const { return row0 + (sy - first) * step; }
};

// Blends canvas rows [first, last) of a placed layer whose source rows s and a hold, on the
// calling thread.
void BlendRows(Bitmap& canvas, Bitmap& mask, const SourceRows& s, const SourceRows& a,
               const Placement& p, int64_t first, int64_t last) {
  const int bpp = canvas.BytesPerPixel();
  const size_t n = static_cast<size_t>(p.x1 - p.x0 + 1);
  const size_t sx = static_cast<size_t>(p.x0 - p.left);
  for (int64_t y = first; y < last; ++y) {
    const int64_t sy = y - p.top;
    uint8_t* c = canvas.ScanLine(static_cast<int>(y)) + p.x0 * bpp;
    uint8_t* m = mask.ScanLine(static_cast<int>(y)) + p.x0;
    const uint8_t* sp = s.Row(sy) + sx * bpp;
    const uint8_t* ap = a.Row(sy) + sx;
    switch (bpp) {
      case 1:
        BlendRow<1>(c, m, sp, ap, n);
        break;
      case 3:
        BlendRow<3>(c, m, sp, ap, n);
        break;
      case 4:
        BlendRow<4>(c, m, sp, ap, n);
        break;
    }
  }
}

// The bands that layer files are read through, one pair per thread. They are kept for the life
// of the thread (the pool's threads live as long as the program), so neither the composite's
// layers nor its views nor its calls ask the system for fresh pages.
struct LayerBands {
  std::vector<uint8_t> picture, alpha;
};

LayerBands& KeptBands() {
  thread_local LayerBands bands;
  return bands;
}

// Rows per band: about 256 KiB of picture, so that a band is still in the processor's cache
// when it is blended right after it is read.
int BandRows(size_t stride) {
  const size_t row = std::max<size_t>(1, stride);
  return static_cast<int>(std::max<size_t>(1, (size_t{256} << 10) / row));
}

// Blends a layer from its picture and alpha work files. The rows that reach the canvas are
// shared out among the worker threads; each thread reads its rows a band at a time into its own
// kept bands and blends them while they are in its cache, so the reading is spread over the
// threads as well as the blend.
// The picture may hold only the layer's rows that can show: topOfPicture gives where its first row
// lands from its height.
void BlendLayerFiles(Bitmap& canvas, Bitmap& mask, const std::string& pictureName,
                     const std::string& alphaName, PixelFormat format, int64_t left,
                     const std::function<int64_t(int rows)>& topOfPicture) {
  const BmpBandReader pic(pictureName);
  const BmpBandReader alpha(alphaName);
  if (pic.Width() == 0 || pic.Height() == 0) return;
  if (pic.Format() != format || alpha.Format() != PixelFormat::Bit8 ||
      alpha.Width() != pic.Width() || alpha.Height() != pic.Height())
    throw FormatError("The picture of " + pictureName + " does not match the document.");
  if (canvas.Empty()) return;
  const int64_t top = topOfPicture(pic.Height());
  const Placement p = Place(canvas, pic.Width(), pic.Height(), left, top);
  if (p.y0 > p.y1 || p.x0 > p.x1) return;
  const int rows = BandRows(pic.Stride());
  const size_t picBytes = pic.Stride() * static_cast<size_t>(rows);
  const size_t alphaBytes = alpha.Stride() * static_cast<size_t>(rows);
  ParallelRows(
      static_cast<int>(p.y0), static_cast<int>(p.y1 + 1),
      [&](int from, int to) {
        LayerBands& bands = KeptBands();
        if (bands.picture.size() < picBytes) bands.picture.resize(picBytes);
        if (bands.alpha.size() < alphaBytes) bands.alpha.resize(alphaBytes);
        for (int64_t y = from; y < to; y += rows) {
          const int64_t last = std::min<int64_t>(to, y + rows);
          const int first = static_cast<int>(y - top);
          const int count = static_cast<int>(last - y);
          const SourceRows s{pic.ReadBand(first, count, bands.picture.data()), pic.Step(), first};
          const SourceRows a{alpha.ReadBand(first, count, bands.alpha.data()), alpha.Step(), first};
          BlendRows(canvas, mask, s, a, p, y, last);
        }
      },
      kMinRowsPerThread);
}

// Blends the preview of a layer the document does not hold, sampled from its work files a band
// of rows at a time into the kept bands: only the rows and columns that reach the canvas.
void BlendPreviewFromFiles(Bitmap& canvas, Bitmap& mask, const Document& doc, int index,
                           int64_t left) {
  if (canvas.Empty()) return;
  LayerPreviewFiles files(doc, index);
  const int64_t top = PreviewPictureTop(doc, doc.Layers[index], files.Height());
  Placement p = Place(canvas, files.Width(), files.Height(), left, top);
  if (p.y0 > p.y1 || p.x0 > p.x1) return;
  const int bpp = canvas.BytesPerPixel();
  const int n = static_cast<int>(p.x1 - p.x0 + 1);
  const size_t pictureStep = static_cast<size_t>(n) * bpp, alphaStep = static_cast<size_t>(n);
  const int rows = BandRows(pictureStep);
  LayerBands& bands = KeptBands();
  if (bands.picture.size() < pictureStep * rows) bands.picture.resize(pictureStep * rows);
  if (bands.alpha.size() < alphaStep * rows) bands.alpha.resize(alphaStep * rows);
  const int x0 = static_cast<int>(p.x0 - left);
  p.left = p.x0;  // the bands begin at the first column on the canvas
  for (int64_t y = p.y0; y <= p.y1; y += rows) {
    const int64_t last = std::min<int64_t>(p.y1 + 1, y + rows);
    const int first = static_cast<int>(y - top);
    files.ReadRows(first, static_cast<int>(last - y), x0, n, bands.picture.data(), pictureStep,
                   bands.alpha.data(), alphaStep);
    const SourceRows s{bands.picture.data(), static_cast<ptrdiff_t>(pictureStep), first};
    const SourceRows a{bands.alpha.data(), static_cast<ptrdiff_t>(alphaStep), first};
    ParallelRows(
        static_cast<int>(y), static_cast<int>(last),
        [&](int from, int to) { BlendRows(canvas, mask, s, a, p, from, to); }, kMinRowsPerThread);
  }
}

}  // namespace

int CompositeProgress(int base, int span, int layerCount, int i) {
  if (layerCount <= 0) return base;
  return static_cast<int>(Round(static_cast<double>(span) / layerCount * i)) + base;
}

void BlendLayer(Bitmap& canvas, Bitmap& mask, const Bitmap& src, const Bitmap& alpha, int64_t left,
                int64_t top) {
  if (src.Empty() || canvas.Empty()) return;
  const Placement p = Place(canvas, src.Width(), src.Height(), left, top);
  if (p.y0 > p.y1 || p.x0 > p.x1) return;
  const SourceRows s{src.ScanLine(0), static_cast<ptrdiff_t>(src.Stride()), 0};
  const SourceRows a{alpha.ScanLine(0), static_cast<ptrdiff_t>(alpha.Stride()), 0};
  ParallelRows(
      static_cast<int>(p.y0), static_cast<int>(p.y1 + 1),
      [&](int from, int to) { BlendRows(canvas, mask, s, a, p, from, to); }, kMinRowsPerThread);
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
  // The start values, filled by the worker threads: a full-size canvas is about 100 MB.
  const uint8_t maskStart = full ? 0 : 255;
  const size_t canvasRow = static_cast<size_t>(w) * composed.BytesPerPixel();
  ParallelRows(
      0, h,
      [&](int from, int to) {
        for (int y = from; y < to; ++y) {
          std::memset(composed.ScanLine(y), 255, canvasRow);
          std::memset(mask.ScanLine(y), maskStart, static_cast<size_t>(w));
        }
      },
      kMinRowsPerThread);

  // Full-size layers, every drawn-depth layer and the previews the document does not hold come
  // from their work files a band of rows at a time, so no layer is ever held whole.
  for (int i = 0; i < count; ++i) {
    if (progress) progress(CompositeProgress(view.ProgressBase, view.ProgressSpan, count, i));
    const Layer& layer = doc.Layers[i];
    if (IsGroupKind(layer.Kind) && !groups.ShowsInView(layer.Kind, i, view.ViewIndex)) continue;
    const bool drawn = layer.Kind == kKindDrawnCurrent;
    int64_t left = view.LayerX[i];
    if (drawn) left -= EffectiveDepthMargin(doc.Dpi, layer.Depth, layer.Width);
    if (!full) left = ScaleToPreview(left, doc.PreviewScale);
    const auto topOfPicture = [&](int rows) {
      return full ? FullPictureTop(doc, layer, rows) : PreviewPictureTop(doc, layer, rows);
    };
    if (drawn || full) {
      const std::string pictureName = drawn ? (full ? DepthViewFile(doc.WorkDir, i + 1, v)
                                                    : DepthPreviewFile(doc.WorkDir, i + 1, v))
                                            : LayerFile(doc.WorkDir, i + 1);
      const std::string alphaName = drawn ? (full ? DepthViewMaskFile(doc.WorkDir, i + 1, v)
                                                  : DepthPreviewMaskFile(doc.WorkDir, i + 1, v))
                                          : LayerAlphaFile(doc.WorkDir, i + 1);
      BlendLayerFiles(composed, mask, pictureName, alphaName, format, left, topOfPicture);
      continue;
    }
    if (PreviewInWorkFiles(doc, i)) {
      BlendPreviewFromFiles(composed, mask, doc, i, left);
      continue;
    }
    const Bitmap& src = doc.LayerBitmaps[i];
    if (src.Empty()) continue;
    CheckLayerPictures(src, doc.LayerAlphas[i], format, "layer " + std::to_string(i + 1));
    BlendLayer(composed, mask, src, doc.LayerAlphas[i], left, topOfPicture(src.Height()));
  }
  return true;
}

}  // namespace lentora
