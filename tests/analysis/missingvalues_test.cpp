// A missing measurement is never a measurement: sheets with empty and non-numeric cells read in the
// row and column layouts, drawn as gaps, left out of every statistic, limit and rule check.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/tchartv.h"
#include "analysis/variablesjson.h"
#include "analysisfixture.h"
#include "charts/tchartpage.h"
#include "compute/completesubgroups.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"

namespace {

// Phase-I piston rings on a single-header sheet: one subgroup per row (rows layout) or one per
// column (columns layout).
void FillSheet(Sheet &sheet, const std::vector<std::vector<double>> &groups, bool subgroupPerRow) {
  sheet.setDataFormat(SheetKinds::SingleTitle);
  sheet.setFrozenCounts(0, 1);
  for (int g = 0; g < int(groups.size()); ++g)
    for (int j = 0; j < int(groups[g].size()); ++j) {
      const int col = subgroupPerRow ? j : g, row = 1 + (subgroupPerRow ? g : j);
      sheet.setText(col, row, QString::number(groups[g][j], 'f', 3));
    }
  const int titles = subgroupPerRow ? int(groups[0].size()) : int(groups.size());
  for (int c = 0; c < titles; ++c) sheet.setText(c, 0, QString("C%1").arg(c + 1));
}

struct Expected {
  PlainXbarR xr;
  double maximum = -1e300;
};
Expected Without(const std::vector<std::vector<double>> &groups, std::initializer_list<int> dropped) {
  std::vector<std::vector<double>> kept;
  for (int g = 0; g < int(groups.size()); ++g)
    if (std::find(dropped.begin(), dropped.end(), g) == dropped.end()) kept.push_back(groups[g]);
  Expected e;
  e.xr = PlainXbarROf(kept);
  for (const auto &g : kept)
    for (double v : g) e.maximum = std::max(e.maximum, v);
  return e;
}

void ExpectSubgroupsLeftOut(const std::vector<double> &values, const Expected &e,
                            std::initializer_list<int> gaps) {
  TChartPage page;
  page.setSize({1000, 700});
  TChartV c;
  c.input().values = values;
  c.input().subgroupSize = 5;
  c.input().rules = "R0,R1-1-3,R2-9";
  c.input().usl = 74.02;  // would flag the wild value of a left-out subgroup
  c.input().sigmaMethod = 1;
  ASSERT_TRUE(c.Draw(&page, "XR", false, "gaps"));
  EXPECT_EQ(c.subgroupCount(), 25);
  EXPECT_EQ(c.leftOutCount(), int(gaps.size()));
  EXPECT_EQ(c.usedValueCount(), 5 * (25 - int(gaps.size())));
  EXPECT_NEAR(c.series(TChartV::srCL)->y(0), e.xr.xbarbar, 1e-9);
  EXPECT_NEAR(c.series(TChartV::srCL2)->y(0), e.xr.rbar, 1e-9);
  EXPECT_NEAR(c.series(TChartV::srUCL)->y(0), e.xr.xbarbar + 0.577 * e.xr.rbar, 1e-9);
  EXPECT_NEAR(c.series(TChartV::srUCL2)->y(0), 2.114 * e.xr.rbar, 1e-9);
  EXPECT_EQ(c.statistics().maximum, e.maximum);
  ChartSeries *means = c.series(TChartV::srPoints), *ranges = c.series(TChartV::srPoints2);
  ASSERT_EQ(means->pointCount(), 25);
  for (int g : gaps) {
    EXPECT_TRUE(means->isEmptyPoint(g)) << g;
    EXPECT_TRUE(ranges->isEmptyPoint(g)) << g;
    EXPECT_EQ(means->x(g), g);
    EXPECT_TRUE(c.isLeftOut(g));
    EXPECT_TRUE(c.ruleResults()[g].isEmpty());
    EXPECT_EQ(means->pointMarker(g), nullptr);
  }
  EXPECT_EQ(means->segmentCount(), int(gaps.size()) + 1);
  // The result table keeps the subgroup's row, with N/A for the missing cell and the statistics.
  const auto table = c.GetResultTable();
  ASSERT_EQ(table.size(), 26);
  EXPECT_TRUE(table[*gaps.begin() + 1].contains("N/A"));
  EXPECT_EQ(table[*gaps.begin() + 1][8], "N/A");  // mean
  // JSON: null statistics and rule for the gaps, the count of subgroups left out.
  const QJsonObject json = VariablesResultJson(c);
  EXPECT_EQ(json["left_out"].toInt(), int(gaps.size()));
  EXPECT_EQ(json["k"].toInt(), 25);
  EXPECT_EQ(json["N"].toInt(), 5 * (25 - int(gaps.size())));
  for (int g : gaps) {
    const QJsonObject sg = json["subgroups"].toArray()[g].toObject();
    EXPECT_TRUE(sg["mean"].isNull());
    EXPECT_TRUE(sg["range"].isNull());
    EXPECT_TRUE(sg["rule"].isNull());
  }
  EXPECT_FALSE(json["subgroups"].toArray()[0].toObject()["mean"].isNull());
}

}  // namespace

