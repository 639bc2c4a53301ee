#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <random>

#include "stats/rulecheck.h"
#include "stats/rulechecks.h"
#include "stats/rulecode.h"

namespace {

// Limits used throughout: CL 10, sigma 1 (UCL 13, LCL 7).
const ChartLimits kLimits{13, 10, 7};

// Chart-1 result of one rule at the last point of series, from the window alone; the running
// counts, fed every prefix in turn, must give the same.
QString Judge(const QString &rule, const std::vector<double> &series, const ChartLimits &limits = kLimits) {
  const std::vector<double> raw = {10};
  const QString plain =
      CheckVariablesRules("X", rule, raw, {}, limits, MissingValue, MissingValue, {}, {}, series);
  VariablesRuleChecker checker("X", ParseRuleList(rule));
  QString running;
  for (std::size_t i = 1; i <= series.size(); ++i)
    running =
        checker.check(raw, {}, limits, MissingValue, MissingValue, {}, {}, SeriesView(series).prefix(i));
  EXPECT_EQ(running, plain) << rule.toStdString();
  return plain;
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

// At w = 3 the bounds are the limits; a limit on the centre line is a bound on it at every w.
// Centres such as 4/11 do not come back from CL - 3 (CL - 0) / 3 as 0 but as 5.6e-17, which put a
// range of 0 "below" the lower limit of 0.
TEST(RuleChecks, ZoneBoundsAreExactAtTheLimits) {
  const double centres[] = {4.0 / 11, 1.0 / 11, 2.0 / 17, 3.0 / 13, 0.1, 7.25};
  for (double cl : centres) {
    const ChartLimits floored{3.267 * cl, cl, 0};
    EXPECT_EQ(ZoneBoundsFor(floored, 3).lower, 0.0) << cl;
    EXPECT_EQ(ZoneBoundsFor(floored, 3).upper, floored.upper) << cl;
    EXPECT_EQ(ZoneBoundsFor(floored, 0).lower, cl) << cl;
    const ChartLimits flat{cl, cl, cl};  // a spread of 0 gives limits on the centre line
    for (double w : {0.5, 1.0, 2.0, 3.0}) {
      EXPECT_EQ(ZoneBoundsFor(flat, w).lower, cl) << cl << " w " << w;
      EXPECT_EQ(ZoneBoundsFor(flat, w).upper, cl) << cl << " w " << w;
    }
    // A range of 0 on a floored lower limit is no signal; only a point strictly below one is.
    EXPECT_EQ(Judge("R1-1-3", {cl, 0}, floored), "") << cl;
    EXPECT_EQ(Judge("R5-3-2-3", {0, 0, 0}, floored), "") << cl;
  }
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

namespace {
// A series built from stretches that make each rule fire over long windows: noise, few distinct
// values (ties), long rises and falls, alternation close to and far from the centre line, a
// constant offset, and a missing reading now and then.
std::vector<double> RuleStretches(std::mt19937_64 &rng, std::size_t length) {
  std::vector<double> v;
  std::normal_distribution<double> noise(10, 1.5);
  std::uniform_int_distribution<int> kind(0, 7), span(5, 220), level(8, 12);
  while (v.size() < length) {
    const int k = kind(rng), n = span(rng);
    const double start = noise(rng);
    for (int i = 0; i < n && v.size() < length; ++i) {
      switch (k) {
        case 0:
          v.push_back(noise(rng));
          break;
        case 1:
          v.push_back(level(rng));
          break;
        case 2:
          v.push_back(start + 0.01 * i);
          break;
        case 3:
          v.push_back(start - 0.01 * i);
          break;
        case 4:
          v.push_back(i % 2 ? 10.5 : 9.5);
          break;
        case 5:
          v.push_back(i % 2 ? 12.5 + 0.001 * i : 7.5);
          break;
        case 6:
          v.push_back(10.2);
          break;
        default:
          v.push_back(i == n / 2 ? std::nan("") : noise(rng));
          break;
      }
    }
  }
  return v;
}

QString RulesWithWindows(std::initializer_list<int> windows) {
  QStringList out{"R0"};
  for (int w : windows)
    out << QStringLiteral("R1-%1-1").arg(w) << QStringLiteral("R2-%1").arg(w)
        << QStringLiteral("R3-%1").arg(w) << QStringLiteral("R4-%1").arg(w)
        << QStringLiteral("R5-%1-%2-1").arg(w).arg(std::max(1LL, w * 2LL / 3))
        << QStringLiteral("R6-%1-%2-2").arg(w).arg(w) << QStringLiteral("R7-%1-1").arg(w)
        << QStringLiteral("R8-%1-1").arg(w);
  return out.join(',');
}
}  // namespace

// The running counts against the plain window checks, point by point, on random series with
// windows from none to longer than the series, for every chart key and limit shape.
TEST(RuleChecks, RunningCountsMatchTheWindowChecks) {
  std::mt19937_64 rng(20261213);
  const std::size_t length = 700;
  const QString rules = RulesWithWindows({-1, 0, 1, 2, 3, 8, 57, 300, 699, 700, 701, 2000000000});
  const std::vector<RuleCode> codes = ParseRuleList(rules);
  const ChartLimits limitSets[] = {
      {13, 10, 7}, {11, 10, 6}, {10.4, 10, 9.6}, {9, 10, 11}, {std::nan(""), 10, 7}};
  for (const char *key : {"XR", "XS", "IMR", "X", "R", "S"}) {
    for (const ChartLimits &c1 : limitSets) {
      const std::vector<double> x = RuleStretches(rng, length), spread = RuleStretches(rng, length);
      const ChartLimits c2{c1.upper - 8, c1.centre - 8, std::max(0.0, c1.lower - 8)};
      VariablesRuleChecker checker(key, codes);
      int fired = 0;
      for (std::size_t i = 0; i < length; ++i) {
        const SeriesView group(&x[i], 1);
        const SeriesView means = SeriesView(x).prefix(i + 1), spreads = SeriesView(spread).prefix(i + 1);
        const QString plain = CheckVariablesRules(key, codes, group, c2, c1, 8, 12, spreads, spreads, means);
        const QString running = checker.check(group, c2, c1, 8, 12, spreads, spreads, means);
        ASSERT_EQ(running, plain) << key << " point " << i;
        fired += running.contains(QLatin1String("#1,")) || running.contains(QLatin1String("#2,"));
      }
      EXPECT_GT(fired, 0) << key;
    }
  }
  // The long windows do fire where the series allows it: a rise of 700 points.
  std::vector<double> rise(700);
  for (std::size_t i = 0; i < rise.size(); ++i) rise[i] = double(i);
  EXPECT_EQ(Judge("R3-700", rise), "X,#1,R3-700!1");
  EXPECT_EQ(Judge("R3-701", rise), "");
}

// Points judged out of order (a growing chart judges again only the points a moved limit passed)
// start again from the window before the point and give the same results.
TEST(RuleChecks, RunningCountsJudgeAnyPointInAnyOrder) {
  std::mt19937_64 rng(7);
  const std::size_t length = 900;
  const std::vector<double> x = RuleStretches(rng, length);
  const std::vector<RuleCode> codes = ParseRuleList(RulesWithWindows({1, 4, 40, 333}));
  const ChartLimits c1{11.5, 10, 8.5}, c2{4, 2, 0};
  std::vector<std::size_t> order(length);
  for (std::size_t i = 0; i < length; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  order.resize(300);
  std::sort(order.begin() + 150, order.end());  // half at random, half rising with gaps
  VariablesRuleChecker checker("IMR", codes);
  for (std::size_t i : order) {
    const SeriesView group(&x[i], 1), points = SeriesView(x).prefix(i + 1);
    EXPECT_EQ(checker.check(group, c2, c1, 8, 12, {}, points, points),
              CheckVariablesRules("IMR", codes, group, c2, c1, 8, 12, {}, points, points))
        << i;
  }
}

// A long series repeats a few texts: a checker hands out one shared copy of each, so the texts of
// a million points cost memory per distinct text, not per point.
TEST(RuleChecks, RepeatedTextsShareOneCopy) {
  std::vector<double> x;
  for (int i = 0; i < 400; ++i) x.push_back(i % 2 ? 14.0 : 6.0);  // beyond the limits, alternately
  const std::vector<RuleCode> codes = ParseRuleList("R1");
  const ChartLimits c1{13, 10, 7}, c2{4, 2, 0};
  VariablesRuleChecker checker("X", codes);
  std::vector<QString> texts;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const SeriesView points = SeriesView(x).prefix(i + 1);
    texts.push_back(checker.check(SeriesView(&x[i], 1), c2, c1, 0, 20, {}, {}, points));
  }
  EXPECT_EQ(texts[0], "X,#1,R1!-1");
  EXPECT_EQ(texts[1], "X,#1,R1!1");
  for (std::size_t i = 2; i < texts.size(); ++i) {
    ASSERT_EQ(texts[i], texts[i % 2]) << i;
    EXPECT_TRUE(texts[i].isSharedWith(texts[i % 2])) << i;
  }
}

TEST(CheckAttributeRules, RunningCountsMatchTheWindowChecks) {
  std::mt19937_64 rng(11);
  const std::size_t length = 600;
  const QString rules = RulesWithWindows({0, 1, 3, 9, 120, 599, 600, 601});
  std::uniform_real_distribution<double> width(0.5, 4);
  for (int round = 0; round < 4; ++round) {
    const std::vector<double> p = RuleStretches(rng, length);
    std::vector<double> lower(length), upper(length);
    for (std::size_t i = 0; i < length; ++i) {
      upper[i] = 10 + width(rng);
      lower[i] = 10 - width(rng);
    }
    AttributeRuleChecker constant("P", rules), variable("U", rules);
    for (std::size_t i = 0; i < length; ++i) {
      const SeriesView pts = SeriesView(p).prefix(i + 1);
      ASSERT_EQ(constant.checkConstant(pts, 7, 10, 13),
                CheckAttributeRulesConstant("P", rules, pts, 7, 10, 13))
          << i;
      const SeriesView lo = SeriesView(lower).prefix(i + 1), up = SeriesView(upper).prefix(i + 1);
      ASSERT_EQ(variable.checkVariable(pts, 10, lo, up),
                CheckAttributeRulesVariable("U", rules, pts, 10, lo, up))
          << i;
    }
  }
}

// A window far longer than the series costs nothing and never fires; one point of it is judged
// without a buffer of the window's size.
TEST(RuleChecks, HugeWindowsNeverFireAndNeedNoBuffer) {
  RuleStream stream(ParseRuleCode("R2-2000000000"));
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(stream.push(11, kLimits), RuleNotFired);
  EXPECT_EQ(stream.size(), 1000u);
  EXPECT_EQ(Judge("R5-2147483647-2-2", Repeat(13.5, 50)), "");
  EXPECT_EQ(Judge("R8-2147483647-1", Repeat(13.5, 50)), "");
}
