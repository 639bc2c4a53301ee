#include "workbook/sheetclipboard.h"

#include <QStringList>

#include "workbook/cellrules.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

QString CopyTabText(const Sheet &sheet, const QRect &r) {
  const QRect range = r.normalized();
  QString out;
  for (int row = range.top(); row <= range.bottom(); ++row) {
    for (int c = range.left(); c <= range.right(); ++c) {
      if (c > range.left()) out += '\t';
      QString t = sheet.text(c, row);
      if (t.contains('\t') || t.contains('\n') || t.contains('\r') || t.contains('"')) {
        t.replace("\"", "\"\"");
        t = "\"" + t + "\"";
      }
      out += t;
    }
    out += '\n';
  }
  return out;
}

namespace {
QList<QStringList> ParseTabText(const QString &text) {
  QList<QStringList> rows;
  QStringList row;
  QString cell;
  const int n = text.size();
  int i = 0;
  bool cellStart = true;
  while (i < n) {
    const QChar c = text[i];
    if (cellStart && c == '"') {
      // Quoted cell: runs to the closing quote; "" is one quote.
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell += text[i++];
      }
      cellStart = false;
      continue;
    }
    cellStart = false;
    if (c == '\t') {
      row << cell;
      cell.clear();
      cellStart = true;
    } else if (c == '\r' || c == '\n') {
      row << cell;
      cell.clear();
      rows << row;
      row.clear();
      cellStart = true;
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    } else {
      cell += c;
    }
    ++i;
  }
  if (!cellStart || !cell.isEmpty() || !row.isEmpty()) {
    row << cell;
    rows << row;
  }
  return rows;
}
}  // namespace

QRect PasteTabText(Sheet &sheet, int col, int row, const QString &text) {
  const QList<QStringList> rows = ParseTabText(text);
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
