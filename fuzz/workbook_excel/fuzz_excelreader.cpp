#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "../common/fuzzinput.h"
#include "workbook/excelimport.h"
#include "workbook/excelreader.h"
#include "workbook/sheet.h"

// The Excel import's entry point on any bytes. The first byte picks the file name's extension,
// which decides between comma-separated text and XML when the bytes carry no zip or compound-file
// signature; the readers themselves recognise the rest. Limits are small so that a run stays quick.
// fuzz/corpus/fuzz_excelreader holds one small file of each kind with its first byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QTemporaryDir dir;
  static const char *const extensions[] = {"xlsx", "ods", "xml", "xls", "csv"};
  if (size == 0) return 0;
  const QString path = dir.filePath(QStringLiteral("input.") + QLatin1String(extensions[data[0] % 5]));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
  }
  const ExcelReadLimits limits = FuzzReadLimits();
  ImportedWorkbook wb;
  QString error;
  if (ReadExcelWorkbook(path, wb, &error, limits)) {
    if (wb.activeSheet < 0 || (!wb.sheets.empty() && wb.activeSheet >= int(wb.sheets.size())))
      __builtin_trap();
    const auto sheets = MakeImportedSheets(wb);
    for (const auto &s : sheets)
      if (s->usedRowCount() > Sheet::MaxRows || s->usedColCount() > Sheet::MaxCols) __builtin_trap();
  } else if (error.isEmpty()) {
    __builtin_trap();  // every failure carries a reason
  }
  QFile::remove(path);
  return 0;
}
