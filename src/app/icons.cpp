/*
 * Produces the tool-bar icons for the command table through ToolIcon's switch. Some come straight
 * from the widget style's standard icons, and the rest are painted on each call into a 24-pixel
 * transparent pixmap by Drawn. Magnifier, Polygon, Lettered and Arrow are shapes that take
 * parameters, so several pictures share one drawing with a different colour, mark or direction.
 * Nothing is cached: each call paints and returns a new icon.
 */
#include "app/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <functional>

namespace lentora {
namespace {

// Every drawing's coordinates assume this 24-pixel square; changing it does not scale the shapes.
constexpr int kSize = 24;

QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  QPixmap pm(kSize, kSize);
  // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
  // painted on it.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return QIcon(pm);
}

QIcon Magnifier(bool plus) {
  return Drawn([plus](QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // The lens circle spans 3 to 16 with its centre at 9.5; the minus bar crosses that centre, and
    // for zoom in a vertical bar through 9.5 turns it into a plus.
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.drawLine(QPointF(14, 14), QPointF(21, 21));
    p.drawLine(QPointF(6, 9.5), QPointF(13, 9.5));
    if (plus) p.drawLine(QPointF(9.5, 6), QPointF(9.5, 13));
  });
}

// A four-cornered outline; points adds filled squares at the corners, and a non-empty mark is
// drawn as bold red text in the lower right.
QIcon Polygon(const QColor& color, bool points, const QString& mark) {
  return Drawn([=](QPainter& p) {
    const QPolygonF shape({QPointF(4, 18), QPointF(9, 5), QPointF(19, 7), QPointF(17, 19)});
    p.setPen(QPen(color, 2));
    p.drawPolygon(shape);
    if (points) {
      p.setBrush(color);
      // Each square is 4 pixels wide and centred on its corner, from x - 2 to x + 2.
      for (const QPointF& pt : shape) p.drawRect(QRectF(pt.x() - 2, pt.y() - 2, 4, 4));
    }
    if (!mark.isEmpty()) {
      QFont f = p.font();
      f.setPixelSize(13);
      f.setBold(true);
      p.setFont(f);
      p.setPen(QColor(200, 0, 0));
      // The text box runs from (8, 6) to the icon's edge, and right-bottom alignment puts the mark
      // in the lower-right corner over the outline.
      p.drawText(QRectF(8, 6, 16, 18), Qt::AlignRight | Qt::AlignBottom, mark);
    }
  });
}

// One pen colour is used for both the rounded frame and the centred 9-pixel bold text.
QIcon Lettered(const QString& text, const QColor& color) {
  return Drawn([=](QPainter& p) {
    p.setPen(QPen(color, 1.5));
    p.drawRoundedRect(QRectF(1.5, 4.5, 21, 15), 2, 2);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(1, 4, 22, 16), Qt::AlignCenter, text);
  });
}

QIcon Arrow(bool up) {
  return Drawn([up](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    // The down arrow is the up arrow flipped top to bottom: each y becomes 24 - y, so the tip at
    // (12, 3) becomes (12, 21).
    QPolygonF a = up ? QPolygonF({QPointF(12, 3), QPointF(20, 12), QPointF(15, 12), QPointF(15, 21),
                                  QPointF(9, 21), QPointF(9, 12), QPointF(4, 12)})
                     : QPolygonF({QPointF(12, 21), QPointF(20, 12), QPointF(15, 12), QPointF(15, 3),
                                  QPointF(9, 3), QPointF(9, 12), QPointF(4, 12)});
    p.drawPolygon(a);
  });
}

}  // namespace

// The style is used only by the standard-icon cases. DeletePoint and RemovePoint pass the same
// arguments to Polygon and so get the same picture.
QIcon ToolIcon(ToolPicture picture, const QStyle* style) {
  switch (picture) {
    case ToolPicture::OpenProject:
      return style->standardIcon(QStyle::SP_DialogOpenButton);
    case ToolPicture::SaveProject:
      return style->standardIcon(QStyle::SP_DialogSaveButton);
    case ToolPicture::ImportPsd:
      return Lettered("PSD", QColor(20, 80, 160));
    case ToolPicture::Preview:
      return style->standardIcon(QStyle::SP_MediaPlay);
    case ToolPicture::Stop:
      return style->standardIcon(QStyle::SP_MediaStop);
    case ToolPicture::Glasses:
      return Drawn([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(2, 8, 9, 8));
        p.setBrush(QColor(0, 190, 210));
        p.drawEllipse(QRectF(13, 8, 9, 8));
        p.drawLine(QPointF(11, 11), QPointF(13, 11));
      });
    case ToolPicture::ExportTiff:
      return Lettered("TIF", QColor(20, 120, 40));
    case ToolPicture::ZoomIn:
      return Magnifier(true);
    case ToolPicture::ZoomOut:
      return Magnifier(false);
    case ToolPicture::BeginLine:
      return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(0, 120, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(3, 20), QPointF(9, 8), QPointF(15, 15), QPointF(21, 4)}));
      });
    case ToolPicture::DeletePoint:
      return Polygon(QColor(40, 40, 40), true, "-");
    case ToolPicture::DeleteLine:
      return Polygon(QColor(0, 120, 0), false, "x");
    case ToolPicture::DeleteLevel:
      return Lettered("L x", QColor(160, 20, 20));
    case ToolPicture::DeleteAll:
      return style->standardIcon(QStyle::SP_TrashIcon);
    case ToolPicture::StereoPair:
      return Lettered("JPS", QColor(90, 90, 90));
    case ToolPicture::DrawLine:
      return Polygon(QColor(0, 120, 0), false, "");
    case ToolPicture::AddPoint:
      return Polygon(QColor(40, 40, 40), true, "+");
    case ToolPicture::RemovePoint:
      return Polygon(QColor(40, 40, 40), true, "-");
    case ToolPicture::MoveLine:
      return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.drawLine(QPointF(12, 2), QPointF(12, 22));
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(12, 2), QPointF(15, 5)}));
        p.drawPolyline(QPolygonF({QPointF(9, 19), QPointF(12, 22), QPointF(15, 19)}));
        p.drawPolyline(QPolygonF({QPointF(5, 9), QPointF(2, 12), QPointF(5, 15)}));
        p.drawPolyline(QPolygonF({QPointF(19, 9), QPointF(22, 12), QPointF(19, 15)}));
      });
    case ToolPicture::MovePoint:
      return Polygon(QColor(30, 90, 170), true, "");
    case ToolPicture::LevelUp:
      return Arrow(true);
    case ToolPicture::LevelDown:
      return Arrow(false);
    case ToolPicture::Cut:
      return Lettered("Cut", QColor(60, 60, 60));
    case ToolPicture::Copy:
      return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 3.5, 11, 13));
        p.drawRect(QRectF(9.5, 7.5, 11, 13));
      });
    case ToolPicture::Paste:
      return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        p.setBrush(QColor(230, 200, 130));
        p.drawRect(QRectF(4.5, 4.5, 15, 17));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8.5, 2.5, 7, 4));
      });
  }
  // Reached only for a value outside the listed enumerators, and yields a null icon.
  return {};
}

}  // namespace lentora
