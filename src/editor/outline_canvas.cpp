/*
 * Draws the path tools' temporary figures straight into a picture with one QPainter per
 * OutlineCanvas, set up once in the constructor with a green round-capped pen, no brush and
 * not-XOR composition, so drawing the same figure twice restores the pixels. Each figure method
 * draws nothing when the painter never started, which happens on a null picture.
 * CalcSelectionBounds gives the box that DrawTransformFrame outlines with eight squares and a
 * centre ring.
 */
#include "editor/outline_canvas.h"

#include <QPolygon>
#include <algorithm>

#include "platform/rounding.h"

namespace lentora {

namespace {

// Picture formats other than the four 24- and 32-bit ones are converted in place to BGR888 before
// painting; a null picture is left alone.
QImage& Paintable(QImage& picture) {
  switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
      break;
    default:
      if (!picture.isNull()) picture.convertTo(QImage::Format_BGR888);
  }
  return picture;
}

QPolygon ToPolygon(const DepthPath& path) {
  QPolygon poly(static_cast<int>(path.size()));
  for (size_t k = 0; k < path.size(); ++k) poly.setPoint(static_cast<int>(k), path[k].x, path[k].y);
  return poly;
}

const QColor kOutlineGreen(0, 128, 0);

}  // namespace

OutlineCanvas::OutlineCanvas(QImage& picture, int penWidth) {
  Paintable(picture);
  if (picture.isNull()) return;
  painter_.begin(&picture);
  // Antialiasing stays off: blended edge pixels would not return to their old values when the
  // figure is drawn a second time.
  painter_.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(kOutlineGreen);
  pen.setWidth(penWidth);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter_.setPen(pen);
  painter_.setBrush(Qt::NoBrush);
  // Not-XOR with a fixed pen colour is its own inverse, so any figure drawn twice with the same
  // arguments is erased.
  painter_.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
}

void OutlineCanvas::Polygon(const DepthPath& path) {
  if (painter_.isActive() && !path.empty()) painter_.drawPolygon(ToPolygon(path));
}

void OutlineCanvas::Polyline(const DepthPath& path) {
  if (painter_.isActive() && !path.empty()) painter_.drawPolyline(ToPolygon(path));
}

void OutlineCanvas::Line(PicturePoint a, PicturePoint b) {
  if (painter_.isActive()) painter_.drawLine(a.x, a.y, b.x, b.y);
}

void OutlineCanvas::Square(PicturePoint at, int h) {
  // The side is 4h: h = 2 at (10, 10) spans (6, 6) to (14, 14).
  Rectangle(at.x - 2 * h, at.y - 2 * h, at.x + 2 * h, at.y + 2 * h);
}

void OutlineCanvas::Rectangle(int left, int top, int right, int bottom) {
  if (painter_.isActive()) painter_.drawRect(QRect(left, top, right - left, bottom - top));
}

void OutlineCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (painter_.isActive()) painter_.drawEllipse(QRect(left, top, right - left, bottom - top));
}

void OutlineCanvas::MaskSquare(PicturePoint at, int h) {
  if (!painter_.isActive()) return;
  // save and restore put back the not-XOR mode and empty brush, so later figures on the same
  // canvas still erase themselves.
  painter_.save();
  painter_.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  painter_.setBrush(Qt::white);
  painter_.drawRect(QRect(at.x - 2 * h, at.y - 2 * h, 4 * h, 4 * h));
  painter_.restore();
}

std::optional<XformBox> CalcSelectionBounds(const LevelPaths& copies) {
  // The box is seeded from the first vertex of the first copy, so that vertex must exist; empty
  // later copies simply add nothing.
  if (copies.empty() || copies[0].empty()) return std::nullopt;
  XformBox b;
  b.Left = b.Right = copies[0][0].x;
  b.Top = b.Bottom = copies[0][0].y;
  for (const DepthPath& path : copies)
    for (const PicturePoint& p : path) {
      b.Left = std::min(b.Left, p.x);
      b.Top = std::min(b.Top, p.y);
      b.Right = std::max(b.Right, p.x);
      b.Bottom = std::max(b.Bottom, p.y);
    }
  // The sum is taken in 64 bits so two coordinates near the int32 limits cannot overflow before
  // the halving.
  b.CenterX = static_cast<int32_t>(RoundDiv(int64_t{b.Left} + b.Right, 2));
  b.CenterY = static_cast<int32_t>(RoundDiv(int64_t{b.Top} + b.Bottom, 2));
  return b;
}

void DrawTransformFrame(QImage& picture, const LevelPaths& copies, const XformBox& b,
                        int hitPenWidth) {
  // The canvas ends painting when it goes out of scope at the end of the function.
  OutlineCanvas c(picture, hitPenWidth);
  for (const DepthPath& path : copies) c.Polygon(path);
  c.Rectangle(b.Left, b.Top, b.Right, b.Bottom);
  // The squares and the ring span 2 * h2 = 4 * hitPenWidth pixels: a pen width of 2 gives 8-pixel
  // squares centred on the corners and edge midpoints.
  const int h2 = 2 * hitPenWidth;
  auto square = [&](int x, int y) { c.Rectangle(x - h2, y - h2, x + h2, y + h2); };
  square(b.Left, b.Top);
  square(b.CenterX, b.Top);
  square(b.Right, b.Top);
  square(b.Left, b.CenterY);
  c.Ellipse(b.CenterX - h2, b.CenterY - h2, b.CenterX + h2, b.CenterY + h2);
  square(b.Right, b.CenterY);
  square(b.Left, b.Bottom);
  square(b.CenterX, b.Bottom);
  square(b.Right, b.Bottom);
}

}  // namespace lentora
