#include "cli/excelconvert.h"

#include <QFileInfo>
#include <memory>
#include <vector>

#include "cli/clicommands.h"
#include "workbook/excelimport.h"
#include "workbook/excelwriter.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
QString Suffix(const QString &path) { return QFileInfo(path).suffix().toLower(); }
}  // namespace

bool IsExcelInput(const QString &path) {
  const QString s = Suffix(path);
  return s == "xlsx" || s == "xlsm" || s == "xls" || s == "ods" || s == "xml";
}

bool IsExcelOutput(const QString &path) { return Suffix(path) == "xlsx"; }

bool LoadExcelForConvert(Workbook &book, const QString &path) {
  std::vector<std::unique_ptr<Sheet>> sheets;
  int active = 0;
  QString error;
  if (!LoadExcelSheets(path, sheets, active, &error)) {
    PrintError(QStringLiteral("cannot read %1: %2").arg(path, error));
    return false;
  }
  book.adoptSheets(std::move(sheets), active);
  return true;
}

bool SaveExcelForConvert(const Workbook &book, const QString &path) {
  QString error;
  if (!SaveWorkbookAsXlsx(book, path, &error)) {
    PrintError(QStringLiteral("cannot write %1: %2").arg(path, error));
    return false;
  }
  return true;
}
