#include "charts/markerstyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

void SetMarkerPen(QPainter &p, const MarkerStyle &st, const QColor &hollowFill) {
  QPen pen(st.colour, st.shape == MarkerShape::Cross ? 1.6 : 1.3);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(st.filled ? QBrush(st.colour) : hollowFill.isValid() ? QBrush(hollowFill) : QBrush(Qt::NoBrush));
}

void PaintMarker(QPainter &p, QPointF c, const MarkerStyle &st) {
  if (!st.visible()) return;
  SetMarkerPen(p, st);
  DrawMarkerShape(p, c, st);
}

void DrawMarkerShape(QPainter &p, QPointF c, const MarkerStyle &st) {
  const double s = st.size;
  switch (st.shape) {
    case MarkerShape::Circle:
      p.drawEllipse(c, s, s);
      break;
    case MarkerShape::Square:
      p.drawRect(QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s));
      break;
    case MarkerShape::Diamond: {
      const double d = s * 1.35;  // same visual weight as a circle of radius s
      const QPointF pts[4] = {{c.x(), c.y() - d}, {c.x() + d, c.y()}, {c.x(), c.y() + d}, {c.x() - d, c.y()}};
      p.drawPolygon(pts, 4);
      break;
    }
    case MarkerShape::Triangle: {
      const double d = s * 1.35;
      const QPointF pts[3] = {
          {c.x(), c.y() - d}, {c.x() + d, c.y() + d * 0.75}, {c.x() - d, c.y() + d * 0.75}};
      p.drawPolygon(pts, 3);
      break;
    }
    case MarkerShape::Star: {
      const double outer = s * 1.7, inner = outer * 0.45;
      QPointF pts[10];
      for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2) ? inner : outer;
        pts[i] = QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
      }
      p.drawPolygon(pts, 10);
      break;
    }
    case MarkerShape::Cross: {
      p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
      p.drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s));
      break;
    }
    case MarkerShape::None:
      break;
  }
}

QImage MarkerStamp(const MarkerStyle &st, const QColor &hollowFill) {
  const int half = int(std::ceil(st.size * 1.8)) + 2;
  QImage img(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  if (!st.visible()) return img;
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  SetMarkerPen(p, st, hollowFill);
  DrawMarkerShape(p, QPointF(half + 0.5, half + 0.5), st);
  return img;
}
