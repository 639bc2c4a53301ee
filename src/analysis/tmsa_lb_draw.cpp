// The linearity and bias chart: the regression of bias on reference with its confidence band,
// every bias, the mean bias per reference and the zero line, with the result tables beside it.
#include <QMarginsF>
#include <algorithm>
#include <cmath>

#include "analysis/analysispage.h"
#include "analysis/tmsa_lb.h"
#include "app/language.h"
#include "charts/tchartpage.h"

namespace {
// The panel and tables of a computed study.
void DrawLinearity(TChartPage &page, const LinearityStudyResult &study) {
  const LinearityResult &r = study.result;
  const std::vector<double> &references = study.input.references;

  QVector<ResultBox> boxes;
  double boxesWidth = 0;
  // The boxes are stacked down the right margin, so only the widest one matters for the margin
  // width.
  for (const MSAResultTable &t : LinearityResultTables(study)) {
    boxes << ResultBox{t.caption, Qt::blue, t.names, t.values};
    boxesWidth = std::max(boxesWidth, MeasureResultBox(boxes.last()).width());
  }
  const QList<ChartKeyEntry> legend{
      {LangText("LBRegression"), CosmeticPen(Qt::black, Qt::SolidLine, 2)},
      {LangText("LBUpperConfidence"), CosmeticPen(Qt::red, Qt::DashLine, 2)},
      {LangText("LBLowerConfidence"), CosmeticPen(Qt::red, Qt::DashLine, 2)},
      {QStringLiteral("\u25CB ") + LangText("LBBias"), Qt::NoPen},
      {QStringLiteral("\u25A0 ") + LangText("LBMeanBias"), Qt::NoPen, Qt::NoBrush, Qt::red}};
  const double keyHeight = MeasureChartKey(legend, Qt::Horizontal, page.textFont()).height();
  // The top margin holds the horizontal legend above the plot; the right margin is at least 200
  // and widens to the widest box plus 20.
  page.setMargins(QMarginsF(10, keyHeight + 16, std::max(200.0, boxesWidth + 20), 20));

  const int p = page.addPanel();
  ChartPanel *panel = page.panel(p);
  panel->yAxis().title = LangText("LBBias");
  QString fmt = "0.";
  fmt += QString(study.decimals, '0');
  // The format has one zero per decimal; 2 decimals give "0.00", and zero or negative decimals
  // give "0".
  if (study.decimals <= 0) fmt = "0";
  panel->yAxis().format = fmt;

  const QVector<double> xs(r.x.begin(), r.x.end());
  QStringList refLabels;
  // References are labelled as whole numbers; 12.4 reads "12".
  for (double x : r.x) refLabels << QString::asprintf("%.0f", x);
  page.addLine(p, xs, QVector<double>(r.fitted.begin(), r.fitted.end()),
               CosmeticPen(Qt::black, Qt::SolidLine))
      ->setLabels(refLabels);
  // The confidence lines are drawn but not trackable, so the cursor reports only the regression
  // line and the points.
  page.addLine(p, xs, QVector<double>(r.upper.begin(), r.upper.end()), CosmeticPen(Qt::red, Qt::DashLine))
      ->setTrackable(false);
  page.addLine(p, xs, QVector<double>(r.lower.begin(), r.lower.end()), CosmeticPen(Qt::red, Qt::DashLine))
      ->setTrackable(false);
  ChartSeries *biases = page.addPoints(p, xs, QVector<double>(r.y.begin(), r.y.end()),
                                       MarkerStyle::circle(Qt::black, false, 4));
  biases->setThinDenseMarkers(false);
  biases->setHoverLabels(true);
  const QVector<double> refs(references.begin(), references.end());
  // One mean-bias square per reference, placed at the reference value itself.
  page.addPoints(p, refs, QVector<double>(r.meanBias.begin(), r.meanBias.end()),
                 MarkerStyle::square(Qt::red, true, 4))
      ->setThinDenseMarkers(false);
  // The zero line spans only from the first reference to the last one.
  page.addLine(p, refs, QVector<double>(refs.size(), 0.0), CosmeticPen(Qt::blue, Qt::DotLine))
      ->setTrackable(false);
  QStringList refTexts;
  for (double x : references) refTexts << QString::asprintf("%.0f", x);
  page.setPointLabels(p, refs, refTexts);
  // The first and last references carry markers and labels: keep them clear of the frame.
  if (!xs.isEmpty()) {
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    // The axis is padded by 6% of the span; for a single reference value of 50, the padding is
    // max(1, 5) = 5, giving 45 to 55.
    const double pad = *hi > *lo ? (*hi - *lo) * 0.06 : std::max(1.0, std::fabs(*lo) * 0.1);
    panel->xAxis().setRange(*lo - pad, *hi + pad);
  }

  page.addKey(ChartAnchor::plot(p, Qt::AlignTop | Qt::AlignLeft, {0, -8}, Qt::AlignBottom | Qt::AlignLeft),
              legend, Qt::Horizontal);
  double y = 0;
  for (const ResultBox &b : boxes) {
    page.addResultBox(
        ChartAnchor::plot(p, Qt::AlignTop | Qt::AlignRight, {10, y}, Qt::AlignTop | Qt::AlignLeft), b);
    // Each next box starts 20 below the previous one.
    y += MeasureResultBox(b).height() + 20;
  }
}
}  // namespace

bool TMSA_LB::Draw(TChartPage *chart, const QString &key, const QString &title) {
  DropHooks(m_hooks);
  m_page = chart;
  // Compute runs only for the key MAS_LB, because && stops at a wrong key, and it recomputes on
  // every draw.
  const bool ok = key == QLatin1String("MAS_LB") && Compute();
  if (!chart) return ok;
  StartGraphPage(*chart, key, title);
  chart->setCursorEnabled(false);
  // The page is titled before this return, so a failed fit still shows its title.
  if (!ok) return false;
  m_hooks << PromptForTitleOnDoubleClick(chart, this);
  DrawLinearity(*chart, m_study);
  return true;
}
