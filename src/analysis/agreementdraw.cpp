#include "analysis/agreementdraw.h"

#include <QMarginsF>

#include "analysis/analysispage.h"
#include "app/language.h"
#include "charts/chartkey.h"
#include "charts/tchartpage.h"

bool DrawAgreement(TChartPage &page, const AgreementStudyResult &study, const QString &title) {
  const AgreementResult &r = study.result;
  const QStringList &appraisers = study.appraisers;
  StartGraphPage(page, QStringLiteral("Agreement"), title);
  page.setCursorEnabled(false);
  if (!r.ok) return false;
  const QColor within(0, 0, 200), standard(200, 0, 0);
  QList<ChartKeyEntry> legend{
      {QStringLiteral("\u25CF ") + LangText("AgreementWithin"), CosmeticPen(within, Qt::SolidLine, 2)}};
  if (r.hasStandard)
    legend << ChartKeyEntry{QStringLiteral("\u25A0 ") + LangText("AgreementVsStandard"),
                            CosmeticPen(standard, Qt::SolidLine, 2)};
  const double keyHeight = MeasureChartKey(legend, Qt::Horizontal, page.textFont()).height();
  page.setMargins(QMarginsF(10, keyHeight + 16, 20, 20));
  const int p = page.addPanel();
  ChartPanel *panel = page.panel(p);
  panel->yAxis().title = LangText("AgreementPercent");
  panel->yAxis().setRange(0, 100);
  panel->xAxis().setRange(0.5, appraisers.size() + 0.5);
  // Each set of shares drawn a little to one side of its appraiser so both intervals show.
  auto draw = [&](const std::vector<AgreementShare> &shares, double shift, const QColor &colour,
                  bool square) {
    QVector<double> xs, ys;
    for (int i = 0; i < int(shares.size()); ++i) {
      const AgreementShare &s = shares[i];
      if (!IsValidValue(s.percent)) continue;
      const double x = i + 1 + shift;
      page.addLine(p, {x, x}, {s.lower, s.upper}, CosmeticPen(colour, Qt::SolidLine, 2))->setTrackable(false);
      page.addLine(p, {x - 0.05, x + 0.05}, {s.lower, s.lower}, CosmeticPen(colour, Qt::SolidLine))
          ->setTrackable(false);
      page.addLine(p, {x - 0.05, x + 0.05}, {s.upper, s.upper}, CosmeticPen(colour, Qt::SolidLine))
          ->setTrackable(false);
      xs << x;
      ys << s.percent;
    }
    ChartSeries *pts = page.addPoints(
        p, xs, ys, square ? MarkerStyle::square(colour, true, 5) : MarkerStyle::circle(colour, true, 5));
    pts->setThinDenseMarkers(false);
    pts->setHoverLabels(true);
  };
  draw(r.withinAppraiser, r.hasStandard ? -0.12 : 0, within, false);
  if (r.hasStandard) draw(r.vsStandard, 0.12, standard, true);
  QVector<double> centres;
  for (int i = 0; i < appraisers.size(); ++i) centres << i + 1;
  page.setPointLabels(p, centres, appraisers);
  page.addKey(ChartAnchor::plot(p, Qt::AlignTop | Qt::AlignLeft, {0, -8}, Qt::AlignBottom | Qt::AlignLeft),
              legend, Qt::Horizontal);
  return true;
}
