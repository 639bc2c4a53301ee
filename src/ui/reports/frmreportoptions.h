#pragma once
#include "reports/reporthelpers.h"
#include "ui/common/tbaseform.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Report options: title, what to export (chart, data, both), data laid horizontally or
// vertically, and nine rows of additional information. The title and the information rows are
// stored in Apps.ini [ReportOptions] on OK and shown again the next time.
class TfrmReportOptions : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmReportOptions(QWidget *parent = nullptr);

  // dataReport: only "data only" can be chosen; noVertical / noInfo disable those choices.
  void prepare(bool dataReport, bool noVertical, bool noInfo, const QString &title);
  ChartReportOptions options() const;
  // Whether the result table can carry each row's workings (a control chart); off until asked.
  void setWorkingsAvailable(bool available);

  QLineEdit *edtReportTitle;
  QRadioButton *rbOnlyChart, *rbOnlyData, *rbChartAndData, *rbHor, *rbVer;
  QCheckBox *cbAddInfo;
  QCheckBox *cbWorkings;  // only for a control chart's result table
  QLineEdit *edtInfoTitle[9], *edtInfoValue[9];
  QPushButton *btnOK, *btnCancel;

 public slots:
  void btnOKClick();
  void contentClick();
  void cbAddInfoClick();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  bool m_noVertical = false, m_noInfo = false, m_workings = false;
};

// Shows the dialog for a data report (true) or a chart report of `kind`; false when cancelled.
bool AskReportOptions(bool dataReport, int kind, bool multiTitleSheet, ChartReportOptions &options,
                      QWidget *parent = nullptr);
