#include "stats/processmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "stats/grranova.h"

namespace {
// Box-Muller on a fixed generator, so every build sees the same readings.
struct Gen {
  std::mt19937_64 rng;
  explicit Gen(unsigned seed) : rng(seed) {}
  double uniform() { return (double(rng() >> 11) + 0.5) / 9007199254740992.0; }
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(2 * M_PI * uniform()); }
};

// k subgroups of n, subgroup i's readings from make(i, gen).
std::vector<double> Subgroups(int k, int n, unsigned seed, const std::function<double(int, Gen &)> &make) {
  Gen g(seed);
  std::vector<double> x;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < n; ++j) x.push_back(make(i, g));
  return x;
}

double MixtureCdf(const std::vector<double> &c, double s, double x) {
  double F = 0;
  for (double m : c) F += 0.5 * std::erfc(-(x - m) / s / std::sqrt(2.0));
  return F / double(c.size());
}
}  // namespace

// One-way ANOVA of the cotton tensile-strength experiment (Montgomery, Design and Analysis of
// Experiments, five cotton weights x five specimens): F0 = 14.76 on 4 and 20 degrees of freedom.
TEST(ProcessModel, LocationTestIsTheOneWayAnovaOfAPublishedExample) {
  const std::vector<double> x = {7,  7,  15, 11, 9,  12, 17, 12, 18, 18, 14, 18, 18,
                                 19, 19, 19, 25, 22, 19, 23, 7,  10, 11, 15, 11};
  const ProcessModelTests t = TestProcessModel(x, 5);
  EXPECT_NEAR(t.locationF, 14.76, 0.005);
  EXPECT_LT(t.locationP, 0.001);
  EXPECT_TRUE(t.locationChanges);
  // Levene about the medians, worked out here: absolute deviations from each group's median,
  // then the same ANOVA on them.
  double z[5][5], zm[5], grand = 0, ssb = 0, ssw = 0;
  const double med[5] = {9, 17, 18, 22, 11};
  for (int i = 0; i < 5; ++i) {
    zm[i] = 0;
    for (int j = 0; j < 5; ++j) zm[i] += (z[i][j] = std::fabs(x[std::size_t(i * 5 + j)] - med[i])) / 5;
    grand += zm[i] / 5;
  }
  for (int i = 0; i < 5; ++i) {
    ssb += 5 * (zm[i] - grand) * (zm[i] - grand);
    for (int j = 0; j < 5; ++j) ssw += (z[i][j] - zm[i]) * (z[i][j] - zm[i]);
  }
  EXPECT_NEAR(t.spreadF, (ssb / 4) / (ssw / 20), 1e-12);
}

TEST(ProcessModel, FTailForLargeDegreesOfFreedomMatchesTheExactOneWhereBothWork) {
  for (double f : {0.5, 1.0, 1.5, 2.5})
    EXPECT_NEAR(FUpperAnyDf(40, 1990, f), FDistributionUpper(40, 1990, f), 2e-3) << f;
  // Far beyond the continued fraction's reach the tail still behaves: d1 F ~ chi-square(d1).
  EXPECT_NEAR(FUpperAnyDf(1, 1e6, 3.841), 0.05, 1e-4);
  EXPECT_NEAR(FUpperAnyDf(4, 1e6, 9.488 / 4), 0.05, 1e-4);
  EXPECT_NEAR(FUpperAnyDf(199999, 8e5, 1.0), 0.5, 0.01);
}

// The resulting distribution's points against a bisection written here.
TEST(ProcessModel, MixtureQuantilesMatchAnIndependentBisection) {
  const std::vector<double> c = {0, 0.5, 4, 4.2, 9};
  const std::vector<double> s(c.size(), 0.8);
  for (double p : {0.00135, 0.5, 0.99865}) {
    double lo = -20, hi = 30;
    for (int i = 0; i < 200; ++i) (MixtureCdf(c, 0.8, 0.5 * (lo + hi)) < p ? lo : hi) = 0.5 * (lo + hi);
    EXPECT_NEAR(MixtureQuantile(c, s, p), 0.5 * (lo + hi), 1e-6) << p;
  }
}

