/*
 * Implements a sheet's cells, record, layout and structure edits. Cells live in per-column
 * CellColumn objects that are created on first write. Each public edit opens an EditScope on the
 * workbook and makes the change. When the workbook has a recorder, the edit adds an undo record
 * (FunctionChange, RowsRemoved, ColsRemoved or a cell record) and then tells the workbook which
 * cells or layout changed. Record and layout edits snapshot their fields around a callback.
 * Structure edits call the Raw methods, which the undo records replay. A sheet without a workbook
 * changes the same way but adds no records and sends no notices.
 */
#include "workbook/sheet.h"

#include <algorithm>
#include <numeric>

#include "app/numbertext.h"
#include "app/texts.h"
#include "workbook/editlog.h"
#include "workbook/styletable.h"
#include "workbook/workbook.h"

namespace {
// Sheet record fields in the order applyRecord takes them, snapshotted before and after an
// attribute change.
struct RecordFields {
  QString dataFormat, caption, addString;
  int frozenCols, frozenRows;
  bool absCols, absRows, grid, headings;
};

// The layout state that swapLayoutRaw exchanges with the sheet.
struct LayoutFields {
  QVector<QRect> merges;
  QHash<int, int> widths, heights;
  int areaCols, areaRows;
};

// Cells taken out by a row removal; the record owns them while they are out.
class RowsRemoved : public SheetChange {
 public:
  RowsRemoved(Sheet *sheet, int row, int count) : m_sheet(sheet), m_row(row), m_count(count) {}
  std::vector<CellColumn> &cells() { return m_cells; }
  // restoreRowsRaw empties m_cells and redo refills it by removing again, so the record holds the
  // cells only while they are out of the sheet.
  void undo() override { m_sheet->restoreRowsRaw(m_row, m_count, m_cells); }
  void redo() override { m_sheet->removeRowsRaw(m_row, m_count, &m_cells); }

 private:
  Sheet *m_sheet;
  int m_row, m_count;
  std::vector<CellColumn> m_cells;  // rows from 0, as many columns as the sheet had
};

// Like RowsRemoved for columns: m_columns gets one entry per removed column below columnCount(),
// an empty CellColumn where that column had no storage.
class ColsRemoved : public SheetChange {
 public:
  ColsRemoved(Sheet *sheet, int col, int count) : m_sheet(sheet), m_col(col), m_count(count) {}
  std::vector<CellColumn> &columns() { return m_columns; }
  void undo() override { m_sheet->restoreColsRaw(m_col, m_columns); }
  void redo() override { m_sheet->removeColsRaw(m_col, m_count, &m_columns); }

 private:
  Sheet *m_sheet;
  int m_col, m_count;
  std::vector<CellColumn> m_columns;
};

// Limits a rect to the grid; for example QRect(16380, 0, 10, 1) keeps columns 16380..16383 only.
QRect Clip(const QRect &r) { return r.intersected(QRect(0, 0, Sheet::MaxCols, Sheet::MaxRows)); }
}  // namespace

Sheet::~Sheet() = default;

int Sheet::index() const { return m_book ? m_book->indexOf(this) : -1; }

// ---- record ---------------------------------------------------------------------------------

void Sheet::recordAttributes(const std::function<void()> &change) {
  // Snapshots every record field around `change`. When recording, it adds one change whose undo
  // and redo call applyRecord with copies of the before or after snapshot.
  EditScope scope(m_book);
  auto snap = [this] {
    return RecordFields{m_dataFormat, m_caption, m_addString, m_frozenCols, m_frozenRows,
                        m_absCols,    m_absRows, m_gridLines, m_headings};
  };
  const RecordFields before = snap();
  change();
  const RecordFields after = snap();
  // A detached sheet stops here, with no record and no layout or sheet notice.
  if (!m_book) return;
  if (EditLog *log = m_book->recorder()) {
    auto apply = [this](const RecordFields &f) {
      applyRecord(f.dataFormat, f.caption, f.addString, f.frozenCols, f.frozenRows, f.absCols, f.absRows,
                  f.grid, f.headings);
    };
    log->add(std::make_unique<FunctionChange>([apply, before] { apply(before); },
                                              [apply, after] { apply(after); }));
  }
  noteLayout();
  m_book->noteSheets();
}

