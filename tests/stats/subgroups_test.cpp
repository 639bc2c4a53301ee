#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "../common/referencedata.h"
#include "app/missingvalue.h"
#include "stats/controllimits.h"
#include "stats/processsigma.h"
#include "stats/subgroupstatistics.h"
#include "stats/variablesstatistics.h"

TEST(Subgroups, TenValuesInThreesIgnoreTheTenth) {
  const std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 100};
  const SubgroupTable t = SplitSubgroups(v, 3);
  ASSERT_EQ(t.count(), 3u);
  EXPECT_EQ(t.values().size(), 9u);
  EXPECT_EQ(t.subgroup(2)[0], 7);
  EXPECT_EQ(SubgroupMaxima(t), (std::vector<double>{3, 6, 9}));
  EXPECT_EQ(SubgroupMinima(t), (std::vector<double>{1, 4, 7}));
  EXPECT_EQ(SubgroupMeans(t), (std::vector<double>{2, 5, 8}));
  EXPECT_EQ(SubgroupRanges(t), (std::vector<double>{2, 2, 2}));
  for (double s : SubgroupStdDevs(t)) EXPECT_DOUBLE_EQ(s, 1.0);
  EXPECT_TRUE(SplitSubgroups(v, 11).empty());
  EXPECT_TRUE(SplitSubgroups(v, 0).empty());
}

