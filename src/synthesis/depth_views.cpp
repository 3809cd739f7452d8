#include "synthesis/depth_views.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "shared/color_mode.h"
#include "shared/display_conversion.h"
#include "shared/layer_rows.h"
#include "shared/placement.h"
#include "shared/work_files.h"
#include "synthesis/parallel_rows.h"

namespace lentora {
namespace {

// Beyond this the travel of one grey step exceeds any picture side many times over; clamping
// changes no result and keeps the row arithmetic within 64 bits.
constexpr int64_t kMaxShiftPerGrey = int64_t{1} << 40;

template <int B>
inline void Put(uint8_t* out, uint8_t* outMask, const uint8_t* src, const uint8_t* srcMask,
                int64_t pos, int64_t from) {
  std::memcpy(out + pos * B, src + from * B, B);
  outMask[pos] = srcMask[from];
}

// Positions lo..hi (clipped to the row) get source pixel `from`.
template <int B>
inline void PutRange(uint8_t* out, uint8_t* outMask, const uint8_t* src, const uint8_t* srcMask,
                     int64_t lo, int64_t hi, int64_t width, int64_t from) {
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, width - 1);
  for (int64_t p = lo; p <= hi; ++p) Put<B>(out, outMask, src, srcMask, p, from);
}

// Positions to .. to + n - 1 (clipped to the row) get source pixels from .. from + n - 1.
template <int B>
inline void PutBlock(uint8_t* out, uint8_t* outMask, const uint8_t* src, const uint8_t* srcMask,
                     int64_t to, int64_t from, int64_t n, int64_t width) {
  if (to < 0) {
    from -= to;
    n += to;
    to = 0;
  }
  n = std::min(n, width - to);
  if (n <= 0) return;
  std::memcpy(out + to * B, src + from * B, static_cast<size_t>(n * B));
  std::memcpy(outMask + to, srcMask + from, static_cast<size_t>(n));
}

template <int B>
void DisplaceRowT(const uint8_t* map, uint8_t baseGrey, const uint8_t* src, const uint8_t* srcMask,
                  uint8_t* out, uint8_t* outMask, int width, const ShiftTable& table) {
  const int64_t w = width;
  int64_t last = 0;                  // target column of the last source pixel written
  int64_t prevNewX = INT64_MIN / 2;  // target column of the previous source pixel
  for (int64_t x = 0; x < w; ++x) {
    const int d = int{map[x]} - baseGrey;
    if (x > 0 && map[x] == map[x - 1] && last == prevNewX && table.Steady(d)) {
      // A run of equal depth behind a pixel that was written: each pixel lands one position
      // right of the one before (gap 1), so the run is copied as one block.
      int64_t end = x + 1;
      while (end < w && map[end] == map[x]) ++end;
      PutBlock<B>(out, outMask, src, srcMask, last + 1, x, end - x, w);
      last += end - x;
      prevNewX = last;
      x = end - 1;
      continue;
    }
    const int64_t newX = table.NewX(d, x);
    prevNewX = newX;
    const int64_t gap = newX - last;
    if (gap > 0) {
      if (x >= last) {
        PutRange<B>(out, outMask, src, srcMask, last + 1, newX, w, x);
      } else {
        // Moving out from under a pixel that covered it: the gap takes the left neighbour.
        PutRange<B>(out, outMask, src, srcMask, last + 1, newX - 1, w, x - 1);
        if (newX < w) Put<B>(out, outMask, src, srcMask, newX, x);
      }
      last = newX;
    } else if (x >= last) {
      if (newX >= 0 && newX < w) Put<B>(out, outMask, src, srcMask, newX, x);
      last = newX;
    }
    // gap <= 0 and x < last: the pixel stays hidden.
  }
}

void CheckSameSize(const Bitmap& a, const Bitmap& b, const std::string& what) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    throw FormatError("The pictures of " + what + " do not match each other.");
}

// The widened source: the layer picture with its left edge at column margin, the margins filled
// with fill (picture) and 0 (mask).
void BuildWidened(const Bitmap& layer, const Bitmap& alpha, int64_t margin, uint8_t fill, Bitmap& s,
                  Bitmap& a) {
  const int bpp = layer.BytesPerPixel();
  const int64_t w = s.Width();
  const int64_t c0 = std::max<int64_t>(0, margin);
  const int64_t c1 = std::min<int64_t>(w, margin + layer.Width());
  s.Fill(fill);
  for (int y = 0; y < s.Height(); ++y) {
    if (c0 >= c1) break;
    std::memcpy(s.ScanLine(y) + c0 * bpp, layer.ScanLine(y) + (c0 - margin) * bpp,
                static_cast<size_t>((c1 - c0) * bpp));
    std::memcpy(a.ScanLine(y) + c0, alpha.ScanLine(y) + (c0 - margin),
                static_cast<size_t>(c1 - c0));
  }
}

