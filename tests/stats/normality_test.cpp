#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../common/referencedata.h"
#include "stats/andersondarling.h"
#include "stats/normaldistribution.h"

namespace {
// Reference values computed independently with mpmath (40 digits).
struct Ref {
  double x, value;
};
const Ref kErfc[] = {{-2.5, 1.999593047982555},    {-0.3, 1.3286267594591274},  {0, 1.0},
                     {0.1, 0.88753708398171511},   {0.5, 0.47950012218695346},  {1, 0.15729920705028513},
                     {1.2, 0.08968602177036462},   {1.3, 0.065992055059347563}, {2, 0.0046777349810472658},
                     {3.5, 7.4309837234141275e-7}, {5, 1.5374597944280349e-12}};
}  // namespace

TEST(NormalDistribution, ErfcBothWaysAgreeWithReference) {
  for (const Ref &r : kErfc) {
    EXPECT_NEAR(ErfcApprox(r.x), r.value, 1.2e-7 * r.value) << r.x;
    EXPECT_NEAR(ErfcByGamma(r.x), r.value, 1e-6 * r.value) << r.x;  // six significant digits
  }
}

TEST(NormalDistribution, CdfAndDensity) {
  const Ref cdf[] = {{-3, 0.0013498980316300945}, {-1.5, 0.066807201268858066}, {0, 0.5},
                     {0.5, 0.6914624612740131},   {1.96, 0.97500210485177957},  {4, 0.99996832875816688}};
  for (const Ref &r : cdf) {
    EXPECT_NEAR(NormalCdf(r.x), r.value, 1e-7) << r.x;
    EXPECT_NEAR(StandardNormalCdf(r.x), r.value, 1e-15) << r.x;
    EXPECT_NEAR(ErfcByGamma(-r.x / std::sqrt(2.0)) / 2, r.value, 1e-6 * r.value) << r.x;
  }
  EXPECT_NEAR(NormalDensityOrCdf(true, 2, 10, 13.92), 0.97500210485177957, 1e-7);
  // Density of N(10, 2^2) at 11: exp(-1/8) / (2 sqrt(2 pi)).
  EXPECT_NEAR(NormalDensityOrCdf(false, 2, 10, 11), 0.17603266338214976, 1e-15);
  EXPECT_EQ(NormalDensityOrCdf(false, 0, 10, 11), MissingValue);
}

// A^2 recomputed independently (mpmath, exact normal cdf) from the published data sets.
TEST(AndersonDarling, PublishedDataSets) {
  const AndersonDarlingResult rings =
      AndersonDarling(ReadReferenceColumn("qcc-pistonrings.csv", "diameter", "trial", "TRUE"));
  ASSERT_TRUE(rings.computed);
  EXPECT_NEAR(rings.a2, 0.19101938332656696, 1e-9);
  // A* = 0.192193 < 0.2: p = 1 - exp(-13.436 + 101.14 A* - 223.73 A*^2).
  EXPECT_NEAR(rings.pValue, 0.8958342620617089, 1e-8);

  std::vector<double> visc = ReadReferenceColumn("qcc-viscosity.csv", "viscosity");
  ASSERT_EQ(visc.size(), 35u);
  EXPECT_NEAR(AndersonDarling(visc).a2, 0.41801733324080288, 1e-9);
  visc.resize(20);
  const AndersonDarlingResult v20 = AndersonDarling(visc);
  EXPECT_NEAR(v20.a2, 1.08019961159148397, 1e-9);
  EXPECT_NEAR(v20.pValue, 0.0060030350848405325, 1e-10);
}

// A long series with negative and positive values (the ordering of large series takes its own
// path): x(i) = 3 sin(i) - 1 + 0.1 (i mod 7), i = 0..5999; A^2 by mpmath from the same doubles.
TEST(AndersonDarling, LongSeries) {
  std::vector<double> x;
  for (int i = 0; i < 6000; ++i) x.push_back(std::sin(double(i)) * 3.0 - 1.0 + (i % 7) * 0.1);
  const AndersonDarlingResult r = AndersonDarling(x);
  ASSERT_TRUE(r.computed);
  EXPECT_NEAR(r.a2, 164.9443573071132, 1e-8);
  EXPECT_EQ(r.pValue, 0);
}

