#include "stats/attributecapability.h"

#include <gtest/gtest.h>

#include <cmath>

#include "compute/analysisrequest.h"
#include "compute/attributeresult.h"

// The exact intervals are checked against what defines them, computed independently here: the
// binomial and Poisson tails summed term by term (in logs) at the bounds equal (1 - level) / 2.
namespace {
long double BinomialAtMost(long long x, long long n, double p) {
  if (x < 0) return 0;
  long double s = 0;
  for (long long j = 0; j <= x; ++j)
    s += std::exp((long double)(std::lgamma(n + 1.0) - std::lgamma(j + 1.0) - std::lgamma(n - j + 1.0)) +
                  j * std::log((long double)p) + (n - j) * std::log1p(-(long double)p));
  return s;
}
long double PoissonAtMost(long long x, double mean) {
  if (x < 0) return 0;
  long double s = 0;
  for (long long j = 0; j <= x; ++j)
    s += std::exp(j * std::log((long double)mean) - mean - (long double)std::lgamma(j + 1.0));
  return s;
}
// Phi^-1 by bisection on erfc: independent of the library's quantile.
double NormalQuantileByBisection(double p) {
  double lo = -40, hi = 40;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}
}  // namespace

TEST(AttributeCapability, ExactBinomialBoundsMatchTheirTails) {
  const struct {
    long long x, n;
    double level;
  } cases[] = {{1, 100, 0.95}, {7, 250, 0.95}, {347, 1500, 0.95}, {3, 40, 0.90}, {12, 1000000, 0.99}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.x);
    double lo = 0, hi = 0;
    ExactBinomialInterval(c.x, c.n, c.level, lo, hi);
    const double half = (1 - c.level) / 2;
    EXPECT_NEAR(double(1 - BinomialAtMost(c.x - 1, c.n, lo)), half, 1e-9);
    EXPECT_NEAR(double(BinomialAtMost(c.x, c.n, hi)), half, 1e-9);
  }
  // The ends in closed form: none defective, every one defective.
  double lo = 0, hi = 0;
  ExactBinomialInterval(0, 50, 0.95, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_NEAR(hi, 1 - std::pow(0.025, 1.0 / 50), 1e-12);
  ExactBinomialInterval(50, 50, 0.95, lo, hi);
  EXPECT_NEAR(lo, std::pow(0.025, 1.0 / 50), 1e-12);
  EXPECT_EQ(hi, 1);
}