void Sheet::applyRecord(const QString &dataFormat, const QString &caption, const QString &addString,
                        int frozenCols, int frozenRows, bool absCols, bool absRows, bool grid,
                        bool headings) {
  m_dataFormat = dataFormat;
  m_caption = caption;
  m_addString = addString;
  m_frozenCols = frozenCols;
  m_frozenRows = frozenRows;
  m_absCols = absCols;
  m_absRows = absRows;
  m_gridLines = grid;
  m_headings = headings;
  noteLayout();
  if (m_book) m_book->noteSheets();
}

void Sheet::setDataFormat(const QString &v) {
  // Equal values return before any scope or record, so re-setting a field adds nothing to the
  // history.
  if (v != m_dataFormat) recordAttributes([&] { m_dataFormat = v; });
}
void Sheet::setCaption(const QString &v) {
  if (v != m_caption) recordAttributes([&] { m_caption = v; });
}
void Sheet::setAddString(const QString &v) {
  if (v != m_addString) recordAttributes([&] { m_addString = v; });
}
QString Sheet::analysisSetting(const QString &key) const { return GetKeyValue(m_analysisSettings, key); }

void Sheet::setAnalysisSetting(const QString &key, const QString &value) {
  setAnalysisSettings(SetKeyValue(m_analysisSettings, key, value));
}

// Undoable like the record fields, but only the sheets notice is sent, not a layout one.
void Sheet::setAnalysisSettings(const QString &text) {
  if (text == m_analysisSettings) return;
  EditScope scope(m_book);
  const QString before = m_analysisSettings;
  m_analysisSettings = text;
  if (!m_book) return;
  if (EditLog *log = m_book->recorder())
    log->add(std::make_unique<FunctionChange>([this, before] { m_analysisSettings = before; },
                                              [this, text] { m_analysisSettings = text; }));
  m_book->noteSheets();
}

void Sheet::setFrozenCounts(int cols, int rows) {
  // Counts are clamped before the comparison. With 0 frozen columns and 2 frozen rows,
  // setFrozenCounts(-3, 2) changes nothing.
  cols = std::clamp(cols, 0, MaxCols);
  rows = std::clamp(rows, 0, MaxRows);
  if (cols != m_frozenCols || rows != m_frozenRows)
    recordAttributes([&] {
      m_frozenCols = cols;
      m_frozenRows = rows;
    });
}
void Sheet::setAbsoluteHeadings(bool cols, bool rows) {
  if (cols != m_absCols || rows != m_absRows)
    recordAttributes([&] {
      m_absCols = cols;
      m_absRows = rows;
    });
}
void Sheet::setGridVisibility(bool gridLines, bool headings) {
  if (gridLines != m_gridLines || headings != m_headings)
    recordAttributes([&] {
      m_gridLines = gridLines;
      m_headings = headings;
    });
}

// ---- cells ----------------------------------------------------------------------------------

const CellColumn *Sheet::column(int col) const {
  // Null both for an index outside the stored columns and for a stored slot without storage.
  return col >= 0 && col < columnCount() ? m_columns[size_t(col)].get() : nullptr;
}

CellColumn *Sheet::columnIfStored(int col) {
  return col >= 0 && col < columnCount() ? m_columns[size_t(col)].get() : nullptr;
}

void Sheet::shrinkColumns() {
  for (auto &c : m_columns)
    if (c) c->shrink();
}

const Cell *Sheet::cell(int col, int row) const {
  const CellColumn *c = column(col);
  return c ? c->at(row) : nullptr;
}

QString Sheet::text(int col, int row) const {
  const Cell *c = cell(col, row);
  return c ? c->text() : QString();
}

