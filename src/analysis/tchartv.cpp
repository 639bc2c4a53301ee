#include "analysis/tchartv.h"

#include <QPen>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "analysis/analysiskind.h"
#include "analysis/analysispage.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/timestamps.h"
#include "app/vectorstate.h"
#include "charts/tchartpage.h"
#include "stats/rulecheck.h"
#include "stats/rulecode.h"

namespace {
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);
}  // namespace

TChartV::TChartV(QObject *parent) : Analysis(parent) { m_request.subgroupSize = 1; }

TChartV::~TChartV() { unhookMouse(); }

void TChartV::SetCpkLevels(const QString &text) { m_levels.SetCpkLevels(text); }

void TChartV::resetResults() {
  m_r = VariablesResult();
  m_blocks.clear();
  m_blockSizes.clear();
  m_series.fill(nullptr);
  m_upper = m_lower = m_third = -1;
  m_runSeries = nullptr;
  m_canGrow = false;
  m_growth = VariablesGrowth();
  m_normalityStale = m_textsStale = false;
}

bool TChartV::Draw(TChartPage *chart, const QString &kindKey, bool forReport, const QString &caption) {
  Q_UNUSED(forReport);  // every caller draws for the screen
  if (grow(chart, kindKey, caption)) return true;
  unhookMouse();
  resetResults();
  m_page = chart;
  if (chart) chart->clear();
  if (m_takeReadings) {
    m_takeReadings = false;
    m_r = ComputeVariables(std::move(m_request), kindKey, m_levels);
  } else {
    m_r = ComputeVariables(m_request, kindKey, m_levels);
  }
  if (!m_r.ok()) return false;
  buildPanelTexts();
  if (!chart) return true;
  if (is(AnalysisKind::CpkChart))
    drawCpkChart(caption);
  else if (is(AnalysisKind::ProbPlot))
    drawProbabilityPlot(caption);
  else if (isRunChart())
    drawRunChart(caption);
  else if (isTimeWeighted())
    drawTimeWeighted(caption);
  else
    drawControlChart(caption);
  rememberDrawnInputs(caption);
  return true;
}

void TChartV::fillAxisRange(int panel, double lower, double upper, const std::vector<double> &points,
                            bool withUslLsl) {
  ClearVectorUpperState();
  double top = upper, bottom = lower;
  auto firstValid = [](std::initializer_list<double> list) {
    for (double v : list)
      if (IsDrawable(v)) return v;
    return MissingValue;
  };
  if (withUslLsl) {
    const double t = firstValid({m_r.usl, m_r.target, m_r.lsl});
    const double b = firstValid({m_r.lsl, m_r.target, m_r.usl});
    if (IsDrawable(t)) top = IsDrawable(top) ? std::max(top, t) : t;
    if (IsDrawable(b)) bottom = IsDrawable(bottom) ? std::min(bottom, b) : b;
  }
  for (double v : points) {
    if (!IsDrawable(v)) continue;
    top = IsDrawable(top) ? std::max(top, v) : v;
    bottom = IsDrawable(bottom) ? std::min(bottom, v) : v;
  }
  if (!IsDrawable(top) || !IsDrawable(bottom)) return;  // nothing to show: the page picks a range
  double pad = (top - bottom) / 6;
  if (!(pad > 0)) pad = std::max(std::fabs(top) * 0.05, 1e-6);  // a flat chart still gets height
  m_page->panel(panel)->yAxis().setRange(bottom - pad, top + pad);
}

