#include "charts/resultbox.h"

#include <QFontMetricsF>
#include <QPainter>

#include "charts/chartfonts.h"

namespace {
struct BoxMetrics {
  double lineHeight, widestName, widestValue, equalsWidth, captionWidth;
};

BoxMetrics Measure(const ResultBox &box, const QFont &font) {
  QFontMetricsF fm(font);
  BoxMetrics m{};
  m.lineHeight = fm.height() + 4;  // a little leading so rows never touch the frame
  for (const QString &n : box.names) m.widestName = std::max(m.widestName, fm.horizontalAdvance(n));
  for (const QString &v : box.values) m.widestValue = std::max(m.widestValue, fm.horizontalAdvance(v));
  m.equalsWidth = fm.horizontalAdvance(QStringLiteral("="));
  QFont bold = font;
  bold.setBold(true);
  m.captionWidth = QFontMetricsF(bold).horizontalAdvance(box.caption);
  return m;
}

QSizeF SizeOf(const ResultBox &box, const BoxMetrics &m) {
  const int rows = int(std::max(box.names.size(), box.values.size()));
  const double w = std::max(m.captionWidth, m.widestName + m.equalsWidth + m.widestValue + 10) + 20;
  return QSizeF(std::ceil(w), std::ceil(m.lineHeight * (rows + 1)));
}
}  // namespace

QFont ResultBoxFont() { return ChartFont(12); }

QSizeF MeasureResultBox(const ResultBox &box, const QFont &font) { return SizeOf(box, Measure(box, font)); }

QSizeF DrawResultBox(QPainter &p, double x, double y, const ResultBox &box, const QFont &font) {
  const BoxMetrics m = Measure(box, font);
  const QSizeF size = SizeOf(box, m);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x, y, size.width(), size.height()));
  p.drawLine(QPointF(x, y + m.lineHeight), QPointF(x + size.width(), y + m.lineHeight));
  p.setRenderHint(QPainter::TextAntialiasing, true);
  QFont bold = font;
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(box.captionColour);
  p.drawText(QRectF(x + 10, y, size.width() - 10, m.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
             box.caption);
  p.setFont(font);
  p.setPen(box.textColour);
  const int rows = int(std::max(box.names.size(), box.values.size()));
  for (int i = 0; i < rows; ++i) {
    const double ry = y + m.lineHeight * (i + 1);
    const QString name = i < box.names.size() ? box.names[i] : QString();
    const QString value = i < box.values.size() ? box.values[i] : QString();
    p.drawText(QRectF(x + 10, ry, m.widestName + 1, m.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
    p.drawText(QRectF(x + m.widestName + 15, ry, m.equalsWidth + 1, m.lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("="));
    p.drawText(QRectF(x + m.widestName + m.equalsWidth + 20, ry, m.widestValue + 1, m.lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, value);
  }
  p.restore();
  return size;
}

QSizeF DrawResultBox(QPainter &painter, double x, double y, const QColor &captionColour,
                     const QString &caption, const QStringList &names, const QStringList &values) {
  ResultBox box;
  box.caption = caption;
  box.captionColour = captionColour;
  box.names = names;
  box.values = values;
  return DrawResultBox(painter, x, y, box);
}

QSizeF MeasureResultBox(const QString &caption, const QStringList &names, const QStringList &values) {
  ResultBox box;
  box.caption = caption;
  box.names = names;
  box.values = values;
  return MeasureResultBox(box);
}
