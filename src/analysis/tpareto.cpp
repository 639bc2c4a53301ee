/*
 * Holds the rows of item names and frequencies and the threshold, and draws them as a Pareto
 * chart. Draw resets the earlier result, the total and the series pointers, prepares the page when
 * one is given, then computes a ParetoResult from the inputs. Only on success does drawChart lay
 * out a single panel, with the bars of the group totals on the left axis and the cumulative
 * percentage line on the right axis. m_bars and m_line point at the series on the current page and
 * are cleared at the start of each Draw.
 */
#include "analysis/tpareto.h"

#include <QHash>
#include <QPen>
#include <algorithm>

#include "analysis/analysispage.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "charts/tchartpage.h"

namespace {
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor BarFill(167, 176, 201);
}  // namespace

TPareto::TPareto(QObject *parent) : Analysis(parent) {}

TPareto::~TPareto() { DropHooks(m_hooks); }

// The rows pass through ParetoRequest::setRows before they are stored; ThresholdPercent is left as
// it is.
void TPareto::SetRows(QStringList names, std::vector<int> frequencies) {
  ParetoRequest request;
  request.setRows(std::move(names), std::move(frequencies));
  ItemNames = std::move(request.names);
  ItemFrequencies = std::move(request.frequencies);
}

void TPareto::setRequest(ParetoRequest request) {
  ItemNames = std::move(request.names);
  ItemFrequencies = std::move(request.frequencies);
  ThresholdPercent = request.thresholdPercent;
}

bool TPareto::Draw(TChartPage *chart, const QString &key, bool forReport, const QString &caption) {
  Q_UNUSED(forReport);
  DropHooks(m_hooks);
  // Everything from an earlier draw is cleared first, so a failed draw leaves no stale result,
  // total or series pointers.
  m_r = ParetoResult();
  FrequencyTotal = 0;
  m_bars = m_line = nullptr;
  m_page = chart;
  if (chart) {
    chart->clear();
    chart->setTitle(caption);
    chart->setTitleAlignment(Qt::AlignLeft);
    chart->setHint(key);
    m_hooks << PromptForTitleOnDoubleClick(chart, this);
  }
  m_r = ComputePareto(key, ItemNames, ItemFrequencies, ThresholdPercent);
  FrequencyTotal = m_r.total;
  // On failure, a page that was given keeps its title and hint, but no panel is added.
  if (!m_r.ok()) return false;  // the title over an empty page
  if (chart) drawChart(caption);
  return true;
}

void TPareto::drawChart(const QString &caption) {
  Q_UNUSED(caption);
  TChartPage &page = *m_page;
  page.setMargins(QMarginsF(30, 20, 30, 30));
  page.setCursorEnabled(false);
  const int panel = page.addPanel();
  ChartPanel *p = page.panel(panel);
  const int n = int(m_r.groups.size());
  p->yAxis().colour = Blue;
  p->yAxis().title = LangText("Quantity");
  // The left axis spans the frequency total, so a bar's height and the percent axis line up; with
  // a total of 200, a height of 200 sits level with 100%. The floor of 1 keeps the range from
  // collapsing when the total is 0.
  p->yAxis().setRange(0, double(std::max(FrequencyTotal, 1LL)));
  p->yAxis().setOffsets(0, 30);
  p->yAxis().format = QStringLiteral("0");
  p->y2Axis().colour = Red;
  p->y2Axis().title = LangText("Percent");
  p->y2Axis().setRange(0, 100);
  p->y2Axis().setOffsets(0, 30);
  p->y2Axis().format = QStringLiteral("0");
  // Half a step around each group; with no groups, the axis runs from -0.5 to 0.5.
  p->xAxis().setRange(-0.5, std::max(0, n - 1) + 0.5);
  p->xAxis().setOffsets(10, 10);
  p->xAxis().rotateWhenCrowded = true;

  QVector<double> xs(n), totals(n), cums(n);
  QStringList labels, cumLabels;
  for (int i = 0; i < n; ++i) {
    const Group &g = m_r.groups[std::size_t(i)];
    xs[i] = i;
    totals[i] = double(g.total);
    cums[i] = g.cumPercent;
    // Each label puts the group's own percentage on a second line, as in "A\n(42.50%)".
    labels << ParetoGroupName(g) + QStringLiteral("\n(") + FormatFloat("0.00", g.percent) +
                  QStringLiteral("%)");
    cumLabels << FormatFloat("0.00", g.cumPercent) + QStringLiteral("%");
  }
  page.setPointLabels(panel, xs, labels);
  QPen outline(Qt::black);
  outline.setCosmetic(true);
  m_bars = page.addBars(panel, xs, totals, 0.6, BarFill, outline);
  m_bars->setLabels(labels);
  m_bars->setMarks(true, Blue, false, QStringLiteral("0"));
  m_bars->setTrackable(false);
  QPen linePen(Red);
  linePen.setCosmetic(true);
  // The right axis is shown once a series uses it, so the line goes there even when empty.
  m_line = page.addLine(panel, xs, cums, linePen, MarkerStyle::square(Red, true, 2), true);
  m_line->setLabels(cumLabels);
  m_line->setMarks(true, Red, true);
  m_line->setTrackable(false);
}
