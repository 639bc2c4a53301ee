#include "ui/studies/frmmsa_lbsettings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "ui/studies/frmmsasettings.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"

TfrmMSA_LBSettings::TfrmMSA_LBSettings(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmMSA_LBSettings"));
  setWindowTitle(QStringLiteral("MSA分析单设置"));
  f.create(this);
  f.cboSampleSize->setCurrentText(QStringLiteral("5"));
  f.cboTestTimes->setCurrentText(QStringLiteral("12"));
  edtSignificancelevel = new QLineEdit(QStringLiteral("0.05"), this);
  edtSignificancelevel->setObjectName(QStringLiteral("edtSignificancelevel"));
  edtProcessVariation = new QLineEdit(this);
  edtProcessVariation->setObjectName(QStringLiteral("edtProcessVariation"));
  f.layOut(this, edtSignificancelevel, "lblSignificancelevel", QStringLiteral("显著性水平："),
           edtProcessVariation, "lblProcessVariation", QStringLiteral("过程变异(可选)："));
  connect(f.btnOK, &QPushButton::clicked, this, &TfrmMSA_LBSettings::btnOKClick);
}

void TfrmMSA_LBSettings::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  f.resetDate();
}

bool TfrmMSA_LBSettings::values(QHash<QString, QString> &v) const {
  v = f.values();
  const QString a = edtSignificancelevel->text().trimmed();
  const double alpha = IsNumericText(a) ? TextToFloatOrMissing(a) : MissingValue;
  if (!(alpha > 0 && alpha < 1)) {
    ShowInfo(LangText("LBBadAlpha"));
    edtSignificancelevel->setFocus();
    return false;
  }
  const QString pv = edtProcessVariation->text().trimmed();
  double processVariation = 0;
  if (!pv.isEmpty() && !ReadPositiveNumber(pv, processVariation)) {
    ShowInfo(LangText("InvalidData") + "\n" + LangText("LBProcessVariation"));
    edtProcessVariation->setFocus();
    return false;
  }
  v["Significancelevel"] = ShortestText(alpha);
  v["ProcessVariation"] = pv.isEmpty() ? QStringLiteral("-999") : pv;
  return true;
}

void TfrmMSA_LBSettings::btnOKClick() {
  QHash<QString, QString> v;
  if (!book || !values(v)) return;
  AddStudySheet(*book, SheetKinds::MSA_LBForm, v, InsertMode);
  accept();
}
