/*
 * Covers the type-1 and agreement study sheets from start to end. Each sheet is made by its
 * settings dialog and filled through PutCellValue, SetCellText or a fixture. RunType1Study and
 * RunAgreementStudy then either return null and post a message, or return a chart window whose
 * analysis is cast and checked. The tests also cover reports made from the window, rejected dialog
 * settings, and both sheets surviving a save and reopen. Every test registers the forms and
 * installs a RecordingMessageService first, so each refusal can be checked by its last message.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "../common/englishtexts.h"
#include "../stats/publishedstudies.h"
#include "analysis/studyanalyses.h"
#include "app/messages.h"
#include "charts/tchartpage.h"
#include "studyfixture.h"
#include "ui/charts/frmcharts.h"
#include "ui/data/frmdata.h"
#include "ui/reports/frmreport.h"
#include "ui/reports/reportcommands.h"
#include "ui/studies/frmstudysettings.h"
#include "ui/studies/studycommands.h"
#include "workbook/cellrules.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/studyforms.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

// A type-1 sheet from its dialog: its layout, the deviations, the study window with the run chart
// and the published figures, its report; too few readings warn but still compute.
TEST(Type1Agreement, Type1SheetWindowAndReport) {
  EnglishTexts english;
  RegisterMSAForms();
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  // A 50-reading sheet with the dialog's defaults: reference −4 and tolerance 15 are in column 8.
  // The reading labels in column 1 run 1..50.
  Sheet *s = NewType1Sheet(book, 50);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->dataFormat(), SheetKinds::Type1Form);
  EXPECT_TRUE(s->isStudySheet());
  EXPECT_EQ(s->text(8, 1), "-4");
  EXPECT_EQ(s->text(8, 2), "15");
  EXPECT_EQ(s->text(2, 4), "20");  // K
  EXPECT_EQ(s->text(10, 1), "6");  // L
  EXPECT_EQ(s->text(1, Type1ReadingRow(49)), "50");
  // An empty sheet has no study: a message, no window.
  EXPECT_EQ(RunType1Study(*s, nullptr), nullptr);
  ASSERT_FALSE(messages.infos.isEmpty());
  // With no readings, the study is refused with the too-few message rather than the few-readings
  // warning.
  EXPECT_EQ(messages.infos.last(), LangText("Type1TooFewReadings"));

  // Fills the published 50 readings. The deviation column is filled only by RecalcType1Sheet.
  for (int i = 0; i < 50; ++i)
    PutCellValue(*s, Type1ReadingCol, Type1ReadingRow(i), QString::number(PublishedType1[i]));
  RecalcType1Sheet(*s);
  EXPECT_EQ(s->text(Type1ReadingCol + 1, Type1ReadingRow(25)), "-1.0");  // -5 against -4, one decimal
  // A typed text names its cell and opens nothing.
  PutCellValue(*s, Type1ReadingCol, Type1ReadingRow(3), "x");
  RecalcType1Sheet(*s);
  // A text reading leaves its deviation cell blank instead of computing one.
  EXPECT_EQ(s->text(Type1ReadingCol + 1, Type1ReadingRow(3)), "");
  EXPECT_EQ(RunType1Study(*s, nullptr), nullptr);
  // The message gives the sheet caption and the cell address, built as column heading plus row
  // heading.
  EXPECT_EQ(messages.infos.last(), LangText("InvalidDataCell")
                                       .arg(s->caption(), ColumnHeadingText(*s, Type1ReadingCol) +
                                                              RowHeadingText(*s, Type1ReadingRow(3))));
  // The reading is put back as a number so that the run below computes.
  PutCellValue(*s, Type1ReadingCol, Type1ReadingRow(3), "-4.1");

  // The message count is noted so that any warning from the next run would show as growth.
  const int infos = messages.infos.size();
  TfrmCharts *w = RunType1Study(*s, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(messages.infos.size(), infos);  // 50 readings: no warning
  EXPECT_EQ(w->Kind, int(AnalysisKind::Type1));
  auto *study = qobject_cast<TType1Study *>(w->analysis());
  ASSERT_TRUE(study);
  // Cg and Cgk must agree with the published figures to within 0.005.
  EXPECT_NEAR(study->result().cg, 1.19, 5e-3);
  EXPECT_NEAR(study->result().cgk, 1.15, 5e-3);
  EXPECT_EQ(w->page()->resultBoxCount(), 1);
  EXPECT_FALSE(w->btnReport->isHidden());
  // Screenshots are taken only when a pictures folder is set, so plain runs skip showing the
  // window.
  if (!Pictures().isEmpty()) {
    w->resize(1000, 640);
    w->show();
    w->grab().save(QDir(Pictures()).filePath("type1-window.png"));
  }
  std::unique_ptr<TfrmReport> report(ShowChartReport(w, false));
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->sheet.hasPictures());
  report.reset();  // a child of the window
  // The report was already freed by its unique_ptr. Because it is a child of the window, deleting
  // the window while the report still lived would free it a second time.
  w->close();
  delete w;

  // Twelve readings: computed, with the warning.
  Sheet *few = NewType1Sheet(book, 12);
  for (int i = 0; i < 12; ++i)
    PutCellValue(*few, Type1ReadingCol, Type1ReadingRow(i), QString::number(PublishedType1[i]));
  // The sheet is not recalculated, yet the study still computes from the 12 readings and adds a
  // warning.
  TfrmCharts *fw = RunType1Study(*few, nullptr);
  ASSERT_TRUE(fw);
  // The warning gives the count, 12, and the threshold, 25. The 50-reading run above stayed
  // silent.
  EXPECT_EQ(messages.infos.last(), LangText("Type1FewReadings").arg(12).arg(25));
  delete fw;
  SetMessageService(nullptr);
}

// Bad settings in the dialog: a message, no sheet.
TEST(Type1Agreement, DialogsRefuseBadSettings) {
  EnglishTexts english;
  RegisterMSAForms();
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  const int sheets = book.sheetCount();
  // The five triples cover an empty reference, a non-numeric reference, zero tolerance, negative
  // tolerance and a percent above 100. Each must add exactly one message and no sheet.
  const struct {
    const char *reference, *tolerance, *percent;
  } bad[] = {{"", "15", "20"}, {"a", "15", "20"}, {"-4", "0", "20"}, {"-4", "-1", "20"}, {"-4", "15", "120"}};
  for (const auto &b : bad) {
    TfrmType1Settings dialog;
    dialog.book = &book;
    dialog.edtReference->setText(b.reference);
    dialog.edtTolerance->setText(b.tolerance);
    dialog.edtPercent->setText(b.percent);
    const int infos = messages.infos.size();
    dialog.btnOKClick();
    EXPECT_EQ(book.sheetCount(), sheets) << b.reference << " " << b.tolerance;
    EXPECT_EQ(messages.infos.size(), infos + 1);
  }
  // These strings hold no category, one category, a repeated category, and only blanks. Each is
  // refused with the same message and no sheet.
  for (const char *categories : {"", "Pass", "Pass, Pass", " , "}) {
    TfrmAgreementSettings dialog;
    dialog.book = &book;
    dialog.edtCategories->setText(categories);
    dialog.btnOKClick();
    EXPECT_EQ(book.sheetCount(), sheets) << categories;
    EXPECT_EQ(messages.infos.last(), LangText("AgreementNoCategories"));
  }
  SetMessageService(nullptr);
}

// An agreement sheet: layout, the published study through the window (chart, tables, report),
// a rating outside the categories and a missing one named by cell, a partial standard refused.
TEST(Type1Agreement, AgreementSheetWindowAndBadRatings) {
  EnglishTexts english;
  RegisterMSAForms();
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  // The default agreement sheet has categories "No,Yes", a Standard row, and a label row above
  // each appraiser's block. AgreementRatingRow takes a zero-based appraiser, so appraiser 1 is
  // labelled "Appraiser 2". There are 15 samples, up to AgreementPartCol(14).
  Sheet *s = NewAgreementSheet(book);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->dataFormat(), SheetKinds::AgreementForm);
  EXPECT_EQ(s->text(2, 4), "No,Yes");
  EXPECT_EQ(s->text(1, AgreementStandardRow), "Standard");
  EXPECT_EQ(s->text(1, AgreementRatingRow(1, 3, 0) - 1), "Appraiser 2");
  EXPECT_EQ(s->text(AgreementPartCol(14), AgreementStandardRow - 1), "Sample 15");

  // Nothing rated yet: the first empty rating is named.
  EXPECT_EQ(RunAgreementStudy(*s, nullptr), nullptr);
  EXPECT_EQ(messages.infos.last(),
            LangText("AgreementEmptyRating")
                .arg(s->caption(), ColumnHeadingText(*s, AgreementPartCol(0)) +
                                       RowHeadingText(*s, AgreementRatingRow(0, 3, 0))));
  FillAgreement(*s);
  // A rating outside the categories is refused. The message quotes the value and lists the
  // categories joined with ", ".
  SetCellText(*s, AgreementPartCol(4), AgreementRatingRow(2, 3, 1), "Maybe");
  EXPECT_EQ(RunAgreementStudy(*s, nullptr), nullptr);
  EXPECT_TRUE(messages.infos.last().contains("\"Maybe\"")) << messages.infos.last().toStdString();
  EXPECT_TRUE(messages.infos.last().contains("No, Yes"));
  SetCellText(*s, AgreementPartCol(4), AgreementRatingRow(2, 3, 1), "Yes");
  // Half a standard is a mistake, not "no standard".
  SetCellText(*s, AgreementPartCol(2), AgreementStandardRow, "");
  EXPECT_EQ(RunAgreementStudy(*s, nullptr), nullptr);
  SetCellText(*s, AgreementPartCol(2), AgreementStandardRow, "Yes");

  // With every rating valid and the full standard restored, the study opens.
  TfrmCharts *w = RunAgreementStudy(*s, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Kind, int(AnalysisKind::Agreement));
  auto *study = qobject_cast<TAgreementStudy *>(w->analysis());
  ASSERT_TRUE(study);
  const AgreementResult &r = study->result();
  ASSERT_TRUE(r.ok);
  // Appraiser 2 matches itself on 12 samples, appraiser 1 matches the standard on 11, and all
  // appraisers against the standard give kappa 0.43972.
  EXPECT_EQ(r.withinAppraiser[2].matched, 12);
  EXPECT_EQ(r.vsStandard[1].matched, 11);
  EXPECT_NEAR(r.allVsStandard.kappa, 0.439720, 5e-7);
  const QVector<MSAResultTable> tables = study->ResultTables();
  ASSERT_EQ(tables.size(), 3);  // within, against the standard, all; two categories: no per-category table
  // The within-appraiser cell reads 12 of 15 samples, that is 80.0 %, followed by the bracketed
  // interval 51.9 to 95.7.
  EXPECT_TRUE(tables[1].values[0].startsWith("12 / 15 = 80.0 % (51.9 - 95.7)"))
      << tables[1].values[0].toStdString();
  if (!Pictures().isEmpty()) {
    w->resize(1000, 640);
    w->show();
    w->grab().save(QDir(Pictures()).filePath("agreement-window.png"));
    // A data window on the same book is grabbed for the sheet picture.
    TfrmData data(nullptr, &book);
    data.resize(1100, 700);
    data.show();
    data.grab().save(QDir(Pictures()).filePath("agreement-sheet.png"));
  }
  std::unique_ptr<TfrmReport> report(ShowChartReport(w, false));
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->sheet.hasPictures());
  // The report is freed before the window, as in the type-1 test, because it is the window's
  // child.
  report.reset();
  delete w;
  SetMessageService(nullptr);
}

// Both new sheets survive saving and opening: settings, readings, ratings and standard.
TEST(Type1Agreement, SheetsRoundTripThroughTheProjectFile) {
  EnglishTexts english;
  RegisterMSAForms();
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  // Thirty readings are enough to compute without refusal. The agreement sheet gets the fixture
  // ratings.
  Sheet *t = NewType1Sheet(book, 30);
  for (int i = 0; i < 30; ++i)
    PutCellValue(*t, Type1ReadingCol, Type1ReadingRow(i), QString::number(PublishedType1[i]));
  RecalcType1Sheet(*t);
  Sheet *a = NewAgreementSheet(book);
  FillAgreement(*a);
  QTemporaryDir dir;
  const QString path = dir.filePath("studies.vnx");
  ASSERT_TRUE(SaveProject(book, path));
  Workbook back;
  ASSERT_TRUE(OpenProject(back, path));
  ASSERT_EQ(back.sheetCount(), book.sheetCount());
  for (int i = 0; i < book.sheetCount(); ++i) {
    const Sheet *x = book.sheet(i), *y = back.sheet(i);
    ASSERT_EQ(x->dataFormat(), y->dataFormat());
    // Only study sheets are compared, over their first 19 columns and 40 rows.
    if (!x->isStudySheet()) continue;
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < 19; ++c) EXPECT_EQ(x->text(c, r), y->text(c, r)) << i << ":" << c << "," << r;
  }
  TType1Study type1;
  QString error;
  // The two study sheets were appended last, type-1 then agreement, so they are read from the end
  // of the reopened book.
  ASSERT_TRUE(ReadType1Sheet(*back.sheet(back.sheetCount() - 2), type1, error)) << error.toStdString();
  // All 30 readings come back, along with the dialog's reference and tolerance.
  EXPECT_EQ(type1.Readings.size(), 30u);
  EXPECT_EQ(type1.Settings.reference, -4);
  EXPECT_EQ(type1.Settings.tolerance, 15);
  TAgreementStudy agreement;
  ASSERT_TRUE(ReadAgreementSheet(*back.sheet(back.sheetCount() - 1), agreement, error))
      << error.toStdString();
  // The reopened ratings are recomputed from scratch, and the count of samples where all
  // appraisers agree must be 9.
  ASSERT_TRUE(agreement.Compute());
  EXPECT_EQ(agreement.result().betweenAppraisers.matched, 9);
  SetMessageService(nullptr);
}
