#pragma once
#include "stats/seriesview.h"

// Ways to estimate the within-subgroup sigma.
enum SigmaMethod { smRange = 1, smStdDev = 2, smPooled = 3 };

// Within-subgroup sigma: R-bar / d2x(n) for n = 1 (MR-bar / 1.128) or the range method,
// S-bar / C4(n) for the standard-deviation method, the pooled standard deviation otherwise.
// MissingValue when the chosen centre is missing.
double WithinSigma(int sigmaMethod, int n, double rBar, double sBar, double pooledStdDev);

// Sample standard deviation of all values, exactly 0 when they are all equal; MissingValue for
// fewer than two values.
double OverallSigma(SeriesView values);
