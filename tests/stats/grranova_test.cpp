#include "stats/grranova.h"

#include <gtest/gtest.h>

#include <cmath>

#include "aiaggrr.h"

namespace {
// AIAG, Measurement Systems Analysis Reference Manual, 4th ed. (2010): the data sheet (aiaggrr.h) of
// the average-and-range example (appraisers A, B, C; parts 1-10; 3 trials), analysed there by ANOVA
// (Tables III-B 6 and 6a). Printed: DF 2 / 9 / 18 / 60 / 89; SS 3.1673 / 88.3619 / 0.3590 / 2.7589 /
// 94.6471; MS 1.58363 / 9.81799 / 0.01994 / 0.04598; F 79.41 / 492.29 / 0.434 (appraiser / parts /
// interaction / equipment / total). Interaction not significant, pooled: variances EV 0.039973,
// AV 0.051455, INT 0, GRR 0.09143, PV 1.086447, TV 1.177876; sigma EV 0.199933, AV 0.226838,
// GRR 0.302373, PV 1.042327, TV 1.085302; % total variation 18.4 / 20.9 / 27.9 / 96.0;
// % contribution 3.4 / 4.4 / 7.8 / 92.2; ndc 4.

GRRData Aiag(double offset = 0) { return AiagGRRData(offset); }

const AnovaRow &Find(const std::vector<AnovaRow> &rows, AnovaSource s) {
  for (const AnovaRow &r : rows)
    if (r.source == s) return r;
  static const AnovaRow none;
  ADD_FAILURE() << "no row";
  return none;
}

// Independent upper tail of F: Simpson's rule on the density over [0, f], 1 minus that.
double FUpperBySimpson(double d1, double d2, double f) {
  auto pdf = [&](double x) {
    if (x <= 0) return d1 < 2 ? 0.0 : (d1 == 2 ? 1.0 : 0.0);
    const double lb = std::lgamma(d1 / 2) + std::lgamma(d2 / 2) - std::lgamma((d1 + d2) / 2);
    return std::exp((d1 / 2) * std::log(d1 / d2) + (d1 / 2 - 1) * std::log(x) -
                    ((d1 + d2) / 2) * std::log1p(d1 * x / d2) - lb);
  };
  const int n = 20000;
  const double h = f / n;
  double s = pdf(0) + pdf(f);
  for (int i = 1; i < n; ++i) s += pdf(i * h) * (i % 2 ? 4 : 2);
  return 1 - s * h / 3;
}
}  // namespace

