#include "analysis/tchartn.h"

#include <QPen>

#include "analysis/analysispage.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "charts/tchartpage.h"

namespace {
const QColor Blue(0, 0, 255);
const QColor AreaFill(167, 176, 201);
}  // namespace

TChartN::TChartN(QObject *parent) : Analysis(parent) {}

TChartN::~TChartN() { DropHooks(m_hooks); }

void TChartN::SetValues(const std::vector<double> &values) {
  m_request.values = values;
  m_request.decimals = Decimals;
  m_format = DecimalPattern(Decimals);
}

void TChartN::setRequest(ValueGraphRequest request) {
  Decimals = request.decimals;
  m_format = DecimalPattern(Decimals);
  m_request = std::move(request);
}

bool TChartN::Draw(TChartPage *chart, const QString &key, const QString &caption) {
  DropHooks(m_hooks);
  m_series = nullptr;
  m_page = chart;
  if (chart) {
    StartGraphPage(*chart, key, caption);
    chart->setCursorEnabled(false);
    m_hooks << PromptForTitleOnDoubleClick(chart, this);
  }
  m_r = ComputeValueGraph(key, m_request);
  if (!m_r.ok()) return false;
  if (!chart) return true;
  const int panel = chart->addPanel();
  ChartPanel *p = chart->panel(panel);
  p->yAxis().format = m_r.format;
  const int n = int(m_r.values.size());
  QVector<double> xs(n), ys(n);
  QStringList labels;
  labels.reserve(n);
  for (int i = 0; i < n; ++i) {
    xs[i] = i + 1;
    ys[i] = m_r.values[std::size_t(i)];
    labels << QString::number(i + 1);
  }
  chart->setPointLabels(panel, xs, labels);
  const MarkerStyle circle = MarkerStyle::circle(Blue, true, 3);
  QPen pen(Blue);
  pen.setCosmetic(true);
  if (key == QLatin1String("Area")) {
    p->yAxis().setOffsets(0, 0);
    p->yAxis().autoPadding = 0;
    p->xAxis().setOffsets(0, 5);
    m_series = chart->addArea(panel, xs, ys, AreaFill, Qt::NoPen);
  } else {
    p->xAxis().setOffsets(5, 5);
    p->yAxis().setOffsets(5, 5);
    m_series = key == QLatin1String("Point") ? chart->addPoints(panel, xs, ys, circle)
                                             : chart->addLine(panel, xs, ys, pen, circle);
  }
  m_series->setLabels(labels);
  return true;
}

QVector<QStringList> BuildResultTable(const TChartN &chart) { return ValueGraphResultTable(chart.result()); }
