#include "workbook/cellcolumn.h"

#include <algorithm>

namespace {
// A write this close after a run's end extends the run (a few empty cells are cheaper than a new
// run and keep lookups on one block); further away it starts a run of its own.
constexpr int JoinGap = 16;
// A write just before a run is put in front of it only while the run is short, so that filling a
// column from the bottom up does not move a long block for every cell.
constexpr size_t PrependLimit = 256;

bool IsBlank(const Cell &c) { return c.isEmpty() && c.style == 0; }
}  // namespace

// Only heap blocks are freed: the cells themselves go with their runs, unwritten.
void CellColumn::releaseAll() {
  for (Run &r : m_runs)
    for (const Cell &c : r.cells)
      if (c.onHeap()) std::free(c.heap());
}

CellColumn::~CellColumn() { releaseAll(); }

CellColumn::CellColumn(CellColumn &&other) noexcept
    : m_runs(std::move(other.m_runs)),
      m_nonEmpty(other.m_nonEmpty),
      m_last(other.m_last),
      m_lastDirty(other.m_lastDirty) {
  other.m_runs.clear();
  other.m_nonEmpty = 0;
  other.m_last = -1;
  other.m_lastDirty = false;
}

CellColumn &CellColumn::operator=(CellColumn &&other) noexcept {
  if (this != &other) {
    releaseAll();
    m_runs = std::move(other.m_runs);
    m_nonEmpty = other.m_nonEmpty;
    m_last = other.m_last;
    m_lastDirty = other.m_lastDirty;
    other.m_runs.clear();
    other.m_nonEmpty = 0;
    other.m_last = -1;
    other.m_lastDirty = false;
  }
  return *this;
}

int CellColumn::runAt(int row) const {
  const size_t n = m_runs.size();
  if (n == 0 || row < 0) return -1;
  // Dense columns are one run: answer those without a search.
  const Run &first = m_runs.front();
  if (row < first.end()) return row >= first.start ? 0 : -1;
  const Run &last = m_runs.back();
  if (row >= last.start) return row < last.end() ? int(n - 1) : -1;
  // Last run starting at or before `row`.
  size_t lo = 1, hi = n - 1;  // answer in [lo - 1, hi - 1]
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (m_runs[mid].start <= row)
      lo = mid + 1;
    else
      hi = mid;
  }
  const Run &r = m_runs[lo - 1];
  return row < r.end() ? int(lo - 1) : -1;
}

const Cell *CellColumn::atOtherRun(int row) const {
  const int i = runAt(row);
  return i >= 0 ? &m_runs[size_t(i)].cells[size_t(row - m_runs[size_t(i)].start)] : nullptr;
}

int CellColumn::firstRunAfter(int row) const {
  const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                   [](int r, const Run &run) { return r < run.end(); });
  return int(it - m_runs.begin());
}

size_t CellColumn::storedCells() const {
  size_t n = 0;
  for (const Run &r : m_runs) n += r.cells.size();
  return n;
}

void CellColumn::mergeWithNext(size_t i) {
  Run &a = m_runs[i];
  Run &b = m_runs[i + 1];
  a.cells.resize(size_t(b.start - a.start));
  a.cells.insert(a.cells.end(), b.cells.begin(), b.cells.end());  // the cells change owner
  m_runs.erase(m_runs.begin() + long(i) + 1);
}

Cell &CellColumn::ensure(int row) {
  // Loaders and typing go down a column: the cell is in, or just after, the last run.
  if (!m_runs.empty()) {
    Run &last = m_runs.back();
    const size_t k = size_t(unsigned(row - last.start));
    if (k < last.cells.size()) return last.cells[k];
    if (k == last.cells.size() && k > 0) return last.cells.emplace_back();
  }
  // First run starting after `row`.
  size_t i;
  if (m_runs.empty() || row >= m_runs.back().start)
    i = m_runs.size();
  else
    i = size_t(std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                [](int r, const Run &run) { return r < run.start; }) -
               m_runs.begin());
  if (i > 0) {
    Run &p = m_runs[i - 1];
    if (row < p.end()) return p.cells[size_t(row - p.start)];
    if (p.cells.empty()) {  // a reserved run not used yet
      p.start = row;
      p.cells.emplace_back();
      return p.cells.back();
    }
    if (row - p.end() <= JoinGap) {
      p.cells.resize(size_t(row + 1 - p.start));
      if (i < m_runs.size() && m_runs[i].start - p.end() <= JoinGap) mergeWithNext(i - 1);
      Run &q = m_runs[i - 1];
      return q.cells[size_t(row - q.start)];
    }
  }
  if (i < m_runs.size()) {
    Run &q = m_runs[i];
    if (q.start - row <= JoinGap && q.cells.size() <= PrependLimit) {
      q.cells.insert(q.cells.begin(), size_t(q.start - row), Cell());
      q.start = row;
      return q.cells.front();
    }
  }
  Run fresh;
  fresh.start = row;
  fresh.cells.emplace_back();
  return m_runs.insert(m_runs.begin() + long(i), std::move(fresh))->cells.front();
}

