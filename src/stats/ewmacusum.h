#pragma once
#include <QString>
#include <vector>

#include "app/missingvalue.h"

// Time-weighted control charts (EWMA, CUSUM, moving average) on a series of points (individual values or
// subgroup means). `centre` is the in-control mean, `sigma` the standard deviation of one point (sigma within
// divided by the square root of the subgroup size). MissingValue points are skipped: they keep
// the chart statistic of the point before and get MissingValue results.

struct EwmaSettings {
  double lambda = 0.2;     // weight of the newest point, 0 < lambda <= 1
  double width = 3.0;      // L: limits at L sigma of the statistic
  bool fastStart = false;  // fast initial response: narrowed limits that widen over the first points
};

struct EwmaResult {
  std::vector<double> z;             // the EWMA statistic per point
  std::vector<double> upper, lower;  // limits per point (exact, widening towards the steady state)
  double steadyUpper = MissingValue, steadyLower = MissingValue;
  std::vector<int> signal;  // per point: 1 above UCL, -1 below LCL, 0 inside
};

struct CusumSettings {
  double k = 0.5;          // reference value in sigma units
  double h = 5.0;          // decision interval in sigma units
  bool fastStart = false;  // fast initial response: both sums start at h / 2
};

struct CusumResult {
  std::vector<double> upperSum, lowerSum;  // C+ and C- per point (in data units, both >= 0)
  std::vector<int> upperRun, lowerRun;     // N+ and N-: consecutive points with a positive sum
  double decision = MissingValue;          // H = h sigma
  double reference = MissingValue;         // K = k sigma
  std::vector<int> signal;                 // 1: C+ > H, -1: C- > H, 0 both inside
};

// Empty text when the settings are usable, else the language key of the complaint.
QString EwmaSettingsProblem(const EwmaSettings &s);
QString CusumSettingsProblem(const CusumSettings &s);

// z(i) = lambda x(i) + (1 - lambda) z(i-1), z(0) = centre; limits
// centre -/+ L sigma sqrt(lambda / (2 - lambda) (1 - (1 - lambda)^(2i))). With the fast start the
// half-widths are multiplied by 1 - (1 - f)^(1 + a (i - 1)), f = 0.5, a = (-2 / ln(1 - f) - 1) / 19
// (the factor reaches 1 - e^-2 at the 20th point).
EwmaResult ComputeEwma(const std::vector<double> &points, double centre, double sigma, const EwmaSettings &s);
// Tabular CUSUM: C+(i) = max(0, x(i) - (centre + K) + C+(i-1)), C-(i) = max(0, (centre - K) - x(i) +
// C-(i-1)), both starting at 0 (or H / 2 with the fast start).
CusumResult ComputeCusum(const std::vector<double> &points, double centre, double sigma,
                         const CusumSettings &s);

struct MovingAverageResult {
  std::vector<double> average;       // M per point
  std::vector<double> upper, lower;  // limits per point, wider while fewer than w points are averaged
  std::vector<int> signal;           // per point: 1 above UCL, -1 below LCL, 0 inside
};

// Moving average of span w: M(i) the mean of the last m = min(t, w) points, t the count of points
// up to i; limits centre -/+ 3 sigma / sqrt(m). Empty results for w below 1.
MovingAverageResult ComputeMovingAverage(const std::vector<double> &points, double centre, double sigma,
                                         int span);
