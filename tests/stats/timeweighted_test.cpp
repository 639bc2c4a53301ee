#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "stats/ewmacusum.h"

namespace {
// Montgomery, Introduction to Statistical Quality Control, the CUSUM and EWMA examples
// (30 observations, the first 20 from N(10, 1), the last 10 after a shift to mean 11).
const std::vector<double> kMontgomery = {
    9.45, 7.99,  9.29,  11.66, 12.16, 10.18, 8.04, 11.46, 9.20,  10.34, 9.03,  11.47, 10.51, 9.40,  10.08,
    9.37, 10.62, 10.31, 8.52,  10.84, 10.90, 9.33, 12.29, 11.50, 10.60, 11.08, 10.38, 11.62, 11.31, 10.52};
}  // namespace

// Published tabular CUSUM with mu0 = 10, sigma = 1, k = 0.5, h = 5: C-(2) = 1.56, C+(4) = 1.16,
// C+(5) = 2.82, C+(28) = 4.47, first signal C+(29) = 5.28 with N+ = 7 (the shift began after
// observation 22).
TEST(TimeWeightedCharts, CusumPublishedExample) {
  const CusumResult r = ComputeCusum(kMontgomery, 10, 1, CusumSettings{0.5, 5, false});
  EXPECT_NEAR(r.lowerSum[1], 1.56, 5e-3);
  EXPECT_NEAR(r.upperSum[3], 1.16, 5e-3);
  EXPECT_NEAR(r.upperSum[4], 2.82, 5e-3);
  EXPECT_NEAR(r.upperSum[27], 4.47, 5e-3);
  EXPECT_NEAR(r.upperSum[28], 5.28, 5e-3);
  EXPECT_EQ(r.upperRun[28], 7);
  EXPECT_DOUBLE_EQ(r.decision, 5);
  const auto first = std::find_if(r.signal.begin(), r.signal.end(), [](int s) { return s != 0; });
  EXPECT_EQ(first - r.signal.begin(), 28);
  EXPECT_EQ(*first, 1);
}

// Published EWMA with lambda = 0.1, L = 2.7: z1 = 9.945, z2 = 9.7495, limits at period 1
// 10.27 / 9.73, steady-state limits 10.62 / 9.38. The first signal (z29 = 10.6468 > 10.6187) is
// from an independent recomputation of the recursion.
TEST(TimeWeightedCharts, EwmaPublishedExample) {
  const EwmaResult r = ComputeEwma(kMontgomery, 10, 1, EwmaSettings{0.1, 2.7, false});
  EXPECT_NEAR(r.z[0], 9.945, 1e-9);
  EXPECT_NEAR(r.z[1], 9.7495, 1e-9);
  EXPECT_NEAR(r.upper[0], 10.27, 5e-3);
  EXPECT_NEAR(r.lower[0], 9.73, 5e-3);
  EXPECT_NEAR(r.steadyUpper, 10.62, 5e-3);
  EXPECT_NEAR(r.steadyLower, 9.38, 5e-3);
  EXPECT_NEAR(r.z[28], 10.6468, 1e-4);
  EXPECT_NEAR(r.upper[28], 10.6187, 1e-4);
  const auto first = std::find_if(r.signal.begin(), r.signal.end(), [](int s) { return s != 0; });
  EXPECT_EQ(first - r.signal.begin(), 28);
}

// Lambda = 1 is the Shewhart chart of the points; a subgroup sigma scales the limits; the fast
// start narrows early limits (factor 1 - 0.5 = 0.5 at the first point) and starts the sums at h/2.
TEST(TimeWeightedCharts, SpecialCasesAndFastStart) {
  const EwmaResult shewhart = ComputeEwma(kMontgomery, 10, 0.5, EwmaSettings{1.0, 3, false});
  for (std::size_t i = 0; i < kMontgomery.size(); ++i) {
    EXPECT_DOUBLE_EQ(shewhart.z[i], kMontgomery[i]);
    EXPECT_DOUBLE_EQ(shewhart.upper[i], 11.5);
  }
  const EwmaResult plain = ComputeEwma(kMontgomery, 10, 1, EwmaSettings{0.1, 2.7, false});
  const EwmaResult fir = ComputeEwma(kMontgomery, 10, 1, EwmaSettings{0.1, 2.7, true});
  EXPECT_NEAR(fir.upper[0] - 10, 0.5 * (plain.upper[0] - 10), 1e-12);
  EXPECT_NEAR(fir.upper[19] - 10, (1 - std::exp(-2.0)) * (plain.upper[19] - 10), 1e-12);
  const CusumResult head = ComputeCusum(kMontgomery, 10, 1, CusumSettings{0.5, 5, true});
  EXPECT_NEAR(head.upperSum[0], 2.5 + 9.45 - 10.5, 1e-12);
  EXPECT_NEAR(head.lowerSum[0], 2.5 + 9.5 - 9.45, 1e-12);
  // A missing point keeps the statistic and gets no result.
  std::vector<double> gap = kMontgomery;
  gap[2] = MissingValue;
  const EwmaResult g = ComputeEwma(gap, 10, 1, EwmaSettings{0.1, 2.7, false});
  EXPECT_EQ(g.z[2], MissingValue);
  EXPECT_NEAR(g.z[3], 0.1 * 11.66 + 0.9 * g.z[1], 1e-12);
}

