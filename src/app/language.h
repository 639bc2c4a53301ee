#pragma once
#include <QString>
#include <QStringList>

// Run-time texts from the [General] section of the active language file.
// Before a language is loaded, LangText returns the key itself; afterwards an absent key gives "".
QString LangText(const QString &key);
void LoadLanguageStrings(const QString &languageFile);
void ClearLanguageStrings();  // back to the "not loaded" state
bool LanguageLoaded();
QStringList ListLanguages(const QString &folder);
// Name of the language last loaded ("English", "ChineseGB", ...).
QString ActiveLanguageName();
void SetActiveLanguageName(const QString &name);
// Language name for a system locale: Chinese of Taiwan/Hong Kong/Macau -> ChineseBig5,
// other Chinese -> ChineseGB, anything else -> English.
QString LanguageForLocale(const class QLocale &locale);
QString LanguageForLangId(int langId);
