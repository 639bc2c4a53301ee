#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "../common/fuzzinput.h"
#include "app/inifile.h"
#include "app/language.h"

// Language files from outside: the run-time texts of [General] and every form's section.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = FuzzInputFile(QStringLiteral("Fuzz.lng"), data, size);
  if (path.isEmpty()) return 0;
  LoadLanguageStrings(path);
  if (!LanguageLoaded()) __builtin_trap();
  (void)LangText(QStringLiteral("FileOpFailed"));
  for (const QString &section : IniSectionNames(path)) (void)IniReadSection(path, section);
  ClearLanguageStrings();
  return 0;
}
