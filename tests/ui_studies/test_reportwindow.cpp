#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <functional>

#include "../analysis_msa/msafixture.h"
#include "../common/englishtexts.h"
#include "analysis/analysiskind.h"
#include "analysis/grrreport.h"
#include "analysis/tmsa.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "charts/tchartpage.h"
#include "reports/reporthelpers.h"
#include "reports/reportpaint.h"
#include "reports/reportsheet.h"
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
  w.analysisAs<TMSA>()->SetActuals(3);
  w.analysisAs<TMSA>()->SetData(AiagGRRData());
  w.analysisAs<TMSA>()->Draw(w.page(), "GRR", "GRR");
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
  preview.cbFitToWidth->setChecked(false);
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

// A chart report (an 820-pixel chart beside its result table) previews on one A4 page with its
// title whole; without fitting to the width it spreads over several pages at 100 %.
TEST(ReportWindow, ChartReportPreviewFitsThePageWidth) {
  EnglishTexts english;
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  QImage chart(820, 600, QImage::Format_RGB32);
  chart.fill(Qt::white);
  {
    QPainter p(&chart);
    p.setPen(QPen(Qt::blue, 3));
    p.drawRect(chart.rect().adjusted(2, 2, -3, -3));
    p.drawLine(0, 0, 819, 599);
  }
  ReportTable table;
  table << QStringList{"Item", "Value"};
  for (int i = 0; i < 12; ++i)
    table << QStringList{QStringLiteral("Figure %1").arg(i + 1), QString::number(0.25 * i)};
  ChartReportOptions o;
  o.title = QStringLiteral("Xbar-R Chart - Diameter A");
  ReportSheet sheet;
  LayoutChartReport(sheet, o, chart, QPicture(), 1, 1, TransposeReportTable(table));
  ASSERT_EQ(sheet.printScale, 100);
  TfrmPrintPreview preview(&sheet);
  preview.resize(900, 700);
  preview.show();
  EXPECT_TRUE(preview.cbFitToWidth->isChecked());
  EXPECT_EQ(preview.pageCount(), 1);
  if (!Pictures().isEmpty()) preview.grab().save(QDir(Pictures()).filePath("chart-report-preview.png"));
  preview.cbFitToWidth->setChecked(false);
  EXPECT_GT(preview.pageCount(), 1);
  EXPECT_EQ(preview.lblPages->text(), QStringLiteral("1 / %1").arg(preview.pageCount()));
  preview.cbFitToWidth->setChecked(true);
  EXPECT_EQ(preview.pageCount(), 1);
  // The margins of the page setup are kept: 10 mm on every side unless the user changes them.
  EXPECT_EQ(sheet.printMargins, QMarginsF(10, 10, 10, 10));
}

// A fine gauge: readings in thousandths give mean squares far below 0.00001. The ANOVA table of
// the report shows them with their digits, not as 0.00000.
TEST(ReportWindow, GRRReportShowsSmallMeanSquares) {
  EnglishTexts english;
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  GRRData data = AiagGRRData();
  for (auto &tester : data)
    for (auto &part : tester)
      for (double &v : part) v = 5 + v / 1000;
  TfrmCharts w(true, true, 14, nullptr);
  w.analysisAs<TMSA>()->SetActuals(5);
  w.analysisAs<TMSA>()->SetData(data);
  ReportSheet sheet;
  BuildGRRReport(sheet, *w.analysisAs<TMSA>(), LangText("GRRReport"));
  int header = -1;
  for (int r = 0; r < sheet.rowCount() && header < 0; ++r)
    if (sheet.hasCell(6, r) && sheet.cell(6, r).text == "MS") header = r;
  ASSERT_GE(header, 0);
  int checked = 0;
  for (int r = header + 1; r < sheet.rowCount() && sheet.hasCell(4, r) && !sheet.cell(4, r).text.isEmpty();
       ++r) {
    const QString ms = sheet.cell(6, r).text;
    if (ms.isEmpty()) continue;  // the total has none
    ++checked;
    EXPECT_GT(std::fabs(ms.toDouble()), 0) << r << " " << ms.toStdString();
    EXPECT_FALSE(ms.contains('e')) << ms.toStdString();
  }
  EXPECT_GE(checked, 3);
}