TEST(Subgroups, EqualValuesAndSingleValues) {
  const std::vector<double> same = {0.1, 0.1, 0.1, 0.7, 0.7, 0.7};
  EXPECT_EQ(SubgroupStdDevs(SplitSubgroups(same, 3)), (std::vector<double>{0, 0}));
  EXPECT_EQ(SampleStdDev(std::vector<double>{4}), MissingValue);
  EXPECT_EQ(SampleStdDev(std::vector<double>{0.1, 0.1, 0.1}), 0.0);
  // Individuals give zeros for standard deviations and moving ranges for ranges.
  const SubgroupTable ind = SplitSubgroups(std::vector<double>{5, 7, 4}, 1);
  EXPECT_EQ(SubgroupStdDevs(ind), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(SubgroupRanges(ind), (std::vector<double>{MissingValue, 2, 3}));
}

// The individuals example 5, 7, 4: MR-bar = 2.5, limits 16/3 +- 2.659 * 2.5 and 3.267 * 2.5.
TEST(ControlLimits, IndividualsExample) {
  const std::vector<double> v = {5, 7, 4};
  const ControlLimitSet l = ControlLimits(v, "IMR", 1);
  EXPECT_DOUBLE_EQ(l.spreadCentre, 2.5);
  EXPECT_DOUBLE_EQ(l.grandMean, 16.0 / 3);
  EXPECT_DOUBLE_EQ(l.chart1.upper - l.chart1.centre, 6.6475);
  EXPECT_DOUBLE_EQ(l.chart1.centre - l.chart1.lower, 6.6475);
  EXPECT_DOUBLE_EQ(l.chart2.upper, 8.1675);
  EXPECT_DOUBLE_EQ(l.chart2.centre, 2.5);
  EXPECT_EQ(l.chart2.lower, 0);
  EXPECT_DOUBLE_EQ(WithinSigma(smPooled, 1, 2.5, 0, 0), 2.5 / 1.128);
}

TEST(ControlLimits, NothingForEmptyOrTooShortInput) {
  for (const char *key : {"XR", "XS", "IMR"}) {
    const ControlLimitSet l = ControlLimits(std::vector<double>{}, key, 5);
    EXPECT_EQ(l.grandMean, MissingValue);
    EXPECT_EQ(l.chart1.upper, MissingValue);
  }
  EXPECT_EQ(ControlLimits(std::vector<double>{3}, "IMR", 1).chart1.upper, MissingValue);
  EXPECT_EQ(ControlLimits(std::vector<double>{1, 2}, "XQ", 1).chart1.upper, MissingValue);
}

// Piston-ring diameters, samples 1-25 (Montgomery; data and printed limits from the qcc
// package vignette). qcc derives its limits from exact d2/d3/c4; the program uses the
// rounded table constants, so the Xbar limits agree to the printed precision, and the R and S
// upper limits are checked against table constant x published centre.
class PistonRings : public ::testing::Test {
 protected:
  std::vector<double> values = ReadReferenceColumn("qcc-pistonrings.csv", "diameter", "trial", "TRUE");
};

TEST_F(PistonRings, XbarRLimits) {
  ASSERT_EQ(values.size(), 125u);
  const ControlLimitSet l = ControlLimits(values, "XR", 5);
  EXPECT_NEAR(l.grandMean, 74.00118, 5e-6);
  EXPECT_NEAR(l.spreadCentre, 0.02276, 5e-6);
  // Table A2(5) = 0.577 with the published centres; qcc's exact A2 = 0.5768 prints
  // 73.98805 / 74.0143, within 1e-5 of these.
  EXPECT_NEAR(l.chart1.lower, 74.00118 - 0.577 * 0.02276, 5e-6);
  EXPECT_NEAR(l.chart1.upper, 74.00118 + 0.577 * 0.02276, 5e-6);
  EXPECT_NEAR(l.chart1.lower, 73.98805, 1e-5);
  EXPECT_NEAR(l.chart1.upper, 74.0143, 1e-5);
  EXPECT_EQ(l.chart2.lower, 0);
  EXPECT_NEAR(l.chart2.upper, 2.114 * 0.02276, 1e-9);  // qcc with exact d3: 0.04812533
  EXPECT_NEAR(WithinSigma(smRange, 5, l.spreadCentre, 0, 0), 0.009785039, 5e-10);
}

TEST_F(PistonRings, XbarSLimitsAndSigmas) {
  const ControlLimitSet l = ControlLimits(values, "XS", 5);
  EXPECT_NEAR(l.spreadCentre, 0.009240037, 5e-10);
  EXPECT_NEAR(l.chart2.upper, 2.089 * 0.009240037, 2e-9);  // qcc with exact c4: 0.01930242
  EXPECT_EQ(l.chart2.lower, 0);
  EXPECT_NEAR(l.chart1.upper, 74.00118 + 1.427 * 0.009240037, 5e-6);
  // S-bar / C4(5) with the table's 0.94; qcc prints 0.009829977 with exact c4 = 0.9399856.
  EXPECT_NEAR(WithinSigma(smStdDev, 5, 0, l.spreadCentre, 0), 0.009240037 / 0.94, 1e-9);
  EXPECT_NEAR(WithinSigma(smStdDev, 5, 0, l.spreadCentre, 0), 0.009829977, 2e-7);
  // Pooled sigma, computed independently (mpmath, 40 digits): 0.0098628596258894.
  const std::vector<double> sds = SubgroupStdDevs(SplitSubgroups(values, 5));
  EXPECT_NEAR(PooledStdDev(sds, 5), 0.0098628596258894, 1e-15);
  EXPECT_NEAR(WithinSigma(smPooled, 5, 0, 0, PooledStdDev(sds, 5)), 0.0098628596258894, 1e-15);
  EXPECT_NEAR(OverallSigma(values), 0.010069968126290973, 1e-15);
}

// Viscosity batches 1-20 (Montgomery; qcc vignette): MR-bar / 1.128 = 0.5076521. The program's
// fixed factor 2.659 rounds 3/1.128, so the limits are compared with 2.659 x the published
// MR-bar and with qcc's printed limits at the factor's precision.
TEST(ControlLimitsViscosity, IndividualsPhaseOne) {
  std::vector<double> v = ReadReferenceColumn("qcc-viscosity.csv", "viscosity", "trial", "TRUE");
  ASSERT_EQ(v.size(), 20u);
  const ControlLimitSet l = ControlLimits(v, "IMR", 1);
  EXPECT_NEAR(l.grandMean, 34.088, 5e-6);
  EXPECT_NEAR(l.spreadCentre / 1.128, 0.5076521, 5e-8);
  const double mrBar = 0.5076521 * 1.128;
  EXPECT_NEAR(l.chart1.upper, 34.088 + 2.659 * mrBar, 1e-6);
  EXPECT_NEAR(l.chart1.lower, 34.088 - 2.659 * mrBar, 1e-6);
  EXPECT_NEAR(l.chart1.upper, 35.61096, 5e-4);
  EXPECT_NEAR(l.chart1.lower, 32.56504, 5e-4);
  EXPECT_NEAR(l.chart2.upper, 3.267 * mrBar, 1e-6);
  // Batch 4 removed before the moving ranges are formed (qcc's revised chart).
  v.erase(v.begin() + 3);
  const ControlLimitSet r = ControlLimits(v, "IMR", 1);
  EXPECT_NEAR(r.grandMean, 33.98947, 5e-6);
  EXPECT_NEAR(r.spreadCentre / 1.128, 0.4117415, 5e-8);
}

// The statistics step forms each subgroup's figures in one walk over the readings: bit for bit
// those of the per-table functions, signed zeros and ties included, at every subgroup size.
TEST(SubgroupStatistics, OneWalkGivesThePerTableFigures) {
  std::mt19937_64 rng(42);
  std::vector<double> v;
  const double pool[] = {0.0, -0.0, 1.5, -1.5, 2.25, 10.1288, 10.1288, 9.9};
  for (int i = 0; i < 600; ++i) v.push_back(i % 50 == 0 ? 0.001 * i : pool[rng() % 8]);
  auto same = [](const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  };
  for (int n : {1, 2, 3, 5, 7}) {
    SCOPED_TRACE(n);
    const VariablesStatistics st = ComputeVariablesStatistics(v, n, MissingValue, MissingValue, smRange);
    const SubgroupTable t = SplitSubgroups(v, n);
    EXPECT_TRUE(same(st.maxima, SubgroupMaxima(t)));
    EXPECT_TRUE(same(st.minima, SubgroupMinima(t)));
    EXPECT_TRUE(same(st.means, SubgroupMeans(t)));
    EXPECT_TRUE(same(st.ranges, SubgroupRanges(t)));
    EXPECT_TRUE(same(st.stdDevs, SubgroupStdDevs(t)));
  }
}
