#pragma once
#include <QBrush>
#include <QFont>
#include <QList>
#include <QPen>
#include <QSizeF>
#include <QString>
#include <Qt>

class QPainter;

// One entry of a chart key: a short line in `line` (curves, testers) or, when `box` is set, a
// small filled square (bar colours), followed by the text.
struct ChartKeyEntry {
  QString text;
  QPen line = QPen(Qt::black);
  QBrush box = Qt::NoBrush;
  QColor textColour = Qt::black;
};

// A key of such entries, stacked (Qt::Vertical) or side by side (Qt::Horizontal).
QSizeF MeasureChartKey(const QList<ChartKeyEntry> &entries, Qt::Orientation orientation, const QFont &font);
void DrawChartKey(QPainter &painter, QPointF topLeft, const QList<ChartKeyEntry> &entries,
                  Qt::Orientation orientation, const QFont &font);