TEST(ProcessModel, GeneratedProcessesAreClassifiedAsTheirModels) {
  const struct {
    const char *what;
    ProcessModel expected;
    std::function<double(int, Gen &)> make;
  } cases[] = {
      {"stable normal", ProcessModel::A1, [](int, Gen &g) { return 10 + g.normal(); }},
      {"stable lognormal", ProcessModel::A2, [](int, Gen &g) { return std::exp(0.6 * g.normal()); }},
      {"spread changes", ProcessModel::B,
       [](int i, Gen &g) { return 10 + (i % 2 ? 0.3 : 2.0) * g.normal(); }},
      {"normal random location", ProcessModel::C1,
       [mu = std::vector<double>(), last = -1](int i, Gen &g) mutable {
         if (i != last) mu.push_back(1.5 * g.normal()), last = i;
         return mu.back() + g.normal();
       }},
      {"two-level location", ProcessModel::C2,
       [](int i, Gen &g) { return (i * 7 % 3 == 0 ? 6 : 0) + 0.5 * g.normal(); }},
      {"trend", ProcessModel::C3, [](int i, Gen &g) { return 0.05 * i + g.normal(); }},
      {"trend and random location", ProcessModel::C4,
       [mu = 0.0, last = -1](int i, Gen &g) mutable {
         if (i != last) mu = 0.1 * i + 1.5 * g.normal(), last = i;
         return mu + g.normal();
       }},
      {"spread and location change", ProcessModel::D,
       [](int i, Gen &g) { return (i % 3 == 0 ? 5 : 0) + (i % 2 ? 0.3 : 2.0) * g.normal(); }},
  };
  for (const auto &c : cases) {
    const std::vector<double> x = Subgroups(100, 5, 20261214, c.make);
    const ProcessModelCapability r = ComputeProcessModelCapability(x, 5, -100, 100);
    ASSERT_TRUE(r.ok()) << c.what;
    EXPECT_EQ(ProcessModelName(r.classified), std::string(ProcessModelName(c.expected))) << c.what;
    EXPECT_EQ(r.method, MethodOfModel(c.expected)) << c.what;
    EXPECT_FALSE(r.overridden);
    EXPECT_EQ(r.flagged, c.expected == ProcessModel::D) << c.what;
  }
}

