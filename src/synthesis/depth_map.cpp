#include "synthesis/depth_map.h"

#include "shared/layer_rows.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/rounding.h"
#include "shared/placement.h"
#include "synthesis/parallel_rows.h"

namespace lentora {
namespace {

// Round(sum / 52), ties to even, for the smoothing's weighted sums (0 .. 52 x 255).
inline uint8_t RoundDiv52(uint32_t sum) {
  const uint32_t up = sum + 26;
  const uint32_t q = up / 52;
  return static_cast<uint8_t>(q - ((up % 52 == 0) & q & 1));
}

// Taps of one output row: rows y - 2r .. y + 2r (clamped).
struct TapRows {
  const uint8_t* r[5];
};

// Weighted sum at column x from the tap columns c[0..4] (x - 2r .. x + 2r, clamped):
//   0 2 2 2 0 / 2 3 3 3 2 / 2 3 4 3 2 / 2 3 3 3 2 / 0 2 2 2 0
inline uint32_t TapSum(const TapRows& t, int c0, int c1, int c2, int c3, int c4) {
  const uint8_t *a = t.r[0], *b = t.r[1], *m = t.r[2], *d = t.r[3], *e = t.r[4];
  const uint32_t twos =
      a[c1] + a[c2] + a[c3] + b[c0] + b[c4] + m[c0] + m[c4] + d[c0] + d[c4] + e[c1] + e[c2] + e[c3];
  const uint32_t threes = b[c1] + b[c2] + b[c3] + m[c1] + m[c3] + d[c1] + d[c2] + d[c3];
  return 2 * twos + 3 * threes + 4 * m[c2];
}

}  // namespace

uint8_t BaseGreyFor(uint8_t baseLevel) {
  return static_cast<uint8_t>(255 - 15 * std::min<int>(baseLevel, 15));
}

Bitmap PaintDepthPaths(const LayerPaths& paths, int previewWidth, int previewHeight) {
  Bitmap painted(previewWidth, previewHeight, PixelFormat::Bit8);
  painted.Fill(kUncoveredGrey);
  if (painted.Empty()) return painted;
  QImage image = painted.AsImage();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  const int penWidth = static_cast<int>(RoundDiv(previewWidth, 200));
  const int levels = std::min<int>(kDepthLevels, static_cast<int>(paths.size()));
  for (int level = levels - 1; level >= 0; --level) {
    const int g = LevelGrey(level);
    // A grey image stores colours through qGray, so paint pure greys.
    const QColor grey(g, g, g);
    p.setPen(QPen(grey, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(grey);
    for (const DepthPath& path : paths[level]) {
      if (path.empty()) continue;
      QPolygon polygon;
      polygon.reserve(static_cast<int>(path.size()));
      for (const PicturePoint& pt : path) polygon << QPoint(pt.x, pt.y);
      p.drawPolygon(polygon, Qt::OddEvenFill);
    }
  }
  p.end();
  return painted;
}

Bitmap WidenedDepthMap(const Bitmap& painted, Fixed previewScale, const Layer& layer,
                       int64_t margin) {
  return WidenedDepthMap(painted, previewScale, layer, margin,
                         RowSpan{0, std::max(0, layer.Height)});
}

Bitmap WidenedDepthMap(const Bitmap& painted, Fixed previewScale, const Layer& layer,
                       int64_t margin, RowSpan rows) {
  if (previewScale <= 0) throw PlatformError("The preview scale is not positive.");
  const int64_t width = layer.Width + 2 * margin;
  if (width <= 0 || width > kMaxBitmapSide || layer.Height < 0)
    throw PlatformError("The depth of this layer gives it an impossible width (" +
                        std::to_string(width) + " pixels).");
  // The painted map at full size; a picture previewed at full size keeps its size.
  Bitmap full;
  if (previewScale == kFixedOne) {
    full = painted;
  } else {
    full.Reset(static_cast<int>(RoundDiv(int64_t{painted.Width()} * kFixedOne, previewScale)),
               static_cast<int>(RoundDiv(int64_t{painted.Height()} * kFixedOne, previewScale)),
               PixelFormat::Bit8);
    StretchNearest(painted, full);
  }
  Bitmap map(static_cast<int>(width), rows.Count, PixelFormat::Bit8);
  map.Fill(full.Empty() ? kUncoveredGrey : full.ScanLine(0)[0]);
  // Map column c lies over picture column Left - margin + c, map row r over Top + First + r.
  const int64_t fx = layer.Left - margin;
  const int64_t c0 = std::max<int64_t>(0, -fx);
  const int64_t c1 = std::min<int64_t>(width, full.Width() - fx);
  if (c0 >= c1) return map;
  for (int r = 0; r < map.Height(); ++r) {
    const int64_t fy = int64_t{layer.Top} + rows.First + r;
    if (fy < 0 || fy >= full.Height()) continue;
    std::memcpy(map.ScanLine(r) + c0, full.ScanLine(static_cast<int>(fy)) + fx + c0,
                static_cast<size_t>(c1 - c0));
  }
  return map;
}

int64_t SmoothRadius(int32_t imageWidth, uint8_t smooth) {
  return RoundDiv(int64_t{imageWidth} * smooth, 500);
}

void SmoothDepthMap(Bitmap& map, int64_t radius) {
  if (radius < 0) radius = -radius;  // the grid is symmetric
  if (radius == 0 || map.Empty()) return;
  if (map.Format() != PixelFormat::Bit8) throw PlatformError("A depth map must be 8-bit.");
  const int w = map.Width(), h = map.Height();
  const int64_t r = std::min<int64_t>(radius, int64_t{1} << 40);
  auto clampTo = [](int64_t v, int hi) { return static_cast<int>(std::clamp<int64_t>(v, 0, hi)); };
  // Clamped tap columns, the same for every row.
  std::array<std::vector<int>, 5> cols;
  for (int k = 0; k < 5; ++k) {
    cols[k].resize(w);
    for (int x = 0; x < w; ++x) cols[k][x] = clampTo(x + (k - 2) * r, w - 1);
  }
  // Columns whose taps all lie inside the row take the straight, vectorisable path.
  const int64_t inLo = 2 * r, inHi = int64_t{w} - 2 * r;  // [inLo, inHi)
  const int ir = static_cast<int>(std::min<int64_t>(r, w));
  Bitmap out(w, h, PixelFormat::Bit8);
  ParallelRows(
      0, h,
      [&](int first, int last) {
        for (int y = first; y < last; ++y) {
          TapRows t;
          for (int k = 0; k < 5; ++k) t.r[k] = map.ScanLine(clampTo(y + (k - 2) * r, h - 1));
          uint8_t* o = out.ScanLine(y);
          auto edge = [&](int x) {
            o[x] =
                RoundDiv52(TapSum(t, cols[0][x], cols[1][x], cols[2][x], cols[3][x], cols[4][x]));
          };
          if (inLo < inHi) {
            const int lo = static_cast<int>(inLo), hi = static_cast<int>(inHi);
            for (int x = 0; x < lo; ++x) edge(x);
            const uint8_t *a = t.r[0], *b = t.r[1], *m = t.r[2], *d = t.r[3], *e = t.r[4];
            const int s1 = ir, s2 = 2 * ir;
            for (int x = lo; x < hi; ++x) {
              const uint32_t twos = a[x - s1] + a[x] + a[x + s1] + b[x - s2] + b[x + s2] +
                                    m[x - s2] + m[x + s2] + d[x - s2] + d[x + s2] + e[x - s1] +
                                    e[x] + e[x + s1];
              const uint32_t threes = b[x - s1] + b[x] + b[x + s1] + m[x - s1] + m[x + s1] +
                                      d[x - s1] + d[x] + d[x + s1];
              o[x] = RoundDiv52(2 * twos + 3 * threes + 4 * m[x]);
            }
            for (int x = hi; x < w; ++x) edge(x);
          } else {
            for (int x = 0; x < w; ++x) edge(x);
          }
        }
      },
      8);
  map = std::move(out);
}

DepthMapData BuildDepthMap(const Document& doc, const Layer& layer, const LayerPaths& paths) {
  DepthMapData data;
  data.BaseGrey = BaseGreyFor(layer.BaseLevel);
  data.Margin = EffectiveDepthMargin(doc.Dpi, layer.Depth, layer.Width);
  const RowSpan kept = KeptRows(doc, layer);
  if (layer.Width + 2 * DepthMargin(doc.Dpi, layer.Depth) <= 0) {
    // No widened map can be made: every pixel sits in the print plane, so nothing moves.
    data.Map.Reset(std::max(0, layer.Width), kept.Count, PixelFormat::Bit8);
    data.Map.Fill(data.BaseGrey);
    return data;
  }
  const Bitmap painted = PaintDepthPaths(paths, doc.PreviewWidth, doc.PreviewHeight);
  // The map covers the kept rows. Smoothing reaches 2 x radius rows up and down and repeats the
  // layer's edge rows beyond its edges, so the map is made over the kept rows widened by that
  // reach (within the layer) and cut back afterwards: the kept rows smooth exactly as in a map of
  // the whole layer.
  const int64_t radius = SmoothRadius(doc.ImageWidth, layer.Smooth);
  const int64_t reach = 2 * std::min<int64_t>(radius < 0 ? -radius : radius, kMaxBitmapSide);
  const int64_t first = std::max<int64_t>(0, int64_t{kept.First} - reach);
  const int64_t end =
      std::min<int64_t>(std::max(0, layer.Height), int64_t{kept.First} + kept.Count + reach);
  const RowSpan band{static_cast<int32_t>(first),
                     static_cast<int32_t>(std::max<int64_t>(0, end - first))};
  data.Map = WidenedDepthMap(painted, doc.PreviewScale, layer, data.Margin, band);
  SmoothDepthMap(data.Map, radius);
  if (band.First != kept.First || band.Count != kept.Count) {
    Bitmap cut(data.Map.Width(), kept.Count, PixelFormat::Bit8);
    const size_t row = static_cast<size_t>(cut.Width());
    for (int r = 0; r < cut.Height(); ++r)
      std::memcpy(cut.ScanLine(r), data.Map.ScanLine(kept.First - band.First + r), row);
    data.Map = std::move(cut);
  }
  return data;
}

}  // namespace lentora
