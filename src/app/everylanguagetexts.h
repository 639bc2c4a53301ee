#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The [General] texts of every language file beside the active one, read once: tells a text the
// program wrote in any language (a study form's labels) from one the user typed.
class EveryLanguageTexts {
 public:
  EveryLanguageTexts();
  // The key's text in each language that has it.
  QStringList texts(const QString &key) const;

 private:
  QList<QHash<QString, QString>> m_languages;  // lower-case key -> text, one per file
};