// Each method's index from its own points, worked out here on one series.
TEST(ProcessModel, IndexFollowsTheMethodOfTheModelAndTheUserCanOverride) {
  const std::vector<double> x =
      Subgroups(60, 4, 7, [](int i, Gen &g) { return (i % 2 ? 1 : 0) + g.normal(); });
  const double lsl = -6, usl = 8;
  // A1 (as asked): mean +- 3 pooled sigma within.
  double mean = 0, ss = 0;
  for (double v : x) mean += v / double(x.size());
  std::vector<double> centres;
  for (std::size_t i = 0; i < x.size(); i += 4) {
    const double m = (x[i] + x[i + 1] + x[i + 2] + x[i + 3]) / 4;
    centres.push_back(m);
    for (std::size_t j = i; j < i + 4; ++j) ss += (x[j] - m) * (x[j] - m);
  }
  const double sw = std::sqrt(ss / (60 * 3));
  const ProcessModelCapability a1 = ComputeProcessModelCapability(x, 4, lsl, usl, int(ProcessModel::A1));
  EXPECT_EQ(a1.model, ProcessModel::A1);
  EXPECT_EQ(a1.method, ProcessModelMethod::NormalSigma);
  EXPECT_NEAR(a1.sigma, sw, 1e-12);
  EXPECT_NEAR(a1.indices.cp, (usl - lsl) / (6 * sw), 1e-9);
  EXPECT_NEAR(a1.indices.cpk, std::min(usl - mean, mean - lsl) / (3 * sw), 1e-9);
  EXPECT_EQ(a1.overridden, a1.classified != ProcessModel::A1);

  // C1 asked for: the mixture of N(mean_i, sw).
  const ProcessModelCapability c1 = ComputeProcessModelCapability(x, 4, lsl, usl, int(ProcessModel::C1));
  EXPECT_EQ(c1.method, ProcessModelMethod::Resulting);
  double lo = -20, hi = 20;
  for (int i = 0; i < 200; ++i)
    (MixtureCdf(centres, sw, 0.5 * (lo + hi)) < 0.99865 ? lo : hi) = 0.5 * (lo + hi);
  EXPECT_NEAR(c1.upper, lo, 1e-6);
  EXPECT_NEAR(c1.indices.cpu, (usl - c1.median) / (c1.upper - c1.median), 1e-12);
  EXPECT_NEAR(c1.indices.cp, (usl - lsl) / (c1.upper - c1.lower), 1e-12);

  // D: the readings' own points, flagged.
  const ProcessModelCapability d =
      ComputeProcessModelCapability(x, 4, lsl, MissingValue, int(ProcessModel::D));
  EXPECT_TRUE(d.flagged);
  EXPECT_EQ(d.method, ProcessModelMethod::Observed);
  EXPECT_FALSE(IsValidValue(d.indices.cp));
  EXPECT_NEAR(d.indices.cpk, d.indices.cpl, 0);

  // A2 on lognormal readings: the lognormal fit's points exp(mu +- 3 s).
  const std::vector<double> ln = Subgroups(50, 5, 11, [](int, Gen &g) { return std::exp(0.4 * g.normal()); });
  const ProcessModelCapability a2 =
      ComputeProcessModelCapability(ln, 5, MissingValue, 6, int(ProcessModel::A2));
  ASSERT_EQ(a2.method, ProcessModelMethod::FittedModel);
  if (a2.fitted == CapabilityMethod::Lognormal) {
    double mu = 0, s2 = 0;
    for (double v : ln) mu += std::log(v) / double(ln.size());
    for (double v : ln) s2 += (std::log(v) - mu) * (std::log(v) - mu) / double(ln.size());
    EXPECT_NEAR(a2.upper, std::exp(mu + 3 * std::sqrt(s2)), 1e-9);
  }
  EXPECT_NEAR(a2.indices.cpk, (6 - a2.median) / (a2.upper - a2.median), 1e-12);
}

TEST(ProcessModel, TooFewOrEqualReadingsAreRefused) {
  EXPECT_EQ(ComputeProcessModelCapability(std::vector<double>{1, 2, 3, 4, 5, 6}, 2, 0, 9).failure,
            ProcessModelCapability::Failure::TooFew);
  EXPECT_EQ(ComputeProcessModelCapability(std::vector<double>(20, 3.0), 5, 0, 9).failure,
            ProcessModelCapability::Failure::NoSpread);
  ProcessModel m;
  EXPECT_TRUE(ProcessModelFromName("c4", m) && m == ProcessModel::C4);
  EXPECT_FALSE(ProcessModelFromName("C", m));
  EXPECT_FALSE(ProcessModelFromName("A12", m));
}

// Single readings: a trend is C3, its points from the trend line and the scatter about it.
TEST(ProcessModel, IndividualsWithATrend) {
  const std::vector<double> x =
      Subgroups(200, 1, 3, [](int i, Gen &g) { return 0.02 * i + 0.5 * g.normal(); });
  const ProcessModelCapability r = ComputeProcessModelCapability(x, 1, -2, 7);
  EXPECT_EQ(r.classified, ProcessModel::C3);
  EXPECT_NEAR(r.sigma, 0.5, 0.06);
  EXPECT_NEAR(r.median, 0.02 * 199 / 2, 0.15);
}
