#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

// Points of a polyline with x not decreasing, thinned for a plot `columns` pixels wide showing
// x0 ... x1: per pixel column the first, the lowest, the highest and the last point, in their
// order, so the drawn line covers exactly the pixels all points would. Points left of x0 or right
// of x1 are dropped except the nearest one on each side (the line still runs off the plot edge).
// Returns indices into xs/ys between from and to (exclusive). Costs one pass over the range.
std::vector<int> DecimateSortedLine(const double *xs, const double *ys, int from, int to, double x0,
                                    double x1, int columns);

// The index range [first, last) of points with x0 <= x <= x1 widened by one point on each side
// (xs not decreasing between from and to).
void VisibleRange(const double *xs, int from, int to, double x0, double x1, int &first, int &last);

// Pixel columns of a plot `columns` wide showing x0 ... x1, as DecimateSortedLine counts them:
// -1 left of x0, columns + 1 right of x1.
struct PixelColumns {
  PixelColumns(double x0, double x1, int columns);
  long long of(double x) const {
    if (x < x0) return -1;
    if (x > x1) return columns + 1;
    return std::min<long long>(columns - 1, (long long)std::floor((x - x0) * scale));
  }
  double x0, x1, scale;
  int columns;
};

// The first index of [from, to) whose point lies in the pixel column of point to - 1 (xs not
// decreasing): where a line thinned column by column can be cut so that both parts thin the same.
int ColumnStart(const double *xs, int from, int to, const PixelColumns &cols);
