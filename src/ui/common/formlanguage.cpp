#include "ui/common/formlanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>
#include <stdexcept>

#include "app/exceptionlog.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/runstate.h"

namespace {

QObject *FindComponent(QWidget *form, const QString &name) {
  if (name.isEmpty() || name == form->objectName()) return form;
  return form->findChild<QObject *>(name);
}

int IndexIn(const QString &prop, const QString &marker) {
  const int p = prop.indexOf(marker);
  const int close = prop.indexOf(']', p);
  bool ok = false;
  const int i = prop.mid(p + marker.size(), close - p - marker.size()).toInt(&ok);
  return ok ? i : -1;
}

// A string list: the text after the first "||" comes first, the text before it second.
QStringList SplitStringList(const QString &value) {
  const int p = value.indexOf(QStringLiteral("||"));
  if (p < 0) return {value};
  return {value.mid(p + 2), value.left(p)};
}

void SetCaption(QObject *obj, const QString &value) {
  if (auto *a = qobject_cast<QAction *>(obj)) return a->setText(value);
  if (auto *m = qobject_cast<QMenu *>(obj)) return m->setTitle(value);
  if (auto *g = qobject_cast<QGroupBox *>(obj)) return g->setTitle(value);
  if (auto *b = qobject_cast<QAbstractButton *>(obj)) return b->setText(value);
  if (auto *l = qobject_cast<QLabel *>(obj)) return l->setText(value);
  if (auto *w = qobject_cast<QWidget *>(obj)) {
    // A tab page's caption is its tab text.
    if (auto *tabs =
            w->parentWidget() ? qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()) : nullptr) {
      const int i = tabs->indexOf(w);
      if (i >= 0) return tabs->setTabText(i, value);
    }
    return w->setWindowTitle(value);
  }
}

QString GetCaption(QObject *obj) {
  if (auto *a = qobject_cast<QAction *>(obj)) return a->text();
  if (auto *m = qobject_cast<QMenu *>(obj)) return m->title();
  if (auto *g = qobject_cast<QGroupBox *>(obj)) return g->title();
  if (auto *b = qobject_cast<QAbstractButton *>(obj)) return b->text();
  if (auto *l = qobject_cast<QLabel *>(obj)) return l->text();
  if (auto *w = qobject_cast<QWidget *>(obj)) {
    if (auto *tabs =
            w->parentWidget() ? qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()) : nullptr) {
      const int i = tabs->indexOf(w);
      if (i >= 0) return tabs->tabText(i);
    }
    return w->windowTitle();
  }
  return QString();
}

// The text a caption or hint line would replace, so a later language without that line can put
// the built-in text back; null for lines of other kinds.
QString CurrentText(QWidget *form, const QString &path, bool *known) {
  *known = false;
  const int dot = path.indexOf('.');
  QObject *obj = FindComponent(form, dot < 0 ? QString() : path.left(dot));
  const QString prop = dot < 0 ? path : path.mid(dot + 1);
  if (!obj) return QString();
  if (prop == QLatin1String("Caption")) {
    *known = true;
    return GetCaption(obj);
  }
  if (prop == QLatin1String("Hint")) {
    *known = true;
    if (auto *a = qobject_cast<QAction *>(obj)) return a->toolTip();
    if (auto *w = qobject_cast<QWidget *>(obj)) return w->toolTip();
    return QString();
  }
  if (prop.contains(QLatin1String("TitleCaptions.Strings["))) {
    auto *t = qobject_cast<QTableWidget *>(obj);
    const int i = IndexIn(prop, QStringLiteral("TitleCaptions.Strings["));
    if (!t || i < 0 || i >= t->columnCount()) return QString();
    *known = true;
    return t->horizontalHeaderItem(i) ? t->horizontalHeaderItem(i)->text() : QString();
  }
  return QString();
}

const char *const kBuiltInTexts = "_builtInTexts";

}  // namespace

