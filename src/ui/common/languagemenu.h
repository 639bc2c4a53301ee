#pragma once
#include <QLocale>
#include <QMenu>
#include <QObject>
#include <QPointer>

class QMenu;
class QAction;
class QActionGroup;

// Loads Qt's own translations (file dialogs, standard buttons) for a program language; none for
// English.
void ApplyQtTranslations(const QString &language);
// The locale of the program's language, for dates and numbers written in its texts.
QLocale ProgramLocale();

// The View menu's language submenu, and the one place that switches the active language.
class TLanguageMenu : public QObject {
  Q_OBJECT
 public:
  explicit TLanguageMenu(QObject *parent = nullptr);
  // Adds the submenu at the end of `parentMenu`; nothing when the folder holds no *.lng file.
  QMenu *BuildLanguageMenu(QMenu *parentMenu);
  void SelectLanguage(const QString &name);
  QMenu *menu() const { return m_menu; }
  static TLanguageMenu *instance();

 Q_SIGNALS:
  // Every window refreshes the texts it sets in code.
  void languageChanged();

 private:
  void recaption();
  QPointer<QMenu> m_menu;
  QActionGroup *m_group = nullptr;
};
