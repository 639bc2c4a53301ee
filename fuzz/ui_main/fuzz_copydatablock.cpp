// The copy-data block parser takes any bytes: a parsed block must rebuild to the same message.
#include <cstddef>
#include <cstdint>

#include "app/copydatablock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto *bytes = reinterpret_cast<const char *>(data);
  CopyDataMessage m;
  if (!ParseCopyDataBlock(bytes, qsizetype(size), m)) return 0;
  if (m.field < 0 || m.field > 2 || m.text.size() > CopyDataMaxChars || m.text.contains(QChar(0)))
    __builtin_trap();
  CopyDataMessage again;
  if (!ParseCopyDataBlock(BuildCopyDataBlock(m.field, m.text), again) || again.field != m.field ||
      again.text != m.text)
    __builtin_trap();
  return 0;
}
