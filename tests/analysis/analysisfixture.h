#pragma once
#include <QFile>
#include <QStringList>
#include <cmath>
#include <vector>

#include "../common/englishtexts.h"
#include "../common/referencedata.h"
#include "app/missingvalue.h"

inline std::vector<double> PistonRingsPhase1() {
  return ReadReferenceColumn("qcc-pistonrings.csv", "diameter", "trial", "TRUE");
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
