#pragma once
#include <QString>

#include "app/language.h"

// English texts for the duration of a test.
struct EnglishTexts {
  EnglishTexts() { LoadLanguageStrings(QStringLiteral(VAROMET_SOURCE_DIR "/resources/English.lng")); }
  ~EnglishTexts() { ClearLanguageStrings(); }
};
