#pragma once

// Student's t distribution and the functions beneath it. They compute in extended precision;
// invalid arguments give MissingValue instead of an error.

// ln Gamma(x) for x > 0 (Lanczos series, g = 5, six terms).
double LogGamma(double x);
// Continued fraction of the incomplete beta function (modified Lentz, at most 100 terms,
// relative tolerance 3e-7); the last approximation when it does not converge.
double BetaFraction(double a, double b, double x);
// Regularised incomplete beta I_x(a, b) with x first mapped from [lower, upper] to [0, 1].
double RegIncompleteBeta(double upper, double lower, double a, double b, double x);
// Probability of |T| > t (two-tailed) or T > |t| (one-tailed) for df >= 1 degrees of freedom.
double StudentTProbability(double df, bool twoTailed, double t);
// Two-tailed critical value: the t with StudentTProbability(df, true, t) = p, for 0 < p <= 1
// (p = 1 gives 0). Found by bracketing and Ridders' method to about 3e-7.
double StudentTCritical(double df, double p);
