// The six-panel GRR chart: the study's Xbar and R charts, the components of variation, the
// appraiser-by-sample means, and the readings by appraiser and by sample, with the three result
// tables under the panels.
#include <QMarginsF>
#include <algorithm>

#include "analysis/analysispage.h"
#include "analysis/tmsa.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "charts/seriescolours.h"
#include "charts/tchartpage.h"

namespace {
// Percent extents of the six panels (x, y from the top, width, height).
const QRectF XBarExtent(0, 77, 38, 23), RExtent(0, 42, 38, 23), VariationExtent(0, 7, 38, 23);
const QRectF TesterSampleExtent(62, 77, 38, 23), ByTesterExtent(62, 42, 38, 23),
    BySampleExtent(62, 7, 38, 23);

// Fixes the axis to the data padded by a sixth of its spread on both sides.
void PadRange(ChartAxis &axis, double lo, double hi) {
  // An undrawable end leaves the axis with the range it already had.
  if (!IsDrawable(lo) || !IsDrawable(hi)) return;
  // The padding is a sixth of the spread; for example, lo 4 and hi 10 give d 1 and a range of 3 to
  // 11.
  double d = (hi - lo) / 6;
  // A flat range still gets padding: lo = hi = 10 gives 0.5, and lo = hi = 0 falls back to 1e-6 so
  // that the range never collapses to a single point.
  if (d <= 0) d = std::max(std::abs(hi) * 0.05, 1e-6);
  axis.setRange(lo - d, hi + d);
}

void Extend(double v, double &lo, double &hi) {
  if (!IsDrawable(v)) return;
  lo = std::min(lo, v);
  hi = std::max(hi, v);
}

QString Rounded2(double v) { return IsDrawable(v) ? FormatFloat("0.00", v) : QString(); }

// The panels and tables of a computed study.
void DrawGRR(TChartPage &page, const GRRStudyResult &study, const QColor &contributionColour,
             const QColor &studyVarColour) {
  const GRRResult &r = study.range;
  const GRRData &data = study.data;
  const int T = study.testers, n = study.samples, k = study.trials;
  const QString fmt = study.numberFormat();
  // The tables sit side by side under the panels, so their widths add up while the tallest one
  // sets the height used for the bottom margin.
  const QVector<MSAResultTable> tables = GRRResultTables(study);
  double tablesWidth = 0, tablesHeight = 0;
  QVector<ResultBox> boxes;
  for (const MSAResultTable &t : tables) {
    const ResultBox box{t.caption, Qt::blue, t.names, t.values};
    const QSizeF s = MeasureResultBox(box);
    tablesWidth += s.width();
    tablesHeight = std::max(tablesHeight, s.height());
    boxes << box;
  }
  // The appraiser key sits in the right margin.
  QList<ChartKeyEntry> testers;
  for (int t = 0; t < T; ++t)
    testers << ChartKeyEntry{QString::asprintf("%s %d", qPrintable(LangText("Tester")), t + 1),
                             CosmeticPen(SeriesColour(t), Qt::SolidLine, 2)};
  const double keyWidth = MeasureChartKey(testers, Qt::Vertical, page.textFont()).width();
  // The right margin is at least 90 and widens to fit the appraiser key; the bottom margin holds
  // the tables plus 30.
  page.setMargins(QMarginsF(10, 10, std::max(90.0, keyWidth + 20), tablesHeight + 30));

  const int pX = page.addPanel(XBarExtent), pR = page.addPanel(RExtent), pV = page.addPanel(VariationExtent);
  const int pTS = page.addPanel(TesterSampleExtent), pT = page.addPanel(ByTesterExtent),
            pS = page.addPanel(BySampleExtent);
  const struct {
    int panel;
    const char *title;
  } titles[] = {{pX, "GRRXChartTitle"}, {pR, "GRRRChartTitle"}, {pV, "GRRVariationChartTitle"},
                {pTS, "GRRTSXTitle"},   {pT, "GRRTXTitle"},     {pS, "GRRSXTitle"}};
  for (const auto &t : titles) {
    page.panel(t.panel)->title = LangText(QString::fromLatin1(t.title));
    page.panel(t.panel)->yAxis().format = fmt;
  }

  const QPen red = CosmeticPen(Qt::red, Qt::SolidLine);
  const QPen redDot = CosmeticPen(Qt::red, Qt::DotLine), redDash = CosmeticPen(Qt::red, Qt::DashLine);
  // Appraisers are laid end to end along x; with 3 appraisers and 5 samples, x runs from 0 to 14.
  const double xEnd = T * n - 1;
  QVector<double> seqX;
  QStringList seqLabels;
  for (int t = 0; t < T; ++t)
    for (int j = 0; j < n; ++j) {
      // Sample j of appraiser t sits at t*n + j, and its label restarts at 1 for each appraiser.
      seqX << t * n + j;
      seqLabels << QString::number(j + 1);
    }

  // Xbar and R charts: limits, then one series per appraiser over its own stretch of x.
  auto limitsAndTesters = [&](int panel, const ChartLimits &l,
                              const std::vector<std::vector<double>> &cells) {
    page.addLimitLine(panel, l.upper, 0, xEnd, "UCL=" + FormatValue(fmt, l.upper), redDot);
    page.addLimitLine(panel, l.centre, 0, xEnd, "CL=" + FormatValue(fmt, l.centre), redDash);
    page.addLimitLine(panel, l.lower, 0, xEnd, "LCL=" + FormatValue(fmt, l.lower), redDot);
    // The y range starts from the control limits; an undrawable limit falls back to the centre
    // line before the points widen the range.
    double lo = l.lower, hi = l.upper;
    if (!IsDrawable(lo)) lo = l.centre;
    if (!IsDrawable(hi)) hi = l.centre;
    for (int t = 0; t < T; ++t) {
      QVector<double> xs(n), ys(n);
      QStringList labels;
      for (int j = 0; j < n; ++j) {
        xs[j] = t * n + j;
        ys[j] = cells[t][j];
        labels << QString::number(j + 1);
        Extend(ys[j], lo, hi);
      }
      ChartSeries *s = page.addLine(panel, xs, ys, CosmeticPen(SeriesColour(t), Qt::SolidLine),
                                    MarkerStyle::circle(SeriesColour(t), true, 3));
      s->setLabels(labels);
    }
    PadRange(page.panel(panel)->yAxis(), lo, hi);
    // At least 0 to 1, so that a single point still gets a usable axis.
    page.panel(panel)->xAxis().setRange(0, std::max(1.0, xEnd));
    page.setPointLabels(panel, seqX, seqLabels);
    // The padded-from range is returned so that the appraiser-by-sample panel can use the Xbar
    // chart's scale; the R chart's range is not used.
    return std::make_pair(lo, hi);
  };
  const auto xRange = limitsAndTesters(pX, r.xLimits, r.cellMeans);
  limitsAndTesters(pR, r.rLimits, r.cellRanges);
  Q_UNUSED(red);

  // Components of variation: contribution and study variation side by side at 1..4.
  QVector<double> contribution{Rounded2(r.rrp2).toDouble(), Rounded2(r.evp2).toDouble(),
                               Rounded2(r.avp2).toDouble(), Rounded2(r.pvp2).toDouble()};
  QVector<double> studyVar{Rounded2(r.rrp).toDouble(), Rounded2(r.evp).toDouble(), Rounded2(r.avp).toDouble(),
                           Rounded2(r.pvp).toDouble()};
  // When this is false, both sets of bars are drawn as MissingValue and the four label positions
  // still stay.
  bool percentages = IsDrawable(r.rrp);  // TV = 0 leaves them undefined: empty bars
  if (study.anovaShown()) {
    // The bars show the chosen method's components.
    const GRRAnovaResult &a = study.anova;
    // The ANOVA components are taken in the same order as the labels: GRR, repeatability,
    // reproducibility, part.
    const VarianceComponent *c[4] = {&a.grr, &a.repeatability, &a.reproducibility, &a.part};
    for (int i = 0; i < 4; ++i) {
      contribution[i] = Rounded2(c[i]->pctContribution).toDouble();
      studyVar[i] = Rounded2(c[i]->pctStudyVar).toDouble();
    }
    percentages = IsDrawable(study.anova.grr.pctStudyVar);
  }
  QStringList barLabels{"R&Rp(%)", "EVp(%)", "AVp(%)", "PVp(%)"};
  if (study.type3) {
    // No appraisers: no reproducibility bar.
    contribution.remove(2);
    studyVar.remove(2);
    barLabels.removeAt(2);
  }
  const int bars = int(barLabels.size());
  QVector<double> left, right, centres;
  // Each label position holds a pair of bars 0.34 wide centred 0.18 either side of it; at i = 1
  // they sit at 0.82 and 1.18, with a 0.02 gap between them.
  for (int i = 1; i <= bars; ++i) {
    left << i - 0.18;
    right << i + 0.18;
    centres << i;
  }
  page.addBars(pV, left, percentages ? contribution : QVector<double>(bars, MissingValue), 0.34,
               QBrush(contributionColour));
  page.addBars(pV, right, percentages ? studyVar : QVector<double>(bars, MissingValue), 0.34,
               QBrush(studyVarColour));
  ChartPanel *v = page.panel(pV);
  v->yAxis().format = QStringLiteral("0");  // whole percentages
  v->yAxis().setRange(0, 130);              // room above 100 % for the key
  // Leaves 0.6 of space beyond the outer bar centres; four bars give 0.4 to 4.6.
  v->xAxis().setRange(0.4, bars + 0.6);
  page.setPointLabels(pV, centres, barLabels);
  page.addKey(ChartAnchor::plot(pV, Qt::AlignTop | Qt::AlignRight, {-4, 4}),
              {ChartKeyEntry{LangText("Contribution"), Qt::NoPen, QBrush(contributionColour)},
               ChartKeyEntry{LangText("StudyVar"), Qt::NoPen, QBrush(studyVarColour)}},
              Qt::Horizontal);

  // Appraiser x sample: each appraiser's sample means over the same x, on the Xbar chart's scale.
  QVector<double> sampleX(n);
  QStringList sampleLabels;
  for (int j = 0; j < n; ++j) {
    sampleX[j] = j;
    sampleLabels << QString::number(j + 1);
  }
  for (int t = 0; t < T; ++t) {
    QVector<double> ys(n);
    // The cell means are the same values as the Xbar chart's points, here overlaid on a shared x
    // of sample indexes.
    for (int j = 0; j < n; ++j) ys[j] = r.cellMeans[t][j];
    ChartSeries *s = page.addLine(pTS, sampleX, ys, CosmeticPen(SeriesColour(t), Qt::SolidLine),
                                  MarkerStyle::circle(SeriesColour(t), true, 3));
    s->setLabels(sampleLabels);
  }
  // Padding the Xbar chart's range puts this panel on the same vertical scale.
  PadRange(page.panel(pTS)->yAxis(), xRange.first, xRange.second);
  // Half a step on each side keeps the first and last samples clear of the frame.
  page.panel(pTS)->xAxis().setRange(-0.5, n - 0.5);
  page.setPointLabels(pTS, sampleX, sampleLabels);

  // Readings by appraiser and by sample, with the averages as black lines.
  QVector<double> testerX(T), testerAvg(T), sampleAvg(n, 0);
  QStringList testerLabels;
  for (int t = 0; t < T; ++t) {
    QVector<double> xs, ys;
    double sum = 0;
    for (int j = 0; j < n; ++j)
      for (int q = 0; q < k; ++q) {
        // Every reading of appraiser t shares x = t, so all n*k readings stack in one column.
        xs << t;
        ys << data[t][j][q];
        sum += data[t][j][q];
      }
    page.addPoints(pT, xs, ys, MarkerStyle::circle(SeriesColour(t), false, 3))->setThinDenseMarkers(false);
    testerX[t] = t;
    // The average is taken over all n*k readings of the appraiser.
    testerAvg[t] = sum / (n * k);
    testerLabels << QString::number(t + 1);
  }
  page.addLine(pT, testerX, testerAvg, CosmeticPen(Qt::black, Qt::SolidLine))->setLabels(testerLabels);
  page.panel(pT)->xAxis().setRange(-0.5, T - 0.5);
  page.setPointLabels(pT, testerX, testerLabels);
  for (int t = 0; t < T; ++t) {
    QVector<double> xs, ys;
    for (int j = 0; j < n; ++j)
      for (int q = 0; q < k; ++q) {
        xs << j;
        ys << data[t][j][q];
        // Sums each sample across every appraiser and trial; the division by T*k below turns the
        // sums into sample averages.
        sampleAvg[j] += data[t][j][q];
      }
    page.addPoints(pS, xs, ys, MarkerStyle::circle(SeriesColour(t), true, 3))->setThinDenseMarkers(false);
  }
  for (double &a : sampleAvg) a /= T * k;
  page.addLine(pS, sampleX, sampleAvg, CosmeticPen(Qt::black, Qt::SolidLine))->setLabels(sampleLabels);
  page.panel(pS)->xAxis().setRange(-0.5, n - 0.5);
  page.setPointLabels(pS, sampleX, sampleLabels);

  // Appraiser key beside the by-sample panel.
  page.addKey(ChartAnchor::plot(pS, Qt::AlignTop | Qt::AlignRight, {8, 0}, Qt::AlignTop | Qt::AlignLeft),
              testers);

  // Result tables side by side, centred under the panels.
  const double gap = 10;
  // Starts half the row's width to the left of centre; for widths 100, 120 and 80 with gaps of 10,
  // the boxes start at -160, -50 and 80.
  double x = -(tablesWidth + gap * (boxes.size() - 1)) / 2;
  for (const ResultBox &b : boxes) {
    page.addResultBox(
        ChartAnchor::plotArea(Qt::AlignBottom | Qt::AlignHCenter, {x, 30}, Qt::AlignTop | Qt::AlignLeft), b);
    x += MeasureResultBox(b).width() + gap;
  }
}
}  // namespace

bool TMSA::Draw(TChartPage *chart, const QString &key, const QString &title) {
  // Old hooks are dropped before a possible early return, so that a page from an earlier draw no
  // longer reaches this object.
  DropHooks(m_hooks);
  m_page = chart;
  // With no page, only the state of the last computation is reported; nothing is recomputed.
  if (!chart) return m_study.ok();
  StartGraphPage(*chart, key, title);
  chart->setCursorEnabled(false);
  // The page has its title before this test, so a wrong key or a failed study leaves a titled,
  // empty page.
  if ((key != QLatin1String("GRR") && key != QLatin1String("Type3")) || !m_study.ok()) return false;
  m_hooks << PromptForTitleOnDoubleClick(chart, this);
  // Goes through study() so that the chart follows the current UseAnova and Actuals.
  DrawGRR(*chart, study(), ContributionColour, StudyVarColour);
  return true;
}