void TChartV::drawControlChart(const QString &caption) {
  ClearVectorUpperState();
  TChartPage &page = *m_page;
  const bool two = isTwoChartKind();
  page.setTitle(caption);
  page.setHint(m_r.key);
  page.setZoomEnabled(true);  // before the lines: each is then drawn for the zoomed range
  if (m_r.isThreeChartKind()) {
    m_upper = page.addPanel(QRectF(0, 0, 100, 26));
    m_lower = page.addPanel(QRectF(0, 37, 100, 26));
    m_third = page.addPanel(QRectF(0, 74, 100, 26));
  } else if (two) {
    m_upper = page.addPanel(QRectF(0, 0, 100, 40));
    m_lower = page.addPanel(QRectF(0, 60, 100, 40));
  } else {
    m_upper = page.addPanel(QRectF(0, 0, 100, 100));
  }
  const int k = subgroupCount();
  QVector<double> xs(k);
  for (int i = 0; i < k; ++i) xs[i] = i;
  const double x1 = k - 1;
  const ControlLimitSet &set = m_r.stats.limitsFor(m_r.key);
  const QPen specPen = CosmeticPen(Green, Qt::DashDotLine);
  const QPen limitPen = CosmeticPen(Red, Qt::DotLine, 1.5);
  const QPen centrePen = CosmeticPen(Red, Qt::DashLine);
  const QPen pointPen = CosmeticPen(Blue, Qt::SolidLine);
  const MarkerStyle plain = MarkerStyle::circle(Blue);

  auto setUpPanel = [&](int panel, const QString &axisTitle) {
    ChartPanel *p = page.panel(panel);
    p->yAxis().format = m_r.valueFormat;
    p->yAxis().title = axisTitle;
    p->xAxis().setOffsets(12, 12);
    labelPoints(panel, k);  // subgroup numbers or times, no text kept per subgroup
  };

  // Chart 1.
  const bool withUslLsl = (two || is(AnalysisKind::X)) && !is(AnalysisKind::ZMR);
  const ChartLimits &lim1 = (is(AnalysisKind::R) || is(AnalysisKind::S)) ? set.chart2 : set.chart1;
  setUpPanel(m_upper, axisTitle(1));
  if (withUslLsl) {
    const struct {
      SeriesRole role;
      double value;
      const char *label;
    } specs[] = {{srTarget, m_r.target, "Target=%1"}, {srUSL, m_r.usl, "USL=%1"}, {srLSL, m_r.lsl, "LSL=%1"}};
    for (const auto &s : specs)
      if (IsDrawable(s.value))
        m_series[s.role] = page.addLimitLine(
            m_upper, s.value, 0, x1, QString::fromLatin1(s.label).arg(FormatValue(m_r.limitFormat, s.value)),
            specPen);
  }
  auto limitLines = [&](int panel, const ChartLimits &l, SeriesRole ucl, SeriesRole cl, SeriesRole lcl) {
    if (IsDrawable(l.upper))
      m_series[ucl] =
          page.addLimitLine(panel, l.upper, 0, x1, "UCL=" + FormatValue(m_r.limitFormat, l.upper), limitPen);
    if (IsDrawable(l.centre))
      m_series[cl] = page.addLimitLine(panel, l.centre, 0, x1, "CL=" + FormatValue(m_r.limitFormat, l.centre),
                                       centrePen);
    if (IsDrawable(l.lower))
      m_series[lcl] =
          page.addLimitLine(panel, l.lower, 0, x1, "LCL=" + FormatValue(m_r.limitFormat, l.lower), limitPen);
  };
  // Subgroups of differing sizes: each subgroup's limits hold from half-way after the previous
  // point to half-way before the next (a left-out subgroup is a gap); the labels name the last.
  auto stepLine = [&](int panel, const std::vector<double> &ys, SeriesRole role, const char *label,
                      const QPen &pen) {
    QVector<double> sx, sy;
    sx.reserve(2 * k);
    sy.reserve(2 * k);
    double last = MissingValue;
    for (int i = 0; i < k; ++i) {
      if (!IsDrawable(ys[std::size_t(i)])) {
        sx << i;
        sy << MissingValue;
        continue;
      }
      sx << (i == 0 ? 0.0 : i - 0.5) << (i == k - 1 ? x1 : i + 0.5);
      sy << ys[std::size_t(i)] << ys[std::size_t(i)];
      last = ys[std::size_t(i)];
    }
    m_series[role] = page.addLine(panel, sx, sy, pen);
    m_series[role]->setTrackable(false);
    if (IsDrawable(last))
      m_series[role]->setEndLabel(QString::fromLatin1(label) + FormatValue(m_r.limitFormat, last), Red);
  };
  auto span = [](const std::vector<double> &ys, bool top) {
    double out = MissingValue;
    for (double v : ys)
      if (IsDrawable(v)) out = !IsDrawable(out) ? v : top ? std::max(out, v) : std::min(out, v);
    return out;
  };
  const bool steps = m_r.unequal();
  const bool spreadOnly = is(AnalysisKind::R) || is(AnalysisKind::S);
  const std::vector<double> &upper1 = spreadOnly ? m_r.steps.upper2 : m_r.steps.upper1;
  const std::vector<double> &lower1 = spreadOnly ? m_r.steps.lower2 : m_r.steps.lower1;
  auto spreadCentre = [&](int panel, SeriesRole role) {
    // The spread chart's centre moves with n (c4(n) or d2(n) times sigma); one size, one line.
    const double lo = span(m_r.steps.centre2, false), hi = span(m_r.steps.centre2, true);
    if (IsDrawable(lo) && hi - lo > 1e-12 * std::max(1.0, std::fabs(hi)))
      stepLine(panel, m_r.steps.centre2, role, "CL=", centrePen);
    else if (IsDrawable(lo))
      m_series[role] =
          page.addLimitLine(panel, lo, 0, x1, "CL=" + FormatValue(m_r.limitFormat, lo), centrePen);
  };
  // Stages: each stage's limits run over its own points only, as separate segments.
  const bool staged = m_r.staged();
  const std::vector<StageSpan> &stages = m_r.stageCut.spans;
  auto stageLine = [&](int panel, const std::function<double(const ControlLimitSet &)> &valueOf,
                       SeriesRole role, const char *label, const QPen &pen) {
    QVector<double> sx, sy;
    double last = MissingValue;
    for (std::size_t s = 0; s < stages.size(); ++s) {
      const double y = valueOf(m_r.stageStats[s].limitsFor(m_r.key));
      const double a = stages[s].first == 0 ? 0.0 : stages[s].first - 0.5;
      const double b = stages[s].last == k - 1 ? x1 : stages[s].last + 0.5;
      sx << a << b << b;
      sy << y << y << MissingValue;  // the empty point ends the segment
      last = y;
      // An earlier stage's value stands at the end of its segment; the last one's right of the plot.
      if (s + 1 < stages.size() && IsDrawable(y))
        page.addText(ChartAnchor::at(panel, b, y, Qt::AlignBottom | Qt::AlignRight, QPointF(-2, -1)),
                     FormatValue(m_r.limitFormat, y), Red, page.textFont());
    }
    m_series[role] = page.addLine(panel, sx, sy, pen);
    m_series[role]->setTrackable(false);
    if (IsDrawable(last))
      m_series[role]->setEndLabel(QString::fromLatin1(label) + FormatValue(m_r.limitFormat, last), Red);
  };
  auto stageSpan = [&](const std::function<double(const ControlLimitSet &)> &valueOf, bool top) {
    double out = MissingValue;
    for (const VariablesStatistics &st : m_r.stageStats) {
      const double v = valueOf(st.limitsFor(m_r.key));
      if (IsDrawable(v)) out = !IsDrawable(out) ? v : top ? std::max(out, v) : std::min(out, v);
    }
    return out;
  };
  const bool chart1Spread = is(AnalysisKind::R) || is(AnalysisKind::S);
  const std::function<double(const ControlLimitSet &)>
      ucl1 =
          [chart1Spread](const ControlLimitSet &l) { return chart1Spread ? l.chart2.upper : l.chart1.upper; },
      cl1 = [chart1Spread](
                const ControlLimitSet &l) { return chart1Spread ? l.chart2.centre : l.chart1.centre; },
      lcl1 =
          [chart1Spread](const ControlLimitSet &l) { return chart1Spread ? l.chart2.lower : l.chart1.lower; },
      ucl2 = [](const ControlLimitSet &l) { return l.chart2.upper; },
      cl2 = [](const ControlLimitSet &l) { return l.chart2.centre; },
      lcl2 = [](const ControlLimitSet &l) { return l.chart2.lower; };
  if (staged) {
    stageLine(m_upper, ucl1, srUCL, "UCL=", limitPen);
    stageLine(m_upper, cl1, srCL, "CL=", centrePen);
    stageLine(m_upper, lcl1, srLCL, "LCL=", limitPen);
  } else if (!steps) {
    limitLines(m_upper, lim1, srUCL, srCL, srLCL);
  } else {
    stepLine(m_upper, upper1, srUCL, "UCL=", limitPen);
    stepLine(m_upper, lower1, srLCL, "LCL=", limitPen);
    if (spreadOnly)
      spreadCentre(m_upper, srCL);
    else
      m_series[srCL] =
          page.addLimitLine(m_upper, m_r.stats.grandMean, 0, x1,
                            "CL=" + FormatValue(m_r.limitFormat, m_r.stats.grandMean), centrePen);
  }
  // Held limits say so above the chart, so nobody takes them for limits of the data shown.
  if (const QString note = limitsNote(); !note.isEmpty())
    page.addText(ChartAnchor::plot(m_upper, Qt::AlignTop | Qt::AlignRight, QPointF(0, -4),
                                   Qt::AlignBottom | Qt::AlignRight),
                 note, Red, page.axisFont());
  // The chart's own settings (a short run's standardisation, the sigmas between and within) under
  // the first chart's axis, clear of the title, so nobody reads the z-values as readings.
  if (const QString note = familyNote(); !note.isEmpty())
    page.addText(ChartAnchor::plot(m_upper, Qt::AlignBottom | Qt::AlignLeft, QPointF(0, 26),
                                   Qt::AlignTop | Qt::AlignLeft),
                 note, Qt::darkBlue, page.axisFont());
  const std::vector<double> &p1 = chart1Values();
  ChartSeries *points1 = page.addLine(m_upper, xs, QVector<double>(p1.begin(), p1.end()), pointPen, plain);
  points1->setNumberLabels();
  m_series[srPoints] = points1;
  page.panel(m_upper)->trackedSeries = points1;
  for (int i = 0; i < k; ++i)
    if (!m_r.rules[i].isEmpty()) markPoint(1, i);
  if (staged)
    fillAxisRange(m_upper, stageSpan(lcl1, false), stageSpan(ucl1, true), p1, withUslLsl);
  else if (steps)
    fillAxisRange(m_upper, span(lower1, false), span(upper1, true), p1, withUslLsl);
  else
    fillAxisRange(m_upper, lim1.lower, lim1.upper, p1, withUslLsl);

  // Chart 2.
  if (two) {
    setUpPanel(m_lower, axisTitle(2));
    if (staged) {
      stageLine(m_lower, ucl2, srUCL2, "UCL=", limitPen);
      stageLine(m_lower, cl2, srCL2, "CL=", centrePen);
      stageLine(m_lower, lcl2, srLCL2, "LCL=", limitPen);
    } else if (!steps) {
      limitLines(m_lower, set.chart2, srUCL2, srCL2, srLCL2);
    } else {
      stepLine(m_lower, m_r.steps.upper2, srUCL2, "UCL=", limitPen);
      stepLine(m_lower, m_r.steps.lower2, srLCL2, "LCL=", limitPen);
      spreadCentre(m_lower, srCL2);
    }
    const std::vector<double> &p2 = chart2Values();
    ChartSeries *points2 = page.addLine(m_lower, xs, QVector<double>(p2.begin(), p2.end()), pointPen, plain);
    points2->setNumberLabels();
    m_series[srPoints2] = points2;
    page.panel(m_lower)->trackedSeries = points2;
    for (int i = 0; i < k; ++i)
      if (HasChart2Violation(m_r.rules[i])) markPoint(2, i);
    if (staged)
      fillAxisRange(m_lower, stageSpan(lcl2, false), stageSpan(ucl2, true), p2, false);
    else if (steps)
      fillAxisRange(m_lower, span(m_r.steps.lower2, false), span(m_r.steps.upper2, true), p2, false);
    else
      fillAxisRange(m_lower, set.chart2.lower, set.chart2.upper, p2, false);
  }
  if (m_third >= 0) drawWithinChart(xs);
  // Limits locked on the first subgroups: a line where the judged subgroups begin.
  const LockedLimits &lock = m_r.locked;
  if (lock.source == LockedLimits::Source::Subgroups && lock.last < k)
    for (int panel : {m_upper, m_lower}) {
      if (panel < 0) continue;
      const ChartAxis &y = page.panel(panel)->yAxis();
      page.addVerticalLine(panel, lock.last - 0.5, y.minimum, y.maximum, QString(),
                           CosmeticPen(Qt::darkGray, Qt::DashLine))
          ->setTrackable(false);
    }
  if (staged) drawStageMarks();
  page.setReadoutEnabled(true);
  page.setSkipPressAfterDoubleClick(true);
  hookMouse();
}

