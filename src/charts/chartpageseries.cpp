#include "charts/chartpageseries.h"

#include <QAreaSeries>
#include <QChart>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QXYSeries>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/missingvalue.h"
#include "charts/decimation.h"

namespace {
bool ValidNumber(double v) { return std::isfinite(v) && IsValidValue(v); }
}  // namespace

int ChartPageSeries::addPanel(const QRectF &percentExtent) {
  auto *chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setPlotAreaBackgroundVisible(false);
  chart->setDropShadowEnabled(false);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->setBackgroundRoundness(0);
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setAcceptedMouseButtons(Qt::NoButton);
  chart->setAcceptHoverEvents(false);
  QtPanel q;
  q.x = new QValueAxis;
  q.y = new QValueAxis;
  q.y2 = new QValueAxis;
  for (QValueAxis *a : {q.x, q.y, q.y2}) {
    a->setVisible(false);
    a->setGridLineVisible(false);
  }
  chart->addAxis(q.x, Qt::AlignBottom);
  chart->addAxis(q.y, Qt::AlignLeft);
  chart->addAxis(q.y2, Qt::AlignRight);
  chart->setZValue(0);
  m_scene->addItem(chart);
  m.panels.push_back(std::make_unique<ChartPanel>(percentExtent, chart));
  m_qt.push_back(q);
  return int(m.panels.size()) - 1;
}

ChartSeries *ChartPageSeries::newSeries(int panelIndex, SeriesKind kind, const QVector<double> &xs,
                                        const QVector<double> &ys, bool rightAxis) {
  ChartPanel *pn = m.panel(panelIndex);
  if (!pn) return nullptr;
  m.series.push_back(
      std::make_unique<ChartSeries>(m_owner, kind, panelIndex, int(m.series.size()), xs, ys, rightAxis));
  m_long.emplace_back();
  if (rightAxis) pn->setUsesRightAxis();
  return m.series.back().get();
}

namespace {
void Descendants(QGraphicsItem *item, std::vector<QGraphicsItem *> &out) {
  for (QGraphicsItem *c : item->childItems()) {
    out.push_back(c);
    Descendants(c, out);
  }
}
}  // namespace

void ChartPageSeries::attach(ChartSeries *s, QAbstractSeries *qs) {
  ChartPanel *pn = m.panel(s->panel());
  const QtPanel &q = m_qt[size_t(s->panel())];
  // The items Qt makes for the series, to refresh their screen cache when the series changes.
  std::vector<QGraphicsItem *> before, after;
  Descendants(pn->chart(), before);
  pn->chart()->addSeries(qs);
  Descendants(pn->chart(), after);
  std::sort(before.begin(), before.end());
  std::vector<QGraphicsItem *> &mine = m_items[qs];
  for (QGraphicsItem *item : after)
    if (!std::binary_search(before.begin(), before.end(), item)) mine.push_back(item);
  if (s->kind() != SeriesKind::Pie) {
    qs->attachAxis(q.x);
    qs->attachAxis(s->onRightAxis() ? q.y2 : q.y);
  }
  qs->setVisible(s->isVisible());
  s->addQtSeries(qs);
}

void ChartPageSeries::refreshCache(QAbstractSeries *qs) {
  auto it = m_items.find(qs);
  if (it == m_items.end()) return;
  for (QGraphicsItem *item : it->second) {
    const QGraphicsItem::CacheMode mode = item->cacheMode();
    if (mode == QGraphicsItem::NoCache) continue;
    item->setCacheMode(QGraphicsItem::NoCache);
    item->setCacheMode(mode);
  }
}

void ChartPageSeries::replacePoints(QXYSeries *xy, const QList<QPointF> &points) {
  xy->replace(points);
  refreshCache(xy);
}

void ChartPageSeries::fill(QXYSeries *xy, const QList<QPointF> &points) {
  // Long point lists wait for the next layout (see apply).
  if (points.size() > 200)
    m_pendingFill.emplace_back(xy, points);
  else
    xy->replace(points);
}

