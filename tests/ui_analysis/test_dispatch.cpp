#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cmath>

#include "../common/testoutput.h"
#include "analysis/builders.h"
#include "analysis/tchartv.h"
#include "analysisdialogfixture.h"
#include "app/language.h"
#include "charts/tchartpage.h"
#include "compute/resultview.h"
#include "ui/analysis/dispatch.h"
#include "workbook/projectfile.h"

using DispatchTest = AnalysisDialogTest;

namespace {
QList<bool> NavigationEnabled(const TfrmCharts &w) {
  return {w.btnFirst->isEnabled(), w.btnPrevious->isEnabled(), w.btnNext->isEnabled(),
          w.btnLast->isEnabled()};
}
// The 200 published piston-ring diameters laid out as 40 rows of five columns, one sample a row.
QList<QStringList> PistonRingRows() {
  QList<QStringList> columns;
  for (int c = 0; c < 5; ++c) columns << QStringList();
  QFile f(QStringLiteral(VAROMET_TEST_DATA "/qcc-pistonrings.csv"));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return columns;
  f.readLine();
  for (int i = 0; !f.atEnd(); ++i)
    columns[i % 5] << QString::fromUtf8(f.readLine()).split(',').value(0).trimmed();
  return columns;
}
}  // namespace

TEST(MergedTitles, FiveNamesJoinedMoreShortened) {
  EXPECT_EQ(MergedItemList({"A", "B", "C", "D", "E"}), QStringLiteral("A , B , C , D , E"));
  EXPECT_EQ(MergedItemList({"A", "B", "C", "D", "E", "F", "G"}), QStringLiteral("A , ... , G"));
  EXPECT_EQ(MergedItemList({"A"}), QStringLiteral("A"));
}

TEST_F(DispatchTest, OneChartPerItemOpensAWindowForEachTitledByItsName) {
  Sheet *s = singleSheet({"D1", "D2", "D3"}, {numbers(20), numbers(20, 11), numbers(20, 12)});
  prepare(s, 4);
  dlg->sbtnAddAllClick();
  dlg->rbOneChartEachItem->setChecked(true);
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 3);
  for (int i = 0; i < 3; ++i) {
    const QString title = QStringLiteral("Xbar-R Chart - D%1").arg(i + 1);
    EXPECT_EQ(windows[i]->windowTitle(), title);
    EXPECT_TRUE(windows[i]->SingleItem);
    EXPECT_FALSE(windows[i]->Panel2->isVisible());
    ASSERT_TRUE(windows[i]->analysisAs<TChartV>());
    EXPECT_EQ(windows[i]->analysisAs<TChartV>()->kindKey(), QStringLiteral("XR"));
    EXPECT_EQ(windows[i]->analysisAs<TChartV>()->subgroupCount(), 4);
    EXPECT_EQ(windows[i]->page()->title(), title);
  }
}

TEST_F(DispatchTest, NavigationOverOneItemDisablesEveryButton) {
  Sheet *s = singleSheet({"D1"}, {numbers(20)});
  prepare(s, 6);
  dlg->sbtnAddOneClick();
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(dlg->rbChartGuiding->isChecked());
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows[0]->Panel2->isVisible());
  EXPECT_EQ(NavigationEnabled(*windows[0]), QList<bool>({false, false, false, false}));
  EXPECT_EQ(windows[0]->analysisAs<TChartV>()->kindKey(), QStringLiteral("IMR"));
}

TEST_F(DispatchTest, NavigationStepsThroughItsOwnCopyOfTheItems) {
  Sheet *s = singleSheet({"D1", "D2", "D3"}, {numbers(20), numbers(20, 11), numbers(20, 12)});
  prepare(s, 5);
  dlg->sbtnAddAllClick();
  dlg->setCellText(3, 2, "4");
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  TfrmCharts &w = *windows.at(0);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Xbar-R Chart - D1"));
  EXPECT_EQ(NavigationEnabled(w), QList<bool>({false, false, true, true}));
  // A later command resets the shared dialog; the window keeps stepping through its items.
  prepare(s, 4, "Other");
  dlg->sbtnRemoveAllClick();
  w.btnNextClick();
  EXPECT_EQ(w.CurrentRow, 3);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Xbar-R Chart - D2"));
  EXPECT_EQ(w.analysisAs<TChartV>()->kindKey(), QStringLiteral("XS"));
  EXPECT_EQ(w.analysisAs<TChartV>()->request().subgroupSize, 4);
  EXPECT_EQ(NavigationEnabled(w), QList<bool>({true, true, true, true}));
  w.btnLastClick();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Xbar-R Chart - D3"));
  EXPECT_EQ(NavigationEnabled(w), QList<bool>({true, true, false, false}));
  w.btnFirstClick();
  EXPECT_EQ(w.CurrentRow, 2);
}