bool Sheet::isEmptyCell(int col, int row) const {
  const Cell *c = cell(col, row);
  return !c || c->isEmpty();
}

uint16_t Sheet::styleIndex(int col, int row) const {
  const Cell *c = cell(col, row);
  // Missing cells report style 0.
  return c ? c->style : 0;
}

const CellStyle &Sheet::style(int col, int row) const {
  return StyleTable::instance().style(styleIndex(col, row));
}

// Grows m_columns to reach `col`, leaving the slots in between null, and creates the column on
// first write. Callers keep col in 0..MaxCols-1.
CellColumn &Sheet::columnForWrite(int col) {
  if (col >= columnCount()) m_columns.resize(size_t(col) + 1);
  auto &c = m_columns[size_t(col)];
  if (!c) c = std::make_unique<CellColumn>();
  return *c;
}

// Only ever enlarges the area; removeRows and removeCols shrink it.
void Sheet::growArea(int cols, int rows) {
  m_areaCols = std::max(m_areaCols, cols);
  m_areaRows = std::max(m_areaRows, rows);
}

// Must run before the write. It hands the log a clone of the current cell, or an empty Cell when
// none is stored, so undo can put it back.
void Sheet::recordCell(int col, int row) {
  if (!m_book) return;
  if (EditLog *log = m_book->recorder()) {
    const Cell *c = cell(col, row);
    log->addCell(this, col, row, c ? c->clone() : Cell());
  }
}

void Sheet::noteCells(const QRect &rect) {
  if (m_book) m_book->noteCells(this, rect);
}

void Sheet::noteLayout() {
  if (m_book) m_book->noteLayout(this);
}

void Sheet::setText(int col, int row, const QString &text) {
  if (col < 0 || row < 0 || col >= MaxCols || row >= MaxRows) return;
  const QByteArray u = text.toUtf8();
  const Cell *cur = cell(col, row);
  // Comparing the UTF-8 bytes skips rewriting the same text, which would otherwise add a record
  // and a notice.
  if (cur && cur->byteLength() == u.size() && std::memcmp(cur->bytes(), u.constData(), size_t(u.size())) == 0)
    return;
  // Clearing a cell that has no storage creates nothing.
  if (!cur && u.isEmpty()) return;
  EditScope scope(m_book);
  recordCell(col, row);
  columnForWrite(col).setText(row, u.constData(), int(u.size()));
  growArea(col + 1, row + 1);
  noteCells(QRect(col, row, 1, 1));
}

void Sheet::setStyleIndex(int col, int row, uint16_t style) {
  if (col < 0 || row < 0 || col >= MaxCols || row >= MaxRows) return;
  // Returns only when the cell exists and has that style. A missing cell reports 0, so setting
  // style 0 on it still creates the cell.
  if (styleIndex(col, row) == style && cell(col, row)) return;
  EditScope scope(m_book);
  recordCell(col, row);
  columnForWrite(col).setStyle(row, style);
  growArea(col + 1, row + 1);
  noteCells(QRect(col, row, 1, 1));
}

void Sheet::setStyle(int col, int row, const CellStyle &style) {
  setStyleIndex(col, row, StyleTable::instance().intern(style));
}

// For undo records: it grows the area and notifies like setText, but records nothing.
void Sheet::swapCellRaw(int col, int row, Cell &cell) {
  columnForWrite(col).swapCell(row, cell);
  growArea(col + 1, row + 1);
  noteCells(QRect(col, row, 1, 1));
}

// Scans from the last stored column down, giving one past the last column that holds a non-empty
// cell, or 0 for an empty sheet.
int Sheet::usedColCount() const {
  for (int c = columnCount() - 1; c >= 0; --c)
    if (m_columns[size_t(c)] && m_columns[size_t(c)]->nonEmptyCount() > 0) return c + 1;
  return 0;
}

