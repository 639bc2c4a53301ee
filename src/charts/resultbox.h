#pragma once
#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QStringList>

class QPainter;

// A boxed name/value table drawn over a chart: a caption row, then one row per name with
// "name = value". The measuring twin returns exactly the size the drawing covers, so callers
// can reserve margins before anything is painted.
struct ResultBox {
  QString caption;
  QColor captionColour = Qt::blue;
  QStringList names;
  QStringList values;
  QColor textColour = Qt::black;
};

// Font the page uses for result boxes.
QFont ResultBoxFont();
QSizeF MeasureResultBox(const ResultBox &box, const QFont &font = ResultBoxFont());
// Draws the box with its top-left corner at (x, y); returns the size drawn.
QSizeF DrawResultBox(QPainter &painter, double x, double y, const ResultBox &box,
                     const QFont &font = ResultBoxFont());
// The same with the table given piece by piece, as the analyses' after-draw code has it.
QSizeF DrawResultBox(QPainter &painter, double x, double y, const QColor &captionColour,
                     const QString &caption, const QStringList &names, const QStringList &values);
QSizeF MeasureResultBox(const QString &caption, const QStringList &names, const QStringList &values);