TEST_F(DispatchTest, RowsAsSubgroupsMakeOneChartWithTheMergedTitle) {
  QStringList titles;
  QList<QStringList> columns;
  for (int i = 0; i < 7; ++i) {
    titles << QStringLiteral("C%1").arg(i + 1);
    columns << numbers(6, 10 + i);
  }
  columns[2][3] = QStringLiteral("bad");  // row 4 holds a non-numeric cell: its subgroup is left out
  Sheet *s = singleSheet(titles, columns);
  prepare(s, 4);
  dlg->sbtnAddAllClick();
  dlg->rbSubgroupsInRow->click();
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("Xbar-R Chart - C1 , ... , C7"));
  EXPECT_TRUE(windows[0]->SingleItem);
  TChartV *v = windows[0]->analysisAs<TChartV>();
  EXPECT_EQ(v->request().subgroupSize, 7);
  EXPECT_EQ(v->subgroupCount(), 6);
  EXPECT_EQ(v->leftOutCount(), 1);
}

TEST_F(DispatchTest, RunChartKeyFollowsTheNumberOfItems) {
  Sheet *s = singleSheet({"A", "B"}, {numbers(8), numbers(8, 11)});
  for (int items : {1, 2}) {
    SCOPED_TRACE(items);
    prepare(s, 0, "Run Chart(&R)...");
    dlg->sbtnAddOneClick();
    if (items == 2) {
      dlg->asgAllColumns->setCurrentRow(1);
      dlg->sbtnAddOneClick();
    }
    dlg->rbSubgroupsInRow->click();
    QList<TfrmCharts *> windows;
    ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
    EXPECT_EQ(windows.at(0)->analysisAs<TChartV>()->kindKey(), items == 1 ? "RunChart" : "SubgroupRunChart");
    EXPECT_EQ(windows.at(0)->windowTitle(), items == 1 ? "Run Chart - A" : "Run Chart - A , B");
  }
}

TEST_F(DispatchTest, ColumnsAsSubgroupsReadingNothingKeepsTheDialogOpenWithoutAnEmptyWindow) {
  Sheet *s = singleSheet({"A", "B"}, {numbers(5), numbers(5, 11)});
  prepare(s, 4);
  dlg->sbtnAddAllClick();
  dlg->rbSubgroupsInCol->click();
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  EXPECT_EQ(windows.at(0)->analysisAs<TChartV>()->request().subgroupSize, 5);
  EXPECT_EQ(windows.at(0)->analysisAs<TChartV>()->subgroupCount(), 2);
  // The first data cell emptied after the columns were listed: nothing is read.
  s->setText(0, 1, QString());
  windows.clear();
  messages.recorder.infos.clear();
  EXPECT_FALSE(DispatchAnalysis(*dlg, &windows));
  EXPECT_TRUE(windows.isEmpty());
  EXPECT_EQ(messages.recorder.infos, QStringList{LangText("NoValuesToChart")});
}

TEST_F(DispatchTest, SpecOfItemAndSigmaMethod) {
  AnalysisItems items;
  items.kind = 1;
  items.byTolerance = true;
  items.rows = {{{}, {"A", 0}, {"5"}, {"10"}, {"0.25"}, {""}}};
  ItemSpec spec = ReadSpecOfItem(items, 2);
  EXPECT_DOUBLE_EQ(spec.usl, 10.25);
  EXPECT_EQ(spec.lsl, MissingValue);
  EXPECT_EQ(spec.ruleText, QStringLiteral("R0,R1-1-3"));
  items.kind = 4;
  items.rows = {{{}, {"A", 0}, {"5"}, {"R2-9"}}};
  spec = ReadSpecOfItem(items, 2);
  EXPECT_EQ(spec.ruleText, QStringLiteral("R2-9"));
  EXPECT_EQ(spec.target, MissingValue);
  EXPECT_EQ(SigmaMethodFor(items, 5), 3);
  items.byStdDev = true;
  EXPECT_EQ(SigmaMethodFor(items, 5), 2);
  EXPECT_EQ(SigmaMethodFor(items, 1), 1);
  items.byRange = true;
  EXPECT_EQ(SigmaMethodFor(items, 5), 1);
}

