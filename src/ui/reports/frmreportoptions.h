#pragma once
#include "reports/reporthelpers.h"
#include "ui/common/tbaseform.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The additional-information box: free to choose, ticked but fixed, or cleared and fixed.
enum class ReportInfoChoice { Free, Fixed, Cleared };

// Report options: title, what to export (chart, data, both), data laid horizontally or
// vertically, and nine rows of additional information. The information rows are stored in
// Apps.ini [ReportOptions] on OK and shown again the next time. The title proposed is the
// report's own; a title the user typed instead is kept per report kind only, so that one chart's
// title never reaches another kind's report.
class TfrmReportOptions : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmReportOptions(QWidget *parent = nullptr);

  // dataReport: only "data only" can be chosen; noVertical disables the vertical layout.
  // titleKind: the chart kind whose typed title is kept (-1: the data report).
  void prepare(bool dataReport, bool noVertical, ReportInfoChoice info, const QString &title,
               int titleKind = -1);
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
  QString titleKey() const;

  bool m_noVertical = false, m_workings = false;
  ReportInfoChoice m_info = ReportInfoChoice::Free;
  QString m_proposedTitle;
  int m_titleKind = -1;
};

// Shows the dialog for a data report (true) or a chart report of `kind`; false when cancelled.
bool AskReportOptions(bool dataReport, int kind, bool multiTitleSheet, ChartReportOptions &options,
                      QWidget *parent = nullptr);
