#include "charts/chartpageinteraction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/missingvalue.h"

namespace {
bool ValidNumber(double v) { return std::isfinite(v) && IsValidValue(v); }
}  // namespace

void ChartPageInteraction::clear() {
  m.zoomEnabled = m.zoomed = false;
  m_savedX.clear();
  m_readout.clear();
  m_readoutMarks.clear();
  m_current = m_dragStart = m_dragEnd = -1;
  m_trackPanel = -1;
  m_dragging = m_justDoubleClicked = false;
  m_hoverPanel = m_hoverSeries = m_hoverIndex = -1;
  m_mouseInside = false;
  m_cursorEnabled = true;
  m_skipAfterDouble = false;
}

void ChartPageInteraction::setCurrentIndex(int i) {
  if (m_current == i) return;
  m_current = i;
  emit cursorChanged();
}

void ChartPageInteraction::setDragRange(int start, int end) {
  m_dragStart = start;
  m_dragEnd = end;
  emit cursorChanged();
  emit dragChanged(start, end);
}

void ChartPageInteraction::setCursorEnabled(bool on) {
  m_cursorEnabled = on;
  emit cursorChanged();
}

void ChartPageInteraction::setReadout(const QString &text) {
  if (m_readout == text) return;
  m_readout = text;
  emit cursorChanged();
}

void ChartPageInteraction::setReadoutMarks(const QList<ChartReadoutMark> &marks) {
  m_readoutMarks = marks;
  emit cursorChanged();
}

ChartSeries *ChartPageInteraction::trackedSeries(int panelIndex) const {
  const ChartPanel *p = m.panel(panelIndex);
  if (!p) return nullptr;
  if (p->trackedSeries) return p->trackedSeries;
  ChartSeries *best = nullptr;
  for (const auto &s : m.series) {
    if (s->panel() != panelIndex || !s->isVisible() || !s->trackable()) continue;
    if (s->kind() != SeriesKind::Line && s->kind() != SeriesKind::Points && s->kind() != SeriesKind::Bars)
      continue;
    if (!best || s->pointCount() > best->pointCount()) best = s.get();
  }
  return best;
}

std::vector<QRectF> ChartPageInteraction::cursorRegion() const {
  // Everything the cursor item paints besides the legend: line strips, band, read-out row and
  // hover label surroundings.
  std::vector<QRectF> out;
  for (int i = 0; i < int(m.panels.size()); ++i) {
    ChartSeries *s = trackedSeries(i);
    if (!s) continue;
    const QRectF r = m.panels[i]->plotRect();
    auto xOf = [&](int idx) -> double {
      if (idx < 0 || idx >= s->pointCount() || !ValidNumber(s->xs()[idx])) return qQNaN();
      return layout().mapToScene(i, QPointF(s->xs()[idx], 0)).x();
    };
    const double c = xOf(m_current), a = xOf(m_dragStart), b = xOf(m_dragEnd);
    if (std::isfinite(c)) out.push_back(QRectF(c - 3, r.top() - 1, 6, r.height() + 2));
    if (std::isfinite(a) && std::isfinite(b))
      out.push_back(QRectF(std::min(a, b) - 2, r.top() - 2, std::fabs(b - a) + 4, r.height() + 4));
  }
  if (!m_readout.isEmpty() && !layout().plotArea().isNull())
    out.push_back(QRectF(0, layout().plotArea().bottom(), m.size.width(),
                         m.size.height() - layout().plotArea().bottom()));
  if (!m_readoutMarks.isEmpty() && !layout().plotArea().isNull())
    out.push_back(QRectF(layout().plotArea().right(), 0, m.size.width() - layout().plotArea().right(),
                         m.size.height()));
  if (const ChartSeries *s = m.seriesAt(m_hoverSeries))
    if (m_hoverIndex >= 0 && m_hoverIndex < s->pointCount()) {
      const QPointF c = layout().mapToScene(s->panel(), QPointF(s->xs()[m_hoverIndex], s->ys()[m_hoverIndex]),
                                            s->onRightAxis());
      out.push_back(QRectF(c.x() - 420, c.y() - 80, 840, 100));
    }
  return out;
}

int ChartPageInteraction::nearestIndexByX(const ChartSeries *s, double x) const {
  const int n = s->pointCount();
  if (n == 0) return -1;
  const QVector<double> &xs = s->xs();
  int best = -1;
  if (s->xSorted()) {
    const auto it = std::lower_bound(xs.begin(), xs.end(), x,
                                     [](double a, double v) { return ValidNumber(a) ? a < v : true; });
    const int i = int(it - xs.begin());
    for (int j : {i - 1, i})
      if (j >= 0 && j < n && ValidNumber(xs[j]) &&
          (best < 0 || std::fabs(xs[j] - x) < std::fabs(xs[best] - x)))
        best = j;
    return best;
  }
  for (int j = 0; j < n; ++j)
    if (ValidNumber(xs[j]) && (best < 0 || std::fabs(xs[j] - x) < std::fabs(xs[best] - x))) best = j;
  return best;
}

