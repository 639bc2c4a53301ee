#include "ui/common/tbaseform.h"

#include <QChildEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>

#include "app/inifile.h"
#include "app/runstate.h"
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

namespace {
const QString kSizeSection = QStringLiteral("FormSizes");
}

void TBaseForm::rememberSize(const QSize &preferred) {
  m_rememberSize = true;
  resize(preferred);
}

void TBaseForm::growToFit() {
  if (layout()) layout()->activate();
  QSize want = size().expandedTo(minimumSizeHint());
  if (QScreen *s = screen()) want = want.boundedTo(s->availableGeometry().size());
  if (want != size()) resize(want);
}

void TBaseForm::showEvent(QShowEvent *event) {
  ApplyLanguageIfChanged();
  if (m_rememberSize && !m_sizeRestored) {
    m_sizeRestored = true;
    const QString file = SettingsFile();
    const QStringList wh = file.isEmpty()
                               ? QStringList()
                               : IniReadString(file, kSizeSection, objectName(), QString()).split(',');
    bool okW = false, okH = false;
    const int w = wh.value(0).toInt(&okW), h = wh.value(1).toInt(&okH);
    if (okW && okH && w > 0 && h > 0) resize(w, h);
    growToFit();
  }
  QDialog::showEvent(event);
}

void TBaseForm::hideEvent(QHideEvent *event) {
  const QString file = SettingsFile();
  if (m_rememberSize && !file.isEmpty() && !event->spontaneous())
    IniWriteString(file, kSizeSection, objectName(), QStringLiteral("%1,%2").arg(width()).arg(height()));
  QDialog::hideEvent(event);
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
    // A dialog opened from this form (a file dialog, a message box) is a window of its own: its
    // Enter confirms it as usual.
    auto *w = qobject_cast<QWidget *>(watched);
    const bool ownWindow = w && w->window() == this;
    if (ownWindow && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
        ke->modifiers() == Qt::NoModifier) {
      // Everywhere, buttons and multi-line editors included: Enter never clicks or breaks a line
      // here, so a form is filled with Enter alone; Space clicks a button.
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
