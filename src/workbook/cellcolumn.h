#pragma once
#include <cstring>
#include <vector>

#include "workbook/cell.h"

// The cells of one sheet column, rows from 0. Cells are stored in runs of consecutive rows, so a
// column of dense data is one contiguous block and the empty stretch before a far cell costs
// nothing. Tracks how many cells hold text and the last such row, so used counts never scan the
// sheet.
class CellColumn {
 public:
  // Consecutive rows [start, start + cells.size()); runs are sorted and never overlap.
  struct Run {
    int start = 0;
    std::vector<Cell> cells;
    int end() const { return start + int(cells.size()); }
  };

  CellColumn() = default;
  ~CellColumn();
  CellColumn(CellColumn &&other) noexcept;
  CellColumn &operator=(CellColumn &&other) noexcept;
  CellColumn(const CellColumn &) = delete;
  CellColumn &operator=(const CellColumn &) = delete;

  // One past the last row with storage (0 when none); rows below it need not have storage.
  int size() const { return m_runs.empty() ? 0 : m_runs.back().end(); }
  const Cell *at(int row) const {
    // Dense columns are one run from the top: answered here without a search.
    if (!m_runs.empty()) {
      const Run &first = m_runs.front();
      const size_t k = size_t(unsigned(row - first.start));
      if (k < first.cells.size()) return &first.cells[k];
    }
    return atOtherRun(row);
  }
  bool isEmptyAt(int row) const {
    const Cell *c = at(row);
    return !c || c->isEmpty();
  }
  uint16_t styleAt(int row) const {
    const Cell *c = at(row);
    return c ? c->style : 0;
  }

  // The stored runs, in row order, for loops that follow the data rather than the row range.
  int runCount() const { return int(m_runs.size()); }
  const Run &run(int i) const { return m_runs[size_t(i)]; }
  // Index of the first run that ends after `row` (runCount() when none).
  int firstRunAfter(int row) const;
  // Cells with storage (held or empty ones inside a run).
  size_t storedCells() const;

  // Gives `row` storage; returns the cell.
  Cell &ensure(int row);
  // Room for `rows` cells from row 0 without regrowing (loaders with a known row count).
  void reserve(int rows);
  void shrink();
  void presize(int rows) { reserve(rows); }

  void setText(int row, const char *utf8, int n);
  // The same for loaders, with n > 0: returns the cell written. Rows written in order into
  // reserved storage take the inline path.
  Cell &loadText(int row, const char *utf8, int n) {
    if (n <= Cell::InlineMax && !m_runs.empty()) {
      std::vector<Cell> &cells = m_runs.back().cells;
      if (row == m_runs.back().end() && !cells.empty() && cells.size() < cells.capacity()) {
        Cell &c = cells.emplace_back();
        std::memcpy(c.inl, utf8, size_t(n));
        c.len = uint8_t(n);
        ++m_nonEmpty;
        if (!m_lastDirty && row > m_last) m_last = row;
        return c;
      }
    }
    return loadTextAnywhere(row, utf8, n);
  }
  // The same with the cell built already (inline text, style).
  void loadCell(int row, const Cell &cell) {
    if (!m_runs.empty()) {
      std::vector<Cell> &cells = m_runs.back().cells;
      if (row == m_runs.back().end() && !cells.empty() && cells.size() < cells.capacity()) {
        cells.push_back(cell);
        ++m_nonEmpty;
        if (!m_lastDirty && row > m_last) m_last = row;
        return;
      }
    }
    loadCellAnywhere(row, cell);
  }
  void setStyle(int row, uint16_t style) { ensure(row).style = style; }
  // Exchanges the whole cell (text and style) with `cell`; used by undo records.
  void swapCell(int row, Cell &cell);

  void insertRows(int row, int count);
  // Moves the cells of rows [row, row + count) into `removed` (rows from 0 there; ownership
  // passes), or frees them when null.
  void removeRows(int row, int count, CellColumn *removed);
  // Inserts `count` rows at `row` and puts `cells` (rows from 0) into them; ownership passes.
  void insertCells(int row, int count, CellColumn &cells);
  // Reorders rows [top, top + perm.size()): new row top+i takes old row top+perm[i].
  void permuteRows(int top, const std::vector<int> &perm);

  int nonEmptyCount() const { return m_nonEmpty; }
  int lastNonEmptyRow() const;  // -1 when none
  size_t memoryBytes() const;

 private:
  int runAt(int row) const;  // index of the run holding `row`, -1 when none
  const Cell *atOtherRun(int row) const;
  void noteSet(int row, bool wasEmpty, bool nowEmpty);
  void mergeWithNext(size_t i);
  void releaseAll();
  Cell &loadTextAnywhere(int row, const char *utf8, int n);
  void loadCellAnywhere(int row, const Cell &cell);

  std::vector<Run> m_runs;
  int m_nonEmpty = 0;
  mutable int m_last = -1;
  mutable bool m_lastDirty = false;
};