// Rows [rows.First, rows.First + rows.Count) of a picture.
Bitmap RowsOf(const Bitmap& b, RowSpan rows) {
  Bitmap cut(b.Width(), rows.Count, b.Format());
  const size_t n = static_cast<size_t>(b.Width()) * b.BytesPerPixel();
  for (int r = 0; r < rows.Count; ++r) std::memcpy(cut.ScanLine(r), b.ScanLine(rows.First + r), n);
  return cut;
}

}  // namespace

Fixed ShiftPerGrey(int32_t imageWidth, Fixed depth, Fixed globalDepth) {
  __int128 num = static_cast<__int128>(imageWidth) * depth * globalDepth;
  // width x (depth / 10000) x (globalDepth / 10000) x 10000 / 30000, in raw terms
  const int64_t den = 300'000'000;
  __int128 q = num / den, r = num % den;
  if (r < 0) {
    r += den;
    --q;
  }
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return static_cast<Fixed>(std::clamp<__int128>(q, -kMaxShiftPerGrey, kMaxShiftPerGrey));
}

ShiftTable::ShiftTable(Fixed shiftPerGrey, int viewFactor) {
  const int64_t s = std::clamp<int64_t>(shiftPerGrey, -kMaxShiftPerGrey, kMaxShiftPerGrey);
  for (int d = -255; d <= 255; ++d) {
    const int64_t a = int64_t{d} * s * viewFactor;
    int64_t q = a / kFixedOne, r = a % kFixedOne;
    if (r < 0) {
      r += kFixedOne;
      --q;
    }
    entries_[d + 255] = Entry{q, static_cast<int32_t>(r)};
  }
}

void DisplaceRow(const uint8_t* map, uint8_t baseGrey, const uint8_t* src, const uint8_t* srcMask,
                 uint8_t* out, uint8_t* outMask, int width, int bpp, const ShiftTable& table) {
  switch (bpp) {
    case 1:
      DisplaceRowT<1>(map, baseGrey, src, srcMask, out, outMask, width, table);
      break;
    case 3:
      DisplaceRowT<3>(map, baseGrey, src, srcMask, out, outMask, width, table);
      break;
    case 4:
      DisplaceRowT<4>(map, baseGrey, src, srcMask, out, outMask, width, table);
      break;
    default:
      throw PlatformError("Unsupported pixel size.");
  }
}

void DisplaceView(const Bitmap& map, uint8_t baseGrey, const Bitmap& src, const Bitmap& srcMask,
                  Bitmap& out, Bitmap& outMask, Fixed shiftPerGrey, int renderView,
                  const ProgressFn& progress, int progressBase) {
  const int w = src.Width(), h = src.Height();
  if (map.Format() != PixelFormat::Bit8 || map.Width() != w || map.Height() != h)
    throw FormatError("The depth map does not match the layer picture.");
  const ShiftTable table(shiftPerGrey, renderView - kCenterView);
  const int bpp = src.BytesPerPixel();
  auto rows = [&](int first, int last) {
    for (int y = first; y < last; ++y)
      DisplaceRow(map.ScanLine(y), baseGrey, src.ScanLine(y), srcMask.ScanLine(y), out.ScanLine(y),
                  outMask.ScanLine(y), w, bpp, table);
  };
  // The bar moves to Round(y x (80 / 7) / h) + base before row y, each position told once. The
  // calling thread tells every position up to the rows it has reached, in order, so the
  // positions come in the same order on any number of threads.
  auto position = [&](int y) {
    return static_cast<int>(Round(y * (80.0 / 7.0) / h)) + progressBase;
  };
  int toldRow = -1, told = 0;
  auto tellUpTo = [&](int row) {
    for (; toldRow < row; ++toldRow) {
      const int p = position(toldRow + 1);
      if (toldRow < 0 || p != told) {
        told = p;
        if (progress) progress(p);
      }
    }
  };
  if (h > 0) tellUpTo(0);
  ParallelRows(0, h, rows, 16, [&](int done) { tellUpTo(std::min(done, h - 1)); });
  if (h > 0) tellUpTo(h - 1);
}