// Gauge readings repeat few distinct values: A^2 over runs of equal values must equal the
// textbook sum taken point by point, for a short series, a long one whose few values are counted,
// and one with too many distinct values to count that is sorted into runs.
TEST(AndersonDarling, TiedReadingsMatchPointByPointSum) {
  for (int count : {40, 9000, 300000}) {
    std::vector<double> x;
    for (int i = 0; i < count; ++i)
      x.push_back(count == 300000 ? (i * 3 % 70000) / 7000.0
                                  : std::round((10 + std::sin(i * 0.7) + 0.3 * std::cos(i * 1.9)) * 20) / 20);
    std::vector<double> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0, ss = 0;
    for (double v : x) mean += v;
    mean /= count;
    for (double v : x) ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / (count - 1));
    double sum = 0;
    for (int i = 0; i < count; ++i)
      sum += (2.0 * i + 1) * (std::log(StandardNormalCdf((sorted[i] - mean) / sd)) +
                              std::log(1 - StandardNormalCdf((sorted[count - 1 - i] - mean) / sd)));
    const double expected = -count - sum / count;
    const AndersonDarlingResult r = AndersonDarling(x);
    ASSERT_TRUE(r.computed) << count;
    EXPECT_NEAR(r.a2, expected, 1e-9 * std::max(1.0, expected)) << count;
  }
}

TEST(AndersonDarling, NotComputedWithoutSpread) {
  EXPECT_FALSE(AndersonDarling(std::vector<double>{1.5, 1.5, 1.5}).computed);
  EXPECT_FALSE(AndersonDarling(std::vector<double>{1.5}).computed);
  EXPECT_TRUE(AndersonDarling(std::vector<double>{1, 2}).computed);
}

// Published upper percentage points of the adjusted statistic A* = A^2 (1 + 0.75/N + 2.25/N^2)
// for the normal with estimated mean and variance (D'Agostino & Stephens, Goodness-of-Fit
// Techniques, 1986, Table 4.7): the p-value at each point is its level, to the approximation's
// accuracy.
TEST(AndersonDarling, PValueAtPublishedCriticalValues) {
  const struct {
    double aStar, level;
  } points[] = {{0.631, 0.10}, {0.752, 0.05}, {0.873, 0.025}, {1.035, 0.01}, {1.159, 0.005}};
  for (const auto &p : points)
    EXPECT_NEAR(AndersonDarlingPValue(p.aStar), p.level, 0.03 * p.level) << p.aStar;
  EXPECT_GT(AndersonDarlingPValue(0.05), 0.99);
  EXPECT_EQ(AndersonDarlingPValue(13), 0);
  EXPECT_EQ(AndersonDarlingPValue(50), 0);
  // Decreasing across the joins of the four pieces.
  for (double edge : {0.2, 0.34, 0.6})
    EXPECT_GT(AndersonDarlingPValue(edge - 1e-9), AndersonDarlingPValue(edge + 0.01)) << edge;
}

// The radix sort behind long series orders them as std::sort does, negatives, zeros of both signs,
// ties and extremes included.
TEST(AndersonDarling, AscendingCopyOfLongSeries) {
  std::vector<std::vector<double>> cases;
  std::vector<double> mixed;
  for (int i = 0; i < 20000; ++i) {
    const double x = std::sin(i * 12.9898) * 43758.5453;
    mixed.push_back((i % 5 == 0) ? std::round(x) : x - std::floor(x) - 0.5);
  }
  mixed.insert(mixed.end(), {-0.0, 0.0, 1e300, -1e300, 5e-324, -5e-324});
  cases.push_back(mixed);
  cases.push_back(std::vector<double>(5000, 7.25));  // every digit the same
  std::vector<double> ramp(9000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 100.0 - double(i) * 0.01;
  cases.push_back(ramp);
  for (const std::vector<double> &c : cases) {
    std::vector<double> expected = c;
    std::sort(expected.begin(), expected.end());
    const std::vector<double> sorted = AscendingCopy(SeriesView(c.data(), c.size()));
    ASSERT_EQ(sorted.size(), expected.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      ASSERT_EQ(sorted[i], expected[i]) << i;
      // -0 before +0 where both are present
      if (i > 0 && sorted[i] == 0 && sorted[i - 1] == 0) {
        EXPECT_FALSE(std::signbit(sorted[i]) && !std::signbit(sorted[i - 1])) << i;
      }
    }
  }
}
