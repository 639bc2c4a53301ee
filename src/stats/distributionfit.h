#pragma once
#include <vector>

#include "app/missingvalue.h"
#include "stats/seriesview.h"

// Fits of non-normal models to one series, each with its Anderson-Darling figure so the user
// can see which model describes the data. Every fit fails cleanly (ok = false) instead of
// returning numbers that do not mean anything.

// How well a fitted model describes the data.
struct FitQuality {
  double a2 = MissingValue;      // Anderson-Darling statistic against the fitted model
  double pValue = MissingValue;  // its p-value (a bound when pBound is not 0)
  int pBound = 0;                // -1: the p-value is below pValue, +1: above it
};

// y = (x^lambda - 1) / lambda, or ln x for lambda = 0; always increasing in x. MissingValue for
// x <= 0 or an invalid x.
double BoxCoxTransform(double x, double lambda);
// Its inverse (MissingValue where it does not exist).
double BoxCoxInverse(double y, double lambda);

struct BoxCoxFit {
  bool ok = false;
  double lambdaMle = MissingValue;  // maximum-likelihood lambda in [-5, 5]
  double lambda = MissingValue;     // the lambda used (the MLE, or rounded to a multiple of 0.5)
  bool rounded = false;
  // The likelihood still rises at an end of the search range: lambdaMle is that end (-5 or 5),
  // the largest likelihood lies beyond it.
  bool atBound = false;
  double mean = MissingValue;  // of the transformed values
  double sd = MissingValue;    // sample standard deviation of the transformed values
  FitQuality quality;          // normality of the transformed values
};
// Needs at least three values, all positive and not all equal.
constexpr double BoxCoxLambdaBound = 5;  // lambda is searched in [-5, 5]
BoxCoxFit FitBoxCox(SeriesView values, bool roundLambda);
// Profile log-likelihood of lambda up to a constant, -(n/2) ln(var(y)) + (lambda - 1) sum ln x
// with the variance taken over n; for the likelihood plot and tests.
double BoxCoxLogLikelihood(SeriesView values, double lambda);

enum class JohnsonFamily { None, SB, SL, SU };
const char *JohnsonFamilyName(JohnsonFamily family);  // "SB", "SL", "SU" or ""

struct JohnsonFit {
  bool ok = false;
  JohnsonFamily family = JohnsonFamily::None;
  double gamma = MissingValue, eta = MissingValue, epsilon = MissingValue, lambda = MissingValue;
  double zChosen = MissingValue;  // the z of the four quantiles the parameters came from
  double mean = MissingValue;     // of the transformed values
  double sd = MissingValue;
  FitQuality quality;  // normality of the transformed values (the selection criterion)
};
// z = gamma + eta * f((x - epsilon) / lambda) with f = ln(u / (1 - u)) (SB), ln u (SL, lambda 1),
// asinh u (SU); MissingValue outside the family's support.
double JohnsonTransform(const JohnsonFit &fit, double x);
// dz/dx (0 outside the support).
double JohnsonDerivative(const JohnsonFit &fit, double x);
// Parameters from the sample quantiles at the normal probabilities of -3z, -z, z, 3z, the family
// chosen from m n / p^2. `sorted` ascending. ok = false when the quantiles cannot give one.
JohnsonFit JohnsonFromQuantiles(const std::vector<double> &sorted, double z);
// The z grid of the selection: 0.25, 0.26, ..., 1.25.
constexpr int JohnsonZSteps = 101;
inline double JohnsonZ(int step) { return 0.25 + 0.01 * step; }
// The quantile-based fit for z on that grid whose transformed values are the most normal
// (smallest Anderson-Darling statistic; the first z on a tie); values outside a candidate's
// support rule it out. Every z of the grid is tried. Needs at least five values.
JohnsonFit FitJohnson(SeriesView values);

// Fitted by maximum likelihood, like the Weibull model: mu the mean of ln x and sigma the root
// mean square deviation of ln x from it (divisor n, not n - 1).
struct LognormalFit {
  bool ok = false;
  double mu = MissingValue;     // mean of ln x
  double sigma = MissingValue;  // maximum-likelihood standard deviation of ln x
  FitQuality quality;
};
LognormalFit FitLognormal(SeriesView values);  // all values positive, not all equal

struct WeibullFit {
  bool ok = false;
  double shape = MissingValue;  // beta, maximum likelihood
  double scale = MissingValue;  // alpha
  FitQuality quality;           // against the fitted Weibull; p from the published table
};
WeibullFit FitWeibull(SeriesView values);  // all values positive, not all equal
double WeibullCdf(const WeibullFit &fit, double x);
double WeibullQuantile(const WeibullFit &fit, double p);

// Anderson-Darling against a normal of the sample's own mean and standard deviation, for values
// already in ascending order; p-value of the small-sample adjusted statistic.
FitQuality NormalFitQualitySorted(const std::vector<double> &sorted);
// Sample quantile of ascending values at probability p (Hazen plotting positions, linear between
// order statistics, held at the ends).
double SortedQuantile(const std::vector<double> &sorted, double p);
