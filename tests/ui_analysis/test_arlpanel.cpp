// The rule dialog's run lengths and the settings dialog's EWMA/CUSUM options, driven as a user
// drives them.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "analysis/analysiskind.h"
#include "analysisdialogfixture.h"
#include "app/language.h"
#include "ui/analysis/frmrules.h"

namespace {
struct ArlPanelTest : AnalysisDialogTest {
  // Waits for the worker's figures (the dialog stays responsive meanwhile).
  static bool waitForFigures(TfrmRules &dlg) {
    if (!dlg.arlBusy()) return true;
    QSignalSpy spy(&dlg, &TfrmRules::arlFinished);
    return spy.wait(60000);
  }
  static void check(TfrmRules &dlg, int row, bool on) {
    dlg.vstList->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }
};
}  // namespace

// The Western Electric set on individuals: ARL0 near the published 91.75, shorter after each
// shift; the figures come from a worker while the dialog goes on.
TEST_F(ArlPanelTest, WesternElectricSetByWorker) {
  TfrmRules dlg;
  dlg.setSubgroupSize(1);
  dlg.setRules("R1-1-3,R2-8,R5-3-2-2,R6-5-4-1", true, true);
  EXPECT_TRUE(dlg.gbArl->isVisibleTo(&dlg));
  EXPECT_TRUE(dlg.arlBusy());  // setRules returned before the simulation ended
  EXPECT_EQ(dlg.tblArl->item(0, 1)->text(), dlg.lblArlBusy->text());
  ASSERT_TRUE(waitForFigures(dlg));
  const std::vector<ArlFigure> &f = dlg.arlFigures();
  ASSERT_EQ(f.size(), 5u);
  EXPECT_NEAR(f[0].arl, 91.75, 4 * f[0].standardError);
  for (std::size_t i = 1; i < f.size(); ++i) EXPECT_LT(f[i].arl, f[i - 1].arl);
  EXPECT_TRUE(dlg.tblArl->item(0, 1)->text().contains(QStringLiteral("±")));
  EXPECT_EQ(dlg.checkedRules(), "R1-1-3,R2-8,R5-3-2-2,R6-5-4-1");
}

// Changing the rules while a simulation runs: only the figures of the rules now checked arrive.
// One rule left: the exact 370.4. None left: a message instead of figures. The attribute list has
// no run-length panel.
TEST_F(ArlPanelTest, RefreshesAsRulesChange) {
  TfrmRules dlg;
  dlg.setSubgroupSize(5);
  dlg.setRules("R1-1-3,R2-9,R3-6,R4-14", true, true);
  for (int row : {2, 3, 4}) check(dlg, row, false);  // leaves R1-1-3
  ASSERT_TRUE(waitForFigures(dlg));
  ASSERT_EQ(dlg.arlFigures().size(), 5u);
  EXPECT_TRUE(dlg.arlFigures()[0].exact);
  EXPECT_NEAR(dlg.arlFigures()[0].arl, 370.398, 1e-3);
  EXPECT_TRUE(dlg.tblArl->item(0, 1)->text().startsWith("370.4"));
  check(dlg, 1, false);
  EXPECT_FALSE(dlg.arlBusy());
  EXPECT_TRUE(dlg.arlFigures().empty());
  EXPECT_EQ(dlg.lblArlStatus->text(), dlg.lblArlNoRule->text());

  TfrmRules attribute;
  attribute.setRules("R1-1-3", false, true);
  EXPECT_FALSE(attribute.gbArl->isVisibleTo(&attribute));
  EXPECT_FALSE(attribute.arlBusy());
}

// Closing the dialog while a long simulation runs neither hangs nor crashes.
TEST_F(ArlPanelTest, ClosingWhileRunning) {
  auto dlg = std::make_unique<TfrmRules>();
  dlg->setRules("R1-1-3,R2-9,R3-6,R4-14,R5-3-2-2,R6-5-4-1,R7-15-1,R8-8-1", true, true);
  EXPECT_TRUE(dlg->arlBusy());
  dlg.reset();
  QTest::qWait(10);  // a late delivery to the destroyed dialog would crash here
}

