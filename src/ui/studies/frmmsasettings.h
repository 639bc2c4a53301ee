#pragma once
#include <QHash>

#include "ui/common/tbaseform.h"
#include "ui/studies/studyformfields.h"

class QComboBox;
class QLineEdit;
class Workbook;

// Settings of a new GRR study sheet: the study's fields and counts. OK builds the sheet, appended
// to the workbook (add mode) or right after the active sheet (insert mode).
class TfrmMSASettings : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmMSASettings(QWidget *parent = nullptr);

  StudyFormFields f;
  QComboBox *cboTesters;
  QLineEdit *edtGRRCoefficient;
  QComboBox *cboMethod;     // average and range, or ANOVA
  QLineEdit *edtTolerance;  // optional: % tolerance of the ANOVA figures
  bool InsertMode = false;
  Workbook *book = nullptr;

  // The form's values; false (after saying so) when the coefficient, or a tolerance given, is not a
  // positive number.
  bool values(QHash<QString, QString> &v) const;

 public slots:
  void btnOKClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void languageApplied() override;  // the method names are set in code
};

// Builds a study sheet of `kind` from the values into the workbook; the new sheet becomes active.
void AddStudySheet(Workbook &book, const QString &kind, const QHash<QString, QString> &values, bool insert);
