#pragma once
#include <QHash>
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "workbook/cellcolumn.h"
#include "workbook/cellstyle.h"

class Workbook;

// Kind tags of sheets (`DataFormat`).
namespace SheetKinds {
inline const QString SingleTitle = QStringLiteral("SingleTitle");
inline const QString MultiTitle = QStringLiteral("MultiTitle");
inline const QString MSAForm = QStringLiteral("MSAForm");
inline const QString MSA_LBForm = QStringLiteral("MSA_LBForm");
inline const QString Type1Form = QStringLiteral("MSA_Type1Form");
inline const QString AgreementForm = QStringLiteral("MSA_AgreementForm");
// The study forms: fixed layouts saved as attribute and data lines.
inline bool IsStudyForm(const QString &kind) {
  return kind == MSAForm || kind == MSA_LBForm || kind == Type1Form || kind == AgreementForm;
}
}  // namespace SheetKinds

// One sort key of a range sort: the column and the direction.
struct SortKey {
  int col = 0;
  bool ascending = true;
};

// One page of the workbook: the sheet record, cells (texts + style index), merged ranges,
// column widths and row heights, and the view state (active cell, selection).
// Every change goes through the owning workbook's undo stack; a sheet without a workbook
// (being built by a loader) changes without records.
class Sheet {
 public:
  static constexpr int MaxCols = 16384;
  // Rows are bounded by memory, not by a file format; Excel's own limit applies only when a
  // workbook is saved as .xlsx (ExcelRowLimit).
  static constexpr int MaxRows = 1 << 30;
  static constexpr int DefaultColumnWidth = 64;
  static constexpr int DefaultRowHeight = 20;

  explicit Sheet(Workbook *book = nullptr) : m_book(book) {}
  ~Sheet();
  Sheet(const Sheet &) = delete;
  Sheet &operator=(const Sheet &) = delete;

  Workbook *book() const { return m_book; }
  void setBook(Workbook *book) { m_book = book; }
  int index() const;  // position in the workbook, -1 when detached

  // The sheet record.
  QString dataFormat() const { return m_dataFormat; }
  QString caption() const { return m_caption; }
  QString addString() const { return m_addString; }
  int frozenColCount() const { return m_frozenCols; }
  int frozenRowCount() const { return m_frozenRows; }
  bool absoluteColHeadings() const { return m_absCols; }
  bool absoluteRowHeadings() const { return m_absRows; }
  bool gridLinesVisible() const { return m_gridLines; }
  bool headingsVisible() const { return m_headings; }
  void setDataFormat(const QString &v);
  void setCaption(const QString &v);
  void setAddString(const QString &v);
  void setFrozenCounts(int cols, int rows);
  void setAbsoluteHeadings(bool cols, bool rows);
  void setGridVisibility(bool gridLines, bool headings);
  // Analysis settings kept with the sheet in the project file, as key=value pairs (for example
  // the locked control limits: "LockedLimits" = "subgroups 1-25"). Undoable like the record.
  QString analysisSettings() const { return m_analysisSettings; }
  QString analysisSetting(const QString &key) const;
  void setAnalysisSetting(const QString &key, const QString &value);
  void setAnalysisSettings(const QString &text);

  bool isMultiTitle() const { return m_dataFormat == SheetKinds::MultiTitle; }
  bool isSingleTitle() const { return m_dataFormat == SheetKinds::SingleTitle; }
  bool isStudySheet() const { return SheetKinds::IsStudyForm(m_dataFormat); }

  // Cells.
  QString text(int col, int row) const;
  bool isEmptyCell(int col, int row) const;
  const Cell *cell(int col, int row) const;
  uint16_t styleIndex(int col, int row) const;
  const CellStyle &style(int col, int row) const;
  void setText(int col, int row, const QString &text);
  void setStyleIndex(int col, int row, uint16_t style);
  void setStyle(int col, int row, const CellStyle &style);

