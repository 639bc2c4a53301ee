/*
 * Builds study sheets the way a user would: each New… helper fills a settings dialog, presses OK
 * through btnOKClick and takes book.activeSheet(), so it depends on the dialog making its new
 * sheet active. The Fill helpers then write readings into the cells found by the workbook layout
 * functions.
 */
#pragma once
// Study sheets made through their dialogs and filled with published data, shared by the study
// window tests.
#include <QString>

#include "../stats/publishedstudies.h"
#include "ui/studies/frmmsasettings.h"
#include "ui/studies/frmstudysettings.h"
#include "workbook/cellrules.h"
#include "workbook/sheet.h"
#include "workbook/studyforms.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

// AIAG MSA manual, 4th ed.: appraiser A's first trial of parts 1-10 (the rest of the study in
// tests/analysis_msa/msafixture.h).
inline const double TrialA1[10] = {0.29, -0.56, 1.34, 0.47, -0.80, 0.02, 0.59, -0.31, 2.26, -1.36};

// The tester, sample and trial counts are set as combo texts and pass through the dialog's own
// handling; the analyst name is fixed.
inline Sheet *NewGRRSheet(Workbook &book, int testers, int samples, int trials) {
  TfrmMSASettings dialog;
  dialog.book = &book;
  dialog.cboTesters->setCurrentText(QString::number(testers));
  dialog.f.cboSampleSize->setCurrentText(QString::number(samples));
  dialog.f.cboTestTimes->setCurrentText(QString::number(trials));
  dialog.f.edtAnalyst->setText("Ann");
  dialog.btnOKClick();
  return book.activeSheet();
}

inline void FillGRR(Sheet &s, int testers, int samples, int trials) {
  // Readings are TrialA1[p] + 0.05·trial + 0.1·tester + 0.01·((7p+3k+t) mod 5); for p=2, k=1, t=1
  // this gives 1.34+0.05+0.1+0.03 = 1.52. Samples must not exceed 10, the size of TrialA1.
  for (int t = 0; t < testers; ++t)
    for (int p = 0; p < samples; ++p)
      for (int k = 0; k < trials; ++k)
        PutCellValue(s, GRRReadingCol(p), GRRReadingRow(t, trials, k),
                     QString::number(TrialA1[p] + 0.05 * k + 0.1 * t + 0.01 * ((p * 7 + k * 3 + t) % 5)));
  // The sheet is recalculated once, after every reading has been written.
  RecalcGRRSheet(s);
}

// Empty when the variable is not set.
inline QString Pictures() { return qEnvironmentVariable("VAROMET_PICTURES"); }

inline Sheet *NewType1Sheet(Workbook &book, int readings) {
  TfrmType1Settings dialog;
  dialog.book = &book;
  dialog.f.cboSampleSize->setCurrentText(QString::number(readings));
  dialog.edtReference->setText("-4");
  dialog.edtTolerance->setText("15");
  dialog.f.cboActuals->setCurrentText("1");
  dialog.btnOKClick();
  return book.activeSheet();
}

// Fixed at 3 testers, 15 parts and 3 trials, matching the fixed loops of FillAgreement.
inline Sheet *NewAgreementSheet(Workbook &book) {
  TfrmAgreementSettings dialog;
  dialog.book = &book;
  dialog.cboTesters->setCurrentText("3");
  dialog.f.cboSampleSize->setCurrentText("15");
  dialog.f.cboTestTimes->setCurrentText("3");
  dialog.edtCategories->setText("No, Yes");
  dialog.btnOKClick();
  return book.activeSheet();
}

// Writes each part's standard and every rating as "Yes" or "No" from the published boolean tables,
// using the same words as the categories given to the dialog.
inline void FillAgreement(Sheet &s) {
  for (int p = 0; p < 15; ++p) {
    SetCellText(s, AgreementPartCol(p), AgreementStandardRow, BearingStandard[p] ? "Yes" : "No");
    for (int a = 0; a < 3; ++a)
      for (int k = 0; k < 3; ++k)
        SetCellText(s, AgreementPartCol(p), AgreementRatingRow(a, 3, k),
                    BearingRatings[a][p][k] ? "Yes" : "No");
  }
}
