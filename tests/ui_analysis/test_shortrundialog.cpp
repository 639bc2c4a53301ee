// The Z-MR chart from the settings dialog: the part and target columns chosen in its Short runs
// box reach the chart, stay with the sheet, and a missing part column is refused with a message.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

#include "../common/testoutput.h"
#include "analysis/tchartv.h"
#include "analysisdialogfixture.h"
#include "app/language.h"

TEST_F(AnalysisDialogTest, ShortRunColumnsReachTheChartAndStayWithTheSheet) {
  const QStringList parts = {"A", "A", "B", "A", "B", "C", "C", "B", "A", "C", "B", "C", "A", "B", "A", "D"};
  const QStringList readings = {"10.2", "9.9",  "25.4", "10.1", "24.8", "50.6", "49.5", "25.1",
                                "10.4", "50.2", "24.6", "49.9", "9.8",  "25.3", "11.9", "75.3"};
  const QStringList targets = {"10", "10", "25", "10", "25", "50", "50", "25",
                               "10", "50", "25", "50", "10", "25", "10", "75"};
  Sheet *s = singleSheet({"Part", "Length", "Nominal"}, {parts, readings, targets});
  const int zmr = int(AnalysisKind::ZMR);
  prepare(s, zmr, "Z-MR Chart (Short Runs)...");
  ASSERT_TRUE(dlg->gbShortRun->isVisibleTo(dlg.get()));
  const QList<QListWidgetItem *> found = dlg->asgAllColumns->findItems("Length", Qt::MatchContains);
  ASSERT_EQ(found.size(), 1);
  dlg->asgAllColumns->setCurrentItem(found[0]);
  dlg->sbtnAddOneClick();
  // No part column: refused, no chart.
  dlg->btnOKClick();
  ASSERT_EQ(messages.recorder.infos.size(), 1);
  EXPECT_EQ(messages.recorder.infos[0], LangText("ShortRunNoParts"));
  EXPECT_TRUE(OpenChartWindows().isEmpty());
  messages.recorder.infos.clear();

  dlg->cboPartColumn->setCurrentIndex(dlg->cboPartColumn->findData(0));
  dlg->cboTargetColumn->setCurrentIndex(dlg->cboTargetColumn->findData(2));
  dlg->optionEdit("ZByTarget")->setText("1");
  dlg->show();
  QApplication::processEvents();
  EXPECT_TRUE(dlg->grab().toImage().save(TestOutputFile(QStringLiteral("short-run-dialog.png"))));
  dlg->btnOKClick();
  ASSERT_TRUE(messages.recorder.infos.isEmpty()) << messages.recorder.infos.join('|').toStdString();
  const QList<TfrmCharts *> windows = OpenChartWindows();
  ASSERT_EQ(windows.size(), 1);
  const TChartV *chart = windows[0]->analysisAs<TChartV>();
  ASSERT_TRUE(chart);
  const VariablesResult &r = chart->result();
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.shortRun.settings.byTarget);
  ASSERT_EQ(r.subgroupCount(), 16);
  EXPECT_NEAR(r.mean[14], 3.0617142857142876, 1e-9);  // part A's 11.9 against its target 10
  EXPECT_FALSE(r.rules[14].isEmpty());
  EXPECT_EQ(s->analysisSetting("PartColumn"), "0");
  EXPECT_EQ(s->analysisSetting("TargetColumn"), "2");
  windows[0]->resize(1100, 760);
  windows[0]->show();
  QApplication::processEvents();
  EXPECT_TRUE(windows[0]->grab().toImage().save(TestOutputFile(QStringLiteral("short-run-window.png"))));
  for (TfrmCharts *w : OpenChartWindows()) delete w;

  // Shown again with the kept columns.
  prepare(s, zmr, "Z-MR Chart (Short Runs)...");
  EXPECT_EQ(dlg->cboPartColumn->currentData().toInt(), 0);
  EXPECT_EQ(dlg->cboTargetColumn->currentData().toInt(), 2);
  // Other kinds do not show the box.
  prepare(s, int(AnalysisKind::IMR), "I-MR Chart...");
  EXPECT_FALSE(dlg->gbShortRun->isVisibleTo(dlg.get()));
}
