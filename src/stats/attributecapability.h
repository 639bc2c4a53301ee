#pragma once
#include <vector>

#include "app/missingvalue.h"

// Capability of attribute data: the share of defective units (binomial) or the defects per unit
// (Poisson) over all samples, with exact confidence intervals, and the figures quality engineers
// compare across processes (PPM defective and the process Z; DPMO).

// Regularised incomplete beta I_x(a, b) for a, b > 0 to about 1e-13, also for the very large a and b
// of millions of inspected units (continued fraction of up to a million terms).
double IncompleteBetaExact(double a, double b, double x);
// Clopper-Pearson interval of `x` defective out of `n` at `level` (0 < level < 1): the p whose
// binomial tails at x are (1 - level) / 2. 0 and 1 at the ends (x = 0, x = n).
void ExactBinomialInterval(long long x, long long n, double level, double &lower, double &upper);
// Exact interval of the mean count per unit of `c` defects over `units` units: chi-square
// quantiles chi2((1 - level) / 2, 2c) / (2 units) and chi2((1 + level) / 2, 2c + 2) / (2 units).
void ExactPoissonInterval(long long c, double units, double level, double &lower, double &upper);

struct AttributeCapability {
  bool binomial = true;
  double level = 0.95;
  long long defects = 0;  // rejects (binomial) or defects (Poisson) over the samples with a rate
  long long units = 0;    // units inspected over those samples
  // p-bar (a share, 0..1) or u-bar (defects per unit) with its exact interval.
  double rate = MissingValue, lower = MissingValue, upper = MissingValue;
  // Binomial: defective parts per million, and the process Z = Phi^-1(1 - p-bar) (its bounds from
  // the rate's; MissingValue where the rate's bound is 0 or 1).
  double ppm = MissingValue, ppmLower = MissingValue, ppmUpper = MissingValue;
  double z = MissingValue, zLower = MissingValue, zUpper = MissingValue;
  // Poisson: opportunities for a defect per unit as given, and the defects per million
  // opportunities (MissingValue without opportunities).
  double opportunities = MissingValue;
  double dpmo = MissingValue, dpmoLower = MissingValue, dpmoUpper = MissingValue;
  // Per sample, the rate of all samples up to it (MissingValue before the first with units).
  std::vector<double> cumulative;
};

// From the samples' counts and units (a sample of 0 units has no rate and is skipped); false when
// no unit was inspected. `opportunities` <= 0 or MissingValue: none.
bool ComputeAttributeCapability(const std::vector<int> &counts, const std::vector<int> &units, bool binomial,
                                double level, double opportunities, AttributeCapability &out);
