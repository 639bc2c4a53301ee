#pragma once
#include <QFile>
#include <QTemporaryDir>

#include "app/language.h"

// Loads a small English [General] section for the duration of a test.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(const QString &generalLines) {
    const QString path = m_dir.path() + "/Test.lng";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(("[General]\n" + generalLines).toUtf8());
    f.close();
    LoadLanguageStrings(path);
  }
  ~ScopedLanguage() { ClearLanguageStrings(); }

 private:
  QTemporaryDir m_dir;
};
