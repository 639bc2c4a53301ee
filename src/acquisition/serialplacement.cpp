#include "acquisition/serialplacement.h"

#include "app/appsettings.h"
#include "app/numbertext.h"
#include "workbook/cellrules.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

AutoDataSettings AutoDataSettings::FromAppSettings() {
  AutoDataSettings d;
  d.horizontal = AppSetting("AutoDataDir") == QLatin1String("H");
  bool ok = false;
  const int n = AppSetting("AutoDataSamples").trimmed().toInt(&ok);
  d.samples = ok && n > 0 ? n : 0;
  return d;
}

bool PlaceComReading(Workbook &book, const QString &values, const AutoDataSettings &dir) {
  if (!IsNumericText(values)) return false;
  Sheet *sheet = book.activeSheet();
  if (!sheet) return false;
  const int c = sheet->activeCol(), r = sheet->activeRow();
  const int fc = sheet->frozenColCount(), fr = sheet->frozenRowCount();
  {
    EditScope step(&book);
    PutCellValue(*sheet, c, r, values, true);
  }
  int nc = c, nr = r;
  if (dir.samples == 0) {
    if (dir.horizontal)
      ++nc;
    else
      ++nr;
  } else if (!dir.horizontal) {
    if (r - fr + 1 < dir.samples)
      ++nr;
    else {
      ++nc;
      nr = fr;
    }
  } else {
    if (c - fc + 1 < dir.samples)
      ++nc;
    else {
      nc = fc;
      ++nr;
    }
  }
  sheet->setActiveCell(nc, nr);
  book.setModified(true);
  RefreshSheetStatus(book, book.activeIndex());
  return true;
}

bool CharacteristicColumns::place(Workbook &book, const QString &characteristic, const QString &value,
                                  int *col) {
  if (!IsNumericText(value)) return false;
  Sheet *sheet = book.activeSheet();
  if (!sheet) return false;
  Slot *slot = nullptr;
  for (auto &c : m_columns)
    if (c.first == characteristic) {
      slot = &c.second;
      break;
    }
  const int fr = sheet->frozenRowCount();
  bool newTitle = false;
  if (!slot) {
    if (m_columns.size() >= m_limit) return false;
    int c = -1;
    for (int x = sheet->frozenColCount(); fr > 0 && x < sheet->usedColCount(); ++x)
      if (sheet->text(x, 0).trimmed() == characteristic) c = x;
    if (c < 0) {
      if (m_nextFree < 0) m_nextFree = sheet->activeCol();
      for (const auto &other : m_columns) m_nextFree = qMax(m_nextFree, other.second.col + 1);
      c = m_nextFree;
      newTitle = fr > 0 && sheet->text(c, 0).trimmed().isEmpty();
    }
    if (c >= Sheet::MaxCols) return false;
    // Below what the column already holds; the first column starts at the active cell as serial does.
    int r = m_columns.isEmpty() && c == sheet->activeCol() ? qMax(fr, sheet->activeRow()) : fr;
    for (int y = sheet->usedRowCount() - 1; y >= r; --y)
      if (!sheet->isEmptyCell(c, y)) {
        r = y + 1;
        break;
      }
    m_columns.append({characteristic, Slot{c, r}});
    slot = &m_columns.last().second;
  }
  if (slot->row >= Sheet::MaxRows) return false;
  {
    EditScope step(&book);
    if (newTitle) PutCellValue(*sheet, slot->col, 0, characteristic);
    PutCellValue(*sheet, slot->col, slot->row, value, true);
  }
  if (col) *col = slot->col;
  ++slot->row;
  sheet->setActiveCell(slot->col, slot->row);
  book.setModified(true);
  RefreshSheetStatus(book, book.activeIndex());
  return true;
}
