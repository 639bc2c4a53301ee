/*
 * Builds an import's sheet away from the workbook, then hands it over. Every write passes admit,
 * which counts cells against MaxCells and the sheet's bounds; once a write is refused, the
 * overflow flag stays set and all later writes are dropped, so callers check overflowed()
 * afterwards. Instrument items are mapped from their UTF-8 name to a slot with their column and
 * last written row, so a repeated name appends down one column. With deferred styles, writes store
 * text only and take() styles the whole sheet before CommitImportedSheet adds it.
 */
#include "acquisition/importsheet.h"

#include <QLocale>
#include <cmath>

#include "acquisition/importdatalines.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "workbook/cellrules.h"
#include "workbook/projectfile.h"
#include "workbook/workbook.h"

ImportSheet::ImportSheet(const QString &kind) : m_sheet(std::make_unique<Sheet>()) {
  m_sheet->setDataFormat(kind);
  m_sheet->setFrozenCounts(0, 4);
}

// The bound checks come first, so the cell count only rises for a position inside the sheet; a
// refused cell sets the flag for good.
bool ImportSheet::admit(int col, int row) {
  if (m_overflow) return false;
  if (col < 0 || row < 0 || col >= Sheet::MaxCols || row >= Sheet::MaxRows || ++m_cells > MaxCells) {
    m_overflow = true;
    return false;
  }
  return true;
}

void ImportSheet::put(int col, int row, const QString &text) {
  if (!admit(col, row)) return;
  if (m_deferStyles)
    m_sheet->setText(col, row, text);
  else
    PutCellValue(*m_sheet, col, row, text);
}

void ImportSheet::putRaw(int col, int row, const QString &text) {
  if (!admit(col, row)) return;
  m_sheet->setText(col, row, text);
}

void ImportSheet::putRawUtf8(int col, int row, std::string_view text) {
  if (!admit(col, row)) return;
  // As Sheet::setText on a cell written once: an empty text leaves no cell.
  if (text.empty()) return;
  m_sheet->columnForWrite(col).setText(row, text.data(), int(text.size()));
  // Widens the used area to include this cell; usedCols(), which picks a new item's column, reads
  // that count.
  m_sheet->growArea(col + 1, row + 1);
}

// In deferred mode the bytes go in without passing through a QString.
void ImportSheet::putUtf8(int col, int row, std::string_view text) {
  if (m_deferStyles)
    putRawUtf8(col, row, text);
  else
    put(col, row, StringFromUtf8(text));
}

void ImportSheet::styleAll() { StyleLoadedSheet(*m_sheet, m_sheet->usedColCount()); }

void ImportSheet::putText(int col, int row, const QString &text) {
  if (!admit(col, row)) return;
  SetCellText(*m_sheet, col, row, text);
}

void ImportSheet::placeItemValue(const QString &name, const QString &target, const QString &usl,
                                 const QString &lsl, const QStringList &values) {
  Slot &slot = openItem(name, target, usl, lsl);
  for (const QString &v : values) appendValue(slot, v);
}

ImportSheet::Slot &ImportSheet::openItem(const QString &name, const QString &target, const QString &usl,
                                         const QString &lsl) {
  const QByteArray u = name.toUtf8();
  return openItemUtf8(std::string_view(u.constData(), size_t(u.size())), target, usl, lsl);
}

// A known name returns its slot untouched, so a target and limits given again are ignored. A new
// name takes the next free column, with name, target, USL and LSL in rows 0 to 3. lastRow starts
// at 3, so the first value lands in row 4.
ImportSheet::Slot &ImportSheet::openItemUtf8(std::string_view name, const QString &target, const QString &usl,
                                             const QString &lsl) {
  if (Slot *slot = findItem(name)) return *slot;
  const int col = usedCols();
  putUtf8(col, 0, name);
  put(col, 1, target);
  put(col, 2, usl);
  put(col, 3, lsl);
  return m_items.emplace(std::string(name), Slot{col, 3}).first->second;
}

void ImportSheet::appendValue(Slot &slot, QStringView value) {
  // After an overflow the row does not advance either.
  if (m_overflow) return;
  put(slot.col, slot.lastRow + 1, value.toString());
  ++slot.lastRow;
}

void ImportSheet::appendValueUtf8(Slot &slot, std::string_view value) {
  if (m_overflow) return;
  putUtf8(slot.col, slot.lastRow + 1, value);
  ++slot.lastRow;
}

bool ImportFoundNothing() {
  ShowInfo(LangText("ImportFoundNothing"));
  return false;
}

Sheet *CommitImportedSheet(Workbook &book, std::unique_ptr<Sheet> sheet) {
  // All changes of the commit happen inside one edit scope.
  EditScope scope(&book);
  Sheet *active = book.activeSheet();
  int position = book.sheetCount();
  // An active sheet with no columns beyond its frozen ones counts as empty: the new sheet takes
  // its index and caption, and the empty sheet is removed. Otherwise the new sheet goes last,
  // captioned from the count; three sheets give "Sheet4".
  if (active && active->usedColCount() <= active->frozenColCount()) {
    position = book.activeIndex();
    sheet->setCaption(active->caption());
    book.removeSheet(position);
  } else {
    sheet->setCaption(QStringLiteral("Sheet%1").arg(book.sheetCount() + 1));
  }
  // Both visibility flags are off for a study sheet and on for any other.
  const bool headings = !sheet->isStudySheet();
  sheet->setGridVisibility(headings, headings);
  Sheet *s = book.insertSheet(position, std::move(sheet));
  book.setActiveIndex(book.indexOf(s));
  s->setActiveCell(0, 0);
  return s;
}

bool ConvertNumber(const QString &text, double &value) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  // Text that does not parse, or that parses to an infinite or NaN value, leaves `value`
  // untouched.
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

ItemLimits LimitsFromTolerances(const QString &nominal, const QString &upperTol, const QString &lowerTol) {
  const QString na = QStringLiteral("N/A");
  const QString t = nominal.trimmed();
  double target = 0, u = 0, l = 0;
  if (!ConvertNumber(t, target)) return {na, na, na};
  // A limit beyond the range of numbers (1e308 + 1e308) is no limit.
  const bool upper = ConvertNumber(upperTol, u), lower = ConvertNumber(lowerTol, l);
  auto limit = [&](bool given, double v) { return given && std::isfinite(v) ? ShortestText(v) : na; };
  // The target stays the nominal text as written, and the tolerance signs are dropped. For nominal
  // "10", upper "-0.2" and lower "0.3", the USL is 10.2 and the LSL 9.7.
  return {t, limit(upper, target + std::fabs(u)), limit(lower, target - std::fabs(l))};
}

QString ImportTooLargeText() {
  // The English locale gives the same grouping whatever the user's locale; MaxCells prints as
  // 8,388,608.
  const QLocale grouped(QLocale::English);
  return LangText("ImportTooLarge")
      .replace(QStringLiteral("%1"), grouped.toString(ImportSheet::MaxCells))
      .replace(QStringLiteral("%2"), grouped.toString(Sheet::MaxCols));
}

void ShowImportTooLarge() { ShowInfo(ImportTooLargeText()); }

bool IsMultiHeaderSheet(const Sheet &sheet) {
  const QString kind = sheet.dataFormat();
  // Besides the multi-title kind, two importer kinds are matched by their stored format names.
  return kind == SheetKinds::MultiTitle || kind == QLatin1String("OGP") || kind == QLatin1String("Mitutoyo");
}
