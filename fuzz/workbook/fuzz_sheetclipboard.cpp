/*
 * Tab-separated text from the fuzz bytes is parsed, its first 64 rows and columns are set into a
 * sheet, and the copied rectangle is parsed again; a trap fires unless every row comes back at
 * full width with each cell equal, cells past a short row's end counting as empty.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "workbook/sheet.h"
#include "workbook/sheetclipboard.h"

// Any clipboard text parses; whatever it parses to comes back unchanged through a sheet and the
// text the grid copies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
  const QVector<QStringList> rows = ParseTabText(text);
  const int height = std::min(int(rows.size()), 64);
  int width = 0;
  // Width is the longest kept row, capped at 64.
  for (int r = 0; r < height; ++r) width = std::max(width, int(std::min<qsizetype>(rows[r].size(), 64)));
  if (height == 0 || width == 0) return 0;
  Sheet sheet;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width && c < rows[r].size(); ++c) sheet.setText(c, r, rows[r][c]);
  const QVector<QStringList> again = ParseTabText(CopyTabText(sheet, QRect(0, 0, width, height)));
  if (again.size() != height) __builtin_trap();
  for (int r = 0; r < height; ++r) {
    if (again[r].size() != width) __builtin_trap();
    for (int c = 0; c < width; ++c)
      if (again[r][c] != (c < rows[r].size() ? rows[r][c] : QString())) __builtin_trap();
  }
  return 0;
}
