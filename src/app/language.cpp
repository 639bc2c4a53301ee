#include "app/language.h"

#include <QDir>
#include <QHash>
#include <QLocale>

#include "app/inifile.h"
#include "app/runstate.h"

namespace {
struct LanguageStrings {
  bool loaded = false;
  QHash<QString, QString> texts;  // lower-case key -> text
};
LanguageStrings &Strings() {
  static LanguageStrings s;
  return s;
}
}  // namespace

QString LangText(const QString &key) {
  const LanguageStrings &s = Strings();
  if (!s.loaded) return key;
  return s.texts.value(key.toLower());
}

void LoadLanguageStrings(const QString &languageFile) {
  LanguageStrings &s = Strings();
  s.texts.clear();
  for (const QString &line : IniReadSection(languageFile, QStringLiteral("General"))) {
    const int eq = line.indexOf('=');
    const QString key = line.left(eq).toLower();
    if (!s.texts.contains(key)) s.texts.insert(key, line.mid(eq + 1));
  }
  s.loaded = true;
}

void ClearLanguageStrings() {
  Strings().texts.clear();
  Strings().loaded = false;
}

bool LanguageLoaded() { return Strings().loaded; }

QStringList ListLanguages(const QString &folder) {
  QStringList out;
  QDir dir(folder);
  for (const QString &f : dir.entryList(QStringList{QStringLiteral("*.lng")}, QDir::Files, QDir::NoSort)) {
    out << f.left(f.size() - 4);
  }
  return out;
}

QString ActiveLanguageName() { return Run().languageName; }
void SetActiveLanguageName(const QString &name) { Run().languageName = name; }

QString LanguageForLangId(int langId) {
  if (langId == 1028) return QStringLiteral("ChineseBig5");
  if (langId == 2052) return QStringLiteral("ChineseGB");
  return QStringLiteral("English");
}

QString LanguageForLocale(const QLocale &locale) {
  if (locale.language() != QLocale::Chinese) return LanguageForLangId(1033);
  const auto t = locale.territory();
  if (t == QLocale::Taiwan || t == QLocale::HongKong || t == QLocale::Macao ||
      (t == QLocale::AnyTerritory && locale.script() == QLocale::TraditionalChineseScript))
    return LanguageForLangId(1028);
  return LanguageForLangId(2052);
}