// Takes the largest lastNonEmptyRow() + 1 over the stored columns.
int Sheet::usedRowCount() const {
  int n = 0;
  for (const auto &c : m_columns)
    if (c) n = std::max(n, c->lastNonEmptyRow() + 1);
  return n;
}

std::vector<int> Sheet::lineWidths() const {
  const int rows = usedRowCount(), cols = usedColCount();
  qint64 held = 0;
  for (const auto &c : m_columns)
    if (c) held += c->nonEmptyCount();
  // Uniform widths apply while rows × cols ≤ max(4,194,304, 8 × cells held). For example, 1,000 ×
  // 20 stays uniform. 2,000,000 rows × 100 columns with 1,000,000 cells held exceeds 8,000,000 and
  // takes the per-row path.
  if (qint64(rows) * cols <= std::max<qint64>(4 << 20, 8 * held)) return std::vector<int>(size_t(rows), cols);
  std::vector<int> ends(size_t(rows), 0);
  // Columns are walked left to right, so each row ends one past its rightmost non-empty cell; rows
  // with none stay 0.
  for (int c = 0; c < columnCount(); ++c) {
    const CellColumn *col = m_columns[size_t(c)].get();
    if (!col || col->nonEmptyCount() == 0) continue;
    for (int i = 0; i < col->runCount(); ++i) {
      const CellColumn::Run &run = col->run(i);
      // Runs are cut at usedRowCount() so `ends` is never indexed past its size.
      const int n = std::min(rows, run.end());
      for (int r = run.start; r < n; ++r)
        if (!run.cells[size_t(r - run.start)].isEmpty()) ends[size_t(r)] = c + 1;
    }
  }
  return ends;
}

size_t Sheet::memoryBytes() const {
  size_t n = sizeof(Sheet) + m_columns.capacity() * sizeof(m_columns[0]);
  for (const auto &c : m_columns)
    if (c) n += sizeof(CellColumn) + c->memoryBytes();
  return n;
}

// ---- layout ---------------------------------------------------------------------------------

void Sheet::recordLayout(const std::function<void()> &change) {
  // Snapshots merges, sizes and area before `change`. The record's undo and redo are the same swap
  // sharing one snapshot, so each call exchanges the sheet's layout with the stored one, flipping
  // between the before and after states.
  EditScope scope(m_book);
  LayoutFields before{m_merges, m_colWidths, m_rowHeights, m_areaCols, m_areaRows};
  change();
  if (m_book) {
    if (EditLog *log = m_book->recorder()) {
      auto state = std::make_shared<LayoutFields>(std::move(before));
      auto swap = [this, state] {
        swapLayoutRaw(state->merges, state->widths, state->heights, state->areaCols, state->areaRows);
      };
      log->add(std::make_unique<FunctionChange>(swap, swap));
    }
  }
  noteLayout();
}

void Sheet::swapLayoutRaw(QVector<QRect> &merges, QHash<int, int> &widths, QHash<int, int> &heights,
                          int &areaCols, int &areaRows) {
  std::swap(m_merges, merges);
  std::swap(m_colWidths, widths);
  std::swap(m_rowHeights, heights);
  std::swap(m_areaCols, areaCols);
  std::swap(m_areaRows, areaRows);
  noteLayout();
}

void Sheet::mergeRange(const QRect &r) {
  // Normalized and clipped first. An empty rect or a single cell is not a merge.
  const QRect rect = Clip(r.normalized());
  if (rect.isEmpty() || (rect.width() == 1 && rect.height() == 1)) return;
  recordLayout([&] {
    // Drops every existing merge that overlaps the new range before adding it.
    m_merges.erase(
        std::remove_if(m_merges.begin(), m_merges.end(), [&](const QRect &m) { return m.intersects(rect); }),
        m_merges.end());
    m_merges.append(rect);
    growArea(rect.right() + 1, rect.bottom() + 1);
  });
}