// EWMA and CUSUM items: their parameters are shown for their kind only, reach the analysis and a
// lambda outside (0, 1] keeps the dialog open with a message.
TEST_F(ArlPanelTest, SettingsDialogChartOptions) {
  Sheet *s = singleSheet({"Diameter"}, {numbers(20)});
  prepare(s, int(AnalysisKind::EWMA), "EWMA");
  EXPECT_TRUE(dlg->gbChartOptions->isVisibleTo(dlg.get()));
  EXPECT_TRUE(dlg->optionEdit("Lambda")->isVisibleTo(dlg.get()));
  EXPECT_FALSE(dlg->optionEdit("CusumH")->isVisibleTo(dlg.get()));
  dlg->optionEdit("Lambda")->setText("0.1");
  dlg->optionEdit("Width")->setText("2.7");
  dlg->chkFastStart->setChecked(true);
  dlg->optionEdit("ProcessSigma")->setText("");
  AnalysisItems items = dlg->itemsSnapshot();
  EXPECT_DOUBLE_EQ(items.options.ewma.lambda, 0.1);
  EXPECT_DOUBLE_EQ(items.options.ewma.width, 2.7);
  EXPECT_TRUE(items.options.ewma.fastStart);
  EXPECT_EQ(items.options.processSigma, MissingValue);

  dlg->asgAllColumns->setCurrentRow(0);
  dlg->sbtnAddOneClick();
  for (const char *lambda : {"0", "1.5", "abc"}) {
    messages.recorder.infos.clear();
    dlg->optionEdit("Lambda")->setText(lambda);
    dlg->btnOKClick();
    ASSERT_EQ(messages.recorder.infos.size(), 1) << lambda;
    EXPECT_EQ(messages.recorder.infos[0], LangText("EwmaLambdaRange"));
  }
  prepare(s, int(AnalysisKind::CUSUM), "CUSUM");
  EXPECT_TRUE(dlg->optionEdit("CusumK")->isVisibleTo(dlg.get()));
  EXPECT_FALSE(dlg->optionEdit("Lambda")->isVisibleTo(dlg.get()));
  prepare(s, int(AnalysisKind::CpkChart), "Cpk");
  EXPECT_TRUE(dlg->optionEdit("Level")->isVisibleTo(dlg.get()));
  dlg->optionEdit("Level")->setText("90");
  EXPECT_DOUBLE_EQ(dlg->itemsSnapshot().options.confidenceLevel, 0.9);
  prepare(s, int(AnalysisKind::XR), "XR");
  EXPECT_FALSE(dlg->gbChartOptions->isVisibleTo(dlg.get()));
}

// Every option of the request's option table, for every variables kind: its row shows exactly for
// the kinds that use it, a typed value reaches the analysis (a percentage as a fraction), and -1,
// outside every option's range, keeps the dialog open with the option's own complaint.
TEST_F(ArlPanelTest, OptionRowsFollowTheOptionTable) {
  Sheet *s = singleSheet({"Diameter"}, {numbers(20)});
  for (const KindFacts *facts : AllKinds()) {
    if (facts->family != AnalysisFamily::Variables || !facts->command[0]) continue;
    const int kind = int(facts->kind);
    prepare(s, kind, facts->cliName);
    dlg->asgAllColumns->setCurrentRow(0);
    dlg->sbtnAddOneClick();
    if (facts->specLimits) {  // USL and LSL, so only the option is at fault
      dlg->setCellText(2, 4, "1000");
      dlg->setCellText(2, 5, "-1000");
    }
    for (const AnalysisOption &o : AnalysisOptions()) {
      const QString at = QStringLiteral("%1 %2").arg(facts->cliName, o.name);
      QLineEdit *edit = dlg->optionEdit(QString::fromLatin1(o.name));
      ASSERT_NE(edit, nullptr) << o.name;
      if (o.choices) {  // a list of named choices: its box shows instead of the edit
        auto *combo = dlg->findChild<QComboBox *>(QStringLiteral("cbo") + QLatin1String(o.name));
        ASSERT_NE(combo, nullptr) << o.name;
        EXPECT_EQ(combo->isVisibleTo(dlg.get()), o.usedBy(kind)) << qPrintable(at);
        EXPECT_FALSE(edit->isVisibleTo(dlg.get())) << qPrintable(at);
        continue;
      }
      EXPECT_EQ(edit->isVisibleTo(dlg.get()), o.usedBy(kind)) << qPrintable(at);
      if (!o.usedBy(kind)) continue;
      const QString good = o.defaultText[0] ? QString::fromLatin1(o.defaultText) : QStringLiteral("2");
      edit->setText(good);
      EXPECT_DOUBLE_EQ(o.get(dlg->itemsSnapshot().options), good.toDouble() / o.scale) << qPrintable(at);
      messages.recorder.infos.clear();
      edit->setText(QStringLiteral("-1"));
      dlg->btnOKClick();
      ASSERT_EQ(messages.recorder.infos.size(), 1) << qPrintable(at);
      EXPECT_EQ(messages.recorder.infos[0], OptionRangeText(o)) << qPrintable(at);
      edit->setText(good);
    }
  }
}