bool ApplyLanguageLine(QWidget *form, const QString &path, const QString &value) {
  const int dot = path.indexOf('.');
  const QString compName = dot < 0 ? QString() : path.left(dot);
  const QString prop = dot < 0 ? path : path.mid(dot + 1);
  QObject *obj = FindComponent(form, compName);
  if (!obj) return false;

  if (prop == QLatin1String("EditLabel.Caption")) {
    for (QLabel *l : form->findChildren<QLabel *>())
      if (l->buddy() == obj) {
        l->setText(value);
        return true;
      }
    return false;
  }
  if (prop.contains(QLatin1String("TitleCaptions.Strings["))) {
    auto *t = qobject_cast<QTableWidget *>(obj);
    const int i = IndexIn(prop, QStringLiteral("TitleCaptions.Strings["));
    if (!t || i < 0) return false;
    if (i >= t->columnCount()) t->setColumnCount(i + 1);
    t->setHorizontalHeaderItem(i, new QTableWidgetItem(value));
    return true;
  }
  if (prop.contains(QLatin1String("Strings.Strings["))) {
    auto *t = qobject_cast<QTableWidget *>(obj);
    const int i = IndexIn(prop, QStringLiteral("Strings.Strings["));
    if (!t || i < 0) return false;
    if (i >= t->rowCount()) t->setRowCount(i + 1);
    const int eq = value.indexOf('=');
    t->setItem(i, 0, new QTableWidgetItem(eq < 0 ? value : value.left(eq)));
    if (t->columnCount() > 1) t->setItem(i, 1, new QTableWidgetItem(eq < 0 ? QString() : value.mid(eq + 1)));
    return true;
  }
  if (prop == QLatin1String("Caption")) {
    SetCaption(obj, value);
    return true;
  }
  if (prop == QLatin1String("Hint")) {
    if (auto *a = qobject_cast<QAction *>(obj))
      a->setToolTip(value);
    else if (auto *w = qobject_cast<QWidget *>(obj))
      w->setToolTip(value);
    return true;
  }
  if (prop == QLatin1String("Items") || prop == QLatin1String("Items.Strings")) {
    const QStringList items = SplitStringList(value);
    if (auto *c = qobject_cast<QComboBox *>(obj)) {
      const int cur = c->currentIndex();
      c->clear();
      c->addItems(items);
      c->setCurrentIndex(qMin(cur, c->count() - 1));
      return true;
    }
    if (auto *l = qobject_cast<QListWidget *>(obj)) {
      l->clear();
      l->addItems(items);
      return true;
    }
    return false;
  }
  // Any other published property by name (Qt properties are lower camel case).
  const QMetaObject *mo = obj->metaObject();
  int pi = mo->indexOfProperty(prop.toLatin1().constData());
  if (pi < 0 && !prop.isEmpty()) {
    QString lower = prop;
    lower[0] = lower[0].toLower();
    pi = mo->indexOfProperty(lower.toLatin1().constData());
  }
  if (pi < 0) return false;
  const QMetaProperty mp = mo->property(pi);
  switch (mp.metaType().id()) {
    case QMetaType::Int: {
      bool ok = false;
      const int v = value.trimmed().toInt(&ok);
      if (!ok) throw std::invalid_argument(("'" + value + "' is not a valid integer value").toStdString());
      mp.write(obj, v);
      return true;
    }
    case QMetaType::QString:
      mp.write(obj, value);
      return true;
    case QMetaType::QStringList:
      mp.write(obj, SplitStringList(value));
      return true;
    default:
      return false;
  }
}

void ApplyFormLanguage(QWidget *form, const QString &languageFile) {
  if (!form) return;
  const QStringList lines = IniReadSection(languageFile, form->objectName());
  // Texts an earlier language replaced go back to the form's own first, so a language that lacks
  // a line shows the built-in text rather than the previous language's.
  QVariantMap builtIn = form->property(kBuiltInTexts).toMap();
  try {
    for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it)
      ApplyLanguageLine(form, it.key(), it.value().toString());
    for (const QString &line : lines) {
      const int eq = line.indexOf('=');
      if (eq <= 0) continue;
      const QString path = line.left(eq);
      if (!builtIn.contains(path)) {
        bool known = false;
        const QString now = CurrentText(form, path, &known);
        if (known) builtIn.insert(path, now);
      }
      ApplyLanguageLine(form, path, line.mid(eq + 1));
    }
    form->setProperty(kBuiltInTexts, builtIn);
  } catch (const std::exception &e) {
    if (TGlobalException *log = GlobalExceptionLog()) log->handle(e);
  }
}

bool ApplyLanguageIfChanged(QWidget *form, QString &lastApplied) {
  const QString active = ActiveLanguageName();
  if (!lastApplied.isEmpty() && lastApplied == active) return false;
  ApplyFormLanguage(form, ProgramFolder() + active + QStringLiteral(".lng"));
  lastApplied = active;
  return true;
}
