#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "../common/englishtexts.h"
#include "analysis/msasheets.h"
#include "analysis/tmsa.h"
#include "app/messages.h"
#include "charts/tchartpage.h"
#include "compute/analysiskind.h"
#include "compute/resultview.h"
#include "studyfixture.h"
#include "ui/charts/frmcharts.h"
#include "ui/data/frmdata.h"
#include "ui/reports/frmreport.h"
#include "ui/reports/reportcommands.h"
#include "ui/studies/frmmsa_lbsettings.h"
#include "ui/studies/frmmsasettings.h"
#include "ui/studies/studycommands.h"
#include "workbook/cellrules.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/studyforms.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

// 3 testers x 10 samples x 3 trials: blocks at rows 5, 11 and 17, the last range row is 22.
TEST(Studies, GRRSheetLayoutRecalcAndStudyWindow) {
  EnglishTexts english;
  RegisterMSAForms();
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  Sheet *s = NewGRRSheet(book, 3, 10, 3);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->dataFormat(), SheetKinds::MSAForm);
  for (int b : {5, 11, 17}) EXPECT_EQ(s->text(1, b), "Appraiser " + QString::number((b - 5) / 6 + 1));
  EXPECT_EQ(s->text(2, 22), "Range");
  EXPECT_EQ(s->text(3, 5), "Sample 1");
  EXPECT_EQ(s->text(13, 5), "Mean");
  EXPECT_EQ(s->text(5, 1), "Ann");
  EXPECT_TRUE(s->text(5, 2).startsWith('['));
  EXPECT_EQ(s->mergeAt(1, 7), QRect(1, 5, 1, 6));

  // Incomplete study: "DataNotEnough" naming the first empty reading, no window.
  EXPECT_EQ(RunGRRStudy(*s, nullptr), nullptr);
  ASSERT_FALSE(messages.infos.isEmpty());
  EXPECT_EQ(
      messages.infos.last(),
      LangText("DataNotEnough") + "\n" +
          LangText("InvalidDataCell").arg(s->caption(), ColumnHeadingText(*s, 3) + RowHeadingText(*s, 6)));

  FillGRR(*s, 3, 10, 3);
  // Mean and range of sample 1, tester 1, in the sheet's decimals (4).
  const double a = TrialA1[0], v[3] = {a + 0.01 * 0, a + 0.05 + 0.01 * 3, a + 0.1 + 0.01 * 1};
  EXPECT_EQ(s->text(3, 9), QString::number((v[0] + v[1] + v[2]) / 3, 'f', 4));
  EXPECT_EQ(s->text(3, 10), QString::number(v[2] - v[0], 'f', 4));

  // A typed text: the message names the cell as the grid shows it, the cell is selected, and the
  // mean/range fed by it are blank rather than stale until it is fixed.
  const int infos = messages.infos.size();
  const int e = 12 + 3;  // tester 2: readings from row 12, three trials, then its mean row
  ASSERT_FALSE(s->text(4, e).isEmpty());
  PutCellValue(*s, 4, 13, "abc");
  EXPECT_FALSE(RecalcGRRSheet(*s));
  EXPECT_EQ(messages.infos.size(), infos + 1);
  EXPECT_EQ(messages.infos.last(),
            LangText("InvalidDataCell").arg(s->caption(), ColumnHeadingText(*s, 4) + RowHeadingText(*s, 13)));
  EXPECT_TRUE(messages.infos.last().contains(s->caption()));
  EXPECT_EQ(s->activeCol(), 4);
  EXPECT_EQ(s->activeRow(), 13);
  EXPECT_EQ(s->text(4, e), "");
  EXPECT_EQ(s->text(4, e + 1), "");
  EXPECT_EQ(s->text(13, 13), "");         // the average across samples of that trial
  EXPECT_FALSE(s->text(3, e).isEmpty());  // a sound column keeps its figures
  PutCellValue(*s, 4, 13, "0.5");
  EXPECT_TRUE(RecalcGRRSheet(*s));
  EXPECT_FALSE(s->text(4, e).isEmpty());

  const QString sheetPictures = qEnvironmentVariable("VAROMET_PICTURES");
  if (!sheetPictures.isEmpty()) {
    TfrmData data(nullptr, &book);
    data.resize(1100, 700);
    data.show();
    data.grab().save(QDir(sheetPictures).filePath("grr-sheet.png"));
  }
  TfrmCharts *w = RunGRRStudy(*s, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Kind, 14);
  EXPECT_EQ(w->page()->seriesCount(), 25);
  EXPECT_EQ(w->analysisAs<TMSA>()->Analyst, "Ann");
  EXPECT_FALSE(w->analysisAs<TMSA>()->AnalysisTime.contains('['));
  const QString pictures = qEnvironmentVariable("VAROMET_PICTURES");
  if (!pictures.isEmpty()) {
    w->resize(1100, 800);
    w->grab().save(QDir(pictures).filePath("grr-window.png"));
  }
  w->close();
  delete w;
  SetMessageService(nullptr);
}

