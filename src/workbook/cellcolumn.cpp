#include "workbook/cellcolumn.h"

#include <algorithm>

CellColumn::~CellColumn() {
  for (Cell &c : m_cells) c.release();
}

CellColumn::CellColumn(CellColumn &&other) noexcept
    : m_cells(std::move(other.m_cells)),
      m_nonEmpty(other.m_nonEmpty),
      m_last(other.m_last),
      m_lastDirty(other.m_lastDirty) {
  other.m_cells.clear();
  other.m_nonEmpty = 0;
  other.m_last = -1;
}

CellColumn &CellColumn::operator=(CellColumn &&other) noexcept {
  if (this != &other) {
    for (Cell &c : m_cells) c.release();
    m_cells = std::move(other.m_cells);
    m_nonEmpty = other.m_nonEmpty;
    m_last = other.m_last;
    m_lastDirty = other.m_lastDirty;
    other.m_cells.clear();
    other.m_nonEmpty = 0;
    other.m_last = -1;
  }
  return *this;
}

Cell &CellColumn::ensure(int row) {
  if (row >= size()) m_cells.resize(size_t(row) + 1);
  return m_cells[size_t(row)];
}

void CellColumn::noteSet(int row, bool wasEmpty, bool nowEmpty) {
  if (wasEmpty == nowEmpty) return;
  if (nowEmpty) {
    --m_nonEmpty;
    if (row == m_last) m_lastDirty = true;
  } else {
    ++m_nonEmpty;
    if (!m_lastDirty && row > m_last) m_last = row;
  }
}

void CellColumn::setText(int row, const char *utf8, int n) {
  if (n <= 0 && row >= size()) return;  // clearing a cell that was never created
  Cell &c = ensure(row);
  const bool was = c.isEmpty();
  c.assign(utf8, n);
  noteSet(row, was, c.isEmpty());
}

void CellColumn::swapCell(int row, Cell &cell) {
  Cell &c = ensure(row);
  const bool was = c.isEmpty();
  std::swap(c, cell);
  noteSet(row, was, c.isEmpty());
}

void CellColumn::insertRows(int row, int count) {
  if (count <= 0 || row >= size()) return;
  m_cells.insert(m_cells.begin() + row, size_t(count), Cell());
  m_lastDirty = true;
}

void CellColumn::removeRows(int row, int count, std::vector<Cell> *removed) {
  const int end = std::min(size(), row + count);
  if (removed) removed->assign(size_t(count), Cell());
  if (row >= end) return;
  for (int r = row; r < end; ++r) {
    Cell &c = m_cells[size_t(r)];
    if (!c.isEmpty()) --m_nonEmpty;
    if (removed)
      (*removed)[size_t(r - row)] = c;
    else
      c.release();
  }
  m_cells.erase(m_cells.begin() + row, m_cells.begin() + end);
  m_lastDirty = true;
}

void CellColumn::insertCells(int row, std::vector<Cell> &cells) {
  if (cells.empty()) return;
  // Trailing empty cells need no storage.
  size_t n = cells.size();
  while (n > 0 && cells[n - 1].isEmpty() && cells[n - 1].style == 0) --n;
  if (row > size()) {
    if (n == 0) {
      cells.clear();
      return;
    }
    m_cells.resize(size_t(row));
  }
  if (row < size()) n = cells.size();  // must keep the shift exact
  m_cells.insert(m_cells.begin() + row, cells.begin(), cells.begin() + long(n));
  for (size_t i = 0; i < n; ++i)
    if (!cells[i].isEmpty()) ++m_nonEmpty;
  cells.clear();
  m_lastDirty = true;
}

void CellColumn::permuteRows(int top, const std::vector<int> &perm) {
  const int n = int(perm.size());
  if (n == 0 || top >= size()) return;
  if (top + n > size()) m_cells.resize(size_t(top + n));
  std::vector<Cell> old(m_cells.begin() + top, m_cells.begin() + top + n);
  for (int i = 0; i < n; ++i) m_cells[size_t(top + i)] = old[size_t(perm[size_t(i)])];
  m_lastDirty = true;
}

int CellColumn::lastNonEmptyRow() const {
  if (m_lastDirty) {
    m_last = -1;
    if (m_nonEmpty > 0)
      for (int r = size() - 1; r >= 0; --r)
        if (!m_cells[size_t(r)].isEmpty()) {
          m_last = r;
          break;
        }
    m_lastDirty = false;
  }
  return m_nonEmpty > 0 ? m_last : -1;
}

size_t CellColumn::memoryBytes() const {
  size_t n = m_cells.capacity() * sizeof(Cell);
  for (const Cell &c : m_cells) n += c.heapBytes();
  return n;
}

void CellColumn::shrink() {
  size_t n = m_cells.size();
  while (n > 0 && m_cells[n - 1].isEmpty() && m_cells[n - 1].style == 0) --n;
  m_cells.resize(n);
  m_cells.shrink_to_fit();
}
