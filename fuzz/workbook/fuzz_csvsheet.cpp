#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../common/fuzzinput.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "workbook/columnreaders.h"
#include "workbook/csvnumbercolumn.h"
#include "workbook/sheet.h"
#include "workbook/sheetcsv.h"

// The command line's CSV readers on any bytes: the whole-sheet reader and the one-column reader
// of statistics, which must agree on whether the file reads at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static RecordingMessageService messages;
  SetMessageService(&messages);
  messages.infos.clear();

  // The short-number reader gives the very double the full parser gives, or leaves it to it.
  {
    const char *begin = reinterpret_cast<const char *>(data);
    const char *end = begin + std::min<size_t>(size, 40);
    double fast = 0;
    if (begin != end && ParsePlainNumber(begin, end, &fast) == PlainParse::Number) {
      const char *from = *begin == '+' ? begin + 1 : begin;
      double full = 0;
      const auto r = std::from_chars(from, end, full);
      if (r.ec == std::errc() && r.ptr == end && std::memcmp(&fast, &full, sizeof fast) != 0)
        __builtin_trap();
    }
  }

  const QString path = FuzzInputFile(QStringLiteral("input.csv"), data, size);
  if (path.isEmpty()) return 0;
  Sheet sheet;
  QString error;
  if (ImportSheetCsv(path, sheet, &error)) {
    if (sheet.usedRowCount() > Sheet::MaxRows || sheet.usedColCount() > Sheet::MaxCols) __builtin_trap();
    // The sheet's byte route for plain numbers, as the analyses read a column.
    std::vector<double> values;
    ReadColumnNumbersByRow(sheet, 0, QStringLiteral("-0+"), values);
  } else if (error.isEmpty()) {
    __builtin_trap();  // every failure carries a reason
  }
  const CsvNumberColumn column = ReadCsvNumberColumn(path, QStringLiteral("1"));
  (void)column;
  // Readings with a second column of labels (subgroup IDs, stages).
  const CsvNumberColumn labelled = ReadCsvNumberColumn(path, QStringLiteral("1"), QStringLiteral("2"));
  (void)labelled;
  return 0;
}