void RenderDepthLayerViews(const Document& doc, const DepthLayerViewsJob& job, DepthMapData data,
                           const ProgressFn& progress) {
  const int layerNumber = job.LayerNumber;
  if (!IsRenderedMode(doc.ColorMode)) return;
  const PixelFormat format = FormatForMode(doc.ColorMode);
  const std::string layerName = LayerFile(doc.WorkDir, layerNumber);
  Bitmap layer = LoadBmp(layerName);
  Bitmap alpha = LoadBmp(LayerAlphaFile(doc.WorkDir, layerNumber));
  if (layer.Format() != format || alpha.Format() != PixelFormat::Bit8)
    throw FormatError("The picture \"" + layerName + "\" does not match the document.");
  CheckSameSize(layer, alpha, "layer " + std::to_string(layerNumber));

  // The map covers the layer's kept rows; a layer picture that still holds every row is cut
  // to them.
  const bool known = layerNumber >= 1 && static_cast<size_t>(layerNumber) <= doc.Layers.size();
  const Layer record = known ? doc.Layers[layerNumber - 1] : Layer{};
  const bool clipped = known && data.Map.Height() != record.Height;
  const RowSpan kept = clipped ? KeptRows(doc, record) : RowSpan{};
  if (clipped && layer.Height() == record.Height && data.Map.Height() == kept.Count) {
    layer = RowsOf(layer, kept);
    alpha = RowsOf(alpha, kept);
  }
  const int64_t margin = data.Margin;
  const int64_t wide = layer.Width() + 2 * margin;
  const int h = layer.Height();
  if (wide < 0 || wide != data.Map.Width() || h != data.Map.Height())
    throw FormatError("The depth map of layer " + std::to_string(layerNumber) +
                      " does not match its picture.");
  const int w = static_cast<int>(wide);
  Bitmap s(w, h, format), a(w, h, PixelFormat::Bit8);
  BuildWidened(layer, alpha, margin, doc.ColorMode == kModeCmyk ? 255 : 0, s, a);
  layer.Clear();
  alpha.Clear();
  Bitmap o = s, t = a;
  const int pw = static_cast<int>(ScaleToPreview(w, doc.PreviewScale));
  // Kept rows make only the preview rows that show, sampled as from the whole layer.
  const RowSpan shown = clipped ? ShownPreviewRows(doc, record) : RowSpan{};
  const int64_t previewRows = PreviewRowsOf(clipped ? record.Height : h, doc.PreviewScale);
  const int ph = clipped ? shown.Count : static_cast<int>(ScaleToPreview(h, doc.PreviewScale));
  const int64_t sourceRows = clipped ? record.Height : h;
  Bitmap p(pw, ph, format), q(pw, ph, PixelFormat::Bit8);
  const Fixed shift = ShiftPerGrey(doc.ImageWidth, job.Depth, job.GlobalDepth);

  for (int v = 1; v <= kViewCount; ++v) {
    const int base = static_cast<int>(RoundDiv((v - 1) * 80, 7)) + 20;
    DisplaceView(data.Map, data.BaseGrey, s, a, o, t, shift, v, progress, base);
    const int k = kViewCount + 1 - v;
    SaveBmp(o, DepthViewFile(doc.WorkDir, layerNumber, k));
    SaveBmp(t, DepthViewMaskFile(doc.WorkDir, layerNumber, k));
    StretchNearestRows(o, kept.First, sourceRows, p, shown.First, previewRows);
    StretchNearestRows(t, kept.First, sourceRows, q, shown.First, previewRows);
    SaveBmp(p, DepthPreviewFile(doc.WorkDir, layerNumber, k));
    SaveBmp(q, DepthPreviewMaskFile(doc.WorkDir, layerNumber, k));
    if (doc.ColorMode != kModeRgb) {
      Bitmap display = p;
      if (doc.ColorMode == kModeCmyk)
        CmykToRgbDisplay(display);
      else
        GrayToRgbDisplay(display);
      SaveBmp(display, DepthPreviewDisplayFile(doc.WorkDir, layerNumber, k));
    }
  }
}

bool BuildDepthLayerViews(const Document& doc, const Layer& layer, const LayerPaths& paths,
                          int layerNumber, Fixed globalDepth, const ProgressFn& progress) {
  DepthMapData data = BuildDepthMap(doc, layer, paths);
  const bool hasDepth = layer.Width + 2 * DepthMargin(doc.Dpi, layer.Depth) > 0;
  RenderDepthLayerViews(
      doc, {.LayerNumber = layerNumber, .Depth = layer.Depth, .GlobalDepth = globalDepth},
      std::move(data), progress);
  return hasDepth;
}

}  // namespace lentora