void ChartPageSeries::buildLine(ChartSeries *s) {
  if (!s->stairs() && (s->pointCount() > LazyLinePoints || m.zoomEnabled)) {
    buildLongLine(s);
    return;
  }
  // Qt's line series cannot leave gaps, so a line is split into pieces at empty points.
  QList<QPointF> piece;
  auto flush = [&]() {
    if (piece.isEmpty()) return;
    auto *ls = new QLineSeries;
    ls->setPen(s->pen());
    attach(s, ls);
    fill(ls, piece);
    piece.clear();
  };
  const int n = s->pointCount();
  piece.reserve(s->stairs() ? 2 * n : n);
  for (int i = 0; i < n; ++i) {
    if (s->isEmptyPoint(i)) {
      flush();
      continue;
    }
    if (s->stairs() && !piece.isEmpty()) piece.append(QPointF(s->xs()[i], piece.last().y()));
    piece.append(QPointF(s->xs()[i], s->ys()[i]));
  }
  flush();
}

void ChartPageSeries::buildLongLine(ChartSeries *s) {
  const int n = s->pointCount();
  int start = -1;
  for (int i = 0; i <= n; ++i) {
    const bool gap = i == n || s->isEmptyPoint(i);
    if (gap && start >= 0) {
      m_long[size_t(s->index())].pieces.emplace_back(start, i);
      start = -1;
    } else if (!gap && start < 0) {
      start = i;
    }
  }
  LongLine &ll = m_long[size_t(s->index())];
  for (size_t k = 0; k < ll.pieces.size(); ++k) {
    auto *ls = new QLineSeries;
    ls->setPen(s->pen());
    attach(s, ls);
    ll.pieceSeries.push_back(ls);
  }
  ll.lazy = true;
  ll.refill = true;
}

QList<QPointF> ChartPageSeries::longLinePoints(const ChartSeries &s, int piece) const {
  const ChartPanel &p = *m.panels[s.panel()];
  const auto [from, to] = m_long[size_t(s.index())].pieces[size_t(piece)];
  const double *xs = s.xs().constData(), *ys = s.ys().constData();
  QList<QPointF> out;
  if (!s.xSorted()) {
    out.reserve(to - from);
    for (int i = from; i < to; ++i) out.append(QPointF(xs[i], ys[i]));
    return out;
  }
  const int columns = std::max(1, int(std::ceil(p.plotRect().width())));
  int first = from, last = to;
  VisibleRange(xs, from, to, p.xAxis().lo, p.xAxis().hi, first, last);
  if (last - first <= 4 * columns) {
    out.reserve(last - first);
    for (int i = first; i < last; ++i) out.append(QPointF(xs[i], ys[i]));
  } else {
    const std::vector<int> keep = DecimateSortedLine(xs, ys, from, to, p.xAxis().lo, p.xAxis().hi, columns);
    out.reserve(int(keep.size()));
    for (int i : keep) out.append(QPointF(xs[i], ys[i]));
  }
  if (m.zoomed && out.size() > 1) {
    // The neighbours off the zoomed plot are brought to its edges along their segments: a line
    // far longer than the plot would lose its dash pattern.
    auto toEdge = [](QPointF &outside, const QPointF &inside, double x) {
      if (inside.x() == outside.x()) return;
      outside = QPointF(
          x, outside.y() + (inside.y() - outside.y()) * (x - outside.x()) / (inside.x() - outside.x()));
    };
    if (out.first().x() < p.xAxis().lo) toEdge(out.first(), out.at(1), p.xAxis().lo);
    if (out.last().x() > p.xAxis().hi) toEdge(out.last(), out.at(out.size() - 2), p.xAxis().hi);
  }
  return out;
}