void CellColumn::reserve(int rows) {
  if (rows <= 0) return;
  if (m_runs.empty()) m_runs.emplace_back();
  if (m_runs.size() == 1 && m_runs.front().start == 0) m_runs.front().cells.reserve(size_t(rows));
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
  if (row < 0) return;
  if (n <= 0 && runAt(row) < 0) return;  // clearing a cell that was never created
  Cell &c = ensure(row);
  const bool was = c.isEmpty();
  c.assign(utf8, n);
  noteSet(row, was, c.isEmpty());
}

Cell &CellColumn::loadTextAnywhere(int row, const char *utf8, int n) {
  Cell &c = ensure(row);
  const bool was = c.isEmpty();
  c.assign(utf8, n);
  noteSet(row, was, c.isEmpty());
  return c;
}

void CellColumn::loadCellAnywhere(int row, const Cell &cell) {
  Cell &c = ensure(row);
  const bool was = c.isEmpty();
  c.release();
  c = cell;
  noteSet(row, was, c.isEmpty());
}

void CellColumn::swapCell(int row, Cell &cell) {
  if (row < 0) return;
  if (IsBlank(cell) && runAt(row) < 0) return;  // both sides blank
  Cell &c = ensure(row);
  const bool was = c.isEmpty();
  std::swap(c, cell);
  noteSet(row, was, c.isEmpty());
}

void CellColumn::insertRows(int row, int count) {
  if (count <= 0 || row < 0) return;
  size_t i = size_t(firstRunAfter(row));
  if (i >= m_runs.size()) return;
  if (m_runs[i].start < row) {  // the rows open inside run i
    Run &r = m_runs[i];
    const size_t at = size_t(row - r.start);
    if (count <= JoinGap) {
      r.cells.insert(r.cells.begin() + long(at), size_t(count), Cell());
    } else {
      Run tail;
      tail.start = row;
      tail.cells.assign(r.cells.begin() + long(at), r.cells.end());
      r.cells.resize(at);
      m_runs.insert(m_runs.begin() + long(i) + 1, std::move(tail));
    }
    ++i;
  }
  for (; i < m_runs.size(); ++i) m_runs[i].start += count;
  m_lastDirty = true;
}

void CellColumn::removeRows(int row, int count, CellColumn *removed) {
  if (removed) *removed = CellColumn();
  if (count <= 0 || row < 0) return;
  const long long endRow = (long long)row + count;
  bool dropped = false;
  size_t i = size_t(firstRunAfter(row));
  for (; i < m_runs.size() && m_runs[i].start < endRow; ++i) {
    Run &r = m_runs[i];
    const int a = std::max(r.start, row);
    const int b = int(std::min<long long>(r.end(), endRow));
    const bool whole = a == r.start && b == r.end();
    int held = 0;
    for (int k = a; k < b; ++k) {
      Cell &c = r.cells[size_t(k - r.start)];
      if (!c.isEmpty()) ++held;
      if (!removed) c.release();
    }
    m_nonEmpty -= held;
    if (removed) {
      removed->m_nonEmpty += held;
      Run out;
      out.start = a - row;
      if (whole)
        out.cells = std::move(r.cells);
      else
        out.cells.assign(r.cells.begin() + (a - r.start), r.cells.begin() + (b - r.start));
      removed->m_runs.push_back(std::move(out));
    }
    if (whole) {
      r.cells.clear();
      r.start = -1;
      dropped = true;
    } else if (a == r.start) {
      r.cells.erase(r.cells.begin(), r.cells.begin() + (b - r.start));
      r.start = row;  // its first kept row was endRow
      ++i;
      break;
    } else {
      // Cells after the block (if any) close up to `a`, which is where they belong.
      r.cells.erase(r.cells.begin() + (a - r.start), r.cells.begin() + (b - r.start));
      if (b < endRow) continue;
      ++i;
      break;
    }
  }
  for (; i < m_runs.size(); ++i)
    if (m_runs[i].start >= endRow) m_runs[i].start -= count;
  if (dropped)
    m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(), [](const Run &r) { return r.start < 0; }),
                 m_runs.end());
  if (removed) removed->m_lastDirty = true;
  m_lastDirty = true;
}

