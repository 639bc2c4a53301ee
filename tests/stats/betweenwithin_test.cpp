// I-MR-R/S (between/within) on the piston-ring diameters of D. C. Montgomery, Introduction to
// Statistical Quality Control (phase I, 25 samples of 5, Table 6.3): the printed X-double-bar 74.00118
// and R-bar 0.02276 are the book's. The book draws no between/within chart, so the figures below it
// (moving ranges of the means, the limits and the three sigmas) were computed independently in
// plain Python (double precision) from the definitions: MR-bar of consecutive means, limits
// X-double-bar +/- 2.659 MR-bar and 3.267 MR-bar, sigma within R-bar / d2(5) = R-bar / 2.326 (S-bar /
// c4(5) = S-bar / 0.94), sigma_b^2 = (MR-bar / 1.128)^2 - sigma_w^2 / 5 floored at 0.
#include "stats/betweenwithin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>

#include "../common/englishtexts.h"
#include "compute/variablesexplain.h"
#include "compute/variablesjson.h"
#include "compute/variablesresult.h"

namespace {
std::vector<double> PistonRings() {
  QFile f(QStringLiteral(VAROMET_TEST_DATA "/pistonrings-phase1.csv"));
  std::vector<double> out;
  if (!f.open(QIODevice::ReadOnly)) return out;
  f.readLine();
  while (!f.atEnd()) out.push_back(QString::fromUtf8(f.readLine()).section(',', 0, 0).toDouble());
  return out;
}
}  // namespace

TEST(BetweenWithin, PistonRingsWithRangesOrStandardDeviations) {
  EnglishTexts english;
  const struct {
    int bySd;
    double spread, within, between, total, withinUcl;
  } cases[] = {
      {0, 0.022760000000000103, 0.009785038693035297, 0.003494177970868109, 0.010390200282780784, 0.04811464},
      {1, 0.009240036602285536, 0.009829826172644187, 0.003468945029841122, 0.010423965761861467,
       0.019302436462174485},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bySd);
    AnalysisRequest q;
    q.kind = int(AnalysisKind::IMRR);
    q.subgroupSize = 5;
    q.values = PistonRings();
    q.rules = QStringLiteral("R1-1-3,R2-9");
    q.withinBySd = c.bySd;
    const VariablesResult r = ComputeVariables(q);
    ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
    const BetweenWithin &b = r.between;
    EXPECT_NEAR(b.grandMean, 74.00118, 5e-6);  // printed
    if (c.bySd == 0) {
      EXPECT_NEAR(b.spreadBar, 0.02276, 5e-6);  // printed
    }
    EXPECT_NEAR(b.mrBar, 0.006316666666670301, 1e-12);
    EXPECT_NEAR(b.spreadBar, c.spread, 1e-12);
    EXPECT_NEAR(b.individuals.upper, 74.01797201666668, 1e-9);
    EXPECT_NEAR(b.individuals.lower, 73.98437998333333, 1e-9);
    EXPECT_NEAR(b.movingRange.upper, 0.020636550000011872, 1e-12);
    EXPECT_NEAR(b.within.upper, c.withinUcl, 1e-9);
    EXPECT_NEAR(b.sigmaMeans, 0.00559988179669353, 1e-12);
    EXPECT_NEAR(b.sigmaWithin, c.within, 1e-12);
    EXPECT_NEAR(b.sigmaBetween, c.between, 1e-12);
    EXPECT_NEAR(b.sigmaTotal, c.total, 1e-12);
    EXPECT_FALSE(b.betweenFloored);
    // The IMR set the chart pair draws is the between one; the second chart plots the means' MR.
    EXPECT_EQ(r.stats.limitsFor(r.key).chart1.upper, b.individuals.upper);
    EXPECT_TRUE(IsValidValue(r.chart2Values()[1]));
    EXPECT_NEAR(r.chart2Values()[1], 0.0096, 1e-9);
    EXPECT_FALSE(IsValidValue(r.chart2Values()[0]));
    // No point of this in-control set signals on any of the three charts.
    for (int i = 0; i < r.subgroupCount(); ++i) {
      EXPECT_TRUE(r.rules[i].isEmpty()) << i << r.rules[i].toStdString();
      EXPECT_TRUE(r.withinRules[i].isEmpty()) << i << r.withinRules[i].toStdString();
    }
    const QJsonObject bw = VariablesSummaryJson(r)["between_within"].toObject();
    EXPECT_EQ(bw["within_chart"].toString(), c.bySd ? "S" : "R");
    EXPECT_NEAR(bw["sigma_between"].toDouble(), c.between, 1e-12);
    EXPECT_FALSE(VariablesExplainJson(r)["between_within.sigma_between"].toString().isEmpty());
  }
}

TEST(BetweenWithin, SignalsOnEachChartAndAFlooredBetweenSigma) {
  // Means that stay put while the readings spread widely: sigma_b^2 < 0, floored at 0.
  const BetweenWithin flat = [&] {
    std::vector<double> means, ranges, sds;
    for (int i = 0; i < 10; ++i) {
      means.push_back((15 + 0.1 * (i % 2)) / 3);
      ranges.push_back(10);
      sds.push_back(5);
    }
    return ComputeBetweenWithin(means, ranges, sds, 3, false);
  }();
  ASSERT_TRUE(flat.ok);
  EXPECT_TRUE(flat.betweenFloored);
  EXPECT_EQ(flat.sigmaBetween, 0.0);
  EXPECT_NEAR(flat.sigmaTotal, flat.sigmaWithin, 1e-12);
  EXPECT_NEAR(flat.sigmaWithin, 10 / 1.693, 1e-12);
  // Subgroup 9 (mean 11.6, range 2.8) lies beyond the I and the R limits (11.539, 1.715) and the
  // moving range after it (1.5) beyond 1.455; subgroup 11 (range 1.5, mean 10.75) beyond none.
  std::vector<double> v;
  for (int i = 0; i < 12; ++i) v.insert(v.end(), {10.0 + 0.1 * (i % 3), 10.2 + 0.1 * (i % 3)});
  v[16] = 13.0;  // subgroup 9: mean 11.6 and range 2.8
  v[17] = 10.2;
  v[20] = 10.0;
  v[21] = 11.5;
  AnalysisRequest q;
  q.kind = int(AnalysisKind::IMRR);
  q.subgroupSize = 2;
  q.values = v;
  q.rules = QStringLiteral("R1-1-3");
  const VariablesResult r = ComputeVariables(q);
  ASSERT_TRUE(r.ok()) << int(r.failure);
  EXPECT_TRUE(r.rules[8].contains("#1,R1-1-3!1")) << r.rules[8].toStdString();
  EXPECT_TRUE(r.withinRules[8].startsWith("R,#1,R1-1-3!1")) << r.withinRules[8].toStdString();
  EXPECT_TRUE(r.rules[9].contains("#2,R1-1-3!1")) << r.rules[9].toStdString();
  EXPECT_FALSE(r.rules[9].contains("#1,")) << r.rules[9].toStdString();
  EXPECT_TRUE(r.rules[10].isEmpty() && r.withinRules[10].isEmpty());
  // n = 1 is an individuals chart: refused like the other subgroup charts.
  q.subgroupSize = 1;
  EXPECT_EQ(ComputeVariables(q).failure, AnalysisFailure::SubgroupSizeOne);
}