// A study's settings and counts on its sheet are checked when it runs, as the dialogs check them:
// each bad cell is named with the field it holds, no window opens; put right, the study runs.
TEST(Studies, SheetSettingsAndCountsAreCheckedWhenTheStudyRuns) {
  EnglishTexts english;
  RegisterMSAForms();
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  Sheet *g = NewGRRSheet(book, 2, 3, 2);
  FillGRR(*g, 2, 3, 2);
  TfrmMSA_LBSettings lbDialog;
  lbDialog.book = &book;
  lbDialog.f.cboSampleSize->setCurrentText("3");
  lbDialog.f.cboTestTimes->setCurrentText("2");
  lbDialog.btnOKClick();
  Sheet *l = book.activeSheet();
  for (int p = 0; p < 3; ++p) {
    PutCellValue(*l, LBReadingCol(p), 6, QString::number(p + 1));
    for (int k = 0; k < 2; ++k)
      PutCellValue(*l, LBReadingCol(p), LBReadingRow(k), QString::number(p + 1 + 0.1 * k));
  }
  auto cellError = [](const Sheet &s, int col, int row, const QString &what) {
    return LangText("InvalidDataCell").arg(s.caption(), ColumnHeadingText(s, col) + RowHeadingText(s, row)) +
           "\n" + what;
  };
  const struct {
    Sheet *sheet;
    int col, row;
    QString text, message;
  } cases[] = {
      {g, 2, 4, "6,0", cellError(*g, 2, 4, LangText("GRRCoefficient"))},
      {g, 2, 4, "0", cellError(*g, 2, 4, LangText("GRRCoefficient"))},
      {g, 2, 4, "-5.15", cellError(*g, 2, 4, LangText("GRRCoefficient"))},
      {g, 2, 4, QString(400, '9'), cellError(*g, 2, 4, LangText("GRRCoefficient"))},
      {g, 10, 2, "-1", cellError(*g, 10, 2, LangText("GRRTolerance"))},
      {g, 8, 1, "20", cellError(*g, 8, 1, LangText("GRRTooLarge"))},
      {g, 8, 2, "0", cellError(*g, 8, 2, LangText("GRRTooLarge"))},
      {l, 2, 4, "-5", cellError(*l, 2, 4, LangText("LBProcessVariation"))},
      {l, 2, 4, "0", cellError(*l, 2, 4, LangText("LBProcessVariation"))},
      {l, 2, 4, "-999", cellError(*l, 2, 4, LangText("LBProcessVariation"))},
      {l, 8, 3, "1001", cellError(*l, 8, 3, LangText("StudyCountRange").arg(1).arg(1000))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.left(12).toStdString());
    const QString before = c.sheet->text(c.col, c.row);
    c.sheet->setText(c.col, c.row, c.text);
    messages.infos.clear();
    TfrmCharts *w = c.sheet == g ? RunGRRStudy(*c.sheet, nullptr) : RunLinearityStudy(*c.sheet, nullptr);
    EXPECT_EQ(w, nullptr);
    delete w;
    EXPECT_EQ(messages.infos, QStringList{c.message});
    c.sheet->setText(c.col, c.row, before);
  }
  // Put right (an empty process variation is "none given"), both run.
  messages.infos.clear();
  std::unique_ptr<TfrmCharts> grr(RunGRRStudy(*g, nullptr)), lin(RunLinearityStudy(*l, nullptr));
  EXPECT_TRUE(grr && lin);
  EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join('|').toStdString();
  ASSERT_TRUE(lin);
  EXPECT_FALSE(lin->analysisAs<TMSA_LB>()->HasProcessVariation());
  SetMessageService(nullptr);
}

