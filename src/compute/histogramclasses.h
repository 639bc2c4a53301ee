#pragma once
#include <QPointF>
#include <QVector>
#include <vector>

#include "app/missingvalue.h"
#include "stats/seriesview.h"

// Classes of the capability histogram: Sturges' count over the data's spread, laid over a plot
// range that takes in mean +- 4 sigma, the USL/LSL limits and the data.
struct HistogramBin {
  double lower = 0, upper = 0, mid = 0;
  int count = 0;
};

struct HistogramClasses {
  int classCount = 0;  // Sturges: Round(3.32 log10(N) + 1.5), half to even
  double width = MissingValue;
  double bottom = MissingValue, top = MissingValue;  // plot range before binning
  bool widened = false;  // the width was raised to keep the number of bins within MaxBins
  std::vector<HistogramBin> bins;
  int tallest() const;

  // A specification far from the data would otherwise ask for millions of empty bins.
  static constexpr int MaxBins = 1000;
  // The last bin also takes values up to this much above its upper edge.
  static constexpr double LastBinTolerance = 0.5;
};

int SturgesClassCount(long long n);

// values: the data (missing values are skipped); mean and sigma: the overall mean and sample
// standard deviation; lsl, target, usl may be MissingValue. Empty classes when there are fewer
// than two values or they are all equal.
HistogramClasses ComputeHistogramClasses(SeriesView values, double mean, double sigma, double lsl,
                                         double target, double usl);
inline HistogramClasses ComputeHistogramClasses(const std::vector<double> &values, double mean, double sigma,
                                                double lsl, double target, double usl) {
  return ComputeHistogramClasses(SeriesView(values), mean, sigma, lsl, target, usl);
}

// Points of a uniform quadratic B-spline through the control points: from the midpoint of the
// first two to the midpoint of the last two, `steps` points per segment.
QVector<QPointF> QuadraticBSpline(const QVector<QPointF> &control, int steps);
