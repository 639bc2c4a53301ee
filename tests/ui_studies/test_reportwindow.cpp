#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QTemporaryDir>

#include "../analysis_msa/msafixture.h"
#include "../common/englishtexts.h"
#include "analysis/grrreport.h"
#include "analysis/tmsa.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "charts/tchartpage.h"
#include "reports/reportpaint.h"
#include "ui/charts/frmcharts.h"
#include "ui/reports/frmprintpreview.h"
#include "ui/reports/frmreport.h"
#include "ui/reports/frmreportoptions.h"
#include "ui/reports/reportcommands.h"
#include "ui/reports/reportgrid.h"

namespace {
QString Pictures() { return qEnvironmentVariable("VAROMET_PICTURES"); }
}  // namespace

// The GRR window's report button builds the study report; the window shows it, exports it to
// Excel and PDF, and its preview steps pages without going before the first.
TEST(ReportWindow, GRRReportFromTheChartWindow) {
  EnglishTexts english;
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  RecordingMessageService messages;
  SetMessageService(&messages);
  TfrmCharts w(true, true, 14, nullptr);
  w.msa()->SetActuals(3);
  w.msa()->SetData(AiagGRRData());
  w.msa()->Draw(w.page(), "GRR", "GRR");
  EXPECT_TRUE(w.btnReport->isEnabled());
  std::unique_ptr<TfrmReport> report(ShowChartReport(&w, false));
  ASSERT_TRUE(report);
  EXPECT_EQ(report->sheet.colCount(), 17);
  EXPECT_TRUE(report->sheet.hasPictures());  // the formula pictures beside the program
  report->resize(1300, 900);
  report->show();
  if (!Pictures().isEmpty()) report->grab().save(QDir(Pictures()).filePath("grr-report-window.png"));

  QTemporaryDir dir;
  EXPECT_TRUE(report->exportXlsx(dir.filePath("r.xlsx")));
  EXPECT_TRUE(report->exportPdf(dir.filePath("r.pdf")));
  EXPECT_TRUE(QFileInfo(dir.filePath("r.pdf")).size() > 1000);
  // A folder that does not exist: a message, no file.
  const int infos = messages.infos.size();
  EXPECT_FALSE(report->exportXlsx(dir.filePath("none/r.xlsx")));
  EXPECT_EQ(messages.infos.size(), infos + 1);

  report->sheet.printScale = 200;  // larger than a page: several pages
  TfrmPrintPreview preview(&report->sheet);
  preview.show();
  ASSERT_GT(preview.pageCount(), 1);
  EXPECT_EQ(preview.currentPage(), 1);
  preview.btnPriorClick();
  EXPECT_EQ(preview.currentPage(), 1);
  EXPECT_FALSE(preview.btnPrior->isEnabled());
  preview.btnNextClick();
  EXPECT_EQ(preview.currentPage(), 2);
  EXPECT_EQ(preview.lblPages->text(), QStringLiteral("2 / %1").arg(preview.pageCount()));
  for (int i = 0; i < 100; ++i) preview.btnNextClick();
  EXPECT_EQ(preview.currentPage(), preview.pageCount());
  SetMessageService(nullptr);
}

// Chart only clears both layout buttons (layout 0); the last confirmed title and information
// rows come back on the next opening.
TEST(ReportWindow, OptionsDialogRemembersAndChartOnlyClearsLayout) {
  EnglishTexts english;
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  {
    TfrmReportOptions d;
    d.prepare(false, false, false, "Chart");
    d.show();
    d.rbOnlyChart->click();
    EXPECT_FALSE(d.rbHor->isChecked());
    EXPECT_FALSE(d.rbVer->isChecked());
    EXPECT_FALSE(d.cbAddInfo->isChecked());
    EXPECT_EQ(d.options().direction, 0);
    EXPECT_EQ(d.options().mode, 1);
    d.rbChartAndData->click();
    EXPECT_TRUE(d.rbHor->isChecked());
    d.edtReportTitle->setText("Line 4 diameters");
    d.cbAddInfo->setChecked(true);
    d.edtInfoTitle[0]->setText("Gauge");
    d.edtInfoValue[0]->setText("C-17");
    d.btnOKClick();
  }
  TfrmReportOptions again;
  again.prepare(true, true, true, "preset");
  again.show();
  EXPECT_EQ(again.edtReportTitle->text(), "Line 4 diameters");
  EXPECT_EQ(again.edtInfoValue[0]->text(), "C-17");
  EXPECT_FALSE(again.rbOnlyChart->isEnabled());
  EXPECT_TRUE(again.rbOnlyData->isChecked());
  EXPECT_FALSE(again.rbVer->isEnabled());
}

// The workings choice is off by default, offered only for a control chart's report with data,
// and cleared when the report is the chart alone.
TEST(ReportWindow, OptionsDialogOffersWorkingsForControlCharts) {
  EnglishTexts english;
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  TfrmReportOptions d;
  d.prepare(false, false, false, "Chart");
  d.show();
  EXPECT_FALSE(d.cbWorkings->isEnabled());
  d.setWorkingsAvailable(true);
  ASSERT_TRUE(d.cbWorkings->isEnabled());
  EXPECT_FALSE(d.options().workings);
  d.cbWorkings->setChecked(true);
  EXPECT_TRUE(d.options().workings);
  d.rbOnlyChart->click();
  EXPECT_FALSE(d.cbWorkings->isEnabled());
  EXPECT_FALSE(d.options().workings);
  d.rbOnlyData->click();
  EXPECT_TRUE(d.cbWorkings->isEnabled());
  EXPECT_FALSE(d.cbWorkings->isChecked());
  if (!Pictures().isEmpty()) d.grab().save(QDir(Pictures()).filePath("report-options-workings.png"));
}

// Merging in the grid becomes a span; cell properties write back.
TEST(ReportWindow, MergeFromTheGrid) {
  EnglishTexts english;
  TfrmReport r;
  r.sheet.setColCount(5);
  r.sheet.setRowCount(5);
  r.refresh();
  r.show();
  r.xlgResult->setCurrentIndex(r.xlgResult->model()->index(1, 1));
  r.xlgResult->selectionModel()->select(QItemSelection(r.xlgResult->model()->index(1, 1), r.xlgResult->model()->index(2, 3)),
                                        QItemSelectionModel::ClearAndSelect);
  r.mnuMergeClick();
  EXPECT_EQ(r.sheet.mergeAt(2, 2), QRect(1, 1, 3, 2));
  EXPECT_EQ(r.xlgResult->columnSpan(1, 1), 3);
  EXPECT_EQ(r.xlgResult->rowSpan(1, 1), 2);
  r.xlgResult->setCurrentIndex(r.xlgResult->model()->index(2, 2));  // any cell of the range
  r.mnuUnmergeClick();
  EXPECT_EQ(r.sheet.mergeAt(2, 2), QRect(2, 2, 1, 1));
}