TEST(MissingValues, RowsLayoutWithEmptyAndTextCells) {
  const auto groups = Split(PistonRingsPhase1(), 5);
  Sheet sheet;
  FillSheet(sheet, groups, true);
  sheet.setText(1, 1 + 2, "");     // subgroup 3: an empty cell
  sheet.setText(3, 1 + 2, "99");   // ... and a wild value beside it, which must count nowhere
  sheet.setText(4, 1 + 9, "abc");  // subgroup 10: text
  const std::vector<double> values = ReadRowsOfColumns(sheet, {0, 1, 2, 3, 4});
  ASSERT_EQ(values.size(), 125u);
  ExpectSubgroupsLeftOut(values, Without(groups, {2, 9}), {2, 9});
}

TEST(MissingValues, ColumnsLayoutWithEmptyAndTextCells) {
  const auto groups = Split(PistonRingsPhase1(), 5);
  Sheet sheet;
  FillSheet(sheet, groups, false);
  sheet.setText(7, 1 + 1, "n/a");  // subgroup 8: text
  sheet.setText(12, 1 + 4, "");    // subgroup 13: its last cell empty
  QVector<int> cols;
  for (int c = 0; c < 25; ++c) cols << c;
  int n = 0;
  const std::vector<double> values = ReadColumnsAsSubgroups(sheet, cols, n);
  ASSERT_EQ(n, 5);
  ExpectSubgroupsLeftOut(values, Without(groups, {7, 12}), {7, 12});
}

TEST(MissingValues, IndividualsNeighboursBecomeAdjacent) {
  // Published: the 20 phase-I viscosity batches with batch 4 deleted (batches 3 and 5 adjacent):
  // centre 33.98947, sigma = MR-bar / 1.128 = 0.4117415, limits 32.75425 / 35.2247 from the exact
  // 3/d2; the table factor 2.659 moves them by at most |2.659 - 3/1.128| * MR-bar = 2.8e-4.
  const std::vector<double> data = ReadReferenceColumn("qcc-viscosity.csv", "viscosity", "trial", "TRUE");
  ASSERT_EQ(data.size(), 20u);
  Sheet sheet;
  sheet.setDataFormat(SheetKinds::SingleTitle);
  sheet.setFrozenCounts(0, 1);
  sheet.setText(0, 0, "viscosity");
  for (int i = 0; i < 20; ++i) sheet.setText(0, 1 + i, i == 3 ? "x" : QString::number(data[i], 'f', 2));
  const std::vector<double> values = ReadRowsOfColumns(sheet, {0});
  ASSERT_EQ(values.size(), 20u);
  EXPECT_EQ(values[3], MissingValue);

  EnglishTexts english;
  TChartPage page;
  page.setSize({1000, 700});
  TChartV c;
  c.input().values = values;
  c.input().subgroupSize = 1;
  c.input().rules = "R1-1-3";
  ASSERT_TRUE(c.Draw(&page, "IMR", false, "viscosity"));
  EXPECT_EQ(c.leftOutCount(), 1);
  EXPECT_NEAR(c.statistics().grandMean, 33.98947, 5e-6);
  EXPECT_NEAR(c.statistics().sigmaWithin, 0.4117415, 5e-8);
  EXPECT_NEAR(c.series(TChartV::srLCL)->y(0), 32.75425, 3e-4);
  EXPECT_NEAR(c.series(TChartV::srUCL)->y(0), 35.2247, 3.5e-4);
  ChartSeries *points = c.series(TChartV::srPoints), *mr = c.series(TChartV::srPoints2);
  ASSERT_EQ(points->pointCount(), 20);
  EXPECT_TRUE(points->isEmptyPoint(3));
  EXPECT_TRUE(mr->isEmptyPoint(0));
  EXPECT_TRUE(mr->isEmptyPoint(3));
  EXPECT_NEAR(mr->y(4), std::fabs(data[4] - data[2]), 1e-12);
  // Point information names how many subgroups were left out.
  EXPECT_TRUE(c.pointInfo(5).endsWith("Subgroups left out for missing values: 1"))
      << c.pointInfo(5).toStdString();
  EXPECT_TRUE(c.pointInfo(3).contains("N/A"));
}

