#include "ui/studies/frmstudysettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "ui/studies/frmmsasettings.h"
#include "workbook/sheet.h"

namespace {
QLineEdit *Edit(QWidget *parent, const char *name, const QString &text = QString()) {
  auto *e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

// A field the form does not use, with its label.
void HideField(QWidget *dialog, QWidget *field, const char *labelName) {
  field->hide();
  if (auto *l = dialog->findChild<QLabel *>(QString::fromLatin1(labelName))) l->hide();
}

void Recount(QComboBox *c, int first, int last, int step, int current) {
  c->clear();
  for (int i = first; i <= last; i += step) c->addItem(QString::number(i));
  c->setCurrentText(QString::number(current));
}

// The number in `edit` when it lies in (lo, hi]; otherwise says which field and focuses it.
bool Checked(QLineEdit *edit, double lo, double hi, const char *fieldKey, double &out) {
  const QString t = edit->text().trimmed();
  out = IsNumericText(t) ? TextToFloatOrMissing(t) : MissingValue;
  if (IsValidValue(out) && out > lo && out <= hi) return true;
  ShowInfo(LangText("InvalidData") + "\n" + LangText(fieldKey));
  edit->setFocus();
  edit->selectAll();
  return false;
}
}  // namespace

TfrmType1Settings::TfrmType1Settings(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmType1Settings"));
  setWindowTitle(QStringLiteral("Type-1 study sheet settings"));
  f.create(this);
  edtReference = Edit(this, "edtReference");
  edtTolerance = Edit(this, "edtTolerance");
  edtPercent = Edit(this, "edtPercent", QStringLiteral("20"));
  edtSpread = Edit(this, "edtSpread", QStringLiteral("6"));
  f.layOut(this, edtReference, "lblReference", QStringLiteral("Reference:"), edtTolerance, "lblTolerance",
           QStringLiteral("Tolerance:"));
  f.addRow(this, 6, 0, "lblPercent", QStringLiteral("Tolerance share K (%):"), edtPercent);
  f.addRow(this, 6, 1, "lblSpread", QStringLiteral("Spread L (SD):"), edtSpread);
  // One part, one appraiser: the count is of readings, and there are no trials.
  Recount(f.cboSampleSize, 10, 150, 5, 50);
  f.cboSampleSize->setEditable(true);
  HideField(this, f.cboTestTimes, "lblTestTimes");
  connect(f.btnOK, &QPushButton::clicked, this, &TfrmType1Settings::btnOKClick);
}

void TfrmType1Settings::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  f.resetDate();
}

bool TfrmType1Settings::values(QHash<QString, QString> &v) const {
  v = f.values();
  const QString ref = edtReference->text().trimmed();
  if (!IsNumericText(ref) || !IsValidValue(TextToFloatOrMissing(ref))) {
    ShowInfo(LangText("InvalidData") + "\n" + LangText("Type1Reference"));
    edtReference->setFocus();
    return false;
  }
  double tol = 0, k = 0, l = 0;
  if (!Checked(edtTolerance, 0, 1e300, "GRRTolerance", tol) ||
      !Checked(edtPercent, 0, 100, "Type1Percent", k) || !Checked(edtSpread, 0, 100, "Type1Spread", l))
    return false;
  const QString n = f.cboSampleSize->currentText().trimmed();
  const int readings = IsIntegerText(n) ? TextToIntOrMissing(n) : 0;
  if (readings < 2 || readings > 10000) {
    ShowInfo(LangText("InvalidData") + "\n" + LangText("Type1Readings"));
    f.cboSampleSize->setFocus();
    return false;
  }
  v["SampleSize"] = QString::number(readings);
  v["Reference"] = ShortestText(TextToFloatOrMissing(ref));
  v["Tolerance"] = ShortestText(tol);
  v["Type1Percent"] = ShortestText(k);
  v["Type1Spread"] = ShortestText(l);
  return true;
}

void TfrmType1Settings::btnOKClick() {
  QHash<QString, QString> v;
  if (!book || !values(v)) return;
  AddStudySheet(*book, SheetKinds::Type1Form, v, InsertMode);
  accept();
}

TfrmAgreementSettings::TfrmAgreementSettings(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmAgreementSettings"));
  setWindowTitle(QStringLiteral("Attribute agreement sheet settings"));
  f.create(this);
  cboTesters = NumberCombo(this, "cboTesters", 1, 10, 3);
  edtCategories = Edit(this, "edtCategories", LangText("AgreementDefaultCategories"));
  f.layOut(this, cboTesters, "lblTesters", QStringLiteral("Appraisers:"), edtCategories, "lblCategories",
           QStringLiteral("Categories:"));
  Recount(f.cboSampleSize, 2, 100, 1, 20);
  f.cboSampleSize->setEditable(true);
  f.cboTestTimes->setCurrentText(QStringLiteral("2"));
  // Ratings are category names: no decimals.
  HideField(this, f.cboActuals, "lblActuals");
  connect(f.btnOK, &QPushButton::clicked, this, &TfrmAgreementSettings::btnOKClick);
}

void TfrmAgreementSettings::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  f.resetDate();
}

void TfrmAgreementSettings::languageApplied() {
  if (!edtCategories->isModified()) edtCategories->setText(LangText("AgreementDefaultCategories"));
}

bool TfrmAgreementSettings::values(QHash<QString, QString> &v) const {
  v = f.values();
  QStringList categories;
  for (const QString &c : edtCategories->text().split(',', Qt::SkipEmptyParts))
    if (!c.trimmed().isEmpty() && !categories.contains(c.trimmed())) categories << c.trimmed();
  if (categories.size() < 2) {
    ShowInfo(LangText("AgreementNoCategories"));
    edtCategories->setFocus();
    return false;
  }
  const QString n = f.cboSampleSize->currentText().trimmed();
  const int parts = IsIntegerText(n) ? TextToIntOrMissing(n) : 0;
  if (parts < 1 || parts > 1000) {
    ShowInfo(LangText("InvalidData") + "\n" + LangText("SampleSize"));
    f.cboSampleSize->setFocus();
    return false;
  }
  v["SampleSize"] = QString::number(parts);
  v["Testers"] = cboTesters->currentText();
  v["Categories"] = categories.join(',');
  return true;
}

void TfrmAgreementSettings::btnOKClick() {
  QHash<QString, QString> v;
  if (!book || !values(v)) return;
  AddStudySheet(*book, SheetKinds::AgreementForm, v, InsertMode);
  accept();
}
