#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "../common/fuzzinput.h"
#include "workbook/excelreader.h"

// The OpenDocument reader on any content.xml: the bytes are stored as that part of a package
// (the zip layer has its own target), so the fuzzer works on the XML rather than on deflate.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("input.ods"));
  {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) return 0;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("content.xml")), nullptr, 0, 0)) return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    zip.close();
  }
  const ExcelReadLimits limits = FuzzReadLimits();
  ImportedWorkbook wb;
  QString error;
  if (ReadExcelWorkbook(path, wb, &error, limits)) {
    if (wb.sheets.empty() || wb.textBytes() > limits.maxTextBytes) __builtin_trap();
  } else if (error.isEmpty()) {
    __builtin_trap();
  }
  return 0;
}