  int usedColCount() const;
  int usedRowCount() const;
  // How many fields each of the usedRowCount() lines of a text export holds: all as wide as the
  // used area while that area is not far larger than the cells held, else each up to its last
  // cell, so the empty stretch before one far cell costs nothing.
  std::vector<int> lineWidths() const;
  int areaColCount() const { return m_areaCols; }
  int areaRowCount() const { return m_areaRows; }
  int columnCount() const { return int(m_columns.size()); }  // one past the last column with storage
  const CellColumn *column(int col) const;                   // null when the column has no storage

  // Structure; each call is one change of the undo history.
  void insertRows(int row, int count);
  void removeRows(int row, int count);
  void insertCols(int col, int count);
  void removeCols(int col, int count);
  // Reorders the rows of `rect` by the keys (columns inside or outside the rect).
  void sortRows(const QRect &rect, const QVector<SortKey> &keys);
  void clearRange(const QRect &rect);

  // Merged ranges.
  const QVector<QRect> &merges() const { return m_merges; }
  void mergeRange(const QRect &rect);
  void unmergeRange(const QRect &rect);
  QRect mergeAt(int col, int row) const;  // null rect when not merged

  // Sizes in pixels; -1 = default.
  int columnWidth(int col) const;
  int rowHeight(int row) const;
  void setColumnWidth(int col, int width);
  void setRowHeight(int row, int height);
  const QHash<int, int> &columnWidths() const { return m_colWidths; }
  const QHash<int, int> &rowHeights() const { return m_rowHeights; }

  // View state (not part of the undo history).
  int activeCol() const { return m_activeCol; }
  int activeRow() const { return m_activeRow; }
  void setActiveCell(int col, int row);
  QRect selection() const { return m_selection; }
  void setSelection(const QRect &rect);

  size_t memoryBytes() const;

  // Loader access: direct writes without records or notifications. Only for detached sheets
  // or inside a workbook scope that does not record (loading).
  CellColumn &columnForWrite(int col);
  CellColumn *columnIfStored(int col);  // like columnForWrite, but null instead of creating it
  void growArea(int cols, int rows);
  // Frees the spare room loaders left in the columns.
  void shrinkColumns();

  // Applies recorded changes (used by the undo records only).
  void applyRecord(const QString &dataFormat, const QString &caption, const QString &addString,
                   int frozenCols, int frozenRows, bool absCols, bool absRows, bool grid, bool headings);
  void swapCellRaw(int col, int row, Cell &cell);
  void swapLayoutRaw(QVector<QRect> &merges, QHash<int, int> &widths, QHash<int, int> &heights, int &areaCols,
                     int &areaRows);
  void insertRowsRaw(int row, int count);
  void removeRowsRaw(int row, int count, std::vector<CellColumn> *removed);
  void restoreRowsRaw(int row, int count, std::vector<CellColumn> &removed);
  void insertColsRaw(int col, int count);
  void removeColsRaw(int col, int count, std::vector<CellColumn> *removed);
  void restoreColsRaw(int col, std::vector<CellColumn> &removed);
  void permuteRowsRaw(const QRect &rect, const std::vector<int> &perm, bool inverse);

 private:
  void recordCell(int col, int row);
  void recordAttributes(const std::function<void()> &change);
  void recordLayout(const std::function<void()> &change);
  void noteCells(const QRect &rect);
  void noteLayout();

  Workbook *m_book = nullptr;
  QString m_dataFormat = SheetKinds::SingleTitle;
  QString m_caption;
  QString m_addString;
  QString m_analysisSettings;
  int m_frozenCols = 0;
  int m_frozenRows = 1;
  bool m_absCols = false;
  bool m_absRows = false;
  bool m_gridLines = true;
  bool m_headings = true;

  // Columns without any cell have no storage, so one far column costs a pointer per column before it.
  std::vector<std::unique_ptr<CellColumn>> m_columns;
  int m_areaCols = 0;
  int m_areaRows = 0;
  QVector<QRect> m_merges;
  QHash<int, int> m_colWidths;
  QHash<int, int> m_rowHeights;

  int m_activeCol = 0;
  int m_activeRow = 0;
  QRect m_selection = QRect(0, 0, 1, 1);
};
