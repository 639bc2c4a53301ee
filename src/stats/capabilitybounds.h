#pragma once
#include "stats/capability.h"

// Two-sided confidence bounds of one index; both MissingValue when they cannot be computed.
struct IndexBounds {
  double lower = MissingValue;
  double upper = MissingValue;
};

// Bounds of the four indices of one set at the same confidence level.
struct CapabilityBounds {
  double level = 0.95;
  IndexBounds cp, cpk;
};

// Quantile of the standard normal distribution for 0 < p < 1 (rational start, refined by Halley
// steps on erfc to full double precision); MissingValue outside (0, 1).
double NormalQuantile(double p);
// Regularised lower incomplete gamma function P(a, x) to about 1e-14.
double RegularizedGammaP(double a, double x);
// Quantile of the chi-square distribution with df > 0 degrees of freedom for 0 < p < 1.
double ChiSquareQuantile(double p, double df);

// Cp (or Pp) bounds from the chi-square distribution with N - 1 degrees of freedom:
// Cp * sqrt(chi2(a/2, N-1) / (N-1)) and Cp * sqrt(chi2(1-a/2, N-1) / (N-1)).
IndexBounds CpBounds(double cp, long long count, double level);
// The same with the degrees of freedom of the sigma behind Cp (any df > 0, not only whole ones).
IndexBounds CpBoundsWithFreedom(double cp, double freedom, double level);
// Cpk (or Ppk) bounds by Bissell's normal approximation:
// Cpk -/+ z(1-a/2) * sqrt(1 / (9 N) + Cpk^2 / (2 (N - 1))).
IndexBounds CpkBounds(double cpk, long long count, double level);
// Every bound of a set of indices from `count` values; nothing for fewer than two values or a
// level outside (0, 1). `sigmaFreedom` (when valid) replaces N - 1 for the Cp bounds: the degrees
// of freedom of a within sigma that did not come from the N values' own standard deviation.
CapabilityBounds BoundsOfSet(const CapabilitySet &set, long long count, double level,
                             double sigmaFreedom = MissingValue);
// A level typed as a percentage (95) or a fraction (0.95) as a fraction; MissingValue when it
// is not strictly between 0 and 100 %.
double ConfidenceLevelFraction(double typed);
