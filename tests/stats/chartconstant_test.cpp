#include "stats/chartconstant.h"

#include <gtest/gtest.h>

#include <cmath>

// Stored entries against the published control-chart factor tables (ASTM / AIAG layout), the
// three entries the program keeps although they differ from the textbook, the n = 1 rows and
// the large-sample formulas.
TEST(ChartConstant, StoredEntries) {
  struct Case {
    const char *name;
    int n;
    double value;
  } cases[] = {
      {"A2", 1, 1.88},    {"A2", 2, 1.88},     {"A2", 5, 0.577},  {"A2", 25, 0.153}, {"A3", 5, 1.427},
      {"B3", 6, 0.03},    {"B4", 5, 2.089},    {"B4", 24, 1.443}, {"C4", 5, 0.94},   {"C4", 1, 0.7979},
      {"D3", 7, 0.076},   {"D3", 5, 0},        {"D4", 5, 2.114},  {"D4", 1, 3.267},  {"d2x", 1, 1.128},
      {"d2x", 5, 2.326},  {"d2x", 4, 2.059},   {"d3x", 2, 0.853}, {"D1", 10, 0.687}, {"D2", 25, 6.056},
      {"B5", 6, 0.029},   {"B6", 25, 1.42},    {"A", 9, 1},       {"m3", 3, 1.16},   {"m3A2", 4, 1.796},
      {"m3A2", 5, 1.691}, {"m3A2", 10, 0.363},
  };
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(ChartConstant(c.name, c.n), c.value) << c.name << " n=" << c.n;
}

TEST(ChartConstant, LargeSubgroupsAndUnknownNames) {
  EXPECT_DOUBLE_EQ(ChartConstant("A2", 30), 0.153);
  EXPECT_DOUBLE_EQ(ChartConstant("d2x", 40), 3.931);
  EXPECT_DOUBLE_EQ(ChartConstant("D4", 26), 1.541);
  EXPECT_DOUBLE_EQ(ChartConstant("m3A2", 12), 0.363);
  EXPECT_DOUBLE_EQ(ChartConstant("m3", 11), 1.176);
  EXPECT_DOUBLE_EQ(ChartConstant("C4", 26), 100.0 / 101.0);
  EXPECT_DOUBLE_EQ(ChartConstant("A", 36), 0.5);
  const double c4 = 100.0 / 101.0;
  EXPECT_DOUBLE_EQ(ChartConstant("A3", 26), 3 / (c4 * std::sqrt(26.0)));
  EXPECT_DOUBLE_EQ(ChartConstant("B3", 26), 1 - 3 / (c4 * std::sqrt(50.0)));
  EXPECT_DOUBLE_EQ(ChartConstant("B4", 26), 1 + 3 / (c4 * std::sqrt(50.0)));
  EXPECT_DOUBLE_EQ(ChartConstant("B5", 26), c4 - 3 * std::sqrt(1 - c4 * c4));
  EXPECT_DOUBLE_EQ(ChartConstant("B6", 26), c4 + 3 * std::sqrt(1 - c4 * c4));
  // c4(n) formula against the exact c4 = sqrt(2/(n-1)) Gamma(n/2)/Gamma((n-1)/2), n = 50:
  // 0.994911, within the approximation's error.
  EXPECT_NEAR(ChartConstant("C4", 50), 0.994911, 2e-5);
  EXPECT_EQ(ChartConstant("E2", 5), 0);
  EXPECT_EQ(ChartConstant("a2", 5), 0);  // names are case-sensitive
  EXPECT_EQ(ChartConstant("", 5), 0);
}
