#pragma once
#include <vector>

#include "app/missingvalue.h"
#include "stats/chartlimits.h"

// Gauge repeatability and reproducibility by the average-and-range method.
// data[tester][sample][trial]; every tester has the same samples and every sample the same trials.
using GRRData = std::vector<std::vector<std::vector<double>>>;

struct GRRResult {
  bool ok = false;              // false: empty or unbalanced data, or a count beyond the factor tables' reach
  double rBar = MissingValue;   // R__: mean of the testers' average ranges
  double xDiff = MissingValue;  // X_diff: spread of the tester averages
  double rp = MissingValue;     // Rp: spread of the part averages
  double k1 = MissingValue, k2 = MissingValue, k3 = MissingValue;
  double ev = MissingValue, av = MissingValue, rr = MissingValue, pv = MissingValue, tv = MissingValue;
  // Percentages of TV and contributions of the variances; MissingValue when TV is 0.
  double evp = MissingValue, avp = MissingValue, rrp = MissingValue, pvp = MissingValue;
  double evp2 = MissingValue, avp2 = MissingValue, rrp2 = MissingValue, pvp2 = MissingValue;
  int ndc = MissingInt;
  ChartLimits xLimits, rLimits;  // the study's Xbar-R chart, subgroups of one tester's trials
  // Per tester and sample: mean and range of the trials; per tester: averages; per sample: averages.
  // These and the limits are filled even beyond the testers' and samples' tables (ok false).
  std::vector<std::vector<double>> cellMeans, cellRanges;
  std::vector<double> testerMeans, testerRanges, partMeans;
};

// d2 by trials and d2* by testers or samples (1..15; 1 repeats 2); 0 outside.
double GRRd2(int trials);
double GRRd2Star(int count);
// Nearest integer, halves to even.
long long RoundHalfEven(double x);

GRRResult ComputeGRR(const GRRData &data, double coefficient);