// The capability histogram with a non-normal model chosen in the dialog: the indices come from the
// model and the footer says which; a model that cannot take the data says why and the normal
// indices stay.
TEST_F(DispatchTest, CapabilityModelChosenInTheDialog) {
  QStringList skewed, negative;
  for (int i = 0; i < 40; ++i) {
    skewed << QString::number(std::exp(0.1 * (i % 13) + 0.05 * (i % 7)), 'f', 4);
    negative << QString::number(-1.0 - i % 9, 'f', 1);
  }
  const struct {
    QStringList values;
    bool fitted;
    const char *footer;
  } cases[] = {{skewed, true, "Indices by the Box-Cox"}, {negative, false, "needs values above zero"}};
  for (const auto &c : cases) {
    Sheet *s = singleSheet({"W"}, {c.values});
    prepare(s, 1, QStringLiteral("Capability Histogram(&H)..."));
    ASSERT_TRUE(dlg->gbCapabilityMethod->isVisibleTo(dlg.get()));
    EXPECT_EQ(dlg->cboCapabilityMethod->count(), 5);
    dlg->cboCapabilityMethod->setCurrentIndex(1);
    EXPECT_TRUE(dlg->chkRoundLambda->isEnabled());
    dlg->sbtnAddOneClick();
    QList<TfrmCharts *> windows;
    ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
    ASSERT_EQ(windows.size(), 1);
    const VariablesResult &r = windows[0]->analysisAs<TChartV>()->result();
    EXPECT_EQ(r.capMethod, CapabilityMethod::BoxCox);
    EXPECT_EQ(r.usesNonNormal(), c.fitted);
    EXPECT_TRUE(windows[0]->page()->footer().contains(QLatin1String(c.footer)))
        << windows[0]->page()->footer().toStdString();
    if (c.fitted) {
      EXPECT_EQ(r.stats.overall.cpk, r.nonNormal.overall.cpk);
      // Pictures of the dialog with its choice and of the window it opened, to look at.
      dlg->show();
      windows[0]->resize(1100, 760);
      windows[0]->show();
      QApplication::processEvents();
      EXPECT_TRUE(
          dlg->grab().toImage().save(TestOutputFile(QStringLiteral("settings-dialog-capability.png"))));
      EXPECT_TRUE(
          windows[0]->grab().toImage().save(TestOutputFile(QStringLiteral("capability-boxcox-window.png"))));
      dlg->hide();
    }
    delete windows[0];
  }
  // Other kinds have no capability model to choose.
  prepare(singleSheet({"W"}, {skewed}), 4);
  EXPECT_FALSE(dlg->gbCapabilityMethod->isVisibleTo(dlg.get()));
  // In Chinese the list and the footer follow the language (picture to look at).
  useLanguage("ChineseGB");
  dlg = std::make_unique<TfrmSettings>();
  prepare(singleSheet({"W"}, {skewed}), 1, QStringLiteral("过程能力直方图(&H)..."));
  EXPECT_EQ(dlg->cboCapabilityMethod->itemText(3), LangText("CapMethodLognormal"));
  dlg->cboCapabilityMethod->setCurrentIndex(1);
  dlg->sbtnAddOneClick();
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows[0]->page()->footer().contains(LangText("CapMethodIndices").section('%', 0, 0)));
  windows[0]->resize(1100, 760);
  windows[0]->show();
  QApplication::processEvents();
  EXPECT_TRUE(windows[0]->grab().toImage().save(
      TestOutputFile(QStringLiteral("capability-boxcox-window-ChineseGB.png"))));
}