TEST(MissingValues, NothingCompleteOrTooFewIndividuals) {
  const double m = MissingValue;
  TChartV c;
  c.input().subgroupSize = 2;
  c.input().values = {1, m, m, 2};
  EXPECT_FALSE(c.Draw(nullptr, "XR", false, ""));
  EXPECT_EQ(c.failure(), AnalysisFailure::TooFewSubgroups);
  c.input().subgroupSize = 1;
  c.input().values = {m, 3, m};
  EXPECT_FALSE(c.Draw(nullptr, "IMR", false, ""));
  EXPECT_EQ(c.failure(), AnalysisFailure::TooFewIndividuals);
  // Ten values with n = 4: the missing ninth value lies beyond the two subgroups and is ignored.
  const CompleteSubgroups cs = KeepCompleteSubgroups(std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, m, 9}, 4);
  EXPECT_EQ(cs.formed, 2u);
  EXPECT_EQ(cs.leftOut(), 0u);
}

TEST(MissingValues, EveryKindAndSizeWithScatteredGaps) {
  // Missing values, infinities and NaN scattered through a series: every kind draws one point per
  // subgroup formed, with a gap wherever the subgroup is incomplete.
  std::vector<double> values;
  for (int i = 0; i < 203; ++i) values.push_back(10 + std::sin(i * 0.91) + 0.01 * (i % 7));
  for (int i : {0, 17, 18, 60, 61, 62, 150}) values[i] = MissingValue;
  values[90] = std::numeric_limits<double>::infinity();
  values[120] = std::numeric_limits<double>::quiet_NaN();
  for (const QString key : {"XR", "XS", "IMR", "X", "R", "S"})
    for (int n : {1, 2, 5, 25}) {
      if ((key == "IMR") != (n == 1)) continue;
      TChartPage page;
      TChartV c;
      c.input().values = values;
      c.input().subgroupSize = n;
      c.input().rules = "R0,R1-1-3,R2-9,R3-6,R4-14,R5-3-2-2,R6-5-4-1,R7-15-1,R8-8-1";
      c.input().usl = 11;
      ASSERT_TRUE(c.Draw(&page, key, false, key)) << key.toStdString() << " n=" << n;
      const int k = int(values.size()) / n;
      ChartSeries *points = c.series(TChartV::srPoints);
      ASSERT_EQ(points->pointCount(), k);
      int gaps = 0;
      for (int i = 0; i < k; ++i) {
        bool incomplete = false;
        for (int j = 0; j < n; ++j)
          incomplete |= !std::isfinite(values[i * n + j]) || values[i * n + j] == MissingValue;
        EXPECT_EQ(c.isLeftOut(i), incomplete) << i;
        if (incomplete) {
          EXPECT_TRUE(points->isEmptyPoint(i));
        }
        gaps += incomplete;
      }
      EXPECT_EQ(c.leftOutCount(), gaps);
      EXPECT_EQ(c.usedValueCount(), (k - gaps) * n);
      EXPECT_TRUE(std::isfinite(c.statistics().xr.chart1.upper));
    }
}
