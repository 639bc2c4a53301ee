#include "ui/common/tbaseform.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/common/formlanguage.h"

QFont BaseFormFont() {
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  return f;
}

TBaseForm::TBaseForm(QWidget *parent) : QDialog(parent) {
  setFont(BaseFormFont());
  // Object name = component name: class name without the leading "T".
  QString cls = QString::fromLatin1(metaObject()->className());
  if (cls.startsWith('T')) cls.remove(0, 1);
  setObjectName(cls);
}

bool TBaseForm::ApplyLanguageIfChanged() {
  // Subclasses set their object name in their constructor; re-derive it if they did not.
  if (objectName().isEmpty() || objectName() == QLatin1String("BaseForm")) {
    QString cls = QString::fromLatin1(metaObject()->className());
    if (cls.startsWith('T')) cls.remove(0, 1);
    setObjectName(cls);
  }
  const bool applied = ::ApplyLanguageIfChanged(this, m_appliedLanguage);
  if (applied) languageApplied();
  return applied;
}

void TBaseForm::showEvent(QShowEvent *event) {
  ApplyLanguageIfChanged();
  QDialog::showEvent(event);
}

void TBaseForm::childEvent(QChildEvent *event) {
  if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
  QDialog::childEvent(event);
}

bool TBaseForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ChildAdded) {
    auto *ce = static_cast<QChildEvent *>(event);
    if (ce->child()->isWidgetType()) ce->child()->installEventFilter(this);
  } else if (event->type() == QEvent::KeyPress) {
    auto *ke = static_cast<QKeyEvent *>(event);
    if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && ke->modifiers() == Qt::NoModifier) {
      // Buttons and multi-line editors keep their own Enter.
      if (qobject_cast<QAbstractButton *>(watched) || qobject_cast<QPlainTextEdit *>(watched) ||
          qobject_cast<QTextEdit *>(watched))
        return QDialog::eventFilter(watched, event);
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
