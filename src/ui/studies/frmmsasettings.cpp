#include "ui/studies/frmmsasettings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "workbook/sheet.h"
#include "workbook/studyforms.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

TfrmMSASettings::TfrmMSASettings(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmMSASettings"));
  setWindowTitle(QStringLiteral("MSA分析单设置"));
  f.create(this);
  cboTesters = NumberCombo(this, "cboTesters", 1, 5, 3);
  edtGRRCoefficient = new QLineEdit(QStringLiteral("5.15"), this);
  edtGRRCoefficient->setObjectName(QStringLiteral("edtGRRCoefficient"));
  f.layOut(this, cboTesters, "lblTesters", QStringLiteral("测量人数："), edtGRRCoefficient,
           "lblGRRCoefficient", QStringLiteral("R&&R系数："));
  cboMethod = new QComboBox(this);
  cboMethod->setObjectName(QStringLiteral("cboMethod"));
  cboMethod->addItem(LangText("GRRMethodRange"), QString::fromLatin1(GRRMethodRangeText));
  cboMethod->addItem(LangText("GRRMethodAnova"), QString::fromLatin1(GRRMethodAnovaText));
  edtTolerance = new QLineEdit(this);
  edtTolerance->setObjectName(QStringLiteral("edtTolerance"));
  f.addRow(this, 6, 0, "lblMethod", QStringLiteral("分析方法："), cboMethod);
  f.addRow(this, 6, 1, "lblTolerance", QStringLiteral("公差："), edtTolerance);
  connect(f.btnOK, &QPushButton::clicked, this, &TfrmMSASettings::btnOKClick);
}

void TfrmMSASettings::languageApplied() {
  cboMethod->setItemText(0, LangText("GRRMethodRange"));
  cboMethod->setItemText(1, LangText("GRRMethodAnova"));
}

void TfrmMSASettings::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  f.resetDate();
}

bool TfrmMSASettings::values(QHash<QString, QString> &v) const {
  v = f.values();
  // A coefficient that is not a positive number would make every result meaningless.
  double k = 0, tolerance = 0;
  if (!ReadPositiveNumber(edtGRRCoefficient->text(), k)) {
    ShowInfo(LangText("InvalidData") + "\n" + LangText("GRRCoefficient"));
    edtGRRCoefficient->setFocus();
    return false;
  }
  v["GRRCoefficient"] = ShortestText(k);
  v["Testers"] = cboTesters->currentText();
  v["GRRMethod"] = cboMethod->currentData().toString();
  const QString tol = edtTolerance->text().trimmed();
  if (!tol.isEmpty() && !ReadPositiveNumber(tol, tolerance)) {
    ShowInfo(LangText("InvalidData") + "\n" + LangText("GRRTolerance"));
    edtTolerance->setFocus();
    return false;
  }
  v["Tolerance"] = tol.isEmpty() ? QString() : ShortestText(tolerance);
  return true;
}

void TfrmMSASettings::btnOKClick() {
  QHash<QString, QString> v;
  if (!book || !values(v)) return;
  AddStudySheet(*book, SheetKinds::MSAForm, v, InsertMode);
  accept();
}

void AddStudySheet(Workbook &book, const QString &kind, const QHash<QString, QString> &v, bool insert) {
  EditScope scope(&book);
  Sheet *s = insert ? InsertSheetAfterActive(book, QString(), kind, false, false, 0, 0)
                    : AddSheet(book, QString(), kind, false, false, 0, 0);
  if (!s) return;
  if (kind == SheetKinds::MSAForm)
    BuildGRRForm(*s, v);
  else if (kind == SheetKinds::Type1Form)
    BuildType1Form(*s, v);
  else if (kind == SheetKinds::AgreementForm)
    BuildAgreementForm(*s, v);
  else
    BuildLBForm(*s, v);
  s->setActiveCell(kind == SheetKinds::Type1Form ? Type1ReadingCol : 3, 6);
  book.setModified(true);
  // The sheet became active while still empty: the status bar counts the finished form.
  if (book.activeSheet() == s) RefreshSheetStatus(book, book.activeIndex());
}
