// A drawn page that grows (live collection): points added to the end of a line and limit lines
// moved, without building the page again. The next layout fills the changed lines afresh from
// the points the plot can show.
#include <QLineSeries>
#include <QXYSeries>

#include "charts/chartpageseries.h"
#include "charts/tchartpage.h"

bool ChartPageSeries::appendToLine(ChartSeries *s, const QVector<double> &xs, const QVector<double> &ys) {
  if (!s || s->index() >= int(m_long.size()) || m.seriesAt(s->index()) != s) return false;
  LongLine &ll = m_long[size_t(s->index())];
  if (s->kind() != SeriesKind::Line || s->stairs() || !ll.lazy) return false;
  const int from = s->pointCount();
  s->appendPoints(xs, ys);
  // Pieces between empty points: the last one grows, or a new one starts with its own Qt series.
  for (int i = from; i < s->pointCount(); ++i) {
    if (s->isEmptyPoint(i)) continue;
    if (!ll.pieces.empty() && ll.pieces.back().second == i) {
      ll.pieces.back().second = i + 1;
      continue;
    }
    ll.pieces.emplace_back(i, i + 1);
    auto *ls = new QLineSeries;
    ls->setPen(s->pen());
    attach(s, ls);
    ll.pieceSeries.push_back(ls);
  }
  ll.refill = true;
  ll.growing = true;
  if (ll.appendedFrom < 0 || ll.appendedFrom > from) ll.appendedFrom = from;
  return true;
}

bool ChartPageSeries::moveLimitLine(ChartSeries *s, double y, double x0, double x1) {
  if (!s || s->index() >= int(m_long.size()) || m.seriesAt(s->index()) != s) return false;
  if (s->kind() != SeriesKind::Line || s->stairs() || s->pointCount() != 2 || s->qtSeries().size() != 1)
    return false;
  s->replacePoints({x0, x1}, {y, y});
  LongLine &ll = m_long[size_t(s->index())];
  if (ll.lazy)
    ll.refill = true;
  else if (auto *xy = qobject_cast<QXYSeries *>(s->qtSeries().front()))
    replacePoints(xy, {QPointF(x0, y), QPointF(x1, y)});
  return true;
}

bool TChartPage::appendToLine(ChartSeries *s, const QVector<double> &xs, const QVector<double> &ys) {
  if (!m_qt->appendToLine(s, xs, ys)) return false;
  invalidate();
  return true;
}

bool TChartPage::moveLimitLine(ChartSeries *s, double y, double x0, double x1, const QString &label) {
  if (s && s->pointCount() == 2 && s->x(0) == x0 && s->x(1) == x1 && s->y(0) == y && s->y(1) == y &&
      s->endLabel() == label)
    return true;
  if (!m_qt->moveLimitLine(s, y, x0, x1)) return false;
  s->setEndLabel(label, QColor(), EndLabelPlacement::RightOfPlot);
  invalidate();
  return true;
}
