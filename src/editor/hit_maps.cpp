/*
 * Paints the overlay's maps with QPainter directly on the overlay's pixels, and reads codes back
 * from single pixels. Every builder first whites the overlay, because white means no code, then
 * paints coded figures back level first. Later figures overwrite earlier ones, which sets which
 * code wins where they overlap. Readers return nothing outside the overlay or for a non-24-bit
 * one.
 */
#include "editor/hit_maps.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstring>

#include "platform/rounding.h"

namespace lentora {

namespace {

QPolygon ToPolygon(const DepthPath& path) {
  QPolygon poly(static_cast<int>(path.size()));
  for (size_t k = 0; k < path.size(); ++k) poly.setPoint(static_cast<int>(k), path[k].x, path[k].y);
  return poly;
}

// Round caps and joins give thick segments rounded ends, so the hit area around a vertex has no
// gap.
QPen MapPen(const QColor& colour, int width) {
  QPen pen(colour);
  pen.setWidth(width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// A painter on the overlay's own memory with the settings every map needs.
class MapPainter {
 public:
  // Antialiasing is turned off so edge pixels keep exact codes and are never blends that decode to
  // the wrong path.
  explicit MapPainter(Bitmap& overlay) : image_(overlay.AsImage()), painter_(&image_) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
  }
  QPainter& operator*() { return painter_; }
  QPainter* operator->() { return &painter_; }

 private:
  QImage image_;
  QPainter painter_;
};

// With resize false the present size is kept unless the format must change; negative sizes become
// 0, which gives an empty overlay that callers check.
void PrepareWhite(Bitmap& overlay, int width, int height, bool resize) {
  if (resize || overlay.Format() != PixelFormat::Bit24)
    overlay.Reset(std::max(width, 0), std::max(height, 0), PixelFormat::Bit24);
  overlay.Fill(255);
}

// Three bytes per pixel; callers treat the nullptr returned outside the bitmap as no hit.
const uint8_t* PixelAt(const Bitmap& overlay, int x, int y) {
  if (overlay.Format() != PixelFormat::Bit24 || x < 0 || y < 0 || x >= overlay.Width() ||
      y >= overlay.Height())
    return nullptr;
  return overlay.ScanLine(y) + 3 * static_cast<size_t>(x);
}

}  // namespace

// Example: zoom 15000 gives 30000 / 10000 = 3; the clamp keeps huge zooms inside uint8_t.
uint8_t HitPenWidthFor(Fixed viewZoom) {
  const int64_t w = RoundDiv(viewZoom * 2, kFixedOne);
  return static_cast<uint8_t>(std::clamp<int64_t>(w, 0, 255));
}

void BuildTintMask(Bitmap& overlay, int width, int height, const LayerPaths& paths,
                   const ShownLevels& shown, int penWidth) {
  PrepareWhite(overlay, width, height, true);
  if (overlay.Empty()) return;
  MapPainter p(overlay);
  p->setPen(MapPen(Qt::black, penWidth));
  // Runs from the highest level down to 0, so level 0 is painted last and lies on top.
  for (int level = std::min<int>(kDepthLevels, static_cast<int>(paths.size())) - 1; level >= 0;
       --level) {
    if (!shown[level]) continue;
    // Each level gets its own blue, for example level 3 gives 140, so the tint darkens levels
    // differently.
    p->setBrush(QColor(0, 0, 110 + 10 * level));
    for (const DepthPath& path : paths[level])
      if (!path.empty()) p->drawPolygon(ToPolygon(path), Qt::OddEvenFill);
  }
}

QImage TintPicture(const Bitmap& picture, const Bitmap& mask) {
  if (picture.Empty() || picture.Format() != PixelFormat::Bit24) return QImage();
  const int w = picture.Width(), h = picture.Height();
  QImage out(w, h, QImage::Format_BGR888);
  // A mask that is not 24-bit, or rows and columns past its edge, leave the picture untinted
  // there.
  const bool masked = mask.Format() == PixelFormat::Bit24;
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = picture.ScanLine(y);
    uint8_t* d = out.scanLine(y);
    std::memcpy(d, s, 3 * static_cast<size_t>(w));
    if (!masked || y >= mask.Height()) continue;
    const uint8_t* m = mask.ScanLine(y);
    const int n = std::min(w, mask.Width());
    for (int x = 0; x < n; ++x) {
      // k is the mask's blue byte; only green and red (bytes 1 and 2) are scaled. Example: v =
      // 200, k = 110 gives 44255 / 510 = 86, as 200 x 110 / 255 = 86.3 rounds.
      const unsigned k = m[3 * x];
      if (k == 255) continue;
      // Round(v x k / 255): the exact quotient is never halfway, so plain rounding is exact.
      d[3 * x + 1] = static_cast<uint8_t>((2 * d[3 * x + 1] * k + 255) / 510);
      d[3 * x + 2] = static_cast<uint8_t>((2 * d[3 * x + 2] * k + 255) / 510);
    }
  }
  return out;
}

void BuildPathHitMap(Bitmap& overlay, int width, int height, const LayerPaths& paths,
                     int penWidth) {
  // Keeps the overlay's present size, unlike the tint and point maps.
  PrepareWhite(overlay, width, height, false);
  if (overlay.Empty()) return;
  MapPainter p(overlay);
  for (int level = std::min<int>(kDepthLevels, static_cast<int>(paths.size())) - 1; level >= 0;
       --level) {
    const LevelPaths& l = paths[level];
    // The cap on i keeps the index within one byte and apart from white.
    for (size_t i = 0; i < l.size() && i < kMaxLevelPaths; ++i) {
      if (l[i].empty()) continue;
      // Pen and brush share the code, so the outline band hits too, not only the inside.
      const QColor code(0, level, static_cast<int>(i));
      p->setPen(MapPen(code, penWidth));
      p->setBrush(code);
      p->drawPolygon(ToPolygon(l[i]), Qt::OddEvenFill);
    }
  }
}

void BuildPointHitMap(Bitmap& overlay, int width, int height, const LayerPaths& paths, int h) {
  PrepareWhite(overlay, width, height, true);
  if (overlay.Empty()) return;
  MapPainter p(overlay);
  const int pen = 5 * h;
  for (int level = std::min<int>(kDepthLevels, static_cast<int>(paths.size())) - 1; level >= 0;
       --level) {
    const LevelPaths& l = paths[level];
    for (size_t i = 0; i < l.size() && i < kMaxLevelPaths; ++i) {
      const DepthPath& path = l[i];
      const int n = static_cast<int>(path.size());
      if (n == 0) continue;
      const int green = static_cast<int>(i);
      // Example: level 2, code 0x1A3 gives red 2 | 1 << 4 = 0x12, green i, blue 0xA3; ReadPointHit
      // splits red back into level and high bits.
      auto colour = [&](int code) { return QColor(level | (code >> 8) << 4, green, code & 0xFF); };
      // Segment k ends at vertex k; the line to vertex 0 has no length and is not drawn.
      for (int k = 1; k < n && 2 * k - 1 <= kMaxPointCode; ++k) {
        p->setPen(MapPen(colour(2 * k - 1), pen));
        p->drawLine(path[k - 1].x, path[k - 1].y, path[k].x, path[k].y);
      }
      // The closing segment from the last vertex back to vertex 0 gets code 2n - 1.
      if (2 * n - 1 <= kMaxPointCode) {
        p->setPen(MapPen(colour(2 * n - 1), pen));
        p->drawLine(path[n - 1].x, path[n - 1].y, path[0].x, path[0].y);
      }
      // Vertex squares are drawn after the segments so they cover segment codes near each vertex.
      for (int k = 0; k < n && 2 * k <= kMaxPointCode; ++k) {
        const QColor code = colour(2 * k);
        p->setPen(MapPen(code, pen));
        p->setBrush(code);
        p->drawRect(QRect(path[k].x - 2 * h, path[k].y - 2 * h, 4 * h, 4 * h));
      }
    }
  }
}

void BuildHandleHitMap(Bitmap& overlay, int width, int height, const XformBox& b, int hitPenWidth) {
  PrepareWhite(overlay, width, height, false);
  if (overlay.Empty()) return;
  MapPainter p(overlay);
  // Half the size of each band and square.
  const int h2 = 2 * hitPenWidth;
  // Each figure covers [left, right) x [top, bottom); a band or square of half-size 0 has no area.
  auto fill = [&](int l, int t, int r, int bt, int code) {
    if (r > l && bt > t) p->fillRect(QRect(l, t, r - l, bt - t), QColor(0, 0, code));
  };
  auto square = [&](int x, int y, int code) { fill(x - h2, y - h2, x + h2, y + h2, code); };
  // The box comes first and the corner squares last, so corners cover edge bands and bands cover
  // the box interior.
  fill(b.Left, b.Top, b.Right, b.Bottom, 0);
  square(b.CenterX, b.CenterY, 10);
  fill(b.Left, b.Top - h2, b.Right, b.Top + h2, 1);
  fill(b.Right - h2, b.Top, b.Right + h2, b.Bottom, 2);
  fill(b.Left, b.Bottom - h2, b.Right, b.Bottom + h2, 3);
  fill(b.Left - h2, b.Top, b.Left + h2, b.Bottom, 4);
  square(b.Left, b.Top, 5);
  square(b.Right, b.Top, 6);
  square(b.Right, b.Bottom, 7);
  square(b.Left, b.Bottom, 8);
}

PathHit ReadPathHit(const Bitmap& overlay, int x, int y) {
  const uint8_t* px = PixelAt(overlay, x, y);
  // A level byte past kDepthLevels cannot come from the path map and reads as no hit.
  if (!px || px[0] == kNoCode || px[1] >= kDepthLevels) return {};
  return PathHit{true, PathId{px[1], px[0]}};
}

PointHit ReadPointHit(const Bitmap& overlay, int x, int y) {
  const uint8_t* px = PixelAt(overlay, x, y);
  // White is the only colour with a green byte of 255: paths are numbered 0..254.
  if (!px || px[1] == kNoCode || (px[2] & 0x0F) >= kDepthLevels) return {};
  // Low byte from blue, top four bits from red's high nibble, reversing the packing in
  // BuildPointHitMap.
  const uint16_t code = static_cast<uint16_t>(px[0] | (px[2] >> 4) << 8);
  return PointHit{code, PathId{static_cast<uint8_t>(px[2] & 0x0F), px[1]}};
}

uint8_t ReadHandleCode(const Bitmap& overlay, int x, int y) {
  const uint8_t* px = PixelAt(overlay, x, y);
  // The code is the blue byte; outside the overlay it is kNoCode.
  return px ? px[0] : kNoCode;
}

}  // namespace lentora
