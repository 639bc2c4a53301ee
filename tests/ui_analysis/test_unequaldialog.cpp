// Subgroups of differing sizes chosen in the settings dialog: the subgroup-ID column, the sigma
// estimator and the keep-incomplete option reach the chart, stay with the sheet through the
// project file, and bad choices are refused with a message.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <set>

#include "../common/testoutput.h"
#include "analysis/tchartv.h"
#include "analysisdialogfixture.h"
#include "app/appsettings.h"
#include "app/language.h"
#include "workbook/projectfile.h"

using UnequalDialogTest = AnalysisDialogTest;

namespace {
// The first 25 piston-ring samples (qcc data set "pistonrings") with readings 9, 10, 30, 35, 45,
// 64, 65, 74, 75, 85, 99 and 100 removed: Montgomery's Xbar-S example with variable sample size
// (samples of 3 to 5; pooled s of these readings 0.0101107, limits per n as in the computing tests).
void MontgomeryColumns(QStringList &ids, QStringList &diameters) {
  const std::set<int> removed{9, 10, 30, 35, 45, 64, 65, 74, 75, 85, 99, 100};
  QFile f(QStringLiteral(VAROMET_TEST_DATA "/qcc-pistonrings.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  f.readLine();
  for (int i = 0; i < 125; ++i) {
    const QString d = QString::fromUtf8(f.readLine()).split(',').value(0).trimmed();
    if (removed.count(i + 1)) continue;
    ids << QString::number(i / 5 + 1);
    diameters << d;
  }
}
}  // namespace

TEST_F(UnequalDialogTest, SubgroupIdColumnDrawsStepLimitsAndIsKeptInTheProjectFile) {
  QStringList ids, diameters;
  MontgomeryColumns(ids, diameters);
  ASSERT_EQ(diameters.size(), 113);
  Sheet *s = singleSheet({"Sample", "Diameter"}, {ids, diameters});
  prepare(s, 5, QStringLiteral("Xbar-S Chart(&S)..."));
  ASSERT_TRUE(dlg->gbUnequalSubgroups->isVisibleTo(dlg.get()));
  ASSERT_TRUE(dlg->gbUnequalSubgroups->isEnabled());
  EXPECT_EQ(dlg->cboSubgroupIdColumn->currentText(), LangText("SubgroupIdNone"));
  EXPECT_FALSE(dlg->chkKeepIncomplete->isChecked());
  dlg->asgAllColumns->setCurrentRow(1);  // Diameter
  dlg->sbtnAddOneClick();
  dlg->cboSubgroupIdColumn->setCurrentIndex(dlg->cboSubgroupIdColumn->findData(0));
  dlg->rbByPooledStdDev->setChecked(true);
  dlg->btnOKClick();
  ASSERT_TRUE(messages.recorder.infos.isEmpty()) << messages.recorder.infos.join('|').toStdString();
  QList<TfrmCharts *> windows = OpenChartWindows();
  ASSERT_EQ(windows.size(), 1);
  const TChartV *chart = windows[0]->analysisAs<TChartV>();
  ASSERT_TRUE(chart);
  const VariablesResult &r = chart->result();
  ASSERT_TRUE(r.unequal());
  EXPECT_EQ(r.subgroupCount(), 25);
  EXPECT_EQ(r.sizeOf(1), 3);
  EXPECT_NEAR(r.stats.pooledSd, 0.0101107128904, 1e-12);
  // One sigma (s_p) for every subgroup: X-double-bar + A(3) s_p and + A(5) s_p, table A.
  EXPECT_NEAR(r.steps.upper1[1], 74.0007522124 + 1.732 * 0.0101107128904, 1e-9);
  EXPECT_NEAR(r.steps.upper1[0], 74.0007522124 + 1.342 * 0.0101107128904, 1e-9);
  windows[0]->resize(1100, 760);
  windows[0]->show();
  QApplication::processEvents();
  EXPECT_TRUE(windows[0]->grab().toImage().save(TestOutputFile(QStringLiteral("unequal-xbar-s-window.png"))));
  delete windows[0];

  // Kept with the sheet, through a save and a reload.
  EXPECT_EQ(s->analysisSetting("SubgroupIdColumn"), "0");
  EXPECT_EQ(s->analysisSetting("SigmaEstimator"), "pooled");
  QTemporaryDir dir;
  const QString path = dir.filePath("rings.vnx");
  ASSERT_TRUE(SaveProject(book, path));
  ProjectContents loaded;
  ASSERT_TRUE(LoadProjectFile(path, loaded));
  ASSERT_FALSE(loaded.sheets.empty());
  EXPECT_EQ(loaded.sheets[0]->analysisSetting("SubgroupIdColumn"), "0");
  EXPECT_EQ(loaded.sheets[0]->analysisSetting("SigmaEstimator"), "pooled");

  // Shown again next time, with the estimator kept for these subgroups.
  SetAppSetting(QStringLiteral("StdDevBy"), QStringLiteral("1"));
  prepare(s, 5, QStringLiteral("Xbar-S Chart(&S)..."));
  EXPECT_EQ(dlg->cboSubgroupIdColumn->currentData().toInt(), 0);
  EXPECT_TRUE(dlg->rbByPooledStdDev->isChecked());
  dlg->show();
  QApplication::processEvents();
  EXPECT_TRUE(dlg->grab().toImage().save(TestOutputFile(QStringLiteral("unequal-settings-dialog.png"))));
  dlg->hide();

  // Taking the IDs away again clears them from the sheet.
  dlg->asgAllColumns->setCurrentRow(1);
  dlg->sbtnAddOneClick();
  dlg->cboSubgroupIdColumn->setCurrentIndex(0);
  dlg->btnOKClick();
  for (TfrmCharts *w : OpenChartWindows()) delete w;
  EXPECT_TRUE(s->analysisSetting("SubgroupIdColumn").isEmpty());
}

TEST_F(UnequalDialogTest, KeepIncompleteAndBadChoices) {
  QStringList ids, diameters;
  MontgomeryColumns(ids, diameters);
  Sheet *s = singleSheet({"Sample", "Diameter"}, {ids, diameters});

  // Keep incomplete: the blanks of a fixed n stay in with the readings left.
  Sheet *blanks =
      singleSheet({"D"}, {{"1", "2", "3", "", "5", "6", "7", "", "", "10", "11", "12", "1", "5", "3"}});
  prepare(blanks, 4);
  dlg->sbtnAddOneClick();
  dlg->setCellText(2, 2, QStringLiteral("5"));
  dlg->chkKeepIncomplete->setChecked(true);
  dlg->btnOKClick();
  ASSERT_TRUE(messages.recorder.infos.isEmpty()) << messages.recorder.infos.join('|').toStdString();
  QList<TfrmCharts *> windows = OpenChartWindows();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(windows[0]->analysisAs<TChartV>()->result().sizeOf(0), 4);
  EXPECT_EQ(windows[0]->analysisAs<TChartV>()->result().sizeOf(1), 3);
  EXPECT_EQ(windows[0]->analysisAs<TChartV>()->result().sizeOf(2), 5);
  EXPECT_EQ(blanks->analysisSetting("KeepIncomplete"), "1");
  delete windows[0];

  // The ID column is the analysed column: refused before any window opens.
  prepare(s, 4);
  dlg->asgAllColumns->setCurrentRow(1);
  dlg->sbtnAddOneClick();
  dlg->cboSubgroupIdColumn->setCurrentIndex(dlg->cboSubgroupIdColumn->findData(1));
  messages.recorder.infos.clear();
  dlg->btnOKClick();
  EXPECT_EQ(messages.recorder.infos.value(0), LangText("SubgroupIdIsItem"));
  EXPECT_TRUE(OpenChartWindows().isEmpty());

  // A reading without ID: the message names its row.
  s->setText(0, 7, QString());
  prepare(s, 4);
  dlg->asgAllColumns->setCurrentRow(1);
  dlg->sbtnAddOneClick();
  dlg->cboSubgroupIdColumn->setCurrentIndex(dlg->cboSubgroupIdColumn->findData(0));
  messages.recorder.infos.clear();
  dlg->btnOKClick();
  EXPECT_TRUE(messages.recorder.infos.value(0).contains(LangText("SubgroupIdBlank").arg(7)))
      << messages.recorder.infos.value(0).toStdString();
  for (TfrmCharts *w : OpenChartWindows()) delete w;

  // Kinds that take equal subgroups only do not offer the options.
  prepare(s, 6, QStringLiteral("I-MR Chart(&I)..."));
  EXPECT_FALSE(dlg->gbUnequalSubgroups->isVisibleTo(dlg.get()));
  EXPECT_EQ(dlg->subgroupIdColumn(), -1);

  // In Chinese the group and the "none" entry follow the language (picture to look at).
  useLanguage("ChineseGB");
  dlg = std::make_unique<TfrmSettings>();
  prepare(s, 5, QString::fromUtf8("均值-标准差控制图(&S)..."));
  EXPECT_EQ(dlg->cboSubgroupIdColumn->itemText(0), LangText("SubgroupIdNone"));
  EXPECT_NE(LangText("SubgroupIdNone"), QStringLiteral("(none)"));
  dlg->show();
  QApplication::processEvents();
  EXPECT_TRUE(
      dlg->grab().toImage().save(TestOutputFile(QStringLiteral("unequal-settings-dialog-ChineseGB.png"))));
  dlg->hide();
}