// I-MR-R/S: the ranges (or standard deviations) within the subgroups against their own limits.
void TChartV::drawWithinChart(const QVector<double> &xs) {
  TChartPage &page = *m_page;
  const int k = int(xs.size());
  const double x1 = k - 1;
  const ChartLimits &l = m_r.between.within;
  ChartPanel *p = page.panel(m_third);
  p->yAxis().format = m_r.valueFormat;
  p->yAxis().title = axisTitle(3);
  p->xAxis().setOffsets(12, 12);
  labelPoints(m_third, k);
  const QPen limitPen = CosmeticPen(Red, Qt::DotLine, 1.5);
  const struct {
    SeriesRole role;
    double value;
    const char *label;
    QPen pen;
  } lines[] = {{srUCL3, l.upper, "UCL=", limitPen},
               {srCL3, l.centre, "CL=", CosmeticPen(Red, Qt::DashLine)},
               {srLCL3, l.lower, "LCL=", limitPen}};
  for (const auto &line : lines)
    if (IsDrawable(line.value))
      m_series[line.role] = page.addLimitLine(
          m_third, line.value, 0, x1, line.label + FormatValue(m_r.limitFormat, line.value), line.pen);
  const std::vector<double> &p3 = m_r.chart3Values();
  ChartSeries *points = page.addLine(m_third, xs, QVector<double>(p3.begin(), p3.end()),
                                     CosmeticPen(Blue, Qt::SolidLine), MarkerStyle::circle(Blue));
  points->setNumberLabels();
  m_series[srPoints3] = points;
  page.panel(m_third)->trackedSeries = points;
  for (int i = 0; i < k && i < m_r.withinRules.size(); ++i)
    if (HasChart1Violation(m_r.withinRules[i])) points->setPointMarker(i, MarkerStyle::star(Red));
  fillAxisRange(m_third, l.lower, l.upper, p3, false);
}