QList<QPointF> ChartPageSeries::runPoints(const ChartSeries &s, int piece, int from, int to) const {
  const ChartPanel &p = *m.panels[s.panel()];
  const LongLine &ll = m_long[size_t(s.index())];
  const double *xs = s.xs().constData(), *ys = s.ys().constData();
  QList<QPointF> out;
  if (from > ll.pieces[size_t(piece)].first) out.append(QPointF(xs[from - 1], ys[from - 1]));
  if (ll.dense[size_t(piece)]) {
    const int columns = std::max(1, int(std::ceil(p.plotRect().width())));
    const std::vector<int> keep = DecimateSortedLine(xs, ys, from, to, p.xAxis().lo, p.xAxis().hi, columns);
    out.reserve(out.size() + int(keep.size()));
    for (int i : keep) out.append(QPointF(xs[i], ys[i]));
  } else {
    out.reserve(out.size() + to - from);
    for (int i = from; i < to; ++i) out.append(QPointF(xs[i], ys[i]));
  }
  return out;
}

QXYSeries *ChartPageSeries::newRun(ChartSeries *s, int piece, int from) {
  LongLine &ll = m_long[size_t(s->index())];
  QXYSeries *qs = nullptr;
  if (!ll.spare.empty()) {
    qs = ll.spare.back();
    ll.spare.pop_back();
  } else {
    auto *ls = new QLineSeries;
    ls->setPen(s->pen());
    attach(s, ls);
    qs = ls;
  }
  ll.runs.push_back({piece, from, qs});
  return qs;
}

void ChartPageSeries::refillLongLine(ChartSeries *s) {
  LongLine &ll = m_long[size_t(s->index())];
  for (const LongLine::Run &r : ll.runs) {
    replacePoints(r.qs, {});
    ll.spare.push_back(r.qs);
  }
  ll.runs.clear();
  ll.runsValid = false;
  const ChartPanel &p = *m.panels[s->panel()];
  const int columns = std::max(1, int(std::ceil(p.plotRect().width())));
  const int last = int(ll.pieces.size()) - 1;
  ll.dense.assign(ll.pieces.size(), 0);
  const double *xs = s->xs().constData();
  for (int k = 0; k <= last && k < int(ll.pieceSeries.size()); ++k) {
    const auto [f, t] = ll.pieces[size_t(k)];
    ll.dense[size_t(k)] = t - f > 4 * columns;
    // The end of a growing line goes to a run of its own (the whole piece on the plot).
    const bool runs = ll.growing && k == last && !m.zoomed && s->xSorted() && f < t &&
                      xs[f] >= p.xAxis().lo && xs[t - 1] <= p.xAxis().hi;
    if (!runs) {
      replacePoints(ll.pieceSeries[size_t(k)], longLinePoints(*s, k));
      continue;
    }
    const int b = ColumnStart(xs, f, t, PixelColumns(p.xAxis().lo, p.xAxis().hi, columns));
    replacePoints(ll.pieceSeries[size_t(k)], runPoints(*s, k, f, b));
    replacePoints(newRun(s, k, b), runPoints(*s, k, b, t));
    ll.runsValid = true;
  }
  ll.refill = false;
  ll.appendedFrom = -1;
}

