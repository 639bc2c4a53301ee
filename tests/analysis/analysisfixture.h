#pragma once
#include <QFile>
#include <QStringList>
#include <cmath>
#include <vector>

#include "app/language.h"
#include "app/missingvalue.h"

// Published data sets kept under tests/data (first line = header); rowFilter keeps the rows whose
// column `filterColumn` equals it.
inline std::vector<double> ReadDataColumn(const QString &file, const QString &column,
                                          const QString &filterColumn = {}, const QString &rowFilter = {}) {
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

inline std::vector<double> PistonRingsPhase1() {
  return ReadDataColumn("qcc-pistonrings.csv", "diameter", "trial", "TRUE");
}

// Plain textbook arithmetic, kept apart from the statistics engine so tests have an independent
// reference: grand mean of subgroup means and mean range of the given subgroups.
struct PlainXbarR {
  double xbarbar = 0, rbar = 0;
};
inline PlainXbarR PlainXbarROf(const std::vector<std::vector<double>> &groups) {
  PlainXbarR r;
  for (const auto &g : groups) {
    double sum = 0, lo = g[0], hi = g[0];
    for (double v : g) {
      sum += v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    r.xbarbar += sum / g.size();
    r.rbar += hi - lo;
  }
  r.xbarbar /= groups.size();
  r.rbar /= groups.size();
  return r;
}

inline std::vector<std::vector<double>> Split(const std::vector<double> &v, int n) {
  std::vector<std::vector<double>> out;
  for (size_t i = 0; i + n <= v.size(); i += n) out.emplace_back(v.begin() + i, v.begin() + i + n);
  return out;
}

// English texts for the duration of a test.
struct EnglishTexts {
  EnglishTexts() { LoadLanguageStrings(QStringLiteral(VAROMET_SOURCE_DIR "/resources/English.lng")); }
  ~EnglishTexts() { ClearLanguageStrings(); }
};
