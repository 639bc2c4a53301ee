#include "app/language.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include "app/everylanguagetexts.h"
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

QHash<QString, QString> ReadGeneralTexts(const QString &languageFile) {
  QHash<QString, QString> texts;
  for (const QString &line : IniReadSection(languageFile, QStringLiteral("General"))) {
    const int eq = line.indexOf('=');
    const QString key = line.left(eq).toLower();
    if (!texts.contains(key)) texts.insert(key, line.mid(eq + 1));
  }
  return texts;
}
}  // namespace

QString LangText(const QString &key) {
  const LanguageStrings &s = Strings();
  if (!s.loaded) return key;
  return s.texts.value(key.toLower());
}

void LoadLanguageStrings(const QString &languageFile) {
  LanguageStrings &s = Strings();
  s.texts = ReadGeneralTexts(languageFile);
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

EveryLanguageTexts::EveryLanguageTexts() {
  const QString active = Run().languageFile();
  if (active.isEmpty()) return;
  const QDir folder = QFileInfo(active).absoluteDir();
  for (const QString &name : ListLanguages(folder.absolutePath()))
    m_languages << ReadGeneralTexts(folder.filePath(name + QStringLiteral(".lng")));
}

QStringList EveryLanguageTexts::texts(const QString &key) const {
  QStringList out;
  const QString k = key.toLower();
  for (const auto &language : m_languages)
    if (auto it = language.constFind(k); it != language.constEnd() && !out.contains(*it)) out << *it;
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
