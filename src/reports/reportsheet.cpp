#include "reports/reportsheet.h"

#include <algorithm>

void ReportSheet::setColCount(int n) { m_cols = std::max(0, n); }
void ReportSheet::setRowCount(int n) { m_rows = std::max(0, n); }
void ReportSheet::ensureSize(int cols, int rows) {
  m_cols = std::max(m_cols, cols);
  m_rows = std::max(m_rows, rows);
}

const ReportCell &ReportSheet::cell(int col, int row) const {
  static const ReportCell empty;
  auto it = m_cells.find({row, col});
  return it == m_cells.end() ? empty : it->second;
}

ReportCell &ReportSheet::cellForWrite(int col, int row) {
  ensureSize(col + 1, row + 1);
  return m_cells[{row, col}];
}

void ReportSheet::merge(const QRect &range) {
  unmerge(range);
  if (range.width() > 1 || range.height() > 1) m_merges.append(range);
  ensureSize(range.right() + 1, range.bottom() + 1);
}

void ReportSheet::unmerge(const QRect &range) {
  m_merges.erase(
      std::remove_if(m_merges.begin(), m_merges.end(), [&](const QRect &r) { return r.intersects(range); }),
      m_merges.end());
}

QRect ReportSheet::mergeAt(int col, int row) const {
  for (const QRect &r : m_merges)
    if (r.contains(col, row)) return r;
  return QRect(col, row, 1, 1);
}

void ReportSheet::clear() {
  m_cells.clear();
  m_merges.clear();
  m_widths.clear();
  m_heights.clear();
  m_cols = m_rows = 0;
}

bool ReportSheet::hasPictures() const {
  for (const auto &c : m_cells)
    if (c.second.isPicture) return true;
  return false;
}

namespace {
// Shifts keys at or after `at` by `by` (negative: removes the `-by` keys from `at` on first).
QHash<int, int> ShiftSizes(const QHash<int, int> &in, int at, int by) {
  QHash<int, int> out;
  for (auto it = in.begin(); it != in.end(); ++it) {
    if (it.key() < at)
      out.insert(it.key(), it.value());
    else if (by > 0 || it.key() >= at - by)
      out.insert(it.key() + by, it.value());
  }
  return out;
}
}  // namespace

void ReportSheet::insertRows(int row, int count) {
  if (count <= 0) return;
  std::map<std::pair<int, int>, ReportCell> moved;
  for (auto &c : m_cells)
    moved[{c.first.first >= row ? c.first.first + count : c.first.first, c.first.second}] =
        std::move(c.second);
  m_cells.swap(moved);
  m_heights = ShiftSizes(m_heights, row, count);
  for (QRect &r : m_merges) {
    if (r.top() >= row)
      r.translate(0, count);
    else if (r.bottom() >= row)
      r.setBottom(r.bottom() + count);
  }
  m_rows += count;
}

void ReportSheet::removeRows(int row, int count) {
  count = std::min(count, m_rows - row);
  if (count <= 0) return;
  std::map<std::pair<int, int>, ReportCell> kept;
  for (auto &c : m_cells) {
    const int r = c.first.first;
    if (r >= row && r < row + count) continue;
    kept[{r >= row + count ? r - count : r, c.first.second}] = std::move(c.second);
  }
  m_cells.swap(kept);
  m_heights = ShiftSizes(m_heights, row, -count);
  QVector<QRect> merges;
  for (QRect r : m_merges) {
    const int top = r.top() >= row + count ? r.top() - count : std::min(r.top(), row);
    int bottom = r.bottom() - std::max(0, std::min(r.bottom(), row + count - 1) - std::max(r.top(), row) + 1);
    if (r.top() >= row + count) bottom = r.bottom() - count;
    if (bottom < top) continue;
    r.setTop(top);
    r.setBottom(bottom);
    if (r.width() > 1 || r.height() > 1) merges.append(r);
  }
  m_merges = merges;
  m_rows -= count;
}

void ReportSheet::insertCols(int col, int count) {
  if (count <= 0) return;
  std::map<std::pair<int, int>, ReportCell> moved;
  for (auto &c : m_cells)
    moved[{c.first.first, c.first.second >= col ? c.first.second + count : c.first.second}] =
        std::move(c.second);
  m_cells.swap(moved);
  m_widths = ShiftSizes(m_widths, col, count);
  for (QRect &r : m_merges) {
    if (r.left() >= col)
      r.translate(count, 0);
    else if (r.right() >= col)
      r.setRight(r.right() + count);
  }
  m_cols += count;
}

void ReportSheet::removeCols(int col, int count) {
  count = std::min(count, m_cols - col);
  if (count <= 0) return;
  std::map<std::pair<int, int>, ReportCell> kept;
  for (auto &c : m_cells) {
    const int k = c.first.second;
    if (k >= col && k < col + count) continue;
    kept[{c.first.first, k >= col + count ? k - count : k}] = std::move(c.second);
  }
  m_cells.swap(kept);
  m_widths = ShiftSizes(m_widths, col, -count);
  QVector<QRect> merges;
  for (QRect r : m_merges) {
    const int left = r.left() >= col + count ? r.left() - count : std::min(r.left(), col);
    int right = r.right() - std::max(0, std::min(r.right(), col + count - 1) - std::max(r.left(), col) + 1);
    if (r.left() >= col + count) right = r.right() - count;
    if (right < left) continue;
    r.setLeft(left);
    r.setRight(right);
    if (r.width() > 1 || r.height() > 1) merges.append(r);
  }
  m_merges = merges;
  m_cols -= count;
}