// A divider between stages and each stage's name at the top of its part of the upper panel.
void TChartV::drawStageMarks() {
  TChartPage &page = *m_page;
  const std::vector<StageSpan> &stages = m_r.stageCut.spans;
  const QPen divider = CosmeticPen(Qt::darkGray, Qt::DashLine);
  for (int panel : {m_upper, m_lower}) {
    if (panel < 0) continue;
    const ChartAxis &y = page.panel(panel)->yAxis();
    for (std::size_t s = 1; s < stages.size(); ++s)
      page.addVerticalLine(panel, stages[s].first - 0.5, y.minimum, y.maximum, QString(), divider)
          ->setTrackable(false);
  }
  const ChartAxis &y = page.panel(m_upper)->yAxis();
  for (const StageSpan &stage : stages)
    page.addText(ChartAnchor::at(m_upper, (stage.first + stage.last) / 2.0, y.maximum,
                                 Qt::AlignTop | Qt::AlignHCenter, QPointF(0, 2)),
                 stage.name, Qt::darkGray, page.axisFont(), false);
}

QString TChartV::axisTitle(int chart) const {
  if (chart == 3) return LangText(m_r.between.bySd ? "WithinStdDev" : "WithinRange");
  if (is(AnalysisKind::ZMR)) return LangText(chart == 2 ? "ZMovingRange" : "ZValue");
  if (is(AnalysisKind::IMRR)) return LangText(chart == 2 ? "MovingRangeOfMeans" : "MeanValue");
  if (chart == 2)
    return is(AnalysisKind::XS)    ? LangText("StdDevValue")
           : is(AnalysisKind::IMR) ? LangText("MovingRange")
                                   : LangText("RangeValue");
  return is(AnalysisKind::R)     ? LangText("RangeValue")
         : is(AnalysisKind::S)   ? LangText("StdDevValue")
         : is(AnalysisKind::IMR) ? LangText("IndividualValue")
                                 : LangText("MeanValue");
}

