#include "ui/common/languagemenu.h"

#include <QActionGroup>
#include <QApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QTranslator>

#include "app/appsettings.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "ui/common/tbaseform.h"

namespace {
TLanguageMenu *g_instance = nullptr;

// Qt's own texts (file dialogs, standard buttons) in the program's language.
QString QtLocaleFor(const QString &language) {
  if (language == QLatin1String("ChineseGB")) return QStringLiteral("zh_CN");
  if (language == QLatin1String("ChineseBig5")) return QStringLiteral("zh_TW");
  return QString();
}
}  // namespace

void ApplyQtTranslations(const QString &language) {
  static QTranslator *translator = nullptr;
  if (translator) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
  }
  const QString locale = QtLocaleFor(language);
  if (locale.isEmpty()) return;
  auto *t = new QTranslator(qApp);
  if (t->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(t);
    translator = t;
  } else {
    delete t;
  }
}

QLocale ProgramLocale() {
  const QString locale = QtLocaleFor(ActiveLanguageName());
  return locale.isEmpty() ? QLocale() : QLocale(locale);
}

TLanguageMenu::TLanguageMenu(QObject *parent) : QObject(parent) { g_instance = this; }

TLanguageMenu *TLanguageMenu::instance() {
  if (!g_instance) g_instance = new TLanguageMenu(qApp);
  return g_instance;
}

QMenu *TLanguageMenu::BuildLanguageMenu(QMenu *parentMenu) {
  const QStringList names = ListLanguages(ProgramFolder());
  if (names.isEmpty()) return nullptr;
  m_menu = parentMenu->addMenu(QString());
  m_menu->setObjectName(QStringLiteral("Language"));
  m_group = new QActionGroup(m_menu);
  m_group->setExclusive(true);
  for (const QString &name : names) {
    QAction *a = m_menu->addAction(name);
    a->setObjectName(QStringLiteral("lang_") + name);
    a->setData(name);
    a->setCheckable(true);
    a->setChecked(name == ActiveLanguageName());
    m_group->addAction(a);
    connect(a, &QAction::triggered, this, [this, name] { SelectLanguage(name); });
  }
  recaption();
  return m_menu;
}

void TLanguageMenu::recaption() {
  if (!m_menu) return;
  const QString ini = Run().languageIni();
  const QString active = ActiveLanguageName();
  m_menu->setTitle(
      StripAccelerator(IniReadString(ini, active, QStringLiteral("Language"), QStringLiteral("Language"))));
  for (QAction *a : m_group->actions()) {
    const QString name = a->data().toString();
    QString caption = IniReadString(ini, active, name, name);
    // Each other language also in its own words, so a user who cannot read the current one
    // still finds the way back.
    const QString own = StripAccelerator(IniReadString(ini, name, name, name));
    if (name != active && !own.isEmpty() && own != StripAccelerator(caption))
      caption += QStringLiteral(" (%1)").arg(own);
    a->setText(caption);
    a->setChecked(name == active);
  }
}

void TLanguageMenu::SelectLanguage(const QString &name) {
  SetActiveLanguageName(name);
  SetAppSetting(QStringLiteral("Language"), name);
  LoadLanguageStrings(Run().languageFile());
  ApplyQtTranslations(name);
  recaption();
  // Open forms take the new texts at once, chart windows inside the frame too; hidden ones at
  // their next show.
  for (QWidget *w : QApplication::allWidgets())
    if (auto *f = qobject_cast<TBaseForm *>(w))
      if (f->isVisible()) f->ApplyLanguageIfChanged();
  Q_EMIT languageChanged();
}
