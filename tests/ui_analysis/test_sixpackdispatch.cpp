// The capability sixpack from the settings dialog: one window per item, six panels on its page,
// and the figures of the capability histogram drawn from the same item.
#include <QRadioButton>
#include <QTableWidget>
#include <cmath>

#include "analysis/tsixpack.h"
#include "analysisdialogfixture.h"
#include "app/language.h"
#include "charts/tchartpage.h"
#include "ui/analysis/dispatch.h"

namespace {
using SixpackDispatchTest = AnalysisDialogTest;
}  // namespace

// Subgroups of 5 with both limits: the window holds a sixpack of six panels whose capability
// figures are those the capability histogram's window shows for the same item; without any
// specification limit the dialog stays open with its message.
TEST_F(SixpackDispatchTest, ItemOpensASixpackWithTheHistogramsFigures) {
  QStringList readings;  // around 10 within 8 and 12
  for (int i = 0; i < 60; ++i)
    readings << QString::number(10 + 0.45 * std::sin(i * 1.7) + 0.3 * std::cos(i * 2.9) + 0.1 * (i % 7 == 3),
                                'f', 3);
  Sheet *s = singleSheet({"Diameter"}, {readings});
  auto open = [&](AnalysisKind kind) {
    prepare(s, int(kind), QString::fromUtf8(KindFactsOf(kind).caption));
    dlg->sbtnAddOneClick();
    dlg->setCellText(2, 2, "5");
    dlg->setCellText(2, 4, "12");
    dlg->setCellText(2, 5, "8");
    dlg->rbOneChartEachItem->setChecked(true);
    QList<TfrmCharts *> windows;
    EXPECT_TRUE(DispatchAnalysis(*dlg, &windows));
    return windows.value(0);
  };
  TfrmCharts *six = open(AnalysisKind::Sixpack);
  ASSERT_TRUE(six);
  const TSixpack *sixpack = six->analysisAs<TSixpack>();
  ASSERT_TRUE(sixpack);
  ASSERT_TRUE(sixpack->result().ok());
  EXPECT_EQ(six->page()->panelCount(), 6);
  EXPECT_EQ(six->page()->hint(), "Sixpack");
  EXPECT_EQ(sixpack->result().control.key, "XR");
  EXPECT_TRUE(six->page()->footer().contains("Cpk")) << six->page()->footer().toStdString();
  SaveGuidePictures(six, QStringLiteral("sixpack"));
  TfrmCharts *cpk = open(AnalysisKind::CpkChart);
  ASSERT_TRUE(cpk && cpk->analysisAs<TChartV>());
  const VariablesStatistics &alone = cpk->analysisAs<TChartV>()->result().stats;
  const VariablesStatistics &within = sixpack->result().capability.stats;
  EXPECT_EQ(within.within.cpk, alone.within.cpk);
  EXPECT_EQ(within.overall.cpk, alone.overall.cpk);
  EXPECT_EQ(within.sigmaWithin, alone.sigmaWithin);

  prepare(s, int(AnalysisKind::Sixpack), QStringLiteral("Capability Sixpack..."));
  EXPECT_FALSE(dlg->rbSubgroupsInRow->isEnabled());
  dlg->sbtnAddOneClick();
  messages.recorder.infos.clear();
  dlg->btnOKClick();
  ASSERT_EQ(messages.recorder.infos.size(), 1);
  EXPECT_EQ(messages.recorder.infos[0], LangText("USLLSLEmpty"));
}