TEST(GRRAnova, ReproducesThePublishedAnovaTableAndComponents) {
  const GRRAnovaResult r = ComputeGRRAnova(Aiag(), 8.0);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.table.size(), 5u);
  struct Printed {
    AnovaSource s;
    double df, ss, ms, f;
  };
  for (const Printed &p : {Printed{AnovaSource::Operator, 2, 3.1673, 1.58363, 79.41},
                           Printed{AnovaSource::Part, 9, 88.3619, 9.81799, 492.29},
                           Printed{AnovaSource::Interaction, 18, 0.3590, 0.01994, 0.434},
                           Printed{AnovaSource::Repeatability, 60, 2.7589, 0.04598, -1},
                           Printed{AnovaSource::Total, 89, 94.6471, -1, -1}}) {
    const AnovaRow &row = Find(r.table, p.s);
    EXPECT_EQ(row.df, p.df);
    EXPECT_NEAR(row.ss, p.ss, 5e-5);
    if (p.ms > 0) {
      EXPECT_NEAR(row.ms, p.ms, 5e-6);
    }
    if (p.f > 0) {
      EXPECT_NEAR(row.f, p.f, p.f < 1 ? 5e-4 : 5e-3);
    }
  }
  EXPECT_TRUE(r.pooled);
  ASSERT_EQ(r.reduced.size(), 4u);
  EXPECT_EQ(Find(r.reduced, AnovaSource::Repeatability).df, 78);

  EXPECT_NEAR(r.repeatability.variance, 0.039973, 5e-7);
  EXPECT_NEAR(r.operatorVar.variance, 0.051455, 5e-7);
  EXPECT_EQ(r.interaction.variance, 0);
  EXPECT_NEAR(r.reproducibility.variance, 0.051455, 5e-7);
  EXPECT_NEAR(r.grr.variance, 0.09143, 5e-6);
  EXPECT_NEAR(r.part.variance, 1.086447, 5e-7);
  // The manual carries GRR's variance rounded to 0.09143 into GRR's and TV's sigma: those agree to 5e-6.
  EXPECT_NEAR(r.total.variance, 1.177876, 1.5e-6);
  EXPECT_NEAR(r.repeatability.sd, 0.199933, 5e-7);
  EXPECT_NEAR(r.reproducibility.sd, 0.226838, 5e-7);
  EXPECT_NEAR(r.grr.sd, 0.302373, 5e-6);
  EXPECT_NEAR(r.part.sd, 1.042327, 5e-7);
  EXPECT_NEAR(r.total.sd, 1.085302, 5e-6);
  EXPECT_NEAR(r.grr.studyVar, 1.814238, 3e-5);
  struct Pct {
    const VarianceComponent &c;
    double sv, contrib;
  };
  for (const Pct &p : {Pct{r.repeatability, 18.4, 3.4}, Pct{r.reproducibility, 20.9, 4.4},
                       Pct{r.grr, 27.9, 7.8}, Pct{r.part, 96.0, 92.2}}) {
    EXPECT_NEAR(p.c.pctStudyVar, p.sv, 0.05);
    EXPECT_NEAR(p.c.pctContribution, p.contrib, 0.05);
  }
  EXPECT_NEAR(r.total.pctStudyVar, 100, 1e-9);
  EXPECT_EQ(r.ndc, 4);
  // % tolerance: 6 sigma over the tolerance.
  EXPECT_NEAR(r.grr.pctTolerance, 100 * 6 * r.grr.sd / 8.0, 1e-12);
  EXPECT_NEAR(r.grr.pctTolerance, 22.68, 0.005);
  EXPECT_FALSE(IsValidValue(ComputeGRRAnova(Aiag()).grr.pctTolerance));
}

// The study multiplier of the average-and-range method forms the ANOVA's study variation too:
// K times the printed sigma, and % tolerance 100 K sigma / tolerance. The shares of the total
// variation and the contributions do not depend on it.
TEST(GRRAnova, StudyVariationTakesTheStudyMultiplier) {
  const struct {
    double k;
    double grrStudyVar, partStudyVar, grrPctTolerance;
  } cases[] = {
      // Printed sigma: GRR 0.302373, PV 1.042327 (the manual's 6-sigma column: 1.814238 / 6).
      {6, 6 * 0.302373, 6 * 1.042327, 100 * 6 * 0.302373 / 8},
      {5.15, 5.15 * 0.302373, 5.15 * 1.042327, 100 * 5.15 * 0.302373 / 8},
      {4, 4 * 0.302373, 4 * 1.042327, 100 * 4 * 0.302373 / 8},
      {-1, 6 * 0.302373, 6 * 1.042327, 100 * 6 * 0.302373 / 8},  // not a multiplier: 6
  };
  for (const auto &c : cases) {
    const GRRAnovaResult r = ComputeGRRAnova(Aiag(), 8.0, c.k);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.multiplier, c.k > 0 ? c.k : 6);
    EXPECT_NEAR(r.grr.studyVar, c.grrStudyVar, 6 * 5e-6) << c.k;
    EXPECT_NEAR(r.part.studyVar, c.partStudyVar, 6 * 5e-7) << c.k;
    EXPECT_NEAR(r.grr.pctTolerance, c.grrPctTolerance, 100 * 6 * 5e-6 / 8) << c.k;
    EXPECT_NEAR(r.grr.pctStudyVar, 27.9, 0.05) << c.k;
    EXPECT_NEAR(r.grr.pctContribution, 7.8, 0.05) << c.k;
  }
}

