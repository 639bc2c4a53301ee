// Grouping, sorting, the cut into "Others" and the report table of the Pareto chart.
#include "analysis/tpareto.h"

#include <gtest/gtest.h>

#include "charts/tchartpage.h"
#include "otherfixture.h"

namespace {
struct Expected {
  QString name;
  long long total, cumTotal;
  double percent, cumPercent;
};

void ExpectGroups(const TPareto &p, const std::vector<Expected> &want) {
  ASSERT_EQ(p.groups().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const TPareto::Group &g = p.groups()[i];
    EXPECT_EQ(ParetoGroupName(g), want[i].name) << i;
    EXPECT_EQ(g.total, want[i].total) << i;
    EXPECT_EQ(g.cumTotal, want[i].cumTotal) << i;
    EXPECT_NEAR(g.percent, want[i].percent, 1e-9) << i;
    EXPECT_NEAR(g.cumPercent, want[i].cumPercent, 1e-9) << i;
  }
}

void Abcde(TPareto &p, double threshold) {
  p.ItemNames = {"A", "B", "C", "D", "E"};
  p.ItemFrequencies = {50, 30, 10, 5, 5};
  p.ThresholdPercent = threshold;
}
}  // namespace

TEST(TPareto, CutAndOthersByThreshold) {
  EnglishTexts english;
  // 80: B reaches 80 %; C, D, E follow and merge.
  TPareto p80;
  Abcde(p80, 80);
  ASSERT_TRUE(p80.Draw(nullptr, "Pareto", false, QString()));
  EXPECT_EQ(p80.FrequencyTotal, 100);
  ExpectGroups(p80, {{"A", 50, 50, 50, 50}, {"B", 30, 80, 30, 80}, {"Others", 20, 100, 20, 100}});
  // 95: D reaches 95 %; only E follows, so nothing merges.
  TPareto p95;
  Abcde(p95, 95);
  ASSERT_TRUE(p95.Draw(nullptr, "Pareto", false, QString()));
  ExpectGroups(p95, {{"A", 50, 50, 50, 50},
                     {"B", 30, 80, 30, 80},
                     {"C", 10, 90, 10, 90},
                     {"D", 5, 95, 5, 95},
                     {"E", 5, 100, 5, 100}});
  // Above 100 no group reaches the threshold: no cut at all.
  TPareto p150;
  Abcde(p150, 150);
  ASSERT_TRUE(p150.Draw(nullptr, "Pareto", false, QString()));
  EXPECT_EQ(p150.groups().size(), 5u);
  EXPECT_EQ(p150.groups().back().name, "E");
  // A threshold reached by the first group merges everything after it.
  TPareto p10;
  Abcde(p10, 10);
  ASSERT_TRUE(p10.Draw(nullptr, "Pareto", false, QString()));
  ExpectGroups(p10, {{"A", 50, 50, 50, 50}, {"Others", 50, 100, 50, 100}});
}

TEST(TPareto, GroupsByExactNameAndKeepsTiesInFirstOrder) {
  TPareto p;
  // "AB" and "B" differ, so do "b" and "B"; repeated names add up; W and Y tie at 10 and keep
  // the order they first appeared in, as do X and Z at 5.
  p.ItemNames = {"X", "AB", "Y", "B", "Z", "W", "b", "AB"};
  p.ItemFrequencies = {5, 3, 10, 4, 5, 10, 1, 4};
  p.ThresholdPercent = 200;
  ASSERT_TRUE(p.Draw(nullptr, "Pareto", false, QString()));
  QStringList names;
  for (const TPareto::Group &g : p.groups()) names << g.name + "=" + QString::number(g.total);
  EXPECT_EQ(names, QStringList({"Y=10", "W=10", "AB=7", "X=5", "Z=5", "B=4", "b=1"}));
  EXPECT_EQ(p.FrequencyTotal, 42);
}

TEST(TPareto, RefusesWhatHasNoPercentages) {
  EnglishTexts english;
  TPareto p;
  TChartPage page;
  // All frequencies 0: the percentages would divide by 0.
  p.ItemNames = {"A", "B"};
  p.ItemFrequencies = {0, 0};
  EXPECT_FALSE(p.Draw(&page, "Pareto", false, "T"));
  EXPECT_EQ(p.failure(), AnalysisFailure::AllFrequenciesZero);
  EXPECT_TRUE(p.groups().empty());
  EXPECT_EQ(p.failureText(), LangText("AllFrequenciesZero"));
  EXPECT_FALSE(p.failureText().isEmpty());
  EXPECT_EQ(page.title(), "T");
  // Names and frequencies that do not pair up.
  p.ItemFrequencies = {1};
  EXPECT_FALSE(p.Draw(&page, "Pareto", false, "T"));
  EXPECT_EQ(p.failure(), AnalysisFailure::LabelsFrequenciesDiffer);
  // No rows: the empty axes, no groups, no complaint.
  p.ItemNames.clear();
  p.ItemFrequencies.clear();
  EXPECT_TRUE(p.Draw(&page, "Pareto", false, "T"));
  EXPECT_TRUE(p.groups().empty());
  EXPECT_EQ(page.panelCount(), 1);
  EXPECT_EQ(BuildResultTable(p)[0], QStringList{"Item"});
}

TEST(TPareto, ChartAndTransposedReportTable) {
  EnglishTexts english;
  TPareto p;
  Abcde(p, 80);
  TChartPage page;
  page.setSize({900, 600});
  ASSERT_TRUE(p.Draw(&page, "Pareto", false, "Pareto - A : F"));
  ASSERT_NE(p.bars(), nullptr);
  EXPECT_EQ(p.bars()->ys(), QVector<double>({50, 30, 20}));
  EXPECT_EQ(p.bars()->label(2), "Others\n(20.00%)");
  EXPECT_TRUE(p.cumulativeLine()->onRightAxis());
  EXPECT_EQ(p.cumulativeLine()->label(1), "80.00%");
  EXPECT_EQ(page.panel(0)->yAxis().maximum, 100);  // the total
  EXPECT_EQ(page.panel(0)->y2Axis().maximum, 100);
  EXPECT_FALSE(page.renderImage().isNull());

  const QVector<QStringList> t = BuildResultTable(p);
  ASSERT_EQ(t.size(), 5);
  EXPECT_EQ(t[0], QStringList({"Item", "A", "B", "Others"}));
  EXPECT_EQ(t[1], QStringList({"Frequency", "50", "30", "20"}));
  EXPECT_EQ(t[2], QStringList({"Percent(%)", "50.00", "30.00", "20.00"}));
  EXPECT_EQ(t[3], QStringList({"Cumulative frequency", "50", "80", "100"}));
  EXPECT_EQ(t[4], QStringList({"Cumulative percent(%)", "50.00", "80.00", "100.00"}));
}

TEST(TPareto, EveryCategoryIsLabelledTurnedWhenCrowded) {
  EnglishTexts english;
  for (const int n : {5, 30}) {
    TPareto p;
    for (int i = 0; i < n; ++i) {
      p.ItemNames << QStringLiteral("Defect kind %1").arg(i + 1);
      p.ItemFrequencies.push_back(100 - i);
    }
    p.ThresholdPercent = 100;
    TChartPage page;
    page.setSize({900, 600});
    ASSERT_TRUE(p.Draw(&page, "Pareto", false, "Pareto"));
    page.ensureLayout();
    const ChartAxis &x = page.panel(0)->xAxis();
    EXPECT_EQ(x.tickLabels.size(), n);
    EXPECT_EQ(x.rotated, n == 30) << n;
    EXPECT_FALSE(page.renderImage().isNull());
  }
}
