#include "workbook/excelimport.h"

#include "app/language.h"
#include "app/messages.h"
#include "app/texts.h"
#include "workbook/cellcolumn.h"
#include "workbook/cellrules.h"
#include "workbook/excelreader.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// A data sheet's layout as this program recorded it when it wrote the file: its kind and header
// rows come back, so limits rows stay limits and are not read as measurements. Other kinds and
// malformed records keep the import's plain layout.
void RestoreOwnLayout(Sheet &sheet, const QString &record) {
  const QStringList f = record.split(';');
  if (f.size() != 5) return;
  const QString kind = f[0];
  if (kind != SheetKinds::SingleTitle && kind != SheetKinds::MultiTitle) return;
  bool ok[4] = {};
  const int cols = f[1].toInt(&ok[0]), rows = f[2].toInt(&ok[1]);
  const int absCols = f[3].toInt(&ok[2]), absRows = f[4].toInt(&ok[3]);
  if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || cols < 0 || rows < 0 || cols > 16 || rows > 16) return;
  sheet.setDataFormat(kind);
  sheet.setFrozenCounts(cols, rows);
  sheet.setAbsoluteHeadings(absCols != 0, absRows != 0);
  // The cells look as they did: numbers as typed ("25.000") and the limits rows in their colour.
  if (kind == SheetKinds::SingleTitle) return;
  std::vector<int> held;
  for (int c = 0; c < sheet.columnCount(); ++c) {
    const CellColumn *column = sheet.column(c);
    if (!column) continue;
    held.clear();
    for (int i = 0; i < column->runCount(); ++i) {
      const CellColumn::Run &run = column->run(i);
      for (size_t k = 0; k < run.cells.size(); ++k)
        if (!run.cells[k].isEmpty()) held.push_back(run.start + int(k));
    }
    for (int r : held) ApplyCellStyleRules(sheet, c, r);
  }
}
}  // namespace

std::vector<std::unique_ptr<Sheet>> MakeImportedSheets(ImportedWorkbook &imported) {
  std::vector<std::unique_ptr<Sheet>> sheets;
  sheets.reserve(imported.sheets.size());
  const QStringList layouts = imported.ownLayout.split('|');
  const bool own = !imported.ownLayout.isEmpty() && layouts.size() == int(imported.sheets.size());
  for (size_t i = 0; i < imported.sheets.size(); ++i) {
    ImportedSheet &src = imported.sheets[i];
    auto sheet = std::make_unique<Sheet>();
    sheet->setDataFormat(QString());
    sheet->setCaption(src.caption.isEmpty() ? QStringLiteral("Sheet%1").arg(i + 1) : src.caption);
    sheet->setAbsoluteHeadings(false, false);
    sheet->setFrozenCounts(0, 1);
    // Dense columns are sized once; sparse ones grow with their cells.
    std::vector<int> held(size_t(src.colCount()), 0);
    for (int k = 0; k < src.cellCount(); ++k) ++held[size_t(src.cellAt(k).col)];
    for (int c = 0; c < src.colCount(); ++c)
      if (held[size_t(c)] > 0 && qint64(held[size_t(c)]) * 2 >= qint64(src.lastRowOfColumn(c)) + 1)
        sheet->columnForWrite(c).reserve(src.lastRowOfColumn(c) + 1);
    for (int k = 0; k < src.cellCount(); ++k) {
      const ImportedCell &cell = src.cellAt(k);
      sheet->columnForWrite(cell.col).setText(cell.row, src.bytes(cell), int(cell.length));
    }
    sheet->growArea(src.colCount(), src.rowCount());
    if (own) RestoreOwnLayout(*sheet, layouts[int(i)]);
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
    ShowInfo(FileOpFailedText(path));
    return false;
  }
  book.adoptSheets(std::move(sheets), active);
  ApplyDirectionLabel(book);
  book.setModified(true);
  RefreshSheetStatus(book, book.activeIndex());
  return true;
}
