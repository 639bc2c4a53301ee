#pragma once
#include <cstddef>
#include <vector>

#include "stats/seriesview.h"

// Ways to estimate the within-subgroup sigma.
enum SigmaMethod { smRange = 1, smStdDev = 2, smPooled = 3 };

// Within-subgroup sigma: R-bar / d2x(n) for n = 1 (MR-bar / 1.128) or the range method,
// S-bar / C4(n) for the standard-deviation method, the pooled standard deviation otherwise.
// MissingValue when the chosen centre is missing.
double WithinSigma(int sigmaMethod, int n, double rBar, double sBar, double pooledStdDev);

// Degrees of freedom of a within sigma: those of the chi-square its square follows (pooled:
// sum(n_i - 1)), or for the range and S-bar estimators the effective nu whose chi-based estimate
// has the same variance, nu = 1 / (2 Var(sigma-hat / sigma)):
//   R-bar / d2(n) of k subgroups: k d2(n)^2 / (2 d3(n)^2); S-bar / c4(n): k c4^2 / (2 (1 - c4^2));
//   unequal sizes (inverse-variance weights f_i, h_i of the Burr estimators): sum f_i / 2, sum h_i / 2;
//   MR-bar / d2 of m = k - 1 moving ranges of individuals, neighbours correlated:
//   d2^2 m^2 / (2 (m v + 2 (m - 1) c)) with d2 = 2 / sqrt(pi), v = 2 - 4 / pi the variance of one
//   moving range and c = (4 / pi)(sqrt(3) / 2 + pi / 12 - 1) the covariance of two neighbours.
// MissingValue when there is nothing to count (k too small).
double WithinSigmaFreedom(int sigmaMethod, int n, std::size_t k);
double WithinSigmaFreedom(int sigmaMethod, const std::vector<int> &sizes);

// Sample standard deviation of all values, exactly 0 when they are all equal; MissingValue for
// fewer than two values.
double OverallSigma(SeriesView values);