bool ChartPageSeries::refillAppended(ChartSeries *s) {
  LongLine &ll = m_long[size_t(s->index())];
  if (!ll.runsValid || ll.appendedFrom < 0 || m.zoomed || !s->xSorted()) return false;
  const ChartPanel &p = *m.panels[s->panel()];
  const double lo = p.xAxis().lo, hi = p.xAxis().hi;
  const int columns = std::max(1, int(std::ceil(p.plotRect().width())));
  const PixelColumns cols(lo, hi, columns);
  const double *xs = s->xs().constData();
  for (int k = 0; k < int(ll.pieces.size()); ++k) {
    const auto [f, t] = ll.pieces[size_t(k)];
    if (t <= ll.appendedFrom) continue;  // as it was
    if (xs[f] < lo || xs[t - 1] > hi || k >= int(ll.pieceSeries.size())) return false;
    const bool dense = t - f > 4 * columns;
    if (k == int(ll.dense.size()))
      ll.dense.push_back(dense);  // a piece begun by the appended points
    else if (k > int(ll.dense.size()) || bool(ll.dense[size_t(k)]) != dense)
      return false;  // now thinned: every point of the piece is drawn differently
    int a = f;
    QXYSeries *open = ll.pieceSeries[size_t(k)];
    for (const LongLine::Run &r : ll.runs)
      if (r.piece == k) {
        a = r.from;
        open = r.qs;
      }
    if (cols.of(xs[t - 1]) - cols.of(xs[a]) > RunColumns) {
      const int b = ColumnStart(xs, a, t, cols);
      if (b > a) {
        replacePoints(open, runPoints(*s, k, a, b));
        replacePoints(newRun(s, k, b), runPoints(*s, k, b, t));
        continue;
      }
    }
    replacePoints(open, runPoints(*s, k, a, t));
  }
  ll.refill = false;
  ll.appendedFrom = -1;
  return true;
}

void ChartPageSeries::buildBars(ChartSeries *s) {
  // One area series draws every bar: the upper outline walks along the bar tops and back down
  // to the base between bars; the lower line is the base.
  auto *upper = new QLineSeries;
  auto *lower = new QLineSeries;
  const double half = s->barWidth() / 2, base = s->baseline();
  QList<QPointF> up;
  double lo = std::numeric_limits<double>::max(), hi = -lo;
  for (int i = 0; i < s->pointCount(); ++i) {
    if (s->isEmptyPoint(i)) continue;
    const double x = s->xs()[i], y = s->ys()[i];
    up << QPointF(x - half, base) << QPointF(x - half, y) << QPointF(x + half, y) << QPointF(x + half, base);
    lo = std::min(lo, x - half);
    hi = std::max(hi, x + half);
  }
  if (up.isEmpty()) {
    delete upper;
    delete lower;
    return;
  }
  upper->replace(up);
  lower->append(lo, base);
  lower->append(hi, base);
  auto *area = new QAreaSeries(upper, lower);
  upper->setParent(area);  // the area series does not own its boundary lines
  lower->setParent(area);
  area->setBrush(s->brush());
  area->setPen(s->pen());
  attach(s, area);
}

void ChartPageSeries::buildArea(ChartSeries *s) {
  QList<QPointF> piece;
  auto flush = [&]() {
    if (piece.isEmpty()) return;
    auto *upper = new QLineSeries;
    auto *lower = new QLineSeries;
    lower->append(piece.first().x(), s->baseline());
    lower->append(piece.last().x(), s->baseline());
    auto *area = new QAreaSeries(upper, lower);
    upper->setParent(area);  // the area series does not own its boundary lines
    lower->setParent(area);
    area->setBrush(s->brush());
    area->setPen(s->pen());
    attach(s, area);
    fill(upper, piece);
    piece.clear();
  };
  for (int i = 0; i < s->pointCount(); ++i) {
    if (s->isEmptyPoint(i))
      flush();
    else
      piece.append(QPointF(s->xs()[i], s->ys()[i]));
  }
  flush();
}

ChartSeries *ChartPageSeries::addLine(int panelIndex, const QVector<double> &xs, const QVector<double> &ys,
                                      const QPen &pen, const MarkerStyle &marker, bool rightAxis) {
  ChartSeries *s = newSeries(panelIndex, SeriesKind::Line, xs, ys, rightAxis);
  if (!s) return nullptr;
  s->setPen(pen);
  s->setMarker(marker);
  buildLine(s);
  return s;
}

ChartSeries *ChartPageSeries::addPoints(int panelIndex, const QVector<double> &xs, const QVector<double> &ys,
                                        const MarkerStyle &marker, bool rightAxis) {
  ChartSeries *s = newSeries(panelIndex, SeriesKind::Points, xs, ys, rightAxis);
  if (!s) return nullptr;
  s->setPen(QPen(marker.colour));
  s->setMarker(marker);
  return s;
}

