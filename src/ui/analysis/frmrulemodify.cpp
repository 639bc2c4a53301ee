#include "ui/analysis/frmrulemodify.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/messages.h"
#include "app/numbertext.h"
#include "stats/rulecode.h"
#include "stats/ruleresulttext.h"

namespace {

// Which parameters each rule has: [n] always, [m] for R1 and R5-R8, [k] for R5 and R6.
bool UsesM(int rule) { return rule == 1 || (rule >= 5 && rule <= 8); }
bool UsesK(int rule) { return rule == 5 || rule == 6; }

}  // namespace

TfrmRuleModify::TfrmRuleModify(QWidget *parent) : TBaseForm(parent) {
  setWindowTitle(QStringLiteral("修改判异规则"));
  lblRule = new QLabel(this);
  lblRule->setObjectName("lblRule");
  lblRule->setWordWrap(true);

  auto *form = new QFormLayout;
  QLabel **labels[] = {&lblV1, &lblV2, &lblV3};
  QLineEdit **edits[] = {&edtV1, &edtV2, &edtV3};
  const char *captions[] = {"[n] =", "[m] =", "[k] ="};
  for (int i = 0; i < 3; ++i) {
    *edits[i] = new QLineEdit(this);
    (*edits[i])->setObjectName(QString("edtV%1").arg(i + 1));
    (*edits[i])->setMaxLength(9);
    (*edits[i])->installEventFilter(this);
    *labels[i] = new QLabel(QString::fromLatin1(captions[i]), this);
    (*labels[i])->setObjectName(QString("lblV%1").arg(i + 1));
    (*labels[i])->setBuddy(*edits[i]);
    form->addRow(*labels[i], *edits[i]);
  }

  // Message text kept in a hidden label so that the language file translates it with the form.
  lblInvalidData = new QLabel(QStringLiteral("数据不合法！"), this);
  lblInvalidData->setObjectName("lblInvalidData");
  lblInvalidData->hide();

  btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
  btnClose->setObjectName("btnClose");
  connect(btnOK, &QPushButton::clicked, this, &TfrmRuleModify::btnOKClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnClose);
  auto *main = new QVBoxLayout(this);
  main->addWidget(lblRule);
  main->addLayout(form);
  main->addStretch();
  main->addLayout(buttons);
  resize(320, 190);
}

void TfrmRuleModify::setRuleCode(const QString &code) { m_code = code.trimmed(); }

void TfrmRuleModify::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  FormShow();
}

void TfrmRuleModify::FormShow() {
  const RuleCode rc = ParseRuleCode(m_code);
  edtV1->setText(QString::number(rc.n));
  edtV2->setText(QString::number(rc.m));
  edtV3->setText(QString::number(rc.k));
  const bool m = UsesM(rc.rule), k = UsesK(rc.rule);
  edtV2->setVisible(m);
  lblV2->setVisible(m);
  edtV3->setVisible(k);
  lblV3->setVisible(k);
  lblRule->setText(rc.id + QStringLiteral(": ") + RuleDescription(rc));
  edtV1->setFocus();
  edtV1->selectAll();
}

bool TfrmRuleModify::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    auto *edit = qobject_cast<QLineEdit *>(watched);
    auto *ke = static_cast<QKeyEvent *>(event);
    if (edit && ke->text().size() == 1 && ke->modifiers() != Qt::ControlModifier) {
      // Integer mode of the numeric key filter; Enter, Escape and Backspace pass through it.
      const QChar key = ke->text().at(0);
      const QChar passed =
          FilterNumericKey(edit->text(), edit->cursorPosition(), int(edit->selectedText().size()), 0, 2, key);
      if (passed.isNull()) return true;
    }
  }
  return TBaseForm::eventFilter(watched, event);
}

void TfrmRuleModify::btnOKClick() {
  const RuleCode rc = ParseRuleCode(m_code);
  QString code = rc.id.left(2);
  for (QLineEdit *edit : {edtV1, edtV2, edtV3}) {
    if (edit->isHidden()) continue;
    const QString text = edit->text().trimmed();
    int value = 0;
    bool ok = ParseIntOrMissing(text, false, lblInvalidData->text(), value);
    // A negative value would add a second "-" and shift the parameters of the code, so it is
    // refused like any other invalid number.
    if (ok && value < 0) {
      ShowInfo(lblInvalidData->text());
      ok = false;
    }
    if (!ok) {
      edit->setFocus();
      edit->selectAll();
      return;
    }
    code += QLatin1Char('-') + text;
  }
  m_code = code;
  accept();
}