// Exact Poisson limits for 10 events at 95 %: 4.795 and 18.390, as the standard tables print them
// (Garwood, Biometrika 1936); more counts against their tails; none observed: -ln(0.025) / units.
TEST(AttributeCapability, ExactPoissonBoundsMatchTablesAndTails) {
  double lo = 0, hi = 0;
  ExactPoissonInterval(10, 1, 0.95, lo, hi);
  EXPECT_NEAR(lo, 4.795, 5e-4);
  EXPECT_NEAR(hi, 18.390, 5e-4);
  for (const auto &[c, units] : {std::pair<long long, double>{3, 20}, {193, 100}, {5000, 2500}}) {
    SCOPED_TRACE(c);
    ExactPoissonInterval(c, units, 0.95, lo, hi);
    EXPECT_NEAR(double(1 - PoissonAtMost(c - 1, lo * units)), 0.025, 1e-9);
    EXPECT_NEAR(double(PoissonAtMost(c, hi * units)), 0.025, 1e-9);
  }
  ExactPoissonInterval(0, 40, 0.95, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_NEAR(hi, -std::log(0.025) / 40, 1e-12);
}

TEST(AttributeCapability, BinomialFiguresFromTheSamples) {
  // A sample of 0 units has no rate and is skipped; the running rate holds until the next sample.
  AttributeCapability c;
  ASSERT_TRUE(ComputeAttributeCapability({2, 0, 3, 1}, {100, 0, 200, 100}, true, 0.95, MissingValue, c));
  EXPECT_EQ(c.defects, 6);
  EXPECT_EQ(c.units, 400);
  EXPECT_DOUBLE_EQ(c.rate, 0.015);
  EXPECT_DOUBLE_EQ(c.ppm, 15000);
  EXPECT_NEAR(c.z, NormalQuantileByBisection(1 - 0.015), 1e-9);
  EXPECT_NEAR(c.zLower, NormalQuantileByBisection(1 - c.upper), 1e-9);
  EXPECT_NEAR(c.zUpper, NormalQuantileByBisection(1 - c.lower), 1e-9);
  ASSERT_EQ(c.cumulative.size(), 4u);
  EXPECT_DOUBLE_EQ(c.cumulative[0], 0.02);
  EXPECT_DOUBLE_EQ(c.cumulative[1], 0.02);
  EXPECT_DOUBLE_EQ(c.cumulative[2], 5.0 / 300);
  EXPECT_DOUBLE_EQ(c.cumulative[3], 0.015);
  // No defective: Z has no finite value, its upper bound neither; the PPM's upper bound does.
  ASSERT_TRUE(ComputeAttributeCapability({0, 0}, {500, 500}, true, 0.95, MissingValue, c));
  EXPECT_FALSE(IsValidValue(c.z));
  EXPECT_FALSE(IsValidValue(c.zUpper));
  EXPECT_NEAR(c.ppmUpper, 1e6 * (1 - std::pow(0.025, 1.0 / 1000)), 1e-6);
  EXPECT_FALSE(ComputeAttributeCapability({0}, {0}, true, 0.95, MissingValue, c));
}

TEST(AttributeCapability, PoissonFiguresWithAndWithoutOpportunities) {
  AttributeCapability c;
  ASSERT_TRUE(ComputeAttributeCapability({4, 6}, {2, 3}, false, 0.95, 8, c));
  EXPECT_DOUBLE_EQ(c.rate, 2);
  EXPECT_DOUBLE_EQ(c.dpmo, 1e6 * 2 / 8);
  EXPECT_DOUBLE_EQ(c.dpmoUpper, 1e6 * c.upper / 8);
  ASSERT_TRUE(ComputeAttributeCapability({4, 6}, {2, 3}, false, 0.95, MissingValue, c));
  EXPECT_FALSE(IsValidValue(c.dpmo));
}

// The kinds compute their P or U chart as those kinds do, and refuse what those refuse.
TEST(AttributeCapability, KindsDrawTheirChartAndRefuseBadInput) {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::BinomialCapability);
  q.counts = {3, 5, 2, 4};
  q.quantities = {50, 60, 40, 50};
  q.rules = DefaultRules(q.kind);
  const AttributeResult cap = ComputeAttribute(q);
  ASSERT_TRUE(cap.ok()) << int(cap.failure);
  AnalysisRequest p = q;
  p.kind = int(AnalysisKind::P);
  const AttributeResult chart = ComputeAttribute(p);
  EXPECT_EQ(cap.ucl, chart.ucl);
  EXPECT_EQ(cap.cl, chart.cl);
  EXPECT_DOUBLE_EQ(cap.capability.rate, 14.0 / 200);
  const QJsonObject json = AttributeResultJson(cap);
  EXPECT_NEAR(json["capability"].toObject()["pct_defective"].toDouble(), 7, 1e-12);
  EXPECT_EQ(json["cumulative"].toArray().size(), 4);

  q.kind = int(AnalysisKind::PoissonCapability);
  q.opportunities = 10;
  const AttributeResult poisson = ComputeAttribute(q);
  ASSERT_TRUE(poisson.ok());
  EXPECT_NEAR(AttributeResultJson(poisson)["capability"].toObject()["dpmo"].toDouble(), 1e6 * 0.07 / 10,
              1e-6);

  const struct {
    AnalysisKind kind;
    std::vector<int> counts, quantities;
    AnalysisFailure failure;
  } bad[] = {
      {AnalysisKind::BinomialCapability, {}, {}, AnalysisFailure::NoCounts},
      {AnalysisKind::PoissonCapability, {}, {}, AnalysisFailure::NoCounts},
      {AnalysisKind::PoissonCapability, {1, 2}, {0, 0}, AnalysisFailure::NoInspectedUnits},
      {AnalysisKind::BinomialCapability, {6, 2}, {5, 5}, AnalysisFailure::RejectQtyTooBig},
      {AnalysisKind::PoissonCapability, {6, 2}, {5, 5}, AnalysisFailure::None},  // defects may exceed units
      {AnalysisKind::PoissonCapability, {-1, 2}, {5, 5}, AnalysisFailure::NegativeValue},
      {AnalysisKind::BinomialCapability, {1, 2}, {5, -5}, AnalysisFailure::NegativeValue},
  };
  for (const auto &b : bad) {
    AnalysisRequest r;
    r.kind = int(b.kind);
    r.counts = b.counts;
    r.quantities = b.quantities;
    EXPECT_EQ(ComputeAttribute(r).failure, b.failure) << int(b.kind) << " " << b.counts.size();
  }
  // The options' ranges: opportunities above 0 (blank: none), a level between 0 and 100 %.
  AnalysisRequest r;
  r.kind = int(AnalysisKind::PoissonCapability);
  r.subgroupSize = 1;
  r.opportunities = 0;
  EXPECT_EQ(Validate(r), AnalysisFailure::OptionRange);
  r.opportunities = MissingValue;
  r.confidenceLevel = 1.5;
  EXPECT_EQ(Validate(r), AnalysisFailure::ConfidenceLevelRange);
}