// Insert mode puts the new sheet right after the active one; add mode at the end.
TEST(Studies, InsertModePlacesTheSheetAfterTheActiveOne) {
  EnglishTexts english;
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  NewGRRSheet(book, 1, 2, 2);
  NewGRRSheet(book, 1, 2, 2);
  book.setActiveIndex(0);
  TfrmMSASettings dialog;
  dialog.book = &book;
  dialog.InsertMode = true;
  const QString pictures = qEnvironmentVariable("VAROMET_PICTURES");
  if (!pictures.isEmpty()) {
    dialog.cboMethod->setCurrentIndex(1);
    dialog.edtTolerance->setText("0.8");
    dialog.show();
    dialog.grab().save(QDir(pictures).filePath("grr-settings.png"));
    dialog.cboMethod->setCurrentIndex(0);
    dialog.edtTolerance->clear();
  }
  dialog.f.edtMSANo->setText("inserted");
  dialog.btnOKClick();
  ASSERT_EQ(book.sheetCount(), 3);
  EXPECT_EQ(book.activeIndex(), 1);
  EXPECT_EQ(book.sheet(1)->text(2, 1), "inserted");
  // A coefficient that is not a number, or a tolerance that is not positive, is refused with a
  // message and builds nothing.
  dialog.edtGRRCoefficient->setText("five");
  dialog.btnOKClick();
  EXPECT_EQ(book.sheetCount(), 3);
  EXPECT_FALSE(messages.infos.isEmpty());
  dialog.edtGRRCoefficient->setText("5.15");
  for (const char *bad : {"-1", "wide"}) {
    const int infos = messages.infos.size();
    dialog.edtTolerance->setText(bad);
    dialog.btnOKClick();
    EXPECT_EQ(book.sheetCount(), 3) << bad;
    EXPECT_EQ(messages.infos.size(), infos + 1) << bad;
  }
  SetMessageService(nullptr);
}