TEST(TimeWeightedCharts, BadSettings) {
  for (double lambda : {0.0, -0.2, 1.01, std::nan("")})
    EXPECT_EQ(EwmaSettingsProblem(EwmaSettings{lambda, 3, false}), QStringLiteral("EwmaLambdaRange"))
        << lambda;
  EXPECT_TRUE(EwmaSettingsProblem(EwmaSettings{1.0, 3, false}).isEmpty());
  EXPECT_FALSE(EwmaSettingsProblem(EwmaSettings{0.2, 0, false}).isEmpty());
  EXPECT_FALSE(CusumSettingsProblem(CusumSettings{0.5, 0, false}).isEmpty());
  EXPECT_FALSE(CusumSettingsProblem(CusumSettings{-1, 5, false}).isEmpty());
  // Bad settings or a sigma of zero leave every result missing.
  const EwmaResult r = ComputeEwma(kMontgomery, 10, 1, EwmaSettings{1.5, 3, false});
  EXPECT_EQ(r.z[0], MissingValue);
  EXPECT_EQ(ComputeCusum(kMontgomery, 10, 0, CusumSettings{}).upperSum[0], MissingValue);
}

// Moving average of span w = 5 over the same 30 observations (mu0 = 10, sigma = 1), computed by hand:
// M1 = 9.45, M2 = (9.45 + 7.99) / 2 = 8.72, M3 = 26.73 / 3 = 8.91, M4 = 38.39 / 4 = 9.5975, M5 = 50.55
// / 5 = 10.11, M6 = 51.28 / 5 = 10.256, M30 = 54.91 / 5 = 10.982; limits 10 +/- 3 / sqrt(min(i, 5)):
// wider over the first four points, 11.3416 / 8.6584 from the fifth on. No point is beyond them.
TEST(TimeWeightedCharts, MovingAverageByHand) {
  const MovingAverageResult r = ComputeMovingAverage(kMontgomery, 10, 1, 5);
  const struct {
    std::size_t i;
    double average, upper;
  } cases[] = {{0, 9.45, 13},        {1, 8.72, 12.12132},   {2, 8.91, 11.73205},   {3, 9.5975, 11.5},
               {4, 10.11, 11.34164}, {5, 10.256, 11.34164}, {29, 10.982, 11.34164}};
  for (const auto &c : cases) {
    EXPECT_NEAR(r.average[c.i], c.average, 1e-9) << c.i;
    EXPECT_NEAR(r.upper[c.i], c.upper, 1e-5) << c.i;
    EXPECT_NEAR(r.lower[c.i], 20 - c.upper, 1e-5) << c.i;
  }
  EXPECT_EQ(std::count(r.signal.begin(), r.signal.end(), 0), 30);
}

// A left-out point keeps no statistic and is not averaged: the window reaches past it. A shift
// shows as a signal on the side it moved to. A span below 1 gives no points; a span longer than
// the series averages every point so far.
TEST(TimeWeightedCharts, MovingAverageGapsSignalsAndSpans) {
  const std::vector<double> x = {1, MissingValue, 3, 5, -9, -9};
  const MovingAverageResult r = ComputeMovingAverage(x, 0, 1, 2);
  const double none = MissingValue;
  const struct {
    std::size_t i;
    double average, upper;
    int signal;
  } cases[] = {{0, 1, 3, 0},
               {1, none, none, 0},
               {2, 2, 3 / std::sqrt(2.0), 0},
               {3, 4, 3 / std::sqrt(2.0), 1},
               {4, -2, 3 / std::sqrt(2.0), 0},
               {5, -9, 3 / std::sqrt(2.0), -1}};
  for (const auto &c : cases) {
    EXPECT_DOUBLE_EQ(r.average[c.i], c.average) << c.i;
    EXPECT_DOUBLE_EQ(r.upper[c.i], c.upper) << c.i;
    EXPECT_EQ(r.signal[c.i], c.signal) << c.i;
  }
  for (int span : {0, -3}) {
    const MovingAverageResult bad = ComputeMovingAverage(x, 0, 1, span);
    EXPECT_EQ(std::count(bad.average.begin(), bad.average.end(), MissingValue), 6) << span;
  }
  const MovingAverageResult wide = ComputeMovingAverage(x, 0, 1, 1000);
  EXPECT_DOUBLE_EQ(wide.average[5], (1 + 3 + 5 - 9 - 9) / 5.0);
  EXPECT_DOUBLE_EQ(wide.upper[5], 3 / std::sqrt(5.0));
}