void CellColumn::insertCells(int row, int count, CellColumn &cells) {
  if (row < 0 || count <= 0) {
    cells = CellColumn();
    return;
  }
  insertRows(row, count);
  for (Run &src : cells.m_runs) {
    if (src.cells.empty()) continue;
    const int start = row + src.start;
    const size_t i = size_t(firstRunAfter(start));
    const bool free = (i >= m_runs.size() || m_runs[i].start >= start + int(src.cells.size()));
    if (free) {
      // The opened rows have no storage: the run goes in as a whole.
      src.start = start;
      for (const Cell &c : src.cells) m_nonEmpty += c.isEmpty() ? 0 : 1;
      m_runs.insert(m_runs.begin() + long(i), std::move(src));
      if (i + 1 < m_runs.size() && m_runs[i + 1].start == m_runs[i].end()) mergeWithNext(i);
      if (i > 0 && m_runs[i - 1].end() == m_runs[i].start) mergeWithNext(i - 1);
      continue;
    }
    for (size_t k = 0; k < src.cells.size(); ++k) {
      Cell &c = src.cells[k];
      if (IsBlank(c)) continue;
      Cell &d = ensure(start + int(k));
      d.release();
      d = c;
      if (!c.isEmpty()) ++m_nonEmpty;
    }
  }
  cells.m_runs.clear();
  cells.m_nonEmpty = 0;
  cells.m_last = -1;
  cells.m_lastDirty = false;
  m_lastDirty = true;
}

void CellColumn::permuteRows(int top, const std::vector<int> &perm) {
  const int n = int(perm.size());
  if (n == 0 || top < 0 || top >= size()) return;
  // Take the cells of the range out (their storage stays, blank), then put them at their new rows.
  std::vector<Cell> old(static_cast<size_t>(n));
  for (size_t i = size_t(firstRunAfter(top)); i < m_runs.size() && m_runs[i].start < top + n; ++i) {
    Run &r = m_runs[i];
    const int a = std::max(r.start, top), b = std::min(r.end(), top + n);
    for (int k = a; k < b; ++k) {
      Cell &c = r.cells[size_t(k - r.start)];
      old[size_t(k - top)] = c;
      c = Cell();
    }
  }
  for (int i = 0; i < n; ++i) {
    const Cell &c = old[size_t(perm[size_t(i)])];
    if (!IsBlank(c)) ensure(top + i) = c;
  }
  m_lastDirty = true;
}

int CellColumn::lastNonEmptyRow() const {
  if (m_lastDirty) {
    m_last = -1;
    for (auto r = m_runs.rbegin(); m_nonEmpty > 0 && r != m_runs.rend() && m_last < 0; ++r)
      for (int k = int(r->cells.size()) - 1; k >= 0; --k)
        if (!r->cells[size_t(k)].isEmpty()) {
          m_last = r->start + k;
          break;
        }
    m_lastDirty = false;
  }
  return m_nonEmpty > 0 ? m_last : -1;
}

size_t CellColumn::memoryBytes() const {
  size_t n = m_runs.capacity() * sizeof(Run);
  for (const Run &r : m_runs) {
    n += r.cells.capacity() * sizeof(Cell);
    for (const Cell &c : r.cells) n += c.heapBytes();
  }
  return n;
}

void CellColumn::shrink() {
  for (Run &r : m_runs) {
    size_t end = r.cells.size();
    while (end > 0 && IsBlank(r.cells[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && IsBlank(r.cells[begin])) ++begin;
    if (begin > 0) r.cells.erase(r.cells.begin(), r.cells.begin() + long(begin));
    r.cells.resize(end - begin);
    r.start += int(begin);
    r.cells.shrink_to_fit();
  }
  m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(), [](const Run &r) { return r.cells.empty(); }),
               m_runs.end());
  m_runs.shrink_to_fit();
}
