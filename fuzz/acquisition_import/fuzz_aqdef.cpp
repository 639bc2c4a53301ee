// The transfer-format reader and writer on any bytes. The first byte picks a .dfq file or a .dfd
// whose value file (.dfx) is the input after a marker line "\n@@dfx@@\n". A failed import leaves
// the workbook as it was; a sheet read is written, read again and written again, and both writes
// must give the same bytes.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "../common/fuzzapp.h"
#include "acquisition/aqdef.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
bool WriteBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  static QTemporaryDir dir;
  if (size == 0) return 0;
  const bool pair = data[0] & 1;
  QByteArray first(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  QByteArray values;
  static const QByteArray marker("\n@@dfx@@\n");
  if (const int at = first.indexOf(marker); pair && at >= 0) {
    values = first.mid(at + marker.size());
    first.truncate(at);
  }
  const QString path = dir.filePath(pair ? "input.dfd" : "input.dfq");
  QFile::remove(dir.filePath("input.dfx"));
  if (!WriteBytes(path, first)) return 0;
  if (pair && !values.isEmpty() && !WriteBytes(dir.filePath("input.dfx"), values)) return 0;

  Workbook book;
  AddMultiTitleSheet(book);
  book.activeSheet()->setText(0, 4, QStringLiteral("kept"));
  if (!ImportAqdefFile(book, path)) {
    if (book.sheetCount() != 1 || book.activeSheet()->text(0, 4) != QLatin1String("kept")) __builtin_trap();
    return 0;
  }
  const Sheet &read = *book.activeSheet();
  if (read.usedColCount() > Sheet::MaxCols || !read.isMultiTitle()) __builtin_trap();
  QByteArray once, twice;
  QString error;
  if (!WriteAqdefText(read, QString(), QString(), once, error)) __builtin_trap();
  const QString again = dir.filePath("again.dfq");
  if (!WriteBytes(again, once)) return 0;
  Workbook second;
  AddMultiTitleSheet(second);
  if (!ImportAqdefFile(second, again)) __builtin_trap();
  if (!WriteAqdefText(*second.activeSheet(), QString(), QString(), twice, error) || twice != once)
    __builtin_trap();
  return 0;
}
