#include "charts/chartseries.h"

#include <QAbstractSeries>
#include <QAreaSeries>
#include <QXYSeries>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/missingvalue.h"
#include "app/vectorstate.h"

ChartSeries::ChartSeries(ChartSeriesOwner *owner, SeriesKind kind, int panel, int index,
                         const QVector<double> &xs, const QVector<double> &ys, bool rightAxis)
    : m_owner(owner), m_kind(kind), m_panel(panel), m_index(index), m_rightAxis(rightAxis) {
  appendPoints(xs, ys);
}

void ChartSeries::appendPoints(const QVector<double> &xs, const QVector<double> &ys) {
  ClearVectorUpperState();
  const int from = pointCount();
  const int n = int(std::min(xs.size(), ys.size()));
  if (from == 0 && n == xs.size() && n == ys.size()) {
    // A new series shares the arrays it is given instead of copying them.
    m_xs = xs;
    m_ys = ys;
  } else {
    m_xs.append(xs.mid(0, n));
    m_ys.append(ys.mid(0, n));
  }
  // Sorted x (every x valid and not decreasing) lets mouse look-ups search instead of scan.
  const QVector<double> &x = m_xs;  // read only: a shared array stays shared
  for (int i = from; i < from + n && m_xSorted; ++i)
    if (!std::isfinite(x[i]) || !IsValidValue(x[i]) || (i > 0 && x[i] < x[i - 1])) m_xSorted = false;
  measure(from);
}

void ChartSeries::replacePoints(const QVector<double> &xs, const QVector<double> &ys) {
  m_xs.clear();
  m_ys.clear();
  m_xSorted = true;
  m_ownSorted.clear();
  m_ownStyles.clear();
  m_pending.clear();
  appendPoints(xs, ys);
}

bool ChartSeries::isEmptyPoint(int i) const {
  const double xv = m_xs[i], yv = m_ys[i];
  return !std::isfinite(xv) || !std::isfinite(yv) || !IsValidValue(xv) || !IsValidValue(yv);
}

void ChartSeries::measure(int from) {
  if (from == 0) m_valid = 0;
  for (int i = from; i < pointCount(); ++i) {
    if (isEmptyPoint(i)) continue;
    const double x = std::as_const(m_xs)[i], y = std::as_const(m_ys)[i];
    if (m_valid == 0) {
      m_xlo = m_xhi = x;
      m_ylo = m_yhi = y;
    } else {
      m_xlo = std::min(m_xlo, x);
      m_xhi = std::max(m_xhi, x);
      m_ylo = std::min(m_ylo, y);
      m_yhi = std::max(m_yhi, y);
    }
    ++m_valid;
  }
}

void ChartSeries::changed() {
  if (m_owner) m_owner->seriesChanged(this);
}

void ChartSeries::restyled() {
  if (m_owner) m_owner->seriesRestyled(this);
}

void ChartSeries::setMarker(const MarkerStyle &style) {
  m_marker = style;
  restyled();
}

void ChartSeries::settleMarkers() const {
  if (m_pending.empty()) return;
  // The later of two settings of one point wins: a stable sort keeps their order.
  std::vector<PendingMarker> all;
  all.reserve(m_ownSorted.size() + m_pending.size());
  for (std::size_t k = 0; k < m_ownSorted.size(); ++k) all.push_back({m_ownSorted[k], false, m_ownStyles[k]});
  all.insert(all.end(), m_pending.begin(), m_pending.end());
  m_pending.clear();
  std::stable_sort(all.begin(), all.end(),
                   [](const PendingMarker &a, const PendingMarker &b) { return a.index < b.index; });
  m_ownSorted.clear();
  m_ownStyles.clear();
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (k + 1 < all.size() && all[k + 1].index == all[k].index) continue;
    if (all[k].remove) continue;
    m_ownSorted.push_back(all[k].index);
    m_ownStyles.push_back(all[k].style);
  }
}

const std::vector<int> &ChartSeries::ownMarkerIndices() const {
  settleMarkers();
  return m_ownSorted;
}

const std::vector<MarkerStyle> &ChartSeries::ownMarkerStyles() const {
  settleMarkers();
  return m_ownStyles;
}

const MarkerStyle *ChartSeries::pointMarker(int i) const {
  settleMarkers();
  const auto at = std::lower_bound(m_ownSorted.begin(), m_ownSorted.end(), i);
  if (at == m_ownSorted.end() || *at != i) return nullptr;
  return &m_ownStyles[std::size_t(at - m_ownSorted.begin())];
}

void ChartSeries::setPointMarker(int i, const MarkerStyle &style) {
  if (i < 0 || i >= pointCount()) return;
  const bool remove = style == m_marker;
  if (m_pending.empty() && (m_ownSorted.empty() || i > m_ownSorted.back())) {
    if (!remove) {
      m_ownSorted.push_back(i);
      m_ownStyles.push_back(style);
    }
  } else if (m_pending.empty() && i == m_ownSorted.back()) {
    if (remove) {
      m_ownSorted.pop_back();
      m_ownStyles.pop_back();
    } else {
      m_ownStyles.back() = style;
    }
  } else {
    m_pending.push_back({i, remove, style});
  }
  restyled();
}

void ChartSeries::setThinDenseMarkers(bool on) {
  m_thinDense = on;
  restyled();
}

void ChartSeries::setPointColour(int i, const QColor &colour) {
  if (i < 0 || i >= pointCount()) return;
  MarkerStyle st = marker(i);
  st.colour = colour;
  setPointMarker(i, st);
}

void ChartSeries::setPen(const QPen &pen) {
  m_pen = pen;
  for (QAbstractSeries *s : m_qt) {
    if (auto *xy = qobject_cast<QXYSeries *>(s)) xy->setPen(pen);
    if (auto *area = qobject_cast<QAreaSeries *>(s)) area->setPen(pen);
  }
  restyled();
}

void ChartSeries::setBrush(const QBrush &brush) {
  m_brush = brush;
  for (QAbstractSeries *s : m_qt)
    if (auto *area = qobject_cast<QAreaSeries *>(s)) area->setBrush(brush);
  restyled();
}

MarkerStyle ChartSeries::marker(int i) const {
  const MarkerStyle *own = pointMarker(i);
  return own ? *own : m_marker;
}

void ChartSeries::setMarks(bool visible, const QColor &colour, bool useLabels, const QString &format) {
  m_marks = visible;
  m_marksColour = colour;
  m_marksUseLabels = useLabels;
  m_marksFormat = format;
  changed();
}

void ChartSeries::setEndLabel(const QString &text, const QColor &colour, EndLabelPlacement placement) {
  m_endLabel = text;
  m_endLabelColour = colour;
  m_endPlacement = placement;
  changed();
}

int ChartSeries::lastValidPoint() const {
  for (int i = pointCount() - 1; i >= 0; --i)
    if (!isEmptyPoint(i)) return i;
  return -1;
}

void ChartSeries::setVisible(bool v) {
  m_visible = v;
  for (QAbstractSeries *s : m_qt) s->setVisible(v);
  changed();
}