// Limits locked in the settings dialog: on phase I of the 40 piston-ring samples (qcc data set
// "pistonrings"; published phase-I limits 74.0143 / 74.00118 / 73.98805), kept with the sheet
// and shown again next time; typed values that are not numbers or do not fit are refused before
// any window opens; a range beyond the data says why and opens no empty window.
TEST_F(DispatchTest, LockedLimitsFromTheDialogAreDrawnAndKeptWithTheSheet) {
  QStringList diameters;
  QFile f(QStringLiteral(VAROMET_TEST_DATA "/qcc-pistonrings.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  f.readLine();
  while (!f.atEnd()) diameters << QString::fromUtf8(f.readLine()).split(',').value(0).trimmed();
  ASSERT_EQ(diameters.size(), 200);
  Sheet *s = singleSheet({"Diameter"}, {diameters});
  prepare(s, 4);
  ASSERT_TRUE(dlg->gbControlLimits->isEnabled());
  EXPECT_TRUE(dlg->rbLimitsFromData->isChecked());
  EXPECT_FALSE(dlg->sbLockFirst->isEnabled());
  dlg->sbtnAddOneClick();
  dlg->rbLimitsLocked->setChecked(true);
  EXPECT_TRUE(dlg->sbLockFirst->isEnabled());
  dlg->sbLockFirst->setValue(1);
  dlg->sbLockLast->setValue(25);
  dlg->btnOKClick();
  ASSERT_TRUE(messages.recorder.infos.isEmpty()) << messages.recorder.infos.join('|').toStdString();
  QList<TfrmCharts *> windows = OpenChartWindows();
  ASSERT_EQ(windows.size(), 1);
  const TChartV *chart = windows[0]->analysisAs<TChartV>();
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->subgroupCount(), 40);
  EXPECT_NEAR(chart->statistics().xr.chart1.upper, 74.0143, 5e-5);
  EXPECT_NEAR(chart->statistics().xr.chart1.centre, 74.00118, 5e-6);
  EXPECT_EQ(chart->limitsNote(), QString::fromUtf8("Limits locked on subgroups 1–25"));
  EXPECT_EQ(s->analysisSetting("LockedLimits"), "subgroups 1-25");
  EXPECT_TRUE(book.isModified());
  delete windows[0];

  // Next time the dialog shows the lock kept with the sheet.
  prepare(s, 4);
  EXPECT_TRUE(dlg->rbLimitsLocked->isChecked());
  EXPECT_EQ(dlg->sbLockLast->value(), 25);

  // Refused before any window opens, each with its own message.
  const struct {
    QRadioButton *option;
    QString mean, sigma, ucl, lcl;
    const char *key;
  } bad[] = {{dlg->rbLimitsMeanSigma, "abc", "0.01", "", "", "MustBeNumeric"},
             {dlg->rbLimitsMeanSigma, "74", "0", "", "", "LockSigmaNotPositive"},
             {dlg->rbLimitsEntered, "", "", "73.98", "74.02", "LockLimitsOutOfOrder"},
             {dlg->rbLimitsEntered, "", "", "74.02", "x", "MustBeNumeric"}};
  for (const auto &c : bad) {
    prepare(s, 4);
    dlg->sbtnAddOneClick();
    c.option->setChecked(true);
    dlg->edtLockMean->setText(c.mean);
    dlg->edtLockSigma->setText(c.sigma);
    dlg->edtLockUCL->setText(c.ucl);
    dlg->edtLockLCL->setText(c.lcl);
    messages.recorder.infos.clear();
    dlg->btnOKClick();
    EXPECT_EQ(messages.recorder.infos.value(0), LangText(c.key)) << c.key;
    EXPECT_TRUE(OpenChartWindows().isEmpty()) << c.key;
    EXPECT_EQ(s->analysisSetting("LockedLimits"), "subgroups 1-25") << c.key;
  }
  // A range past the data: the chart says why, no empty window stays.
  prepare(s, 4);
  dlg->sbtnAddOneClick();
  dlg->sbLockFirst->setValue(30);
  dlg->sbLockLast->setValue(45);
  messages.recorder.infos.clear();
  dlg->btnOKClick();
  EXPECT_TRUE(messages.recorder.infos.value(0).endsWith("\n" + LangText("LockRangeOutside")))
      << messages.recorder.infos.value(0).toStdString();
  QApplication::processEvents();  // the window closes itself once its first item drew nothing
  EXPECT_TRUE(OpenChartWindows().isEmpty());
  // The run chart has no control limits: the group is off.
  prepare(s, 0);
  EXPECT_FALSE(dlg->gbControlLimits->isEnabled());
}

// Stages chosen in the settings dialog: the piston rings with their phase typed once at the start
// of each stage (qcc data set "pistonrings": published phase-I centre 74.00118); the stage column
// is kept with the sheet and shown again; stages with locked limits are refused before any window.
TEST_F(DispatchTest, StageColumnFromTheDialogIsDrawnAndKeptWithTheSheet) {
  QStringList diameters, phases;
  QFile f(QStringLiteral(VAROMET_TEST_DATA "/qcc-pistonrings.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  f.readLine();
  while (!f.atEnd()) diameters << QString::fromUtf8(f.readLine()).split(',').value(0).trimmed();
  ASSERT_EQ(diameters.size(), 200);
  for (int i = 0; i < 200; ++i) phases << (i == 0 ? "Trial" : i == 125 ? "New" : "");
  Sheet *s = singleSheet({"Diameter", "Phase"}, {diameters, phases});
  prepare(s, 4);
  ASSERT_TRUE(dlg->cboStageColumn->isEnabled());
  EXPECT_EQ(dlg->cboStageColumn->currentData().toInt(), -1);  // none by default
  dlg->sbtnAddOneClick();
  dlg->cboStageColumn->setCurrentIndex(dlg->cboStageColumn->findData(1));
  dlg->btnOKClick();
  ASSERT_TRUE(messages.recorder.infos.isEmpty()) << messages.recorder.infos.join('|').toStdString();
  QList<TfrmCharts *> windows = OpenChartWindows();
  ASSERT_EQ(windows.size(), 1);
  const TChartV *chart = windows[0]->analysisAs<TChartV>();
  ASSERT_TRUE(chart);
  const VariablesResult &r = chart->result();
  ASSERT_EQ(r.stageCut.spans.size(), 2u);
  EXPECT_EQ(r.stageCut.spans[0].name, "Trial");
  EXPECT_EQ(r.stageCut.spans[1].first, 25);
  EXPECT_NEAR(r.limitsAt(0).chart1.centre, 74.00118, 5e-6);
  EXPECT_TRUE(chart->pointInfo(30).contains("Stage: New"));
  EXPECT_EQ(s->analysisSetting("StageColumn"), "1");
  windows[0]->resize(1000, 700);
  EXPECT_TRUE(windows[0]->grab().toImage().save(TestOutputFile(QStringLiteral("staged-xbar-r-window.png"))));
  delete windows[0];

  // The choice goes with the sheet into the project file and comes back with it.
  QTemporaryDir dir;
  const QString path = dir.filePath("rings.vnx");
  ASSERT_TRUE(SaveProject(book, path));
  Workbook reopened;
  ASSERT_TRUE(OpenProject(reopened, path));
  ASSERT_GE(reopened.sheetCount(), 1);
  dlg->prepare(&reopened, reopened.sheet(0), QStringLiteral("Xbar-R Chart(&X)..."), 4);
  EXPECT_EQ(dlg->cboStageColumn->currentData().toInt(), 1);
  EXPECT_EQ(dlg->cboStageColumn->currentText(), "[B] - [Phase]");

  // Next time the dialog shows the stage column kept with the sheet; a lock beside it is refused.
  prepare(s, 4);
  EXPECT_EQ(dlg->cboStageColumn->currentData().toInt(), 1);
  dlg->sbtnAddOneClick();
  dlg->rbLimitsLocked->setChecked(true);
  messages.recorder.infos.clear();
  dlg->btnOKClick();
  EXPECT_EQ(messages.recorder.infos.value(0), LangText("StageWithLocked"));
  EXPECT_TRUE(OpenChartWindows().isEmpty());
  // A subgroup that is a whole column spans every row: no stage column; a row subgroup takes one.
  prepare(s, 4);
  dlg->rbSubgroupsInCol->setChecked(true);
  dlg->rbSubgroupsInColClick();
  EXPECT_FALSE(dlg->cboStageColumn->isEnabled());
  dlg->rbSubgroupsInRow->setChecked(true);
  dlg->rbSubgroupsInRowClick();
  EXPECT_TRUE(dlg->cboStageColumn->isEnabled());

  // In Chinese the label and the "none" entry follow the language (picture to look at).
  useLanguage("ChineseGB");
  dlg = std::make_unique<TfrmSettings>();
  s->setAnalysisSetting("StageColumn", QString());
  prepare(s, 4, QString::fromUtf8("均值-极差控制图(&X)..."));
  EXPECT_EQ(dlg->cboStageColumn->itemText(0), LangText("StageColumnNone"));
  EXPECT_NE(LangText("StageColumnNone"), QStringLiteral("(none)"));
  dlg->show();
  QApplication::processEvents();
  EXPECT_TRUE(
      dlg->grab().toImage().save(TestOutputFile(QStringLiteral("stage-settings-dialog-ChineseGB.png"))));
  dlg->hide();
}

// Each row a subgroup: the piston rings laid out as 5 columns by 40 rows beside a stage column
// typed once per stage (Trial from row 1, New from row 26). Each subgroup takes its row's stage;
// the limits are those of the same readings in one column with a label per reading.
// Rows or columns as subgroups hold the lock chosen in the dialog as a single column does.
TEST_F(DispatchTest, LockedLimitsHoldInTheRowLayout) {
  const QList<QStringList> columns = PistonRingRows();
  ASSERT_EQ(columns[4].size(), 40);
  Sheet *s = singleSheet({"D1", "D2", "D3", "D4", "D5"}, columns);
  prepare(s, 4);
  for (int c = 0; c < 5; ++c) {
    dlg->asgAllColumns->setCurrentRow(c);
    dlg->sbtnAddOneClick();
  }
  dlg->rbSubgroupsInRow->click();
  ASSERT_TRUE(dlg->gbControlLimits->isEnabled());
  dlg->rbLimitsLocked->setChecked(true);
  dlg->sbLockFirst->setValue(1);
  dlg->sbLockLast->setValue(25);
  dlg->btnOKClick();
  ASSERT_TRUE(messages.recorder.infos.isEmpty()) << messages.recorder.infos.join('|').toStdString();
  QList<TfrmCharts *> windows = OpenChartWindows();
  ASSERT_EQ(windows.size(), 1);
  const TChartV *chart = windows[0]->analysisAs<TChartV>();
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->subgroupCount(), 40);
  // The published phase-I limits of samples 1-25, not those of all 40.
  EXPECT_NEAR(chart->statistics().xr.chart1.upper, 74.0143, 5e-5);
  EXPECT_NEAR(chart->statistics().xr.chart1.centre, 74.00118, 5e-6);
  EXPECT_EQ(chart->limitsNote(), QString::fromUtf8("Limits locked on subgroups 1–25"));
  delete windows[0];
}

TEST_F(DispatchTest, StageColumnCutsTheRowsOfTheRowLayout) {
  QList<QStringList> columns = PistonRingRows();
  ASSERT_EQ(columns[4].size(), 40);
  // The same readings as one column with a stage per reading.
  AnalysisRequest single;
  single.kind = 4;
  single.subgroupSize = 5;
  single.rules = DefaultRules(single.kind);
  for (int i = 0; i < 200; ++i) {
    single.values.push_back(columns[i % 5][i / 5].toDouble());
    single.stages.push_back(i < 125 ? "Trial" : "New");
  }
  ASSERT_EQ(single.values.size(), 200u);
  QStringList phases;
  for (int row = 0; row < 40; ++row) phases << (row == 0 ? "Trial" : row == 25 ? "New" : "");
  columns << phases;
  Sheet *s = singleSheet({"D1", "D2", "D3", "D4", "D5", "Phase"}, columns);
  prepare(s, 4);
  for (int c = 0; c < 5; ++c) {
    dlg->asgAllColumns->setCurrentRow(c);
    dlg->sbtnAddOneClick();
  }
  dlg->rbSubgroupsInRow->click();
  ASSERT_TRUE(dlg->cboStageColumn->isEnabled());
  dlg->cboStageColumn->setCurrentIndex(dlg->cboStageColumn->findData(5));
  dlg->btnOKClick();
  ASSERT_TRUE(messages.recorder.infos.isEmpty()) << messages.recorder.infos.join('|').toStdString();
  QList<TfrmCharts *> windows = OpenChartWindows();
  ASSERT_EQ(windows.size(), 1);
  const TChartV *chart = windows[0]->analysisAs<TChartV>();
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->request().subgroupSize, 5);
  const VariablesResult &r = chart->result();
  ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
  ASSERT_EQ(r.stageCut.spans.size(), 2u);
  EXPECT_EQ(r.stageCut.spans[0].name, "Trial");
  EXPECT_EQ(r.stageCut.spans[0].last, 24);
  EXPECT_EQ(r.stageCut.spans[1].name, "New");
  EXPECT_EQ(r.stageCut.spans[1].first, 25);
  EXPECT_EQ(r.stageCut.spans[1].last, 39);
  const VariablesResult expected = ComputeVariables(single);
  ASSERT_TRUE(expected.ok());
  for (int i : {0, 39}) {
    const ControlLimitSet &got = r.limitsAt(i), &want = expected.limitsAt(i);
    EXPECT_NEAR(got.chart1.upper, want.chart1.upper, 1e-12) << i;
    EXPECT_NEAR(got.chart1.centre, want.chart1.centre, 1e-12) << i;
    EXPECT_NEAR(got.chart1.lower, want.chart1.lower, 1e-12) << i;
    EXPECT_NEAR(got.chart2.upper, want.chart2.upper, 1e-12) << i;
    EXPECT_NEAR(got.chart2.centre, want.chart2.centre, 1e-12) << i;
  }
  EXPECT_NEAR(r.limitsAt(0).chart1.centre, 74.00118, 5e-6);  // published trial centre
  EXPECT_EQ(r.rules, expected.rules);
  EXPECT_TRUE(chart->pointInfo(30).contains("Stage: New"));
  EXPECT_EQ(s->analysisSetting("StageColumn"), "5");
  windows[0]->resize(1000, 700);
  EXPECT_TRUE(windows[0]->grab().toImage().save(TestOutputFile(QStringLiteral("staged-rows.png"))));
  delete windows[0];

  // A stage label below the last data row: refused with the two lengths, no window stays.
  s->setText(5, 41, QStringLiteral("Late"));
  prepare(s, 4);
  for (int c = 0; c < 5; ++c) {
    dlg->asgAllColumns->setCurrentRow(c);
    dlg->sbtnAddOneClick();
  }
  dlg->rbSubgroupsInRow->click();
  EXPECT_EQ(dlg->cboStageColumn->currentData().toInt(), 5);  // kept with the sheet
  messages.recorder.infos.clear();
  dlg->btnOKClick();
  EXPECT_TRUE(messages.recorder.infos.value(0).contains("data row 41 but the data end at row 40"))
      << messages.recorder.infos.join('|').toStdString();
  QApplication::processEvents();
  EXPECT_TRUE(OpenChartWindows().isEmpty());
}

// A reading that is not a number: the message names the cell, no empty window stays, and the
// dialog stays open with everything the user set, with one window to step through or one per item.
TEST_F(DispatchTest, NonNumericReadingKeepsTheDialogOpenAndNamesTheCell) {
  QStringList bad = numbers(20);
  bad[6] = QStringLiteral("1O.2");
  Sheet *s = singleSheet({"D1"}, {bad});
  for (int layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE(layout);
    prepare(s, 4);
    dlg->sbtnAddAllClick();
    if (layout == 1) dlg->rbOneChartEachItem->setChecked(true);
    dlg->show();
    messages.recorder.infos.clear();
    dlg->btnOKClick();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(itemRows(), 1);
    EXPECT_EQ(cell(2, 1), QStringLiteral("D1"));
    ASSERT_FALSE(messages.recorder.infos.isEmpty());
    EXPECT_TRUE(messages.recorder.infos.last().contains(QStringLiteral("\"1O.2\"")))
        << messages.recorder.infos.last().toStdString();
    QTest::qWait(20);
    EXPECT_TRUE(OpenChartWindows().isEmpty());
  }
}

// A moving-average chart from the dialog, each column an item and rows as subgroups: the span
// typed in its option row reaches the chart either way, and the window's result says so.
TEST_F(DispatchTest, MovingAverageTakesTheSpanTyped) {
  Sheet *s = singleSheet({"C1", "C2", "C3"}, {numbers(20), numbers(20, 11), numbers(20, 12)});
  for (bool rows : {false, true}) {
    prepare(s, int(AnalysisKind::MA), "MA");
    dlg->sbtnAddAllClick();
    if (rows) dlg->rbSubgroupsInRow->click();
    dlg->optionEdit("Span")->setText("4");
    QList<TfrmCharts *> windows;
    ASSERT_TRUE(DispatchAnalysis(*dlg, &windows)) << rows;
    ASSERT_FALSE(windows.isEmpty());
    const VariablesResult &r = windows[0]->analysisAs<TChartV>()->result();
    ASSERT_TRUE(r.ok()) << rows << " " << r.failureText().toStdString();
    EXPECT_EQ(r.subgroupSize, rows ? 3 : 5);
    ASSERT_EQ(r.line.settings.size(), 1u);
    EXPECT_EQ(r.line.settings[0].second, 4);
    EXPECT_EQ(windows[0]->resultView()->json()["ma"].toObject()["span"].toInt(), 4) << rows;
    for (TfrmCharts *w : windows) w->close();
  }
}

// The capability dialog lists the process models in its option row; the one chosen reaches the
// chart (named there and in its JSON). Other kinds do not show it.
TEST_F(DispatchTest, ProcessModelChosenInTheDialogReachesTheChart) {
  Sheet *s = singleSheet({"A"}, {numbers(40)});
  prepare(s, int(AnalysisKind::XR));
  auto *combo = dlg->findChild<QComboBox *>("cboProcessModel");
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isVisibleTo(dlg.get()));
  prepare(s, int(AnalysisKind::CpkChart));
  ASSERT_TRUE(combo->isVisibleTo(dlg.get()));
  ASSERT_EQ(combo->count(), 10);
  EXPECT_EQ(combo->itemText(1), LangText("ProcessModelAuto"));
  combo->setCurrentIndex(combo->findText("C2"));
  dlg->sbtnAddOneClick();
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  const VariablesResult &r = windows[0]->analysisAs<TChartV>()->result();
  ASSERT_TRUE(r.processModelAsked && r.processModel.ok());
  EXPECT_EQ(r.processModel.model, ProcessModel::C2);
  EXPECT_EQ(r.processModel.method, ProcessModelMethod::Resulting);
  EXPECT_EQ(windows[0]->resultView()->json()["process_model"].toObject()["model"].toString(), "C2");
  EXPECT_TRUE(windows[0]->page()->footer().contains("C2")) << windows[0]->page()->footer().toStdString();
  for (TfrmCharts *w : windows) w->close();
}

