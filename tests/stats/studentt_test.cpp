#include "stats/studentt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stats/leastsquares.h"

// Two-sided critical values of Student's t: the printed table (3 decimals, e.g. Montgomery,
// Appendix IV) and mpmath to more digits (df = 58 is the linearity study's 5 x 12 - 2).
TEST(StudentT, CriticalValues) {
  const struct {
    double df, p, table, exact;
  } cases[] = {
      {1, 0.05, 12.706, 12.706204736174704}, {2, 0.05, 4.303, 4.3026527297494637},
      {5, 0.05, 2.571, 2.5705818356363155},  {10, 0.05, 2.228, 2.2281388519862747},
      {30, 0.05, 2.042, 2.0422724563012383}, {120, 0.05, 1.980, 1.9799304050824408},
      {10, 0.01, 3.169, 3.1692726726169512}, {10, 0.10, 1.812, 1.8124611228116764},
      {58, 0.05, 2.002, 2.0017174841452361}, {3, 0.5, 0.765, 0.76489232840434528},
  };
  for (const auto &c : cases) {
    const double t = StudentTCritical(c.df, c.p);
    EXPECT_NEAR(t, c.table, 5e-4) << c.df << " " << c.p;
    EXPECT_NEAR(t, c.exact, 1e-6 * c.exact) << c.df << " " << c.p;
  }
  EXPECT_EQ(StudentTCritical(10, 1), 0);
  EXPECT_EQ(StudentTCritical(0.5, 0.05), MissingValue);
  EXPECT_EQ(StudentTCritical(10, 1.5), MissingValue);
  EXPECT_EQ(StudentTCritical(10, 0), MissingValue);
}

TEST(StudentT, ProbabilitiesAndBeta) {
  // mpmath references.
  EXPECT_NEAR(StudentTProbability(1, true, 1), 0.5, 1e-7);
  EXPECT_NEAR(StudentTProbability(5, true, 2), 0.10193947882985836, 1e-7);
  EXPECT_NEAR(StudentTProbability(5, false, -2), 0.10193947882985836 / 2, 1e-7);
  EXPECT_NEAR(StudentTProbability(58, true, 2), 0.05019046804144834, 1e-7);
  EXPECT_DOUBLE_EQ(StudentTProbability(30, true, 0), 1.0);
  EXPECT_NEAR(RegIncompleteBeta(1, 0, 2, 3, 0.4), 0.5248, 1e-7);
  EXPECT_NEAR(RegIncompleteBeta(1, 0, 0.5, 0.5, 0.2), 0.29516723530086656, 1e-7);
  EXPECT_NEAR(RegIncompleteBeta(1, 0, 10, 0.5, 0.9), 0.15164090963470997, 1e-7);
  EXPECT_NEAR(RegIncompleteBeta(2, 0, 2, 3, 0.8), 0.5248, 1e-7);  // mapped from [0, 2]
  EXPECT_EQ(RegIncompleteBeta(1, 0, 2, 3, 0), 0);
  EXPECT_EQ(RegIncompleteBeta(1, 0, 2, 3, 1), 1);
  EXPECT_EQ(RegIncompleteBeta(1, 0, 2, 3, 1.1), MissingValue);
  EXPECT_EQ(RegIncompleteBeta(1, 1, 2, 3, 1), MissingValue);
  EXPECT_EQ(RegIncompleteBeta(1, 0, 0, 3, 0.5), MissingValue);
  // ln Gamma against mpmath.
  EXPECT_NEAR(LogGamma(0.5), 0.57236494292470009, 1e-10);
  EXPECT_NEAR(LogGamma(1), 0, 1e-10);
  EXPECT_NEAR(LogGamma(2.5), 0.28468287047291916, 1e-10);
  EXPECT_NEAR(LogGamma(10), 12.80182748008147, 1e-9);
  EXPECT_NEAR(LogGamma(100.5), 361.43554046777762, 1e-8);
  EXPECT_EQ(LogGamma(0), MissingValue);
  EXPECT_EQ(LogGamma(-1), MissingValue);
}

// Anscombe's quartet, set I (Anscombe 1973): published y = 3.00 + 0.500 x, R^2 = 0.67; the
// other figures computed exactly with Python fractions.
TEST(LeastSquares, AnscombeOne) {
  const std::vector<double> x = {10, 8, 13, 9, 11, 14, 6, 4, 12, 7, 5};
  const std::vector<double> y = {8.04, 6.95, 7.58, 8.81, 8.33, 9.96, 7.24, 4.26, 10.84, 4.82, 5.68};
  const LeastSquaresResult r = LeastSquaresLine(x, y, 11, true);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.slope, 0.5000909090909091, 1e-13);
  EXPECT_NEAR(r.intercept, 3.000090909090909, 1e-12);
  EXPECT_NEAR(r.rSquared, 0.6665424595087749, 1e-13);
  EXPECT_EQ(r.df, 9);
  EXPECT_NEAR(r.standardError, 1.2366033227263211, 1e-12);
  EXPECT_NEAR(r.f, 17.98994296767697, 1e-10);
  EXPECT_NEAR(r.slopeError, 0.11790550059563409, 1e-13);
  EXPECT_NEAR(r.interceptError, 1.1247467908086439, 1e-12);
  EXPECT_NEAR(SquaredCorrelation(x, y), 0.6665424595087749, 1e-13);
  const LeastSquaresResult plain = LeastSquaresLine(x, y, 11, false);
  EXPECT_DOUBLE_EQ(plain.slope, r.slope);
  EXPECT_EQ(plain.rSquared, MissingValue);
}

TEST(LeastSquares, DegenerateInput) {
  const std::vector<double> x = {1, 2, 3}, flat = {2, 2, 2};
  EXPECT_FALSE(LeastSquaresLine(x, flat, 3, true).ok);
  EXPECT_FALSE(LeastSquaresLine(flat, x, 3, true).ok);
  EXPECT_FALSE(LeastSquaresLine(x, x, 2, true).ok);
  EXPECT_FALSE(LeastSquaresLine(x, x, 4, true).ok);  // more pairs asked than given
  const LeastSquaresResult exact = LeastSquaresLine(x, std::vector<double>{3, 5, 7}, 3, true);
  ASSERT_TRUE(exact.ok);
  EXPECT_DOUBLE_EQ(exact.slope, 2);
  EXPECT_DOUBLE_EQ(exact.intercept, 1);
  EXPECT_EQ(exact.f, std::numeric_limits<double>::max());
  EXPECT_EQ(SquaredCorrelation(x, std::vector<double>{1, 2}), MissingValue);
}
