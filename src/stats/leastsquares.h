#pragma once
#include <vector>

#include "app/missingvalue.h"

// Straight-line least-squares fit y = intercept + slope * x.
struct LeastSquaresResult {
  bool ok = false;  // false: fewer than three points, or no spread in x or y
  double slope = MissingValue;
  double intercept = MissingValue;
  // With statistics:
  double ssr = MissingValue;  // regression sum of squares
  double sse = MissingValue;  // residual sum of squares
  double rSquared = MissingValue;
  int df = 0;                           // n - 2
  double standardError = MissingValue;  // of the estimate
  double f = MissingValue;              // the largest double for a perfect fit
  double slopeError = MissingValue;
  double interceptError = MissingValue;
};

// Fits the first n pairs (n >= 3, both series with spread).
LeastSquaresResult LeastSquaresLine(const std::vector<double> &x, const std::vector<double> &y, int n,
                                    bool withStatistics);
// R^2 of the pairs; MissingValue when the lengths differ or no line can be fitted.
double SquaredCorrelation(const std::vector<double> &x, const std::vector<double> &y);
