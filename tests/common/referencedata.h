#pragma once
#include <QFile>
#include <QStringList>
#include <vector>

// Reads one column of a published data set kept under tests/data (first line = header).
// rowFilter, when given, keeps only rows whose column `filterColumn` equals it.
inline std::vector<double> ReadReferenceColumn(const QString &file, const QString &column,
                                               const QString &filterColumn = {},
                                               const QString &rowFilter = {}) {
  std::vector<double> out;
  QFile f(QStringLiteral(VAROMET_TEST_DATA) + "/" + file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
  const QStringList header = QString::fromUtf8(f.readLine()).trimmed().split(',');
  const int col = header.indexOf(column);
  const int filterCol = filterColumn.isEmpty() ? -1 : header.indexOf(filterColumn);
  while (!f.atEnd()) {
    const QStringList cells = QString::fromUtf8(f.readLine()).trimmed().split(',');
    if (col < 0 || col >= cells.size()) continue;
    if (filterCol >= 0 && cells.value(filterCol) != rowFilter) continue;
    out.push_back(cells[col].toDouble());
  }
  return out;
}