void Sheet::unmergeRange(const QRect &r) {
  // Not clipped. It removes every merge the rect touches, even partly, and records a layout change
  // even when none matched.
  const QRect rect = r.normalized();
  recordLayout([&] {
    m_merges.erase(
        std::remove_if(m_merges.begin(), m_merges.end(), [&](const QRect &m) { return m.intersects(rect); }),
        m_merges.end());
  });
}

// Linear scan that returns the first merge containing the cell.
QRect Sheet::mergeAt(int col, int row) const {
  for (const QRect &m : m_merges)
    if (m.contains(col, row)) return m;
  return QRect();
}

int Sheet::columnWidth(int col) const { return m_colWidths.value(col, -1); }
int Sheet::rowHeight(int row) const { return m_rowHeights.value(row, -1); }

void Sheet::setColumnWidth(int col, int width) {
  // A negative width removes the entry, restoring the default. Asking for the current value
  // returns without a record.
  if (col < 0 || col >= MaxCols || columnWidth(col) == width) return;
  recordLayout([&] {
    if (width < 0)
      m_colWidths.remove(col);
    else
      m_colWidths.insert(col, width);
  });
}

void Sheet::setRowHeight(int row, int height) {
  if (row < 0 || row >= MaxRows || rowHeight(row) == height) return;
  recordLayout([&] {
    if (height < 0)
      m_rowHeights.remove(row);
    else
      m_rowHeights.insert(row, height);
  });
}

// ---- view state -----------------------------------------------------------------------------

void Sheet::setActiveCell(int col, int row) {
  // Clamped to the grid. A new active cell resets the selection to that one cell and adds no undo
  // record.
  col = std::clamp(col, 0, MaxCols - 1);
  row = std::clamp(row, 0, MaxRows - 1);
  if (col == m_activeCol && row == m_activeRow) return;
  m_activeCol = col;
  m_activeRow = row;
  m_selection = QRect(col, row, 1, 1);
  // The signal is only sent while the sheet sits in its workbook.
  if (m_book && index() >= 0) emit m_book->activeCellChanged(index(), col, row);
}

void Sheet::setSelection(const QRect &rect) {
  // Emits even when the selection is unchanged.
  m_selection = Clip(rect.normalized());
  if (m_book && index() >= 0) emit m_book->selectionChanged(index(), m_selection);
}

// ---- rows and columns -----------------------------------------------------------------------

namespace {
// Shifts keys of a size map at or after `at` by `delta`; keys inside a removed block are dropped.
QHash<int, int> ShiftSizes(const QHash<int, int> &sizes, int at, int delta) {
  // With at = 5 and delta = -2, keys 4, 5, 6, 7 become 4, dropped, dropped, 5. With delta = +2
  // they become 4, 7, 8, 9.
  QHash<int, int> out;
  for (auto it = sizes.begin(); it != sizes.end(); ++it) {
    int k = it.key();
    if (k >= at) {
      if (delta < 0 && k < at - delta) continue;
      k += delta;
    }
    out.insert(k, it.value());
  }
  return out;
}

// Shifts merged ranges along one axis; ranges that lose all their cells are dropped.
QVector<QRect> ShiftMerges(const QVector<QRect> &merges, int at, int delta, bool rows) {
  // Removing rows 3..4 (at 3, delta -2) turns a merge over rows 2..6 into 2..4. A merge over rows
  // 3..4 ends with b = 2 < a = 3 and is dropped. A merge shrunk to one cell is dropped too.
  QVector<QRect> out;
  for (QRect m : merges) {
    int a = rows ? m.top() : m.left();
    int b = rows ? m.bottom() : m.right();
    auto shift = [&](int v, bool end) {
      if (delta > 0) return v >= at ? v + delta : v;
      const int gone = -delta;
      if (v < at) return v;
      if (v >= at + gone) return v - gone;
      return end ? at - 1 : at;  // inside the removed block
    };
    a = shift(a, false);
    b = shift(b, true);
    if (b < a) continue;
    if (rows) {
      m.setTop(a);
      m.setBottom(b);
    } else {
      m.setLeft(a);
      m.setRight(b);
    }
    if (m.width() > 1 || m.height() > 1) out.append(m);
  }
  return out;
}
}  // namespace

