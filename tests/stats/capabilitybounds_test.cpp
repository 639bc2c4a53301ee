#include "stats/capabilitybounds.h"

#include <gtest/gtest.h>

#include <QString>
#include <cmath>

#include "../common/referencedata.h"
#include "compute/analysiskind.h"
#include "compute/variablesexplain.h"
#include "compute/variablesresult.h"
#include "stats/processsigma.h"

// Quantiles against values computed independently with mpmath (30 digits).
TEST(CapabilityBounds, DistributionQuantiles) {
  struct {
    double p, df, chi2;
  } chi[] = {{0.025, 124, 95.070088972345161},
             {0.975, 124, 156.71410382967214},
             {0.05, 4, 0.71072302139732413},
             {0.95, 1, 3.8414588206941245},
             {0.5, 10, 9.3418177655919674}};
  for (const auto &c : chi)
    EXPECT_NEAR(ChiSquareQuantile(c.p, c.df), c.chi2, 1e-9 * c.chi2) << c.p << " " << c.df;
  struct {
    double p, z;
  } normal[] = {{0.975, 1.9599639845400539},
                {0.995, 2.5758293035489005},
                {1e-10, -6.3613409024040562},
                {0.3, -0.52440051270804082}};
  for (const auto &c : normal) EXPECT_NEAR(NormalQuantile(c.p), c.z, 1e-12) << c.p;
  EXPECT_EQ(NormalQuantile(0), MissingValue);
  EXPECT_EQ(NormalQuantile(1), MissingValue);
  EXPECT_EQ(ChiSquareQuantile(0.5, 0), MissingValue);
}

// The piston rings (125 values, sigma within R-bar / d2): the 95 % bounds printed by qcc's
// processCapability() in its vignette (Cp by chi-square, Cpk by Bissell 1990's approximation,
// both two-sided), to three decimals.
TEST(CapabilityBounds, PistonRingsPublishedBounds) {
  const std::vector<double> v = ReadReferenceColumn("qcc-pistonrings.csv", "diameter", "trial", "TRUE");
  ASSERT_EQ(v.size(), 125u);
  struct {
    double lsl, usl, cpLow, cpHigh, cpkLow, cpkHigh;
  } cases[] = {{73.95, 74.05, 1.491, 1.915, 1.448, 1.878},
               {73.99, 74.01, 0.298, 0.383, 0.231, 0.370},
               {73.99, 74.1, 1.641, 2.106, 0.305, 0.456}};
  for (const auto &c : cases) {
    const CapabilityResult r = CapabilityFromSubgroups(v, 5, smRange, c.lsl, c.usl);
    const CapabilityBounds b = BoundsOfSet(r.within, 125, 0.95);
    EXPECT_NEAR(b.cp.lower, c.cpLow, 5.1e-4);
    EXPECT_NEAR(b.cp.upper, c.cpHigh, 5.1e-4);
    EXPECT_NEAR(b.cpk.lower, c.cpkLow, 5.1e-4);
    EXPECT_NEAR(b.cpk.upper, c.cpkHigh, 5.1e-4);
  }
}

// Formulas against an independent evaluation: Cp 1.7032805558 with N = 125 gives
// 1.4914108431 .. 1.9148263176 (mpmath); Bissell's half-width at 90 % for Cpk 1.0, N = 50 is
// 1.6448536 * sqrt(1/450 + 1/98) = 0.1833567.
TEST(CapabilityBounds, IndependentValuesAndBadInput) {
  const IndexBounds cp = CpBounds(1.703280555822687, 125, 0.95);
  EXPECT_NEAR(cp.lower, 1.49141084313401842, 1e-9);
  EXPECT_NEAR(cp.upper, 1.91482631755972762, 1e-9);
  const IndexBounds cpk = CpkBounds(1.0, 50, 0.90);
  EXPECT_NEAR(cpk.upper - 1.0, 1.6448536269514722 * std::sqrt(1.0 / 450 + 1.0 / 98), 1e-9);
  EXPECT_NEAR(1.0 - cpk.lower, cpk.upper - 1.0, 1e-12);
  // Wider at a higher level.
  EXPECT_LT(CpBounds(1.0, 30, 0.99).lower, CpBounds(1.0, 30, 0.95).lower);
  // One value, a missing index, a level of 0 or 1: no bounds.
  for (const IndexBounds &b : {CpBounds(1.0, 1, 0.95), CpBounds(MissingValue, 30, 0.95),
                               CpkBounds(1.0, 30, 1.0), CpkBounds(1.0, 30, 0.0)}) {
    EXPECT_EQ(b.lower, MissingValue);
    EXPECT_EQ(b.upper, MissingValue);
  }
  EXPECT_DOUBLE_EQ(ConfidenceLevelFraction(95), 0.95);
  EXPECT_DOUBLE_EQ(ConfidenceLevelFraction(0.9), 0.9);
  EXPECT_EQ(ConfidenceLevelFraction(100), MissingValue);
  EXPECT_EQ(ConfidenceLevelFraction(-5), MissingValue);
}

