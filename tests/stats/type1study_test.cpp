#include "stats/type1study.h"

#include <gtest/gtest.h>

#include "publishedstudies.h"

namespace {
// 25 readings of a reference part of 10.000 mm, tolerance 0.1 mm. Expected figures computed
// independently (by hand formulas in a separate script; the p value by integrating the t density):
// mean 10.00148, s 0.00198158, bias 0.00148, Cg 1.6822, Cgk 1.4332, t 3.7344, p 0.00103,
// %Var(repeatability) 11.89, %Var(repeatability and bias) 13.95.
const std::vector<double> Readings = {10.002, 10.004, 9.998,  10.001, 10.003, 10.000, 10.002, 10.005, 9.999,
                                      10.001, 10.003, 10.002, 10.000, 10.004, 10.001, 9.997,  10.002, 10.003,
                                      10.001, 10.000, 10.002, 10.004, 10.001, 9.999,  10.003};
Type1Settings Settings() {
  Type1Settings s;
  s.reference = 10.0;
  s.tolerance = 0.1;
  return s;
}
}  // namespace

TEST(Type1Study, CapabilityBiasAndTTest) {
  const Type1Result r = ComputeType1(Readings, Settings());
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.fewReadings);
  EXPECT_EQ(r.n, 25);
  EXPECT_NEAR(r.mean, 10.00148, 5e-9);
  EXPECT_NEAR(r.sd, 0.00198158, 5e-9);
  EXPECT_NEAR(r.bias, 0.00148, 5e-9);
  EXPECT_NEAR(r.cg, 1.6822, 5e-5);
  EXPECT_NEAR(r.cgk, 1.4332, 5e-5);
  EXPECT_NEAR(r.t, 3.7344, 5e-5);
  EXPECT_NEAR(r.p, 0.00103, 5e-6);
  EXPECT_NEAR(r.pctRepeatability, 11.89, 5e-3);
  EXPECT_NEAR(r.pctRepeatabilityBias, 13.95, 5e-3);
  EXPECT_NEAR(r.lower, 9.99, 1e-12);
  EXPECT_NEAR(r.upper, 10.01, 1e-12);

  // Share and spread as settings: 15 % of the tolerance over 4 sigma scales Cg by 0.75 * 6 / 4.
  Type1Settings s = Settings();
  s.percent = 15;
  s.spread = 4;
  EXPECT_NEAR(ComputeType1(Readings, s).cg, r.cg * 0.75 * 6 / 4, 1e-12);
  // An offset of a million moves nothing but the mean.
  std::vector<double> far = Readings;
  for (double &v : far) v += 1e6;
  s = Settings();
  s.reference += 1e6;
  EXPECT_NEAR(ComputeType1(far, s).cg, r.cg, 1e-6);
}

TEST(Type1Study, FewReadingsWarnAndBadSettingsFail) {
  const std::vector<double> ten(Readings.begin(), Readings.begin() + 10);
  const Type1Result few = ComputeType1(ten, Settings());
  EXPECT_TRUE(few.ok);
  EXPECT_TRUE(few.fewReadings);
  EXPECT_TRUE(IsValidValue(few.cg));

  EXPECT_EQ(ComputeType1({10.0}, Settings()).failure, Type1Failure::TooFewReadings);
  Type1Settings s = Settings();
  s.tolerance = 0;
  EXPECT_EQ(ComputeType1(Readings, s).failure, Type1Failure::NoTolerance);
  s = Settings();
  s.reference = MissingValue;
  EXPECT_EQ(ComputeType1(Readings, s).failure, Type1Failure::NoReference);
  s = Settings();
  s.percent = 0;
  EXPECT_EQ(ComputeType1(Readings, s).failure, Type1Failure::BadSettings);
  // Identical readings: no spread, so no capability or t, but no division by zero either.
  const Type1Result flat = ComputeType1(std::vector<double>(30, 10.001), Settings());
  ASSERT_TRUE(flat.ok);
  EXPECT_FALSE(IsValidValue(flat.cg));
  EXPECT_FALSE(IsValidValue(flat.t));
  // Bias beyond the allowed share: Cgk negative, no repeatability-and-bias share.
  std::vector<double> off = Readings;
  for (double &v : off) v += 0.02;
  const Type1Result o = ComputeType1(off, Settings());
  EXPECT_LT(o.cgk, 0);
  EXPECT_FALSE(IsValidValue(o.pctRepeatabilityBias));
}

// The published type-1 example of publishedstudies.h, to its printed precision.
TEST(Type1Study, PublishedFiftyReadingExample) {
  const std::vector<double> &x = PublishedType1;
  Type1Settings s;
  s.reference = -4.0;
  s.tolerance = 15;
  const Type1Result r = ComputeType1(x, s);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.n, 50);
  EXPECT_NEAR(r.mean, -3.946, 5e-12);
  EXPECT_NEAR(r.sd, 0.420014577006512, 1e-12);
  EXPECT_NEAR(r.bias, 0.054, 1e-12);
  EXPECT_NEAR(r.cg, 1.19, 5e-3);
  EXPECT_NEAR(r.cgk, 1.15, 5e-3);
  EXPECT_NEAR(r.pctRepeatability, 16.8, 5e-2);
  EXPECT_NEAR(r.pctRepeatabilityBias, 17.43, 5e-3);
  EXPECT_NEAR(r.t, 0.909105737620188, 1e-9);
  EXPECT_NEAR(r.p, 0.367744349288335, 1e-6);
  EXPECT_NEAR(r.lower, -5.5, 1e-12);  // reference -/+ 10 % of the tolerance
  EXPECT_NEAR(r.upper, -2.5, 1e-12);
}