// Shifts cells only; merges, row heights and the area are shifted by the recordLayout step in
// insertRows.
void Sheet::insertRowsRaw(int row, int count) {
  for (auto &c : m_columns)
    if (c) c->insertRows(row, count);
  noteLayout();
}

// With `removed`, one CellColumn per column slot, empty for null slots, receives that column's
// removed rows, keeping positions aligned for restoreRowsRaw.
void Sheet::removeRowsRaw(int row, int count, std::vector<CellColumn> *removed) {
  if (removed) {
    removed->clear();
    removed->resize(m_columns.size());
  }
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i]) m_columns[i]->removeRows(row, count, removed ? &(*removed)[i] : nullptr);
  noteLayout();
}

// Columns that gave up cells get them back through insertCells. Other stored columns, including
// any past removed.size(), only get the gap of `count` rows, so every column shifts alike.
// `removed` is emptied for the next redo to refill.
void Sheet::restoreRowsRaw(int row, int count, std::vector<CellColumn> &removed) {
  for (size_t i = 0; i < removed.size(); ++i) {
    if (removed[i].runCount() > 0)
      columnForWrite(int(i)).insertCells(row, count, removed[i]);
    else if (CellColumn *c = columnIfStored(int(i)))
      c->insertRows(row, count);
  }
  for (size_t i = removed.size(); i < m_columns.size(); ++i)
    if (m_columns[i]) m_columns[i]->insertRows(row, count);
  removed.clear();
  noteLayout();
}

// The cell shift and its record come first. recordLayout then adds a second record for merges,
// heights and area inside the same scope. With 10 area rows, inserting 3 at row 4 gives 13;
// inserting at row 10 or later leaves 10.
void Sheet::insertRows(int row, int count) {
  if (row < 0 || count <= 0 || row >= MaxRows) return;
  count = std::min(count, MaxRows - row);
  EditScope scope(m_book);
  insertRowsRaw(row, count);
  if (m_book)
    if (EditLog *log = m_book->recorder())
      log->add(std::make_unique<FunctionChange>([this, row, count] { removeRowsRaw(row, count, nullptr); },
                                                [this, row, count] { insertRowsRaw(row, count); }));
  recordLayout([&] {
    m_merges = ShiftMerges(m_merges, row, count, true);
    m_rowHeights = ShiftSizes(m_rowHeights, row, count);
    if (row < m_areaRows) m_areaRows = std::min(MaxRows, m_areaRows + count);
  });
}

// With a recorder, the removed cells move into the RowsRemoved record, which owns them from then
// on; without one they are discarded. With 10 area rows, removing 5 rows at row 8 gives max(8, 5)
// = 8.
void Sheet::removeRows(int row, int count) {
  if (row < 0 || count <= 0 || row >= MaxRows) return;
  count = std::min(count, MaxRows - row);
  EditScope scope(m_book);
  EditLog *log = m_book ? m_book->recorder() : nullptr;
  if (log) {
    auto change = std::make_unique<RowsRemoved>(this, row, count);
    removeRowsRaw(row, count, &change->cells());
    log->add(std::move(change));
  } else {
    removeRowsRaw(row, count, nullptr);
  }
  recordLayout([&] {
    m_merges = ShiftMerges(m_merges, row, -count, true);
    m_rowHeights = ShiftSizes(m_rowHeights, row, -count);
    if (row < m_areaRows) m_areaRows = std::max(row, m_areaRows - count);
  });
}

