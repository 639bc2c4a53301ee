#include <QBuffer>
#include <cstddef>
#include <cstdint>

#include "../common/fuzzinput.h"
#include "workbook/xml2003reader.h"

// The Excel-2003 XML reader on any bytes, with small limits so that a run stays quick.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return 0;
  const ExcelReadLimits limits = FuzzReadLimits();
  ImportedWorkbook wb;
  QString error;
  if (ReadXml2003Workbook(buffer, limits, wb, &error)) {
    if (wb.sheets.empty() || wb.textBytes() > limits.maxTextBytes) __builtin_trap();
  } else if (error.isEmpty()) {
    __builtin_trap();
  }
  return 0;
}
