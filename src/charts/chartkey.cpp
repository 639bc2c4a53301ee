#include "charts/chartkey.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
const double SwatchWidth = 24, Gap = 6, Spacing = 14;

double EntryWidth(const ChartKeyEntry &e, const QFontMetricsF &fm) {
  return SwatchWidth + Gap + fm.horizontalAdvance(e.text) + 2;
}
}  // namespace

QSizeF MeasureChartKey(const QList<ChartKeyEntry> &entries, Qt::Orientation orientation, const QFont &font) {
  const QFontMetricsF fm(font);
  const double row = fm.height() + 2;
  double w = 0;
  for (const ChartKeyEntry &e : entries)
    w = orientation == Qt::Vertical ? std::max(w, EntryWidth(e, fm))
                                    : w + EntryWidth(e, fm) + (w > 0 ? Spacing : 0);
  const double h = orientation == Qt::Vertical ? row * entries.size() : (entries.isEmpty() ? 0 : row);
  return QSizeF(std::ceil(w), std::ceil(h));
}

void DrawChartKey(QPainter &p, QPointF topLeft, const QList<ChartKeyEntry> &entries,
                  Qt::Orientation orientation, const QFont &font) {
  const QFontMetricsF fm(font);
  const double row = fm.height() + 2;
  p.save();
  p.setFont(font);
  QPointF at = topLeft;
  for (const ChartKeyEntry &e : entries) {
    const double mid = at.y() + row / 2;
    if (e.box.style() != Qt::NoBrush) {
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(e.box);
      p.drawRect(QRectF(at.x() + (SwatchWidth - 12) / 2, mid - 6, 12, 12));
    } else {
      p.setPen(e.line);
      p.drawLine(QPointF(at.x() + 2, mid), QPointF(at.x() + SwatchWidth - 2, mid));
    }
    p.setPen(e.textColour);
    p.drawText(QRectF(at.x() + SwatchWidth + Gap, at.y(), 2000, row), Qt::AlignLeft | Qt::AlignVCenter,
               e.text);
    if (orientation == Qt::Vertical)
      at.ry() += row;
    else
      at.rx() += EntryWidth(e, fm) + Spacing;
  }
  p.restore();
}
