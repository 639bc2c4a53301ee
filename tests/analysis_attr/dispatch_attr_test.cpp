// Kinds 10-13 from the settings dialog to chart windows.
#include <QListWidget>
#include <QRadioButton>

#include "../ui_analysis/analysisdialogfixture.h"
#include "analysis/tcharta.h"
#include "charts/tchartpage.h"
#include "ui/analysis/dispatch.h"

using AttributeDispatchTest = AnalysisDialogTest;

TEST_F(AttributeDispatchTest, PItemOpensAnAttributeWindowPerItem) {
  Sheet *s = singleSheet({"Rejects", "Inspected"}, {{"5", "10", "20"}, {"50", "100", "200"}});
  prepare(s, 10, QStringLiteral("P Chart(&P)..."));
  dlg->asgAllColumns->setCurrentRow(0);
  dlg->sbtnAddOneClick();
  dlg->asgAllColumns->setCurrentRow(1);
  dlg->sbtnAddOneClick();
  ASSERT_EQ(cell(2, 1), "Rejects");
  ASSERT_EQ(cell(2, 2), "Inspected");
  dlg->rbOneChartEachItem->setChecked(true);
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  TfrmCharts &w = *windows[0];
  ASSERT_TRUE(w.chartA());
  EXPECT_FALSE(w.chartV());
  EXPECT_EQ(w.chartA()->key(), "P");
  EXPECT_DOUBLE_EQ(w.chartA()->cl(), 0.1);
  EXPECT_EQ(w.windowTitle(), "P Chart - Rejects");
  EXPECT_EQ(w.page()->title(), w.windowTitle());
}

TEST_F(AttributeDispatchTest, CItemInANavigationWindow) {
  Sheet *s = singleSheet({"Defects", "More"}, {{"2", "4", "6", "4"}, {"1", "1", "2", "0"}});
  prepare(s, 13, QStringLiteral("C Chart(&C)..."));
  dlg->sbtnAddAllClick();
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(dlg->rbChartGuiding->isChecked());
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  TfrmCharts &w = *windows[0];
  w.ShowCurrentItem();
  ASSERT_TRUE(w.chartA());
  EXPECT_EQ(w.chartA()->key(), "C");
  EXPECT_DOUBLE_EQ(w.chartA()->cl(), 4);  // c-bar 4: UCL 10, LCL 0
  EXPECT_DOUBLE_EQ(w.chartA()->ucl(), 10);
  EXPECT_DOUBLE_EQ(w.chartA()->lcl(), 0);
  EXPECT_EQ(w.chartA()->SampleSize, int(MissingValue));  // no typed quantity
  w.btnNextClick();
  EXPECT_DOUBLE_EQ(w.chartA()->cl(), 1);
  EXPECT_EQ(w.windowTitle(), "C Chart - More");
}