// The probability plot's dialog offers the three models it draws under "Distribution"; the model
// chosen reaches the drawn plot and is kept for the next time, apart from the capability
// histogram's own choice, which still offers all five.
TEST_F(DispatchTest, ProbabilityPlotTakesItsModelFromTheDialog) {
  Sheet *s = singleSheet({"A"}, {numbers(12)});
  prepare(s, int(AnalysisKind::ProbPlot));
  ASSERT_TRUE(dlg->gbCapabilityMethod->isVisibleTo(dlg.get()));
  EXPECT_EQ(dlg->gbCapabilityMethod->title(), LangText("ProbDistribution"));
  EXPECT_FALSE(dlg->chkRoundLambda->isVisibleTo(dlg.get()));
  QStringList models;
  for (int i = 0; i < dlg->cboCapabilityMethod->count(); ++i) models << dlg->cboCapabilityMethod->itemText(i);
  EXPECT_EQ(models, (QStringList{LangText("CapMethodNormal"), LangText("CapMethodLognormal"),
                                 LangText("CapMethodWeibull")}));
  dlg->cboCapabilityMethod->setCurrentIndex(2);
  dlg->sbtnAddOneClick();
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 1);
  const TChartV *chart = windows[0]->analysisAs<TChartV>();
  ASSERT_TRUE(chart && chart->result().ok()) << (chart ? chart->failureText().toStdString() : "");
  EXPECT_EQ(chart->result().prob.model, ProbabilityModel::Weibull);
  EXPECT_EQ(chart->result().prob.count(), 12u);
  EXPECT_FALSE(chart->pointInfo(0).isEmpty());
  dlg->btnOKClick();  // keeps the choice

  prepare(s, int(AnalysisKind::CpkChart));
  EXPECT_EQ(dlg->cboCapabilityMethod->count(), 5);
  EXPECT_TRUE(dlg->chkRoundLambda->isVisibleTo(dlg.get()));
  prepare(s, int(AnalysisKind::ProbPlot));
  EXPECT_EQ(dlg->cboCapabilityMethod->currentText(), LangText("CapMethodWeibull"));
}

