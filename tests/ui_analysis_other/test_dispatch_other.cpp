// Pareto, correlation, basic-graph and arrow-target commands from the settings dialog to drawn
// chart windows.
#include <QPushButton>
#include <QRadioButton>

#include "../ui_analysis/analysisdialogfixture.h"
#include "charts/seriescolours.h"
#include "charts/tchartpage.h"
#include "ui/analysis/dispatch.h"

using DispatchOtherTest = AnalysisDialogTest;

TEST_F(DispatchOtherTest, ParetoWindowPerItem) {
  Sheet *s = singleSheet({"Defect", "Count"},
                         {{"Scratch", "Dent", "Scratch", "Crack", "Burr"}, {"5", "3", "4", "1", "1"}});
  prepare(s, 2, QStringLiteral("Pareto Chart(&P)..."));
  dlg->sbtnAddAllClick();  // pairs the two columns into one item
  ASSERT_EQ(itemRows(), 1);
  EXPECT_EQ(cell(2, 3), QStringLiteral("95"));
  dlg->setCellText(2, 3, QStringLiteral("80"));
  dlg->rbOneChartEachItem->setChecked(true);
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  TfrmCharts *w = windows[0];
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Pareto Chart - Defect : Count"));
  ASSERT_TRUE(w->analysisAs<TPareto>());
  // 9, 3, 1, 1 of 14: the cut at Dent (85.7 %) merges Crack and Burr.
  ASSERT_EQ(w->analysisAs<TPareto>()->groups().size(), 3u);
  EXPECT_EQ(ParetoGroupName(w->analysisAs<TPareto>()->groups()[2]), LangText("Others"));
  EXPECT_EQ(w->analysisAs<TPareto>()->groups()[2].total, 2);
  EXPECT_EQ(w->page()->hint(), QStringLiteral("Pareto"));
}

TEST_F(DispatchOtherTest, NavigationThroughCorrelationItems) {
  Sheet *s = singleSheet({"A", "B", "C", "D"},
                         {{"1", "2", "3"}, {"3", "5", "7"}, {"1", "2", "3"}, {"0", "-1", "-2"}});
  prepare(s, 3, QStringLiteral("Correlation Chart(&O)..."));
  dlg->sbtnAddAllClick();
  ASSERT_EQ(itemRows(), 2);
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(dlg->rbChartGuiding->isChecked());
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  TfrmCharts *w = windows[0];
  ASSERT_TRUE(w->analysisAs<TCorrelation>());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Correlation Chart - A and B"));
  EXPECT_EQ(w->analysisAs<TCorrelation>()->formula(), QStringLiteral("2.00 * x + 1.00"));
  w->btnNextClick();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Correlation Chart - C and D"));
  EXPECT_EQ(w->analysisAs<TCorrelation>()->formula(), QStringLiteral("-1.00 * x + 1.00"));
}

TEST_F(DispatchOtherTest, GraphKindsDrawTheirKeys) {
  Sheet *s = singleSheet({"Value", "Result"}, {{"1.5", "2.25", "3"}, {"ok", "OK", "ng"}});
  const QList<QPair<int, QString>> kinds = {
      {15, "Point"}, {16, "Line"}, {17, "Area"}, {18, "Bar"}, {19, "Pie"}};
  for (const auto &[kind, key] : kinds) {
    prepare(s, kind, QStringLiteral("Graph"));
    dlg->FormShow();
    dlg->AddColumnToItems(kind >= 18 ? 1 : 0, false);
    dlg->rbOneChartEachItem->setChecked(true);
    QList<TfrmCharts *> windows;
    ASSERT_TRUE(DispatchAnalysis(*dlg, &windows)) << kind;
    ASSERT_EQ(windows.size(), 1) << kind;
    EXPECT_EQ(windows[0]->page()->hint(), key);
    if (kind >= 18) {
      ASSERT_TRUE(windows[0]->analysisAs<TChartG>());
      EXPECT_EQ(windows[0]->analysisAs<TChartG>()->Counts(), std::vector<int>({2, 1}));
    } else {
      ASSERT_TRUE(windows[0]->analysisAs<TChartN>());
      EXPECT_EQ(windows[0]->analysisAs<TChartN>()->Values().size(), 3u);
    }
  }
}

TEST_F(DispatchOtherTest, MergedArrowTargetInOneWindow) {
  Sheet *s = singleSheet(
      {"X1", "Y1", "X2", "Y2"},
      {{"1.0", "1.2", "0.8"}, {"2.0", "2.1", "1.9"}, {"1.1", "0.9", "1.0"}, {"2.2", "1.8", "2.0"}});
  prepare(s, 20, QStringLiteral("Arrow-Target Chart(&A)..."));
  dlg->sbtnAddAllClick();
  ASSERT_EQ(itemRows(), 2);
  dlg->rbMergeCharts->setChecked(true);
  dlg->rbMergeChartsClick();
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  TfrmCharts *w = windows[0];
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Arrow-Target Chart"));
  ASSERT_TRUE(w->analysisAs<TArrowTarget>());
  EXPECT_EQ(w->analysisAs<TArrowTarget>()->ItemCount(), 2);
  EXPECT_EQ(w->analysisAs<TArrowTarget>()->Colours, QList<QColor>({SeriesColour(0), SeriesColour(1)}));
  // The proposed shared centre: means of all X and all Y values.
  EXPECT_DOUBLE_EQ(w->analysisAs<TArrowTarget>()->X0, 1.0);
  EXPECT_DOUBLE_EQ(w->analysisAs<TArrowTarget>()->Y0, 2.0);
  EXPECT_EQ(w->page()->legendItemCount(), 2);
}