// The study sheets survive a project file; the forms are rebuilt and recalculated on opening.
TEST(Studies, StudySheetsRoundTripThroughTheProjectFile) {
  EnglishTexts english;
  RegisterMSAForms();
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  // The ANOVA method and a tolerance, chosen in the dialog, go onto the sheet and into the study.
  TfrmMSASettings grrDialog;
  grrDialog.book = &book;
  grrDialog.cboTesters->setCurrentText("2");
  grrDialog.f.cboSampleSize->setCurrentText("5");
  grrDialog.f.cboTestTimes->setCurrentText("2");
  grrDialog.cboMethod->setCurrentIndex(1);
  grrDialog.edtTolerance->setText("0.8");
  grrDialog.btnOKClick();
  Sheet *g = book.activeSheet();
  FillGRR(*g, 2, 5, 2);
  EXPECT_EQ(g->text(10, 1), "ANOVA");
  EXPECT_EQ(g->text(10, 2), "0.8");
  TfrmMSA_LBSettings lbDialog;
  lbDialog.book = &book;
  lbDialog.f.cboSampleSize->setCurrentText("3");
  lbDialog.f.cboTestTimes->setCurrentText("4");
  lbDialog.edtProcessVariation->setText("6");
  lbDialog.btnOKClick();
  Sheet *l = book.activeSheet();
  ASSERT_EQ(l->dataFormat(), SheetKinds::MSA_LBForm);
  EXPECT_EQ(l->text(2, 4), "6");
  for (int p = 0; p < 3; ++p) {
    PutCellValue(*l, LBReadingCol(p), 6, QString::number(2.5 + 2 * p));
    for (int k = 0; k < 4; ++k)
      PutCellValue(*l, LBReadingCol(p), LBReadingRow(k), QString::number(2.5 + 2 * p + 0.1 * k - 0.1 * p));
  }
  RecalcLBSheet(*l);
  EXPECT_EQ(l->text(LBReadingCol(1) + 1, LBReadingRow(3)), "0.2000");

  QTemporaryDir dir;
  const QString path = dir.filePath("study.vnx");
  ASSERT_TRUE(SaveProject(book, path));
  Workbook back;
  ASSERT_TRUE(OpenProject(back, path));
  ASSERT_EQ(back.sheetCount(), book.sheetCount());
  for (int i = 0; i < book.sheetCount(); ++i) {
    const Sheet *a = book.sheet(i), *b = back.sheet(i);
    ASSERT_EQ(a->dataFormat(), b->dataFormat());
    if (!a->isStudySheet()) continue;
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 11; ++c) EXPECT_EQ(a->text(c, r), b->text(c, r)) << i << ":" << c << "," << r;
  }
  TMSA msa;
  QString where;
  ASSERT_TRUE(ReadGRRSheet(*back.sheet(0), msa, where));
  EXPECT_TRUE(msa.UseAnova);
  EXPECT_EQ(msa.Tolerance, 0.8);
  EXPECT_TRUE(msa.anova().ok);
  EXPECT_TRUE(IsValidValue(msa.anova().grr.pctTolerance));
  TfrmCharts *w = RunLinearityStudy(*back.sheet(back.sheetCount() - 1), nullptr);
  ASSERT_TRUE(w);
  if (!qEnvironmentVariable("VAROMET_PICTURES").isEmpty()) {
    w->resize(900, 620);
    w->show();
    w->grab().save(QDir(qEnvironmentVariable("VAROMET_PICTURES")).filePath("linearity-window.png"));
  }
  EXPECT_FALSE(w->btnReport->isHidden());
  EXPECT_EQ(w->page()->resultBoxCount(), 3);
  // The report carries the chart and its result tables like the other kinds.
  std::unique_ptr<TfrmReport> report(ShowChartReport(w, false));
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->sheet.hasPictures());
  EXPECT_GT(report->sheet.rowCount(), 10);
  if (!qEnvironmentVariable("VAROMET_PICTURES").isEmpty()) {
    report->resize(1300, 900);
    report->show();
    report->grab().save(QDir(qEnvironmentVariable("VAROMET_PICTURES")).filePath("linearity-report.png"));
  }
  report.reset();
  w->close();
  delete w;
  SetMessageService(nullptr);
}

// The type-3 study of a GRR sheet: one appraiser opens its window (kind 33) with the ANOVA's
// parts and repeatability and no reproducibility; a sheet of three appraisers says a type-3 study
// has none and opens nothing. The window's figures are those of the study computed from the
// sheet's readings (tests/stats/type3study_test.cpp checks the computation).
TEST(Studies, Type3StudyFromAGRRSheetOfOneAppraiser) {
  EnglishTexts english;
  RegisterMSAForms();
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  Sheet *three = NewGRRSheet(book, 3, 10, 2);
  FillGRR(*three, 3, 10, 2);
  EXPECT_EQ(RunType3Study(*three, nullptr), nullptr);
  EXPECT_EQ(messages.infos.value(0), LangText("Type3OneAppraiser"));

  Sheet *one = NewGRRSheet(book, 1, 10, 2);
  FillGRR(*one, 1, 10, 2);
  TfrmCharts *w = RunType3Study(*one, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Kind, int(AnalysisKind::Type3));
  const TMSA *msa = w->analysisAs<TMSA>();
  ASSERT_TRUE(msa && msa->Type3);
  EXPECT_FALSE(msa->hasOwnReport());
  const GRRStudyResult &study = msa->study();
  ASSERT_TRUE(study.ok());
  EXPECT_EQ(study.anova.table.size(), 3u);
  EXPECT_EQ(study.anova.reproducibility.variance, 0);
  const QJsonObject json = w->analysis()->resultView()->json();
  EXPECT_EQ(json["study"].toString(), "type3");
  EXPECT_EQ(json["samples"].toInt(), 10);
  EXPECT_GT(w->page()->seriesCount(), 10);
  if (!Pictures().isEmpty()) {
    w->resize(1100, 800);
    w->grab().save(QDir(Pictures()).filePath("type3-window.png"));
  }
  w->close();
  delete w;
  SetMessageService(nullptr);
}
