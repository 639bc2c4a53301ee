#include <gtest/gtest.h>

#include "stats/rulecheck.h"
#include "stats/rulechecks.h"
#include "stats/rulecode.h"

namespace {

// Limits used throughout: CL 10, sigma 1 (UCL 13, LCL 7).
const ChartLimits kLimits{13, 10, 7};

// Chart-1 result of one rule at the last point of series.
QString Judge(const QString &rule, const std::vector<double> &series, const ChartLimits &limits = kLimits) {
  const std::vector<double> raw = {10};
  return CheckVariablesRules("X", rule, raw, {}, limits, MissingValue, MissingValue, {}, {}, series);
}

std::vector<double> Repeat(double v, int count) { return std::vector<double>(count, v); }

}  // namespace

TEST(RuleCode, Parse) {
  const RuleCode r = ParseRuleCode("R5-3-2-2");
  EXPECT_EQ(r.id, "R5");
  EXPECT_EQ(r.rule, 5);
  EXPECT_EQ(r.n, 3);
  EXPECT_EQ(r.m, 2);
  EXPECT_EQ(r.k, 2);
  const RuleCode r0 = ParseRuleCode(" R0 ");
  EXPECT_EQ(r0.code, "R0");
  EXPECT_EQ(r0.rule, 0);
  EXPECT_EQ(r0.n, 0);
  EXPECT_EQ(ParseRuleCode("R2-x").n, 0);
  EXPECT_EQ(ParseRuleCode("R9-1").rule, -1);
  EXPECT_EQ(ParseRuleCode("Q1-1").rule, -1);
  EXPECT_EQ(ParseRuleList("R0, R1-1-3,,R2-9").size(), 3u);
  EXPECT_TRUE(ParseRuleList("  ").empty());
}