// Chart only clears both layout buttons (layout 0); the last confirmed title and information
// rows come back on the next opening.
TEST(ReportWindow, OptionsDialogRemembersAndChartOnlyClearsLayout) {
  EnglishTexts english;
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  {
    TfrmReportOptions d;
    d.prepare(false, false, ReportInfoChoice::Free, "Chart");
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
  again.prepare(true, true, ReportInfoChoice::Fixed, "preset");
  again.show();
  EXPECT_EQ(again.edtReportTitle->text(), "Line 4 diameters");
  EXPECT_EQ(again.edtInfoValue[0]->text(), "C-17");
  EXPECT_FALSE(again.rbOnlyChart->isEnabled());
  EXPECT_TRUE(again.rbOnlyData->isChecked());
  EXPECT_FALSE(again.rbVer->isEnabled());
}

namespace {
// Confirms the options dialog that AskReportOptions is about to run modally, after `edit`.
void ConfirmOptionsDialog(const std::function<void(TfrmReportOptions &)> &edit = {}) {
  QTimer::singleShot(0, [edit] {
    auto *d = qobject_cast<TfrmReportOptions *>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    if (edit) edit(*d);
    d->btnOK->click();
  });
}
}  // namespace

// A report proposes its own chart's title each time; only a title the user typed is kept, and
// only for the kind it was typed for.
TEST(ReportWindow, TitleBelongsToItsChartKind) {
  EnglishTexts english;
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  const int xr = int(AnalysisKind::XR), linearity = int(AnalysisKind::Linearity),
            cpk = int(AnalysisKind::CpkChart);
  struct Step {
    int kind;
    const char *proposed;
    const char *typed;     // empty: confirmed as proposed
    const char *expected;  // what the dialog shows and returns
  };
  const Step steps[] = {
      {xr, "Xbar-R Chart - Diameter A", "", "Xbar-R Chart - Diameter A"},
      {linearity, "Linearity and Bias", "", "Linearity and Bias"},  // not the previous chart's
      {xr, "Xbar-R Chart - Diameter B", "Line 4 shafts", "Line 4 shafts"},
      {cpk, "Capability - Diameter B", "", "Capability - Diameter B"},
      {-1, "Shaft", "", "Shaft"},                              // the data report neither
      {xr, "Xbar-R Chart - Diameter C", "", "Line 4 shafts"},  // the typed title comes back
      {xr, "Xbar-R Chart - Diameter C", "Xbar-R Chart - Diameter C", "Xbar-R Chart - Diameter C"},
      {xr, "Xbar-R Chart - Diameter D", "",
       "Xbar-R Chart - Diameter D"},  // typed back to the proposal: dropped
  };
  for (const Step &st : steps) {
    SCOPED_TRACE(st.proposed);
    ChartReportOptions o;
    o.title = QString::fromUtf8(st.proposed);
    QString shown;
    const QString typed = QString::fromUtf8(st.typed);
    ConfirmOptionsDialog([&](TfrmReportOptions &d) {
      shown = d.edtReportTitle->text();
      if (!typed.isEmpty()) d.edtReportTitle->setText(typed);
    });
    ASSERT_TRUE(AskReportOptions(st.kind < 0, st.kind, false, o));
    if (typed.isEmpty()) {
      EXPECT_EQ(shown, QString::fromUtf8(st.expected));
    }
    EXPECT_EQ(o.title, QString::fromUtf8(st.expected));
  }
}

// The additional information: a multi-header sheet's data report always carries it (the box is
// fixed but ticked); a GRR chart's report never; a single-header sheet lets the user choose.
TEST(ReportWindow, AdditionalInformationByReportKind) {
  EnglishTexts english;
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  struct Case {
    bool dataReport;
    int kind;
    bool multiTitle;
    bool enabled, ticked;
  };
  const Case cases[] = {
      {true, -1, true, false, true},
      {true, -1, false, true, true},
      {false, int(AnalysisKind::GRR), false, false, false},
      {false, int(AnalysisKind::XR), false, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.multiTitle);
    ChartReportOptions o;
    o.title = QStringLiteral("T");
    bool enabled = !c.enabled, ticked = !c.ticked;
    ConfirmOptionsDialog([&](TfrmReportOptions &d) {
      enabled = d.cbAddInfo->isEnabled();
      ticked = d.cbAddInfo->isChecked();
      d.edtInfoTitle[0]->setText("Gauge");
      d.edtInfoValue[0]->setText("C-17");
    });
    ASSERT_TRUE(AskReportOptions(c.dataReport, c.kind, c.multiTitle, o));
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(ticked, c.ticked);
    EXPECT_EQ(o.addInfo, c.ticked);
    if (c.ticked) {
      EXPECT_EQ(o.info.value(0), QStringList({"Gauge", "C-17"}));
    }
  }
}

// The workings choice is off by default, offered only for a control chart's report with data,
// and cleared when the report is the chart alone.
TEST(ReportWindow, OptionsDialogOffersWorkingsForControlCharts) {
  EnglishTexts english;
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  TfrmReportOptions d;
  d.prepare(false, false, ReportInfoChoice::Free, "Chart");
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
  r.xlgResult->selectionModel()->select(
      QItemSelection(r.xlgResult->model()->index(1, 1), r.xlgResult->model()->index(2, 3)),
      QItemSelectionModel::ClearAndSelect);
  r.mnuMergeClick();
  EXPECT_EQ(r.sheet.mergeAt(2, 2), QRect(1, 1, 3, 2));
  EXPECT_EQ(r.xlgResult->columnSpan(1, 1), 3);
  EXPECT_EQ(r.xlgResult->rowSpan(1, 1), 2);
  r.xlgResult->setCurrentIndex(r.xlgResult->model()->index(2, 2));  // any cell of the range
  r.mnuUnmergeClick();
  EXPECT_EQ(r.sheet.mergeAt(2, 2), QRect(2, 2, 1, 1));
}
