#include "analysis/tcorrelation.h"

#include <QPen>
#include <algorithm>
#include <cmath>

#include "analysis/analysiskind.h"
#include "analysis/analysispage.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "charts/tchartpage.h"

namespace {
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
}  // namespace

TCorrelation::TCorrelation(QObject *parent) : Analysis(parent) {
  m_caption = LangText("Statistics");
  m_names = CorrelationStatisticsNames(m_r);
}

TCorrelation::~TCorrelation() { DropHooks(m_hooks); }

void TCorrelation::SetXDecimals(int d) { m_xFormat = DecimalPattern(d); }
void TCorrelation::SetYDecimals(int d) { m_yFormat = DecimalPattern(d); }

void TCorrelation::setRequest(CorrelationRequest request) {
  XName = request.xName;
  YName = request.yName;
  XValues = std::move(request.x);
  YValues = std::move(request.y);
  SetXDecimals(request.xDecimals);
  SetYDecimals(request.yDecimals);
}

bool TCorrelation::Draw(TChartPage *chart, const QString &key, const QString &caption) {
  DropHooks(m_hooks);
  m_page = chart;
  if (chart) {
    StartGraphPage(*chart, key, caption);
    if (key == DrawKeyFor(int(AnalysisKind::Correlation)))
      m_hooks << PromptForTitleOnDoubleClick(chart, this);
  }
  m_r = ComputeCorrelation(key, XValues, YValues, m_xFormat, m_yFormat);
  XMean = m_r.xMean;
  YMean = m_r.yMean;
  R = m_r.r;
  m_names = CorrelationStatisticsNames(m_r);
  m_values = CorrelationStatisticsValues(m_r);
  if (!m_r.ok()) return false;
  if (chart) drawChart(caption);
  return true;
}

void TCorrelation::drawChart(const QString &caption) {
  Q_UNUSED(caption);
  TChartPage &page = *m_page;
  page.setCursorEnabled(false);
  const ResultBox box{m_caption, Blue, m_names, m_values};
  const QSizeF room = MeasureResultBox(box);
  page.setMargins(QMarginsF(25, 10, room.width() + 20, 30));
  const int panel = page.addPanel();
  ChartPanel *p = page.panel(panel);
  p->yAxis().format = m_yFormat;
  p->xAxis().format = m_xFormat;
  p->yAxis().title = YName;
  p->xAxis().title = XName;
  p->yAxis().titleColour = Blue;
  p->xAxis().titleColour = Blue;

  const int n = m_r.n;
  QVector<double> xs(n), ys(n);
  for (int i = 0; i < n; ++i) {
    xs[i] = m_r.x[std::size_t(i)];
    ys[i] = m_r.y[std::size_t(i)];
  }
  ChartSeries *points = page.addPoints(panel, xs, ys, MarkerStyle::square(Red, true, 2));
  points->setThinDenseMarkers(false);
  points->setHoverLabels(true);
  if (IsValidValue(m_r.slope)) {
    const auto [lo, hi] = std::minmax_element(m_r.x.begin(), m_r.x.begin() + n);
    QVector<double> lx(11), ly(11);
    QStringList labels;
    for (int j = 0; j <= 10; ++j) {
      lx[j] = *lo + j * (*hi - *lo) / 10;
      ly[j] = m_r.slope * lx[j] + m_r.intercept;
      labels << FormatFloat(m_xFormat, lx[j]);
    }
    QPen pen(Blue);
    pen.setCosmetic(true);
    ChartSeries *line = page.addLine(panel, lx, ly, pen);
    line->setLabels(labels);
    line->setTrackable(false);
  }
  page.addResultBox(
      ChartAnchor::plot(panel, Qt::AlignTop | Qt::AlignRight, {10, 0}, Qt::AlignTop | Qt::AlignLeft), box);
}