// Each rule at its boundary: a table of series and the expected chart-1 result text.
TEST(RuleChecks, BoundariesOfEveryRule) {
  std::vector<double> alternating14;
  for (int i = 0; i < 14; ++i) alternating14.push_back(i % 2 ? 11 : 9);
  std::vector<double> withDoubleRise = alternating14;
  withDoubleRise[6] = 10;  // 9 11 9 11 9 11 10 11: "+" then "+" at positions 6-7
  withDoubleRise[5] = 9.5;
  struct Case {
    const char *rule;
    std::vector<double> series;
    const char *expected;
  } cases[] = {
      {"R1-1-3", {10, 13}, ""},  // on the limit: strict comparison
      {"R1-1-3", {10, 13.01}, "X,#1,R1-1-3!1"},
      {"R1-1-3", {10, 6.99}, "X,#1,R1-1-3!-1"},
      {"R1-2-3", {13.5, 13.5}, "X,#1,R1-2-3!1"},
      {"R1-2-3", {13.5, 12}, ""},
      {"R1-2-3", {13.5}, ""},       // window longer than the series
      {"R2-9", Repeat(10, 9), ""},  // on the centre line
      {"R2-9", Repeat(10.1, 9), "X,#1,R2-9!1"},
      {"R2-9", Repeat(9.9, 9), "X,#1,R2-9!-1"},
      {"R2-9", Repeat(10.1, 8), ""},
      {"R3-6", {1, 2, 3, 4, 5, 6}, "X,#1,R3-6!1"},
      {"R3-6", {9, 1, 2, 3, 4, 5, 6}, "X,#1,R3-6!1"},
      {"R3-6", {6, 5, 4, 3, 2, 1}, "X,#1,R3-6!-1"},
      {"R3-6", {1, 2, 3, 3, 5, 6}, ""},  // tie
      {"R3-6", {2, 3, 4, 5, 6}, ""},
      {"R3-1", {5}, "X,#1,R3-1!1"},  // no pair to compare: rising
      {"R4-1", {5}, ""},
      {"R4-14", alternating14, "X,#1,R4-14!0"},
      {"R4-14", withDoubleRise, ""},
      {"R4-14", std::vector<double>(alternating14.begin(), alternating14.end() - 1), ""},
      {"R4-3", {1, 3, 2}, "X,#1,R4-3!0"},
      {"R4-3", {1, 3, 3}, ""},
      // R5-3-2-2: 2 of 3 beyond 2 sigma (bound 12 / 8), the current point among them.
      {"R5-3-2-2", {12.5, 10, 12.5}, "X,#1,R5-3-2-2!1"},
      {"R5-3-2-2", {12.5, 12.5, 10}, ""},
      {"R5-3-2-2", {12, 10, 12.5}, ""},  // on the zone bound
      {"R5-3-2-2", {7.5, 12.5, 7.9}, "X,#1,R5-3-2-2!-1"},
      {"R6-5-4-1", {11.5, 11.5, 10, 11.5, 11.5}, "X,#1,R6-5-4-1!1"},
      {"R6-5-4-1", {11.5, 10, 10, 11.5, 11.5}, ""},
      // R7-15-1: all within 1 sigma (inclusive), both sides of the centre.
      {"R7-15-1", {9, 11, 9.5, 10.5, 9, 11, 9.5, 10.5, 9, 11, 9.5, 10.5, 9, 11, 10}, "X,#1,R7-15-1!1"},
      {"R7-15-1", Repeat(10.5, 15), ""},
      {"R7-15-1", {9, 11, 9.5, 10.5, 9, 11, 9.5, 10.5, 9, 11, 9.5, 10.5, 9, 11.01, 10}, ""},
      // R8-8-1: all outside 1 sigma, both sides.
      {"R8-8-1", {12, 8, 12, 8, 12, 8, 12, 8}, "X,#1,R8-8-1!-1"},
      {"R8-8-1", {12, 8, 12, 8, 12, 8, 12, 11}, ""},  // 11 is on the zone bound: inside
      {"R8-8-1", Repeat(12, 8), ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Judge(c.rule, c.series), QString(c.expected)) << c.rule << " case " << (&c - cases);
}

// Zones follow asymmetric limits: a floored LCL of 0 with CL 2 and UCL 5.
TEST(RuleChecks, AsymmetricZones) {
  const ChartLimits limits{5, 2, 0};
  EXPECT_EQ(ZoneBoundsFor(limits, 2).upper, 4);
  EXPECT_DOUBLE_EQ(ZoneBoundsFor(limits, 2).lower, 2 - 4.0 / 3);
  EXPECT_EQ(Judge("R5-3-2-2", {0.6, 2, 0.6}, limits), "X,#1,R5-3-2-2!-1");
  EXPECT_EQ(Judge("R5-3-2-2", {0.7, 2, 0.7}, limits), "");
}

TEST(RuleChecks, Specification) {
  EXPECT_EQ(CheckSpecification(std::vector<double>{1, 5, 9}, 2, 8), 0);
  EXPECT_EQ(CheckSpecification(std::vector<double>{5, 9}, 2, 8), 1);
  EXPECT_EQ(CheckSpecification(std::vector<double>{1, 5}, 2, 8), -1);
  EXPECT_EQ(CheckSpecification(std::vector<double>{2, 8}, 2, 8), RuleNotFired);
  EXPECT_EQ(CheckSpecification(std::vector<double>{1, 9}, MissingValue, 8), 1);
  EXPECT_EQ(CheckSpecification(std::vector<double>{1, 9}, MissingValue, MissingValue), RuleNotFired);
}

// The full text: R0 group, then chart 1, then chart 2, entries in list order.
TEST(CheckVariablesRules, ResultTextLayout) {
  const ChartLimits c1{13, 10, 7}, c2{4, 2, 0};
  const std::vector<double> raw = {1, 5, 20};  // below LSL and above USL
  const std::vector<double> means = {14};
  const std::vector<double> ranges = {1, 1.5, 2, 2.5, 3, 3.5};  // six rising ranges
  const QString all = "R0,R1-1-3,R2-9,R3-6,R4-14,R5-3-2-2,R6-5-4-1,R7-15-1,R8-8-1";
  EXPECT_EQ(CheckVariablesRules("XR", all, raw, c2, c1, 2, 8, {}, ranges, means),
            "XR,R0!0,#1,R1-1-3!1,#2,R3-6!1");
  // The same ranges under "XS" are not judged: chart 2 takes the standard deviations.
  const std::vector<double> sds = {0.5};
  EXPECT_EQ(CheckVariablesRules("XS", all, raw, c2, c1, 2, 8, sds, ranges, means), "XS,R0!0,#1,R1-1-3!1");
  EXPECT_EQ(CheckVariablesRules("XR", "R3-6,R0", std::vector<double>{1}, c2, c1, 2, 8, {}, ranges, means),
            "XR,R0!-1,#2,R3-6!1");
  // Rules R5-R8 are never judged on chart 2; unknown rules and blank texts are ignored.
  EXPECT_EQ(CheckVariablesRules("XR", "R5-1-1-1,R9-1", std::vector<double>{5}, c2, c1, 2, 8, {},
                                std::vector<double>{9}, std::vector<double>{10}),
            "");
  EXPECT_EQ(CheckVariablesRules("XR", " ", raw, c2, c1, 2, 8, {}, ranges, means), "");
  // The single S chart judges the standard deviations against its limits.
  const std::vector<double> risingSds = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  EXPECT_EQ(
      CheckVariablesRules("S", "R3-6", raw, c2, c1, 2, 8, risingSds, std::vector<double>(6, 1.0), means),
      "S,#2,R3-6!1");
  // The single X chart has no chart 2.
  EXPECT_EQ(CheckVariablesRules("X", "R3-6", raw, c2, c1, 2, 8, {}, ranges, means), "");
  EXPECT_TRUE(HasSpecViolation("XR,R0!0,#1,R1-1-3!1"));
  EXPECT_TRUE(HasChart1Violation("XR,R0!0,#1,R1-1-3!1"));
  EXPECT_FALSE(HasChart2Violation("XR,R0!0,#1,R1-1-3!1"));
  EXPECT_TRUE(HasChart2Violation("IMR,#2,R2-9!1"));
}

// I-MR: the moving ranges start at the second point, so nine ranges above the centre first
// exist at subgroup 10.
TEST(CheckVariablesRules, MovingRangeChartStartsAtTheSecondPoint) {
  std::vector<double> x;
  for (int i = 0; i < 14; ++i) x.push_back(i % 2 ? 10 : 12);  // every moving range is 2
  std::vector<double> mr = {MissingValue};
  for (std::size_t i = 1; i < x.size(); ++i) mr.push_back(std::fabs(x[i] - x[i - 1]));
  const ChartLimits c1{20, 11, 2}, c2{3.267, 1.5, 0};
  int first = 0;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    const QString r =
        CheckVariablesRules("IMR", "R2-9", SeriesView(&x[i - 1], 1), c2, c1, MissingValue, MissingValue, {},
                            SeriesView(mr.data(), i), SeriesView(x.data(), i));
    if (!r.isEmpty() && first == 0) first = int(i);
    if (i >= 10) {
      EXPECT_EQ(r, "IMR,#2,R2-9!1") << i;
    }
  }
  EXPECT_EQ(first, 10);
  // The first subgroup gets no chart-2 check even with a one-point window.
  EXPECT_EQ(CheckVariablesRules("IMR", "R3-1", SeriesView(x.data(), 1), c2, c1, MissingValue, MissingValue,
                                {}, SeriesView(mr.data(), 1), SeriesView(x.data(), 1)),
            "IMR,#1,R3-1!1");
}