ChartSeries *ChartPageSeries::addStairs(int panelIndex, const QVector<double> &xs, const QVector<double> &ys,
                                        const QPen &pen) {
  ChartSeries *s = newSeries(panelIndex, SeriesKind::Line, xs, ys, false);
  if (!s) return nullptr;
  s->setPen(pen);
  s->setStairs(true);
  s->setTrackable(false);
  buildLine(s);
  return s;
}

ChartSeries *ChartPageSeries::addBars(int panelIndex, const QVector<double> &xs, const QVector<double> &ys,
                                      double width, const QBrush &fill, const QPen &outline, bool rightAxis) {
  ChartSeries *s = newSeries(panelIndex, SeriesKind::Bars, xs, ys, rightAxis);
  if (!s) return nullptr;
  s->setBarWidth(width > 0 ? width : 0.6);
  s->setBrush(fill);
  s->setPen(outline);
  buildBars(s);
  return s;
}

ChartSeries *ChartPageSeries::addArea(int panelIndex, const QVector<double> &xs, const QVector<double> &ys,
                                      const QBrush &fill, const QPen &outline, double baseline) {
  ChartSeries *s = newSeries(panelIndex, SeriesKind::Area, xs, ys, false);
  if (!s) return nullptr;
  s->setBrush(fill);
  s->setPen(outline);
  s->setBaseline(baseline);
  buildArea(s);
  return s;
}

ChartSeries *ChartPageSeries::addPie(int panelIndex, const QStringList &labels, const QVector<double> &values,
                                     const QList<QColor> &colours) {
  QVector<double> xs(values.size());
  for (int i = 0; i < xs.size(); ++i) xs[i] = i;
  ChartSeries *s = newSeries(panelIndex, SeriesKind::Pie, xs, values, false);
  if (!s) return nullptr;
  s->setLabels(labels);
  s->setTrackable(false);
  auto *pie = new QPieSeries;
  pie->setPieSize(0.62);
  for (int i = 0; i < values.size(); ++i) {
    if (!ValidNumber(values[i]) || values[i] < 0) continue;
    QPieSlice *slice = pie->append(i < labels.size() ? labels[i] : QString(), values[i]);
    if (!colours.isEmpty()) slice->setBrush(colours[i % colours.size()]);
    slice->setPen(QPen(Qt::white, 1));
    slice->setLabelFont(m.axisFont);
    slice->setLabelColor(Qt::black);
    slice->setLabelArmLengthFactor(0.12);
    slice->setLabelVisible(true);
  }
  attach(s, pie);
  return s;
}

ChartSeries *ChartPageSeries::addShape(int panelIndex, ShapeKind kind, const QRectF &dataRect,
                                       const QPen &pen, const QBrush &fill) {
  const QRectF r = dataRect.normalized();
  ChartSeries *s =
      newSeries(panelIndex, SeriesKind::Shape, {r.left(), r.right()}, {r.top(), r.bottom()}, false);
  if (!s) return nullptr;
  s->setShape(kind, r);
  s->setPen(pen);
  s->setBrush(fill);
  s->setTrackable(false);
  return s;
}

ChartSeries *ChartPageSeries::addLimitLine(int panelIndex, double y, double x0, double x1,
                                           const QString &label, const QPen &pen, bool rightAxis) {
  ChartSeries *s = addLine(panelIndex, {x0, x1}, {y, y}, pen, MarkerStyle(), rightAxis);
  if (!s) return nullptr;
  s->setTrackable(false);
  s->setEndLabel(label, QColor(), EndLabelPlacement::RightOfPlot);
  return s;
}

ChartSeries *ChartPageSeries::addVerticalLine(int panelIndex, double x, double y0, double y1,
                                              const QString &label, const QPen &pen) {
  ChartSeries *s = addLine(panelIndex, {x, x}, {y0, y1}, pen, MarkerStyle(), false);
  if (!s) return nullptr;
  s->setTrackable(false);
  s->setEndLabel(label, QColor(), EndLabelPlacement::AboveEnd);
  return s;
}

