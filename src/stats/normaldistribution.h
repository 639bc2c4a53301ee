#pragma once

// Complementary error function by the fixed Chebyshev-fitted formula (fractional error below
// 1.2e-7 everywhere).
double ErfcApprox(double x);
// Standard normal cumulative distribution, 1 - ErfcApprox(x / sqrt 2) / 2.
double NormalCdf(double x);
// Normal density (cumulative = false) or cumulative probability at x for the given sigma and
// mean; MissingValue when sigma is not positive.
double NormalDensityOrCdf(bool cumulative, double sigma, double mean, double x);
// Complementary error function through the regularised incomplete gamma function
// (Q(1/2, x^2) for x >= 0, 1 + P(1/2, x^2) below), relative accuracy about 3e-7.
double ErfcByGamma(double x);
// Standard normal cumulative distribution to full double precision.
double StandardNormalCdf(double z);