namespace {
// Wilson and Hilferty's cube-root approximation of a chi-square quantile: independent of the
// program's incomplete gamma, within about 1e-4 relative for 30 degrees of freedom and more.
double WilsonHilferty(double p, double df) {
  const double a = 2 / (9 * df);
  const double z = NormalQuantile(p);
  return df * std::pow(1 - a + z * std::sqrt(a), 3);
}

// 60 readings in 20 subgroups of 3 with a spread that differs from subgroup to subgroup.
AnalysisRequest SixtyInThrees(int sigmaMethod) {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::CpkChart);
  q.subgroupSize = 3;
  q.sigmaMethod = sigmaMethod;
  q.usl = 10.9;
  q.lsl = 9.1;
  for (int g = 0; g < 20; ++g)
    for (int j = 0; j < 3; ++j)
      q.values.push_back(10 + 0.02 * (g % 7 - 3) + 0.1 * (1 + g % 4) * std::sin(1.3 * g + 2.1 * j));
  return q;
}
}  // namespace

// The Cp bounds take the degrees of freedom of the sigma behind Cp. Pooled over 20 subgroups of 3:
// 40, and chi-square(0.025; 40) = 24.433, chi-square(0.975; 40) = 59.342 from the printed tables.
// R-bar / d2 and S-bar / c4: the effective nu = k d2^2 / (2 d3^2) and k c4^2 / (2 (1 - c4^2)) from
// the table's d2 = 1.693, d3 = 0.888, c4 = 0.8862; individuals: MR-bar's nu from the variance and
// neighbour covariance of moving ranges. Pp keeps N - 1.
TEST(CapabilityBounds, WithinBoundsTakeTheEstimatorsDegreesOfFreedom) {
  const AnalysisRequest pooled = SixtyInThrees(3);
  double squares = 0;
  for (int g = 0; g < 20; ++g) {
    double m = 0;
    for (int j = 0; j < 3; ++j) m += pooled.values[std::size_t(3 * g + j)] / 3;
    for (int j = 0; j < 3; ++j) squares += std::pow(pooled.values[std::size_t(3 * g + j)] - m, 2);
  }
  const double sp = std::sqrt(squares / 40), cp = 1.8 / (6 * sp);
  VariablesResult r = ComputeVariables(pooled);
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r.stats.within.cp, cp, 1e-12);
  EXPECT_EQ(r.withinFreedom, 40);
  EXPECT_EQ(r.overallFreedom, 59);
  EXPECT_NEAR(r.withinBounds.cp.lower, cp * std::sqrt(24.433 / 40), 2e-5 * cp);
  EXPECT_NEAR(r.withinBounds.cp.upper, cp * std::sqrt(59.342 / 40), 2e-5 * cp);
  const QString text = ExplainFigure(r, QStringLiteral("cp_bounds.lower"));
  EXPECT_TRUE(text.contains(QStringLiteral("\u03bd = 40: pooled"))) << text.toStdString();
  EXPECT_TRUE(ExplainFigure(r, QStringLiteral("pp_bounds.lower")).contains(QStringLiteral("N \u2212 1")));

  const double pi = 3.14159265358979323846, m = 59;
  const double mrCov = 4 / pi * (std::sqrt(3.0) / 2 + pi / 12 - 1);
  const struct {
    AnalysisRequest q;
    double nu;
  } cases[] = {
      {SixtyInThrees(1), 20 * 1.693 * 1.693 / (2 * 0.888 * 0.888)},
      {SixtyInThrees(2), 20 * 0.8862 * 0.8862 / (2 * (1 - 0.8862 * 0.8862))},
      {[] {
         AnalysisRequest q = SixtyInThrees(1);
         q.subgroupSize = 1;
         return q;
       }(),
       (4 / pi) * m * m / (2 * (m * (2 - 4 / pi) + 2 * (m - 1) * mrCov))},
  };
  for (const auto &c : cases) {
    r = ComputeVariables(c.q);
    ASSERT_TRUE(r.ok());
    const double within = r.stats.within.cp;
    EXPECT_NEAR(r.withinFreedom, c.nu, 1e-9 * c.nu) << c.q.sigmaMethod << " n " << c.q.subgroupSize;
    EXPECT_NEAR(r.withinBounds.cp.lower, within * std::sqrt(WilsonHilferty(0.025, c.nu) / c.nu),
                1e-3 * within);
    EXPECT_NEAR(r.withinBounds.cp.upper, within * std::sqrt(WilsonHilferty(0.975, c.nu) / c.nu),
                1e-3 * within);
    // The overall sigma's bounds stay with N - 1.
    EXPECT_NEAR(r.overallBounds.cp.lower, r.stats.overall.cp * std::sqrt(WilsonHilferty(0.025, 59) / 59),
                1e-3 * r.stats.overall.cp);
  }
  // MR-bar of 59 moving ranges counts about 0.6 of them.
  EXPECT_NEAR(cases[2].nu / 59, 0.6, 0.02);

  // Asked for, N - 1 whatever the estimator.
  AnalysisRequest total = SixtyInThrees(3);
  total.cpBoundsTotalFreedom = true;
  r = ComputeVariables(total);
  EXPECT_EQ(r.withinFreedom, 59);
  EXPECT_NEAR(r.withinBounds.cp.lower, cp * std::sqrt(39.662 / 59), 2e-5 * cp);  // chi-square(0.025; 59)
}