void ChartPageSeries::apply() {
  const double W = m.size.width(), H = m.size.height();
  const QRectF pageRect(0, 0, W, H);
  // Qt's line items rebuild their stroked outline on every change of plot area or axis range;
  // long lines of a panel whose geometry changes are parked empty meanwhile, and new long lines
  // are filled only now, so each outline is built once per layout.
  std::vector<std::pair<QXYSeries *, QList<QPointF>>> parked;
  std::vector<bool> moved(m.panels.size(), false);
  for (size_t i = 0; i < m.panels.size(); ++i) {
    const ChartPanel &p = *m.panels[i];
    const std::array<double, 6> ranges = {p.xAxis().lo, p.xAxis().hi,  p.yAxis().lo,
                                          p.yAxis().hi, p.y2Axis().lo, p.y2Axis().hi};
    const QtPanel &q = m_qt[i];
    moved[i] = q.appliedPlot != p.plotRect() || q.appliedRanges != ranges || q.appliedPage != pageRect;
  }
  // Long lines are emptied too and filled afresh for the new range and width.
  std::vector<ChartSeries *> refill;
  for (const auto &s : m.series) {
    const LongLine &ll = m_long[size_t(s->index())];
    if (!ll.lazy || (!moved[size_t(s->panel())] && !ll.refill)) continue;
    if (!moved[size_t(s->panel())] && refillAppended(s.get())) continue;
    for (QAbstractSeries *qs : s->qtSeries())
      if (auto *xy = qobject_cast<QXYSeries *>(qs)) xy->clear();
    refill.push_back(s.get());
  }
  for (const auto &s : m.series) {
    if (!moved[size_t(s->panel())] || m_long[size_t(s->index())].lazy) continue;
    for (QAbstractSeries *qs : s->qtSeries()) {
      QXYSeries *xy = qobject_cast<QXYSeries *>(qs);
      if (!xy)
        if (auto *area = qobject_cast<QAreaSeries *>(qs)) xy = area->upperSeries();
      if (xy && xy->count() > 200) {
        parked.emplace_back(xy, xy->points());
        xy->clear();
      }
    }
  }
  for (size_t i = 0; i < m.panels.size(); ++i) {
    if (!moved[i]) continue;
    ChartPanel &p = *m.panels[i];
    QtPanel &q = m_qt[i];
    if (q.appliedPage != pageRect) p.chart()->setGeometry(pageRect);
    p.chart()->setPlotArea(p.plotRect());
    q.x->setRange(p.xAxis().lo, p.xAxis().hi);
    q.y->setRange(p.yAxis().lo, p.yAxis().hi);
    q.y2->setRange(p.y2Axis().lo, p.y2Axis().hi);
    p.chart()->layout()->activate();
    q.appliedPage = pageRect;
    q.appliedPlot = p.plotRect();
    q.appliedRanges = {p.xAxis().lo, p.xAxis().hi, p.yAxis().lo, p.yAxis().hi, p.y2Axis().lo, p.y2Axis().hi};
  }
  for (auto &pk : parked) pk.first->replace(pk.second);
  for (ChartSeries *s : refill) refillLongLine(s);
  for (auto &pf : m_pendingFill) replacePoints(pf.first, pf.second);
  m_pendingFill.clear();
  // Everything on a moved panel is drawn again: its screen cache too.
  for (const auto &s : m.series)
    if (moved[size_t(s->panel())])
      for (QAbstractSeries *qs : s->qtSeries()) refreshCache(qs);
}

void ChartPageSeries::clear() {
  m_pendingFill.clear();
  for (auto &p : m.panels) {
    m_scene->removeItem(p->chart());
    delete p->chart();
  }
  m.series.clear();
  m.panels.clear();
  m_qt.clear();
  m_long.clear();
  m_items.clear();
}
