#pragma once
#include "ui/common/tbaseform.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Edits the parameters [n], [m], [k] of one special-cause rule code.
class TfrmRuleModify : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmRuleModify(QWidget *parent = nullptr);

  // The code to edit; the edits are filled when the form is shown.
  void setRuleCode(const QString &code);
  // The edited code after OK ("R5-3-2-2").
  QString ruleCode() const { return m_code; }

  QLabel *lblRule;
  QLabel *lblV1, *lblV2, *lblV3;
  QLineEdit *edtV1, *edtV2, *edtV3;
  QLabel *lblInvalidData;
  QPushButton *btnOK, *btnClose;

 public slots:
  void btnOKClick();

 protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void FormShow();
  QString m_code;
};
