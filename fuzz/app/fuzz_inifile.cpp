#include <cstddef>
#include <cstdint>

#include "app/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  IniDocument doc;
  doc.parse(QByteArray(reinterpret_cast<const char *>(data), int(size)));
  for (const QString &s : doc.sectionNames()) {
    doc.sectionLines(s);
    doc.value(s, QStringLiteral("Language"), QString());
  }
  doc.setValue(QStringLiteral("Application"), QStringLiteral("Language"), QStringLiteral("English"));
  IniDocument again;
  again.parse(doc.serialize());
  if (again.value(QStringLiteral("Application"), QStringLiteral("Language"), QString()) !=
      QLatin1String("English"))
    __builtin_trap();
  return 0;
}
