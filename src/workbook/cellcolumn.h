#pragma once
#include <vector>

#include "workbook/cell.h"

// The cells of one sheet column, rows from 0, stored contiguously. Tracks how many cells hold
// text and the last such row, so used counts never scan the sheet.
class CellColumn {
 public:
  CellColumn() = default;
  ~CellColumn();
  CellColumn(CellColumn &&other) noexcept;
  CellColumn &operator=(CellColumn &&other) noexcept;
  CellColumn(const CellColumn &) = delete;
  CellColumn &operator=(const CellColumn &) = delete;

  int size() const { return int(m_cells.size()); }
  const Cell *at(int row) const { return row >= 0 && row < size() ? &m_cells[size_t(row)] : nullptr; }
  bool isEmptyAt(int row) const {
    const Cell *c = at(row);
    return !c || c->isEmpty();
  }
  uint16_t styleAt(int row) const {
    const Cell *c = at(row);
    return c ? c->style : 0;
  }

  // Grows the column so `row` exists; returns the cell.
  Cell &ensure(int row);
  void reserve(int rows) { m_cells.reserve(size_t(rows)); }
  void shrink();
  // Creates `rows` empty cells at once (loaders); trailing empty cells go again with shrink().
  void presize(int rows) {
    if (rows > size()) m_cells.resize(size_t(rows));
  }

  void setText(int row, const char *utf8, int n);
  void setStyle(int row, uint16_t style) { ensure(row).style = style; }
  // Exchanges the whole cell (text and style) with `cell`; used by undo records.
  void swapCell(int row, Cell &cell);

  void insertRows(int row, int count);
  // Moves the removed cells into `removed` (ownership passes), or frees them when null.
  void removeRows(int row, int count, std::vector<Cell> *removed);
  // Puts cells back at `row` (ownership passes to the column).
  void insertCells(int row, std::vector<Cell> &cells);
  // Reorders rows [top, top + perm.size()): new row top+i takes old row top+perm[i].
  void permuteRows(int top, const std::vector<int> &perm);

  int nonEmptyCount() const { return m_nonEmpty; }
  int lastNonEmptyRow() const;  // -1 when none
  size_t memoryBytes() const;

 private:
  void noteSet(int row, bool wasEmpty, bool nowEmpty);

  std::vector<Cell> m_cells;
  int m_nonEmpty = 0;
  mutable int m_last = -1;
  mutable bool m_lastDirty = false;
};
