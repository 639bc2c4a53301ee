#pragma once
#include "reports/reportsheet.h"
#include "ui/common/tbaseform.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Text, background, alignment and the four borders of one report cell.
class TfrmCellProperty : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmCellProperty(QWidget *parent = nullptr);
  void load(const ReportCell &cell);
  void store(ReportCell &cell) const;

  QLineEdit *edtText;
  QPushButton *btnBackColor;
  QRadioButton *rbLeft, *rbHCenter, *rbRight, *rbTop, *rbVCenter, *rbBottom;
  QComboBox *cboLine[4];  // left, top, right, bottom
  QPushButton *btnLineColor[4];
  QPushButton *btnOK, *btnCancel;
  QColor background, lineColours[4];

 protected:
  void languageApplied() override;

 private:
  void paintSwatch(QPushButton *b, const QColor &c);
  void fillLineLists();
};
