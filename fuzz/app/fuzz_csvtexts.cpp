#include <cstddef>
#include <cstdint>

#include "app/texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
  const QStringList fields = SplitCsvRow(text);
  // Fields without control characters must survive a join and split.
  bool plain = true;
  for (const QString &f : fields)
    for (QChar c : f)
      if (c.unicode() < ' ') plain = false;
  if (plain && SplitCsvRow(JoinCsvRow(fields)) != fields) __builtin_trap();
  const QString value = text.left(64);
  const QString kv = SetKeyValue(text, QStringLiteral("Key"), value);
  bool valuePlain = true;
  for (QChar c : value)
    if (c.unicode() < ' ') valuePlain = false;
  if (valuePlain && GetKeyValue(kv, QStringLiteral("key"), QStringLiteral("?")) != value) __builtin_trap();
  return 0;
}