// The marker of point i of chart 1 or 2 from its rule result (the plain one when nothing fired).
void TChartV::markPoint(int chart, int i) {
  ChartSeries *points = m_series[chart == 2 ? srPoints2 : srPoints];
  if (!points) return;
  const QString &r = m_r.rules[i];
  if (chart == 2)
    points->setPointMarker(i, HasChart2Violation(r) ? MarkerStyle::star(Red) : MarkerStyle::circle(Blue));
  else if (HasSpecViolation(r))
    points->setPointMarker(i, MarkerStyle::diamond(Red));
  else
    points->setPointMarker(i, HasChart1Violation(r) ? MarkerStyle::star(Red) : MarkerStyle::circle(Blue));
}

void TChartV::hookMouse() {
  if (!m_page) return;
  m_hooks << connect(m_page, &TChartPage::pointTracked, this, &TChartV::onPointTracked);
  m_hooks << connect(m_page, &TChartPage::pointDoubleClicked, this, &TChartV::onPointDoubleClicked);
  m_hooks << connect(m_page, &TChartPage::titleDoubleClicked, this, &TChartV::onTitleDoubleClicked);
}

void TChartV::unhookMouse() { DropHooks(m_hooks); }

void TChartV::labelPoints(int panel, int count) {
  if (!m_r.timed()) {
    m_page->setPointNumbers(panel, count);
    return;
  }
  // Times on two lines (date over time of day), so more of them fit side by side.
  auto times = std::make_shared<const std::vector<qint64>>(m_r.times);
  const TimeLabelStyle style = m_r.timeStyle;
  m_page->setPointTexts(panel, count, [times, style](long long i) {
    if (i < 0 || std::size_t(i) >= times->size()) return QString();
    return TimestampText((*times)[std::size_t(i)], style).replace(QLatin1Char(' '), QLatin1Char('\n'));
  });
}

void TChartV::onPointTracked(int, int, int index) {
  if (m_page) m_page->setReadout(readoutText(index));
}

void TChartV::onPointDoubleClicked(int, int, int index) {
  const QString info = pointInfo(index);  // empty past the points
  if (!info.isEmpty()) ShowInfo(info);
}

void TChartV::onTitleDoubleClicked() {
  if (m_page) m_page->promptForTitle();
}
