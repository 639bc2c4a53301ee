#include "workbook/sheetclipboard.h"

#include <algorithm>

#include "workbook/cellrules.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
QString QuoteCell(const QString &cell) {
  bool quote = cell.startsWith('"');
  for (const QChar ch : cell)
    if (ch == '\t' || ch == '\n' || ch == '\r') {
      quote = true;
      break;
    }
  if (!quote) return cell;
  QString out;
  out.reserve(cell.size() + 2);
  out += '"';
  for (const QChar ch : cell) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}
}  // namespace

QString CopyTabText(const Sheet &sheet, const QRect &range) {
  const QRect r = range.normalized();
  QString out;
  for (int row = r.top(); row <= r.bottom(); ++row) {
    for (int col = r.left(); col <= r.right(); ++col) {
      if (col > r.left()) out += '\t';
      out += QuoteCell(sheet.text(col, row));
    }
    out += QStringLiteral("\r\n");
  }
  return out;
}

QVector<QStringList> ParseTabText(const QString &text) {
  QVector<QStringList> rows;
  QStringList row;
  QString cell;
  const int n = text.size();
  int i = 0;
  bool rowOpen = false;  // something (even an empty cell) has been read since the last line end
  auto endRow = [&] {
    row.append(cell);
    cell.clear();
    rows.append(row);
    row.clear();
    rowOpen = false;
  };
  while (i < n) {
    const QChar ch = text[i];
    if (ch == '"' && cell.isEmpty()) {
      // A quoted cell runs to the quote that is followed by a separator or the end; a quote
      // anywhere else leaves the text as it is (plain cells may hold quotes).
      int j = i + 1;
      QString quoted;
      bool closed = false;
      while (j < n) {
        if (text[j] == '"') {
          if (j + 1 < n && text[j + 1] == '"') {
            quoted += '"';
            j += 2;
            continue;
          }
          closed = j + 1 == n || text[j + 1] == '\t' || text[j + 1] == '\n' || text[j + 1] == '\r';
          break;
        }
        quoted += text[j++];
      }
      if (closed) {
        cell = quoted;
        i = j + 1;
        rowOpen = true;
        continue;
      }
    }
    if (ch == '\t') {
      row.append(cell);
      cell.clear();
      rowOpen = true;
    } else if (ch == '\r' || ch == '\n') {
      endRow();
      if (ch == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    } else {
      cell += ch;
      rowOpen = true;
    }
    ++i;
  }
  if (rowOpen || !cell.isEmpty() || !row.isEmpty()) endRow();
  return rows;
}

QRect PasteTabText(Sheet &sheet, int col, int row, const QString &text) {
  const QVector<QStringList> rows = ParseTabText(text);
  if (rows.isEmpty()) return QRect();
  EditScope scope(sheet.book());
  int width = 0;
  for (int r = 0; r < rows.size() && row + r < Sheet::MaxRows; ++r) {
    const QStringList &cells = rows[r];
    width = std::max(width, int(cells.size()));
    for (int c = 0; c < cells.size() && col + c < Sheet::MaxCols; ++c)
      PutCellValue(sheet, col + c, row + r, cells[c]);
  }
  return QRect(col, row, width, int(rows.size()));
}