TEST(GRRAnova, AgreesWithAnIndependentComputation) {
  // Sums of squares by the raw-sum formulas, p by integrating the F density; and the table must not
  // move when every reading carries a large offset.
  const GRRData d = Aiag();
  double sum = 0, sumSq = 0, cells = 0;
  std::vector<double> ps(10, 0), os(3, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 10; ++j) {
      double c = 0;
      for (double x : d[i][j]) c += x, sumSq += x * x;
      sum += c, cells += c * c / 3, ps[j] += c, os[i] += c;
    }
  const double cf = sum * sum / 90;
  double ssp = -cf, sso = -cf;
  for (double s : ps) ssp += s * s / 9;
  for (double s : os) sso += s * s / 30;
  const GRRAnovaResult r = ComputeGRRAnova(d), shifted = ComputeGRRAnova(Aiag(1000));
  EXPECT_NEAR(Find(r.table, AnovaSource::Total).ss, sumSq - cf, 1e-9);
  EXPECT_NEAR(Find(r.table, AnovaSource::Part).ss, ssp, 1e-9);
  EXPECT_NEAR(Find(r.table, AnovaSource::Operator).ss, sso, 1e-9);
  EXPECT_NEAR(Find(r.table, AnovaSource::Interaction).ss, cells - cf - ssp - sso, 1e-9);
  for (AnovaSource s : {AnovaSource::Part, AnovaSource::Operator, AnovaSource::Interaction}) {
    const AnovaRow &row = Find(r.table, s);
    EXPECT_NEAR(row.p, FUpperBySimpson(row.df, s == AnovaSource::Interaction ? 60 : 18, row.f), 1e-6);
    EXPECT_NEAR(Find(shifted.table, s).ss, row.ss, 1e-6);
  }
  EXPECT_NEAR(Find(r.table, AnovaSource::Interaction).p, FUpperBySimpson(18, 60, 0.434), 1e-3);
  EXPECT_NEAR(FDistributionUpper(3, 10, 3.708), 0.05, 1e-4);  // F(0.95; 3, 10) = 3.708 in printed tables
}

TEST(GRRAnova, StrongInteractionIsKeptAndBadLayoutsAreRefused) {
  GRRData d = Aiag();
  for (int k = 0; k < 3; ++k) d[0][0][k] += 1.0, d[1][1][k] += 1.0;  // operators disagree on single parts
  const GRRAnovaResult r = ComputeGRRAnova(d);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.pooled);
  EXPECT_TRUE(r.reduced.empty());
  const AnovaRow &in = Find(r.table, AnovaSource::Interaction),
                 &e = Find(r.table, AnovaSource::Repeatability);
  EXPECT_LT(in.p, 0.25);
  EXPECT_NEAR(r.interaction.variance, (in.ms - e.ms) / 3, 1e-12);
  EXPECT_NEAR(r.repeatability.variance, e.ms, 1e-12);
  EXPECT_NEAR(r.reproducibility.variance, r.operatorVar.variance + r.interaction.variance, 1e-12);

  // One operator: no operator or interaction rows, reproducibility 0.
  const GRRAnovaResult one = ComputeGRRAnova(GRRData{Aiag()[0]});
  ASSERT_TRUE(one.ok);
  EXPECT_FALSE(one.hasOperator);
  EXPECT_EQ(one.table.size(), 3u);
  EXPECT_EQ(one.reproducibility.variance, 0);
  EXPECT_NEAR(one.grr.variance, one.repeatability.variance, 0);

  GRRData single = Aiag();
  for (auto &o : single)
    for (auto &c : o) c.resize(1);
  EXPECT_EQ(ComputeGRRAnova(single).failure, GRRAnovaFailure::OneReadingPerCell);
  GRRData onePart = Aiag();
  for (auto &o : onePart) o.resize(1);
  EXPECT_EQ(ComputeGRRAnova(onePart).failure, GRRAnovaFailure::TooFewParts);
  EXPECT_FALSE(ComputeGRRAnova({}).ok);

  // Every reading equal: no division by zero, no categories.
  GRRData flat(2, std::vector<std::vector<double>>(3, std::vector<double>(2, 5.0)));
  const GRRAnovaResult f = ComputeGRRAnova(flat);
  ASSERT_TRUE(f.ok);
  EXPECT_FALSE(IsValidValue(f.grr.pctStudyVar));
  EXPECT_EQ(f.ndc, MissingInt);
}
