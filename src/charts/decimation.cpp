#include "charts/decimation.h"

#include <algorithm>
#include <cmath>

#include "app/vectorstate.h"

void VisibleRange(const double *xs, int from, int to, double x0, double x1, int &first, int &last) {
  first = int(std::lower_bound(xs + from, xs + to, x0) - xs);
  last = int(std::upper_bound(xs + from, xs + to, x1) - xs);
  first = std::max(from, first - 1);
  last = std::min(to, last + 1);
}

std::vector<int> DecimateSortedLine(const double *xs, const double *ys, int from, int to, double x0,
                                    double x1, int columns) {
  ClearVectorUpperState();
  std::vector<int> out;
  int first = from, last = to;
  VisibleRange(xs, from, to, x0, x1, first, last);
  if (first >= last) return out;
  columns = std::max(1, columns);
  // Column of a point; the neighbours outside the range get columns of their own.
  const PixelColumns cols(x0, x1, columns);
  auto columnOf = [&](double x) { return cols.of(x); };
  out.reserve(std::min(last - first, 4 * columns + 4));
  int i = first;
  while (i < last) {
    const long long col = columnOf(xs[i]);
    int lo = i, hi = i, j = i + 1;
    for (; j < last && columnOf(xs[j]) == col; ++j) {
      if (ys[j] < ys[lo]) lo = j;
      if (ys[j] > ys[hi]) hi = j;
    }
    int keep[4] = {i, lo, hi, j - 1};
    std::sort(keep, keep + 4);
    for (int k = 0; k < 4; ++k)
      if (out.empty() || out.back() != keep[k]) out.push_back(keep[k]);
    i = j;
  }
  return out;
}

PixelColumns::PixelColumns(double lo, double hi, int n) : x0(lo), x1(hi), scale(0), columns(std::max(1, n)) {
  scale = x1 > x0 ? columns / (x1 - x0) : 0;
}

int ColumnStart(const double *xs, int from, int to, const PixelColumns &cols) {
  if (to <= from) return from;
  const long long col = cols.of(xs[to - 1]);
  int i = to - 1;
  while (i > from && cols.of(xs[i - 1]) == col) --i;
  return i;
}
