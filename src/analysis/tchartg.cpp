#include "analysis/tchartg.h"

#include <QHash>
#include <QPen>

#include "analysis/analysispage.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "charts/seriescolours.h"
#include "charts/tchartpage.h"

namespace {
const QColor BarFill(167, 176, 201);
}  // namespace

TChartG::TChartG(QObject *parent) : Analysis(parent) {}

TChartG::~TChartG() { DropHooks(m_hooks); }

void TChartG::SetTexts(const QStringList &texts) {
  m_request.texts = texts;
  m_r = CountTextCategories(texts);  // the categories are known before a draw
}

bool TChartG::Draw(TChartPage *chart, const QString &key, const QString &caption) {
  DropHooks(m_hooks);
  m_series = nullptr;
  m_page = chart;
  if (chart) {
    StartGraphPage(*chart, key, caption);
    chart->setCursorEnabled(false);
    m_hooks << PromptForTitleOnDoubleClick(chart, this);
  }
  m_r = ComputeTextGraph(key, m_request);
  if (!m_r.ok()) return false;
  if (!chart) return true;
  const int panel = chart->addPanel();
  ChartPanel *p = chart->panel(panel);
  const int n = int(m_r.categories.size());
  QVector<double> xs(n), ys(n);
  for (int i = 0; i < n; ++i) {
    xs[i] = i;
    ys[i] = m_r.counts[std::size_t(i)];
  }
  if (key == QLatin1String("Bar")) {
    // The baseline one pixel below the frame: the bars' bottom edges merge with the axis.
    p->yAxis().setOffsets(-1, 5);
    p->yAxis().format = QStringLiteral("0");
    p->xAxis().setRange(-0.5, n - 0.5);
    p->xAxis().setOffsets(5, 5);
    chart->setPointLabels(panel, xs, m_r.categories);
    QPen outline(Qt::black);
    outline.setCosmetic(true);
    m_series = chart->addBars(panel, xs, ys, 0.6, BarFill, outline);
  } else {
    // A pie has no scale: the frame stays, the axes would only add ticks of a meaningless 0-1.
    p->xAxis().visible = false;
    p->yAxis().visible = false;
    QList<QColor> colours;
    for (int i = 0; i < SeriesColourCount; ++i) colours << SeriesColour(i).lighter(150);
    colours.front() = BarFill;
    m_series = chart->addPie(panel, m_r.categories, ys, colours);
  }
  m_series->setLabels(m_r.categories);
  return true;
}

QVector<QStringList> BuildResultTable(const TChartG &chart) { return TextGraphResultTable(chart.result()); }
