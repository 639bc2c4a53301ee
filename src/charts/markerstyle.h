#pragma once
#include <QColor>
#include <QImage>
#include <QPointF>

class QPainter;

enum class MarkerShape { None, Circle, Diamond, Star, Square, Cross, Triangle };

// Look of one point marker. `size` is the half width in pixels, as the chart settings of the
// analyses give it: size 3 draws a marker 7 pixels across.
struct MarkerStyle {
  MarkerShape shape = MarkerShape::None;
  QColor colour = Qt::blue;
  bool filled = false;
  int size = 3;

  static MarkerStyle circle(QColor c, bool filled = false, int size = 3) {
    return {MarkerShape::Circle, c, filled, size};
  }
  static MarkerStyle diamond(QColor c, bool filled = false, int size = 3) {
    return {MarkerShape::Diamond, c, filled, size};
  }
  static MarkerStyle star(QColor c, bool filled = false, int size = 3) {
    return {MarkerShape::Star, c, filled, size};
  }
  static MarkerStyle square(QColor c, bool filled = false, int size = 3) {
    return {MarkerShape::Square, c, filled, size};
  }
  static MarkerStyle cross(QColor c, int size = 3) { return {MarkerShape::Cross, c, true, size}; }

  bool visible() const { return shape != MarkerShape::None && size > 0; }
  bool operator==(const MarkerStyle &o) const {
    return shape == o.shape && colour == o.colour && filled == o.filled && size == o.size;
  }
  bool operator!=(const MarkerStyle &o) const { return !(*this == o); }
};

// Draws one marker centred at `centre` (vector drawing: crisp in SVG and PDF).
void PaintMarker(QPainter &painter, QPointF centre, const MarkerStyle &style);
// The same in two steps, for drawing many markers of one style: set pen and brush once, then
// draw each shape.
// A hollow marker is filled with `hollowFill` (the page background hides the line behind it).
void SetMarkerPen(QPainter &painter, const MarkerStyle &style, const QColor &hollowFill = QColor());
void DrawMarkerShape(QPainter &painter, QPointF centre, const MarkerStyle &style);
// The marker drawn once into an odd-sized transparent image, its centre at the middle pixel.
QImage MarkerStamp(const MarkerStyle &style, const QColor &hollowFill = QColor());
