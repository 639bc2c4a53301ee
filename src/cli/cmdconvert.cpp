/*
 * Converts between project files, CSV files and Excel workbooks, choosing each side by its file
 * extension. The input becomes one Workbook: a project is opened whole, an Excel file is loaded by
 * LoadExcelForConvert, and a CSV file fills one new sheet whose kind --kind sets. Excel and
 * project outputs are written whole, while CSV output takes one sheet, the one --sheet names or
 * else the active sheet.
 */
#include <QFileInfo>
#include <memory>

#include "cli/clicommands.h"
#include "cli/excelconvert.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/sheetcsv.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
bool IsProject(const QString &path) {
  // Case-insensitive, so "data.VNX" counts as a project.
  return QFileInfo(path).suffix().compare("vnx", Qt::CaseInsensitive) == 0;
}
bool IsCsv(const QString &path) { return QFileInfo(path).suffix().compare("csv", Qt::CaseInsensitive) == 0; }
}  // namespace

int CmdConvert(QStringList args) {
  QString sheetText, kind = SheetKinds::MultiTitle;
  // After the options are taken out, exactly two paths must remain: input, then output.
  if (!TakeOption(args, "--sheet", sheetText) || !TakeOption(args, "--kind", kind) || args.size() != 2) {
    PrintError("usage: varomet-cli convert IN OUT [--sheet N] [--kind SingleTitle|MultiTitle]");
    return 1;
  }
  const QString in = args[0], out = args[1];
  // Input and output accept different Excel extensions, as the error text lists.
  if ((!IsProject(in) && !IsCsv(in) && !IsExcelInput(in)) ||
      (!IsProject(out) && !IsCsv(out) && !IsExcelOutput(out))) {
    PrintError(
        "files must end in .vnx or .csv, or be an Excel workbook (read: .xlsx .xlsm .xls .ods .xml; write: "
        ".xlsx)");
    return 1;
  }
  if (kind != SheetKinds::MultiTitle && kind != SheetKinds::SingleTitle) {
    PrintError(QStringLiteral("unknown kind \"%1\"").arg(kind));
    return 1;
  }
  Workbook book;
  if (IsProject(in)) {
    if (!OpenProject(book, in)) {
      PrintError(QStringLiteral("cannot read %1").arg(in));
      return 1;
    }
  } else if (IsExcelInput(in)) {
    if (!LoadExcelForConvert(book, in)) return 1;
  } else {
    auto sheet = std::make_unique<Sheet>();
    sheet->setDataFormat(kind);
    // A CSV sheet gets no frozen columns, with 4 frozen header rows for MultiTitle and 1 for
    // SingleTitle.
    sheet->setFrozenCounts(0, kind == SheetKinds::MultiTitle ? 4 : 1);
    // completeBaseName keeps inner dots: "a.b.csv" gives the caption "a.b".
    sheet->setCaption(QFileInfo(in).completeBaseName());
    QString error;
    if (!ImportSheetCsv(in, *sheet, &error)) {
      PrintError(error);
      return 1;
    }
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    book.adoptSheets(std::move(sheets), 0);
  }
  // An Excel write failure returns 1 without a message from this function.
  if (IsExcelOutput(out)) return SaveExcelForConvert(book, out) ? 0 : 1;
  if (IsProject(out)) {
    if (!SaveProject(book, out)) {
      PrintError(QStringLiteral("cannot write %1").arg(out));
      return 1;
    }
    return 0;
  }
  // Without --sheet, CSV export takes the active sheet of the loaded workbook.
  int index = book.activeIndex();
  if (!sheetText.isEmpty()) {
    bool ok = false;
    index = sheetText.toInt(&ok);
    // A non-number, a negative index or one past the last sheet is refused, and the error names
    // the sheet count.
    if (!ok || index < 0 || index >= book.sheetCount()) {
      PrintError(QStringLiteral("no sheet %1 (the file has %2)").arg(sheetText).arg(book.sheetCount()));
      return 1;
    }
  }
  if (!ExportSheetCsv(*book.sheet(index), out)) {
    PrintError(QStringLiteral("cannot write %1").arg(out));
    return 1;
  }
  return 0;
}