TEST(CheckAttributeRules, ConstantAndPerPointLimits) {
  // Only R1-R4 count; R0 and R5-R8 are ignored.
  const std::vector<double> p = {0.1, 0.45};
  EXPECT_EQ(CheckAttributeRulesConstant("P", "R0,R1-1-3,R5-1-1-1", p, 0.05, 0.23, 0.41), "P,#1,R1-1-3!1");
  EXPECT_EQ(CheckAttributeRulesConstant("NP", "R1-1-3", p, 0.05, 0.23, 0.5), "");
  // Per-point limits: the same value is beyond its own (narrow) limit but not the wide one.
  const std::vector<double> points = {3, 3};
  const std::vector<double> lower = {0, 0}, upperWide = {6, 6}, upperNarrow = {6, 2.9};
  EXPECT_EQ(CheckAttributeRulesVariable("U", "R1-1-3", points, 1, lower, upperNarrow), "U,#1,R1-1-3!1");
  EXPECT_EQ(CheckAttributeRulesVariable("U", "R1-1-3", points, 1, lower, upperWide), "");
  // R2 with zone width 0: nine points above the centre line.
  const std::vector<double> nine(9, 1.5), lo9(9, 0), up9(9, 4);
  EXPECT_EQ(CheckAttributeRulesVariable("C", "R2-9,R3-6", nine, 1, lo9, up9), "C,#1,R2-9!1");
  EXPECT_EQ(CheckAttributeRulesConstant("C", "R4-3", std::vector<double>{1, 3, 2}, 0, 2, 5), "C,#1,R4-3!0");
}