bool ChartPageInteraction::hitPoint(QPointF pos, int &panelOut, int &seriesOut, int &indexOut) const {
  const int pi = layout().panelAt(pos);
  if (pi < 0) return false;
  double bestD = 1e18;
  bool found = false;
  const QRectF plot = m.panels[pi]->plotRect().adjusted(-1, -1, 1, 1);
  for (const auto &sp : m.series) {
    const ChartSeries &s = *sp;
    if (s.panel() != pi || !s.isVisible()) continue;
    if (s.kind() == SeriesKind::Bars && s.hoverLabels()) {
      // A bar counts as hit anywhere inside it; a marker nearer the cursor still wins.
      const QPointF d = layout().mapToData(pi, pos, s.onRightAxis());
      const double half = s.barWidth() / 2;
      for (int i = 0; i < s.pointCount(); ++i) {
        if (s.isEmptyPoint(i) || std::fabs(d.x() - s.xs()[i]) > half) continue;
        if (d.y() < std::min(s.baseline(), s.ys()[i]) || d.y() > std::max(s.baseline(), s.ys()[i])) continue;
        if (bestD > 1e17) {
          bestD = 1e17;
          panelOut = pi;
          seriesOut = s.index();
          indexOut = i;
          found = true;
        }
      }
      continue;
    }
    if (s.kind() != SeriesKind::Line && s.kind() != SeriesKind::Points) continue;
    if (!s.defaultMarker().visible() && !s.hasPointMarkers()) continue;
    int from = 0, to = s.pointCount();
    if (s.xSorted()) {  // only the points within reach of the cursor in x
      const double reach = 24;
      const double x0 = layout().mapToData(pi, pos - QPointF(reach, 0)).x(),
                   x1 = layout().mapToData(pi, pos + QPointF(reach, 0)).x();
      const double lo = std::min(x0, x1), hi = std::max(x0, x1);
      auto less = [](double a, double v) { return a < v; };
      from = int(std::lower_bound(s.xs().begin(), s.xs().end(), lo, less) - s.xs().begin());
      to = int(std::lower_bound(s.xs().begin(), s.xs().end(), hi, less) - s.xs().begin()) + 1;
      from = std::max(0, from - 1);
      to = std::min(to, s.pointCount());
    }
    // Thinned default markers are not drawn, so only the points with their own marker count.
    const bool ownOnly = layout().defaultMarkersThinned(s);
    const std::vector<int> &own = s.ownMarkerIndices();
    const std::vector<MarkerStyle> &ownStyles = s.ownMarkerStyles();  // beside own, no hash look-ups
    const int ownFrom = ownOnly ? int(std::lower_bound(own.begin(), own.end(), from) - own.begin()) : 0;
    const int ownTo = ownOnly ? int(std::lower_bound(own.begin(), own.end(), to) - own.begin()) : 0;
    const int count = ownOnly ? ownTo - ownFrom : to - from;
    for (int k = 0; k < count; ++k) {
      const int i = ownOnly ? own[ownFrom + k] : from + k;
      if (s.isEmptyPoint(i)) continue;
      const MarkerStyle &st = ownOnly ? ownStyles[size_t(ownFrom + k)] : s.marker(i);
      if (!st.visible()) continue;
      const QPointF c = layout().mapToScene(pi, QPointF(s.xs()[i], s.ys()[i]), s.onRightAxis());
      if (!plot.contains(c)) continue;  // clipped away, e.g. left of a zoomed range
      const double d = std::hypot(c.x() - pos.x(), c.y() - pos.y());
      if (d <= st.size + 3 && d < bestD) {
        bestD = d;
        panelOut = pi;
        seriesOut = s.index();
        indexOut = i;
        found = true;
      }
    }
  }
  return found;
}

void ChartPageInteraction::mouseMove(QPointF pos, Qt::MouseButtons buttons) {
  const int pi = layout().panelAt(pos);
  if (pi >= 0) {
    if (ChartSeries *s = trackedSeries(pi)) {
      const int idx = nearestIndexByX(s, layout().mapToData(pi, pos, s->onRightAxis()).x());
      if (idx >= 0 && (idx != m_current || pi != m_trackPanel)) {
        m_current = idx;
        m_trackPanel = pi;
        if (m_dragging && (buttons & Qt::LeftButton)) {
          m_dragEnd = idx;
          emit dragChanged(m_dragStart, m_dragEnd);
        }
        emit cursorChanged();
        emit pointTracked(pi, s->index(), idx);
      }
    }
  }
  m_mouseInside = true;
  m_mousePos = pos;
  int hp = -1, hs = -1, hi = -1;
  hitPoint(pos, hp, hs, hi);
  setHover(hp, hs, hi);
}

void ChartPageInteraction::setHover(int hp, int hs, int hi) {
  if (hp == m_hoverPanel && hs == m_hoverSeries && hi == m_hoverIndex) return;
  m_hoverPanel = hp;
  m_hoverSeries = hs;
  m_hoverIndex = hi;
  emit cursorChanged();
  emit pointHovered(hp, hs, hi);
}

