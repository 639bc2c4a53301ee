#include "charts/chartseries.h"

#include <QAbstractSeries>
#include <QAreaSeries>
#include <QXYSeries>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/missingvalue.h"

ChartSeries::ChartSeries(ChartSeriesOwner *owner, SeriesKind kind, int panel, int index,
                         const QVector<double> &xs, const QVector<double> &ys, bool rightAxis)
    : m_owner(owner), m_kind(kind), m_panel(panel), m_index(index), m_rightAxis(rightAxis) {
  m_ownDirty = false;  // no own markers yet: the sorted list (empty) is up to date
  appendPoints(xs, ys);
}

void ChartSeries::appendPoints(const QVector<double> &xs, const QVector<double> &ys) {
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
  m_pointMarkers.clear();
  m_ownDirty = true;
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

const std::vector<int> &ChartSeries::ownMarkerIndices() const {
  if (m_ownDirty) {
    m_ownSorted.assign(m_pointMarkers.keyBegin(), m_pointMarkers.keyEnd());
    std::sort(m_ownSorted.begin(), m_ownSorted.end());
    m_ownStyles.clear();
    m_ownStyles.reserve(m_ownSorted.size());
    for (int i : m_ownSorted) m_ownStyles.push_back(m_pointMarkers.value(i));
    m_ownDirty = false;
  }
  return m_ownSorted;
}

const std::vector<MarkerStyle> &ChartSeries::ownMarkerStyles() const {
  ownMarkerIndices();
  return m_ownStyles;
}

void ChartSeries::setPointMarker(int i, const MarkerStyle &style) {
  if (i < 0 || i >= pointCount()) return;
  if (style == m_marker) {
    if (m_pointMarkers.remove(i)) m_ownDirty = true;
  } else {
    auto it = m_pointMarkers.find(i);
    if (it == m_pointMarkers.end()) {
      m_pointMarkers.insert(i, style);
      // Flags arrive in point order on a growing chart: the sorted list grows at its end.
      if (!m_ownDirty && (m_ownSorted.empty() || i > m_ownSorted.back())) {
        m_ownSorted.push_back(i);
        m_ownStyles.push_back(style);
      } else {
        m_ownDirty = true;
      }
    } else if (!(*it == style)) {
      *it = style;
      if (!m_ownDirty) {
        const auto at = std::lower_bound(m_ownSorted.begin(), m_ownSorted.end(), i);
        m_ownStyles[std::size_t(at - m_ownSorted.begin())] = style;
      }
    }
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
  auto it = m_pointMarkers.constFind(i);
  return it == m_pointMarkers.constEnd() ? m_marker : *it;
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
