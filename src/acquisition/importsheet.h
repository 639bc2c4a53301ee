#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "workbook/sheet.h"

class Workbook;

// A sheet that an import builds while detached from the workbook, so that a failed import leaves
// nothing behind and the cells cost no undo records; CommitImportedSheet adds it in one step.
class ImportSheet {
 public:
  // Four header rows, no label column.
  explicit ImportSheet(const QString &kind);
  Sheet &sheet() { return *m_sheet; }
  // PutCellValue; a cell beyond the sheet's limits marks the import as too large instead.
  void put(int col, int row, const QString &text);
  void putText(int col, int row, const QString &text);  // plain text, no style rules
  // Text only, for large imports: the style rules of PutCellValue follow for the whole sheet in
  // one pass with styleAll(), which overwrites the styles the cells had.
  void putRaw(int col, int row, const QString &text);
  void putRawUtf8(int col, int row, std::string_view text);
  void styleAll();
  // From now on put() writes text only; take() then styles the whole sheet once.
  void deferStyles() { m_deferStyles = true; }
  bool overflowed() const { return m_overflow; }
  int usedCols() const { return m_sheet->usedColCount(); }

  // Cells one import may write (empty ones included, since they take rows): memory grows with
  // them whatever the file looks like, so an import past it is refused as too large.
  static constexpr long long MaxCells = 8LL << 20;

  // Item map of the instrument readers: name -> column and the row of its last value. A new name
  // opens the next column with its name and limits in the header rows.
  void placeItemValue(const QString &name, const QString &target, const QString &usl, const QString &lsl,
                      const QStringList &values);
  // The same one value at a time, for lines too long to split whole: openItem, then appendValue
  // for each value. The returned slot stays valid until the next openItem.
  struct Slot {
    int col;
    int lastRow;
  };
  Slot &openItem(const QString &name, const QString &target, const QString &usl, const QString &lsl);
  Slot &openItemUtf8(std::string_view name, const QString &target, const QString &usl, const QString &lsl);
  void appendValue(Slot &slot, QStringView value);
  void appendValueUtf8(Slot &slot, std::string_view value);
  // put() of a UTF-8 text.
  void putUtf8(int col, int row, std::string_view text);
  // The slot of a name that has its column (its target and limits are then not needed again);
  // null when none.
  Slot *findItem(std::string_view name) {
    m_key.assign(name.data(), name.size());
    auto it = m_items.find(m_key);
    return it == m_items.end() ? nullptr : &it->second;
  }
  bool hasItem(const QString &name) const { return m_items.count(name.toUtf8().toStdString()) > 0; }

  std::unique_ptr<Sheet> take() {
    if (m_deferStyles) styleAll();
    return std::move(m_sheet);
  }

 private:
  std::unique_ptr<Sheet> m_sheet;
  // Counts a cell against MaxCells and the sheet's size; false (overflowed) when it does not fit.
  bool admit(int col, int row);
  bool m_overflow = false;
  bool m_deferStyles = false;
  long long m_cells = 0;
  std::unordered_map<std::string, Slot> m_items;  // by the UTF-8 of the name
  std::string m_key;
};

// A file read without error that held no readings: says so and changes nothing. Returns false.
bool ImportFoundNothing();

// Adds a built sheet as the new active sheet, as one undo step. When the active sheet holds no
// data it is replaced and its caption goes to the new sheet.
Sheet *CommitImportedSheet(Workbook &book, std::unique_ptr<Sheet> sheet);

// A number as the instrument readers take it: decimal or exponent form, blanks around allowed.
bool ConvertNumber(const QString &text, double &value);
// Target and limits from a nominal and two tolerances: USL = nominal + |upper|, LSL = nominal -
// |lower|, "N/A" for what does not convert; all "N/A" when the nominal does not.
struct ItemLimits {
  QString target, usl, lsl;
};
ItemLimits LimitsFromTolerances(const QString &nominal, const QString &upperTol, const QString &lowerTol);

// Reports an import that does not fit on a sheet (more than ImportSheet::MaxCells cells or
// Sheet::MaxCols columns).
void ShowImportTooLarge();
QString ImportTooLargeText();

// Sheets that take instrument items with their limits in the four header rows: multi-header
// sheets and the importer kinds that behave as them.
bool IsMultiHeaderSheet(const Sheet &sheet);
