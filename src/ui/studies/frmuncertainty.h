#pragma once
#include <QWidget>
#include <optional>

#include "compute/uncertaintyresult.h"
#include "ui/common/tbaseform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QTableWidget;
class ReportSheet;
class TfrmReport;
class Workbook;

// The conformity zones near the limits drawn from a budget: conforming inside [LSL + U, USL - U],
// not conforming outside [LSL - U, USL + U], nothing proven between.
void PaintUncertaintyZones(QPainter &painter, const QRect &area, const UncertaintyStudyResult &r);

class UncertaintyZonesView : public QWidget {
 public:
  explicit UncertaintyZonesView(QWidget *parent = nullptr);
  const UncertaintyStudyResult *result = nullptr;

 protected:
  void paintEvent(QPaintEvent *event) override;
};

// The measurement uncertainty window: the type-1, gauge R&R and linearity sheets of the workbook
// and typed inputs give the budget (each component with its u and share), the combined and
// expanded uncertainties, the capability ratios of the measurement system and the measuring
// process against their limits, and the conformity zones; its report goes to the report window.
class TfrmUncertainty : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmUncertainty(QWidget *parent = nullptr);

  Workbook *book = nullptr;  // its study sheets are listed on show
  QComboBox *cboType1Sheet, *cboGRRSheet, *cboLinearitySheet;
  QLineEdit *edtResolution, *edtCalibration, *edtCalibrationK, *edtTemperature, *edtObject, *edtTolerance,
      *edtUSL, *edtLSL, *edtK;
  QTableWidget *tblBudget, *tblResults;
  UncertaintyZonesView *zones;
  QPushButton *btnCalculate, *btnReport, *btnClose;
  std::optional<UncertaintyStudyResult> result;

  // Lists the study sheets of `book` (none first in each list).
  void fillSheets();
  // Reads the sheets and the typed inputs and computes; false (after saying why, the result
  // left as it was) when a sheet holds no study, an input is not a number or the budget fails.
  bool calculate();
  // The report of the last result: title, inputs, budget, results and the zones picture.
  void buildReport(ReportSheet &sheet) const;

 public slots:
  void btnCalculateClick();
  // Computes when needed, then opens the report window (tests get it back unshown).
  TfrmReport *btnReportClick(bool show = true);

 protected:
  void showEvent(QShowEvent *event) override;
  void languageApplied() override;

 private:
  void showResult();
  QStringList budgetHeader() const;
  QVector<QStringList> budgetRows() const;
  QVector<QStringList> resultRows() const;
};