// Null slots are inserted only inside the stored columns; past them there is nothing to shift.
void Sheet::insertColsRaw(int col, int count) {
  if (col < columnCount()) {
    std::vector<std::unique_ptr<CellColumn>> fresh(static_cast<size_t>(count));
    m_columns.insert(m_columns.begin() + col, std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
  }
  noteLayout();
}

// Only slots below columnCount() are erased. `removed` is filled before the erase, so its entries
// match positions col onward.
void Sheet::removeColsRaw(int col, int count, std::vector<CellColumn> *removed) {
  if (removed) removed->clear();
  if (col < columnCount()) {
    const int end = std::min(columnCount(), col + count);
    if (removed)
      for (int c = col; c < end; ++c) {
        auto &p = m_columns[size_t(c)];
        removed->push_back(p ? std::move(*p) : CellColumn());
      }
    m_columns.erase(m_columns.begin() + col, m_columns.begin() + end);
  }
  noteLayout();
}

// Pads with null slots up to col if the vector has shrunk. Columns without runs go back as null
// slots, so an empty column leaves no storage.
void Sheet::restoreColsRaw(int col, std::vector<CellColumn> &removed) {
  if (!removed.empty()) {
    if (col > columnCount()) m_columns.resize(size_t(col));
    std::vector<std::unique_ptr<CellColumn>> back;
    back.reserve(removed.size());
    for (CellColumn &c : removed)
      back.push_back(c.runCount() > 0 ? std::make_unique<CellColumn>(std::move(c)) : nullptr);
    m_columns.insert(m_columns.begin() + col, std::make_move_iterator(back.begin()),
                     std::make_move_iterator(back.end()));
  }
  removed.clear();
  noteLayout();
}

// Same two-record order as insertRows: the column shift and its record, then widths, merges and
// area.
void Sheet::insertCols(int col, int count) {
  if (col < 0 || count <= 0 || col >= MaxCols) return;
  count = std::min(count, MaxCols - col);
  EditScope scope(m_book);
  insertColsRaw(col, count);
  if (m_book)
    if (EditLog *log = m_book->recorder())
      log->add(std::make_unique<FunctionChange>([this, col, count] { removeColsRaw(col, count, nullptr); },
                                                [this, col, count] { insertColsRaw(col, count); }));
  recordLayout([&] {
    m_merges = ShiftMerges(m_merges, col, count, false);
    m_colWidths = ShiftSizes(m_colWidths, col, count);
    if (col < m_areaCols) m_areaCols = std::min(MaxCols, m_areaCols + count);
  });
}

// With 20 area columns, removing 5 columns at column 18 gives max(18, 15) = 18.
void Sheet::removeCols(int col, int count) {
  if (col < 0 || count <= 0 || col >= MaxCols) return;
  count = std::min(count, MaxCols - col);
  EditScope scope(m_book);
  EditLog *log = m_book ? m_book->recorder() : nullptr;
  if (log) {
    auto change = std::make_unique<ColsRemoved>(this, col, count);
    removeColsRaw(col, count, &change->columns());
    log->add(std::move(change));
  } else {
    removeColsRaw(col, count, nullptr);
  }
  recordLayout([&] {
    m_merges = ShiftMerges(m_merges, col, -count, false);
    m_colWidths = ShiftSizes(m_colWidths, col, -count);
    if (col < m_areaCols) m_areaCols = std::max(col, m_areaCols - count);
  });
}

// `inverse` builds p with p[perm[i]] = i. For example perm {2, 0, 1} gives {1, 2, 0}, which the
// undo uses to reverse the sort. Only stored columns inside rect are reordered.
void Sheet::permuteRowsRaw(const QRect &rect, const std::vector<int> &perm, bool inverse) {
  std::vector<int> p = perm;
  if (inverse)
    for (size_t i = 0; i < perm.size(); ++i) p[size_t(perm[i])] = int(i);
  for (int c = rect.left(); c <= rect.right() && c < columnCount(); ++c)
    if (m_columns[size_t(c)]) m_columns[size_t(c)]->permuteRows(rect.top(), p);
  noteCells(rect);
}

// Sorts only down to the last used row. A whole-column rect over 100 used rows sorts 100 rows, and
// fewer than two rows return early. Key columns outside rect are read but not moved.
void Sheet::sortRows(const QRect &r, const QVector<SortKey> &keys) {
  const QRect rect = Clip(r.normalized());
  if (rect.isEmpty() || keys.isEmpty()) return;
  const int top = rect.top();
  const int n = std::min(rect.height(), std::max(0, usedRowCount() - top));
  if (n <= 1) return;
  // Numbers before texts, texts without regard to case, empty cells last, as spreadsheets do.
  struct Key {
    int rank;  // 0 number, 1 text, 2 empty
    double number;
    QString text;
  };
  std::vector<std::vector<Key>> values(size_t(keys.size()));
  for (int k = 0; k < keys.size(); ++k) {
    values[size_t(k)].resize(size_t(n));
    for (int i = 0; i < n; ++i) {
      // Keys are computed once per row from the trimmed text: numeric texts as numbers, other
      // texts case-folded.
      const QString t = text(keys[k].col, top + i).trimmed();
      Key &v = values[size_t(k)][size_t(i)];
      if (t.isEmpty())
        v.rank = 2;
      else if (IsNumericText(t)) {
        v.rank = 0;
        v.number = TextToFloatOrMissing(t);
      } else {
        v.rank = 1;
        v.text = t.toCaseFolded();
      }
    }
  }
  std::vector<int> perm(static_cast<size_t>(n));
  std::iota(perm.begin(), perm.end(), 0);
  std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
    for (int k = 0; k < keys.size(); ++k) {
      const Key &x = values[size_t(k)][size_t(a)];
      const Key &y = values[size_t(k)][size_t(b)];
      int cmp = 0;
      if (x.rank != y.rank) {
        // Returns before the direction is applied, so empty cells stay last in both directions. A
        // descending key puts texts before numbers.
        if (x.rank == 2 || y.rank == 2) return x.rank < y.rank;  // empties last either way
        cmp = x.rank < y.rank ? -1 : 1;
      } else if (x.rank == 0) {
        cmp = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
      } else if (x.rank == 1) {
        cmp = x.text.compare(y.text);
      }
      // A tie moves on to the next key. Full ties keep their original order because the sort is
      // stable.
      if (cmp != 0) return keys[k].ascending ? cmp < 0 : cmp > 0;
    }
    return false;
  });
  // An unchanged order writes and records nothing.
  bool identity = true;
  for (int i = 0; i < n && identity; ++i) identity = perm[size_t(i)] == i;
  if (identity) return;
  // Covers only the n sorted rows, not the whole rect height.
  const QRect moved(rect.left(), top, rect.width(), n);
  EditScope scope(m_book);
  permuteRowsRaw(moved, perm, false);
  if (m_book)
    if (EditLog *log = m_book->recorder())
      log->add(std::make_unique<FunctionChange>([this, moved, perm] { permuteRowsRaw(moved, perm, true); },
                                                [this, moved, perm] { permuteRowsRaw(moved, perm, false); }));
}

// Each column's non-empty rows are gathered before any setText, so its runs are not walked while
// the column is written. Every cleared cell gets its own cell record, all inside one EditScope.
void Sheet::clearRange(const QRect &r) {
  const QRect rect = Clip(r.normalized());
  EditScope scope(m_book);
  std::vector<int> rows;
  for (int c = rect.left(); c <= rect.right() && c < columnCount(); ++c) {
    const CellColumn *col = m_columns[size_t(c)].get();
    if (!col) continue;
    rows.clear();
    for (int i = col->firstRunAfter(rect.top()); i < col->runCount() && col->run(i).start <= rect.bottom();
         ++i) {
      const CellColumn::Run &run = col->run(i);
      const int last = std::min(rect.bottom(), run.end() - 1);
      for (int row = std::max(rect.top(), run.start); row <= last; ++row)
        if (!run.cells[size_t(row - run.start)].isEmpty()) rows.push_back(row);
    }
    // An empty text on an existing cell passes setText's early returns, so the cell is recorded
    // and cleared.
    for (int row : rows) setText(c, row, QString());
  }
}