// The capability window offers the probability plot of the item it shows: the same readings, its
// Weibull model, in a window of its own; an item of a later window plots that item's readings.
TEST_F(DispatchTest, CapabilityWindowOpensTheProbabilityPlotOfItsItem) {
  Sheet *s = singleSheet({"A", "B"}, {numbers(12), numbers(10, 20)});
  prepare(s, int(AnalysisKind::CpkChart));
  dlg->cboCapabilityMethod->setCurrentIndex(
      dlg->cboCapabilityMethod->findData(int(CapabilityMethod::Weibull)));
  dlg->sbtnAddAllClick();
  dlg->setCellText(2, 2, QStringLiteral("2"));
  dlg->setCellText(3, 2, QStringLiteral("2"));
  dlg->rbOneChartEachItem->setChecked(true);
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  ASSERT_EQ(windows.size(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(windows[i]->openProbabilityPlot);
    EXPECT_FALSE(windows[i]->mnuProbabilityPlot->text().isEmpty());
    TfrmCharts *plot = OpenProbabilityPlotOf(windows[i]);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->Kind, int(AnalysisKind::ProbPlot));
    const TChartV *chart = plot->analysisAs<TChartV>();
    ASSERT_TRUE(chart && chart->result().ok());
    EXPECT_EQ(chart->result().prob.model, ProbabilityModel::Weibull);
    EXPECT_EQ(chart->result().prob.count(), i == 0 ? 12u : 10u);
    const std::vector<double> &own = windows[i]->analysisAs<TChartV>()->result().values;
    EXPECT_DOUBLE_EQ(chart->result().prob.sorted.front(), *std::min_element(own.begin(), own.end()));
  }
  // Other kinds do not offer it.
  prepare(s, int(AnalysisKind::XR));
  dlg->sbtnAddOneClick();
  QList<TfrmCharts *> xr;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &xr));
  ASSERT_EQ(xr.size(), 1);
  EXPECT_FALSE(xr[0]->openProbabilityPlot);
}
