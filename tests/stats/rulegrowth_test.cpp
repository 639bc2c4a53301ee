// Earlier points to judge again when a growing chart's limits move: looked up by value in the
// points' order, they must be exactly those a pass over every point finds.
#include "stats/rulegrowth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "stats/rulecode.h"
#include "stats/valueorder.h"

namespace {

struct MoveCase {
  const char *name;
  ChartLimits before, after;
};

}  // namespace

TEST(RuleGrowth, PointsFoundByValueAreThoseAScanFinds) {
  const std::vector<RuleCode> rules =
      ParseRuleList("R0,R1-1-3,R2-9,R3-6,R4-14,R5-3-2-2,R6-5-4-1,R7-15-1,R8-8-1");
  ASSERT_FALSE(rules.empty());
  std::mt19937 gen(17);
  std::normal_distribution<double> d(10, 1);
  std::vector<double> base(30000);
  for (double &v : base) v = std::round(d(gen) * 1000) / 1000;  // ties, as readings give them
  base[77] = std::numeric_limits<double>::quiet_NaN();
  base[20001] = std::numeric_limits<double>::infinity();
  const MoveCase cases[] = {
      {"a small move of every limit", {13, 10, 7}, {13.002, 10.001, 7.0005}},
      {"the centre alone", {13, 10, 7}, {13, 10.01, 7}},
      {"a wide move", {13, 10, 7}, {12, 9.5, 6}},
      {"onto points' values exactly", {13, 10, 7}, {13.001, 10, 6.999}},
      {"no move", {13, 10, 7}, {13, 10, 7}},
  };
  for (const MoveCase &c : cases) {
    SCOPED_TRACE(c.name);
    ValueOrder order;
    // The order grows with the chart; each step is asked as the chart asks, for both offsets.
    for (std::size_t n :
         {std::size_t(10), std::size_t(5000), std::size_t(5002), std::size_t(9100), base.size()}) {
      order.extend(SeriesView(base).prefix(n));
      ASSERT_EQ(order.count(), n);
      for (std::size_t offset : {std::size_t(0), std::size_t(1)}) {
        const SeriesView series = SeriesView(base).prefix(n).from(offset);
        bool allScan = false, allOrder = false;
        const std::vector<std::size_t> scan = PointsToRejudge(rules, series, c.before, c.after, &allScan);
        const std::vector<std::size_t> looked =
            PointsToRejudge(rules, series, c.before, c.after, &allOrder, SeriesView(base), offset, order);
        EXPECT_EQ(allOrder, allScan);
        ASSERT_EQ(looked, scan) << n << " points from " << offset;
      }
    }
  }
}

TEST(RuleGrowth, ALimitThatAppearsOrVanishesJudgesEverythingAgain) {
  const std::vector<RuleCode> rules = ParseRuleList("R1-1-3");
  const std::vector<double> base = {1, 2, 3};
  ValueOrder order;
  order.extend(base);
  bool all = false;
  const ChartLimits none{std::numeric_limits<double>::quiet_NaN(), 2, 1};
  EXPECT_TRUE(PointsToRejudge(rules, base, {3, 2, 1}, none, &all, base, 0, order).empty());
  EXPECT_TRUE(all);
}