void ChartPageInteraction::refreshHover() {
  int hp = -1, hs = -1, hi = -1;
  if (m_mouseInside) hitPoint(m_mousePos, hp, hs, hi);
  setHover(hp, hs, hi);
}

void ChartPageInteraction::mousePress(QPointF pos, Qt::MouseButton button) {
  if (button != Qt::LeftButton || layout().inTitle(pos)) return;
  if (m_skipAfterDouble && m_justDoubleClicked) {
    m_justDoubleClicked = false;
    return;
  }
  m_justDoubleClicked = false;
  mouseMove(pos, Qt::NoButton);
  if (m_current < 0 || layout().panelAt(pos) < 0) return;
  m_dragging = true;
  setDragRange(m_current, m_current);
}

void ChartPageInteraction::mouseRelease(QPointF pos, Qt::MouseButton button) {
  if (button != Qt::LeftButton || !m_dragging) return;
  mouseMove(pos, Qt::LeftButton);
  m_dragging = false;
  setDragRange(m_dragStart, m_current);
}

void ChartPageInteraction::mouseDoubleClick(QPointF pos, Qt::MouseButton button) {
  if (button != Qt::LeftButton) return;
  m_dragging = false;
  m_justDoubleClicked = true;
  if (layout().inTitle(pos)) {
    emit titleDoubleClicked();
    return;
  }
  if (m_current >= 0 && m_trackPanel >= 0) {
    if (ChartSeries *s = trackedSeries(m_trackPanel))
      emit pointDoubleClicked(m_trackPanel, s->index(), m_current);
  }
}

void ChartPageInteraction::mouseLeave() {
  m_mouseInside = false;
  if (m_hoverPanel >= 0) {
    m_hoverPanel = m_hoverSeries = m_hoverIndex = -1;
    emit pointHovered(-1, -1, -1);
  }
}

bool ChartPageInteraction::fullXRange(double &lo, double &hi) const {
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  for (int i = 0; i < int(m.panels.size()); ++i) {
    const SavedXAxis *saved = m.zoomed && i < int(m_savedX.size()) ? &m_savedX[i] : nullptr;
    const ChartAxis &x = m.panels[i]->xAxis();
    double a, b;
    if (saved ? !saved->autoRange : !x.autoRange) {
      a = saved ? saved->minimum : x.minimum;
      b = saved ? saved->maximum : x.maximum;
    } else {
      m_layout.dataExtents(i, 0, a, b);
    }
    if (std::isfinite(a) && std::isfinite(b)) {
      lo = std::min(lo, std::min(a, b));
      hi = std::max(hi, std::max(a, b));
    }
  }
  return hi > lo;
}

void ChartPageInteraction::zoomX(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) return;
  if (lo > hi) std::swap(lo, hi);
  double full0, full1;
  if (!fullXRange(full0, full1)) return;
  lo = std::max(lo, full0);
  hi = std::min(hi, full1);
  // Never narrower than one step between points (a subgroup), so the plot keeps a line.
  if (hi - lo < 1) {
    const double mid = (lo + hi) / 2;
    lo = std::max(full0, mid - 0.5);
    hi = std::min(full1, lo + 1);
  }
  if (lo <= full0 && hi >= full1) {
    resetZoom();
    return;
  }
  if (!m.zoomed) {
    m_savedX.clear();
    for (const auto &p : m.panels)
      m_savedX.push_back({p->xAxis().autoRange, p->xAxis().minimum, p->xAxis().maximum});
  }
  for (const auto &p : m.panels) p->xAxis().setRange(lo, hi);
  m.zoomed = true;
  m_zoomLo = lo;
  m_zoomHi = hi;
  emit zoomChanged(true);
  refreshHover();
}

void ChartPageInteraction::resetZoom() {
  if (!m.zoomed) return;
  for (int i = 0; i < int(m.panels.size()) && i < int(m_savedX.size()); ++i) {
    ChartAxis &x = m.panels[i]->xAxis();
    x.autoRange = m_savedX[i].autoRange;
    x.minimum = m_savedX[i].minimum;
    x.maximum = m_savedX[i].maximum;
  }
  m_savedX.clear();
  m.zoomed = false;
  emit zoomChanged(false);
  refreshHover();
}

void ChartPageInteraction::wheelZoom(QPointF scenePos, double steps) {
  const int pi = layout().panelAt(scenePos);
  if (!m.zoomEnabled || pi < 0 || steps == 0) return;
  double lo, hi;
  if (m.zoomed) {
    lo = m_zoomLo;
    hi = m_zoomHi;
  } else if (!fullXRange(lo, hi)) {
    return;
  }
  const double x = std::clamp(layout().mapToData(pi, scenePos).x(), lo, hi);
  const double f = std::pow(0.8, steps);
  zoomX(x - (x - lo) * f, x + (hi - x) * f);
}
