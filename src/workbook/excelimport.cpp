#include "workbook/excelimport.h"

#include "app/language.h"
#include "app/messages.h"
#include "workbook/excelreader.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

std::vector<std::unique_ptr<Sheet>> MakeImportedSheets(ImportedWorkbook &imported) {
  std::vector<std::unique_ptr<Sheet>> sheets;
  sheets.reserve(imported.sheets.size());
  for (size_t i = 0; i < imported.sheets.size(); ++i) {
    ImportedSheet &src = imported.sheets[i];
    auto sheet = std::make_unique<Sheet>();
    sheet->setDataFormat(QString());
    sheet->setCaption(src.caption.isEmpty() ? QStringLiteral("Sheet%1").arg(i + 1) : src.caption);
    sheet->setAbsoluteHeadings(false, false);
    sheet->setFrozenCounts(0, 1);
    for (int c = 0; c < src.colCount(); ++c)
      if (src.lastRowOfColumn(c) >= 0) sheet->columnForWrite(c).reserve(src.lastRowOfColumn(c) + 1);
    for (int k = 0; k < src.cellCount(); ++k) {
      const ImportedCell &cell = src.cellAt(k);
      sheet->columnForWrite(cell.col).setText(cell.row, src.bytes(cell), int(cell.length));
    }
    sheet->growArea(src.colCount(), src.rowCount());
    src = ImportedSheet();  // free the texts as soon as the sheet holds them
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

bool LoadExcelSheets(const QString &path, std::vector<std::unique_ptr<Sheet>> &sheets, int &activeIndex,
                     QString *error, const ExcelReadLimits &limits) {
  ImportedWorkbook imported;
  if (!ReadExcelWorkbook(path, imported, error, limits)) return false;
  activeIndex = imported.activeSheet;
  sheets = MakeImportedSheets(imported);
  if (sheets.empty()) {
    auto sheet = std::make_unique<Sheet>();
    sheet->setDataFormat(QString());
    sheet->setCaption(QStringLiteral("Sheet1"));
    sheets.push_back(std::move(sheet));
    activeIndex = 0;
  }
  return true;
}

bool OpenExcelWorkbook(Workbook &book, const QString &path) {
  BusyScope busy(LangText("OpeningFileNow"));
  std::vector<std::unique_ptr<Sheet>> sheets;
  int active = 0;
  if (!LoadExcelSheets(path, sheets, active)) {
    ShowInfo(LangText("FileOpFailed"));
    return false;
  }
  book.adoptSheets(std::move(sheets), active);
  ApplyDirectionLabel(book);
  book.setModified(true);
  RefreshSheetStatus(book, book.activeIndex());
  return true;
}
