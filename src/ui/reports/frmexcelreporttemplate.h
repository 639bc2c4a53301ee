#pragma once
#include <functional>

#include "ui/common/tbaseform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Editor of one Excel report template: the form workbook, the direction of the samples, limits
// and capability, text columns, and where each value of an item goes on the form.
class TfrmExcelReportTemplate : public TBaseForm {
  Q_OBJECT
 public:
  // An empty name edits a new template.
  TfrmExcelReportTemplate(const QString &settingsFile, const QString &name, QWidget *parent = nullptr);

  QString templateName() const;
  // Dialog hook: the template file to take (tests answer it without a dialog). Empty = cancelled.
  std::function<QString()> templateFilePicker;

  QLabel *lblTemplateName, *lblTemplateFile, *lblDataDirection, *lblSpecType, *lblCpkType, *lblSubgroupSize,
      *lblStdDevBy, *lblTextCols, *lblTextColCount, *lblGeneralValues, *lblSampleValues, *lblSingleValues,
      *lblNote;
  QLineEdit *edtTemplateName, *edtTemplateFile;
  QPushButton *btnBrowse, *btnOpen, *btnOK, *btnCancel;
  QComboBox *cboDataDirection, *cboSpecType, *cboCpkType, *cboSubgroupSize, *cboStdDevBy, *cboTextColCount;
  QTableWidget *asgTextCols, *asgGeneralValues, *asgSampleValues, *asgSingleValues;

 public slots:
  void btnBrowseClick();
  void btnOpenClick();
  void btnOKClick();
  void RefreshLabels();
  void cboTextColCountChange();

 protected:
  void languageApplied() override;

 private:
  void buildLayout();
  void Load();
  void RefreshTimeRows();
  bool Validate();
  QString StoredTemplatePath(bool copy);
  QString m_settingsFile;
  QString m_name;
  QString m_text;  // the stored value; keys the editor does not show stay as they are
  bool m_new;
  bool m_loading = false;
};
