#include "analysis/type1draw.h"

#include <QMarginsF>
#include <algorithm>

#include "analysis/analysispage.h"
#include "app/language.h"
#include "charts/resultbox.h"
#include "charts/tchartpage.h"

bool DrawType1(TChartPage &page, const Type1StudyResult &study, const QString &title) {
  const std::vector<double> &x = study.readings;
  const Type1Settings &st = study.settings;
  const Type1Result &r = study.result;
  StartGraphPage(page, QStringLiteral("Type1"), title);
  page.setCursorEnabled(false);
  if (!r.ok) return false;
  const MSAResultTable table = Type1ResultTable(st, r);
  const ResultBox box{table.caption, Qt::blue, table.names, table.values};
  const QList<ChartKeyEntry> legend{
      {LangText("Type1Reference"), CosmeticPen(QColor(0, 140, 0), Qt::SolidLine, 2)},
      {QStringLiteral("%1 \u00B1 %2 % T").arg(LangText("Type1Reference")).arg(st.percent / 2),
       CosmeticPen(Qt::red, Qt::DashLine, 2)},
      {LangText("MeanValue"), CosmeticPen(Qt::blue, Qt::DotLine, 2)}};
  const double keyHeight = MeasureChartKey(legend, Qt::Horizontal, page.textFont()).height();
  page.setMargins(QMarginsF(10, keyHeight + 16, std::max(200.0, MeasureResultBox(box).width() + 20), 20));
  const int p = page.addPanel();
  ChartPanel *panel = page.panel(p);
  panel->yAxis().title = LangText("Type1Reading");
  QVector<double> xs, ys(x.begin(), x.end());
  QStringList numbers;
  for (int i = 0; i < int(x.size()); ++i) {
    xs << i + 1;
    numbers << QString::number(i + 1);
  }
  const int n = int(x.size());
  auto flat = [&](double v) { return QVector<double>(n, v); };
  page.addLine(p, xs, flat(r.upper), CosmeticPen(Qt::red, Qt::DashLine))->setTrackable(false);
  page.addLine(p, xs, flat(r.lower), CosmeticPen(Qt::red, Qt::DashLine))->setTrackable(false);
  page.addLine(p, xs, flat(st.reference), CosmeticPen(QColor(0, 140, 0), Qt::SolidLine))->setTrackable(false);
  page.addLine(p, xs, flat(r.mean), CosmeticPen(Qt::blue, Qt::DotLine))->setTrackable(false);
  page.addLine(p, xs, ys, CosmeticPen(Qt::black, Qt::SolidLine));
  ChartSeries *points = page.addPoints(p, xs, ys, MarkerStyle::circle(Qt::black, true, 3));
  points->setThinDenseMarkers(false);
  points->setHoverLabels(true);
  // The x axis counts readings: whole numbers only, thinned when crowded.
  page.setPointLabels(p, xs, numbers);
  page.addKey(ChartAnchor::plot(p, Qt::AlignTop | Qt::AlignLeft, {0, -8}, Qt::AlignBottom | Qt::AlignLeft),
              legend, Qt::Horizontal);
  page.addResultBox(
      ChartAnchor::plot(p, Qt::AlignTop | Qt::AlignRight, {10, 0}, Qt::AlignTop | Qt::AlignLeft), box);
  return true;
}
