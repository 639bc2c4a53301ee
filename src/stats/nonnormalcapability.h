#pragma once
#include <vector>

#include "app/missingvalue.h"
#include "stats/capability.h"
#include "stats/distributionfit.h"
#include "stats/ppm.h"
#include "stats/seriesview.h"

// How the capability indices are formed.
//  Normal    - the usual indices (mean and sigma of the data).
//  BoxCox    - data and limits Box-Cox transformed, the usual indices on the transformed scale.
//  Johnson   - data and limits Johnson transformed, the usual indices on the transformed scale.
//  Lognormal, Weibull - percentile method on a fitted model: Pp = (USL - LSL) / (X99.865 - X0.135),
//              Ppu = (USL - X50) / (X99.865 - X50), Ppl = (X50 - LSL) / (X50 - X0.135).
enum class CapabilityMethod { Normal, BoxCox, Johnson, Lognormal, Weibull };

// "normal", "boxcox", "johnson", "lognormal", "weibull".
const char *CapabilityMethodName(CapabilityMethod method);
bool CapabilityMethodFromName(const char *name, CapabilityMethod &method);

struct NonNormalCapability {
  // Why nothing was computed: fewer than three values, a value <= 0 for a model that needs
  // positive data, or no fit (all values equal, quantiles that give no Johnson curve).
  enum class Failure { None, TooFewValues, NotPositive, NoFit };
  CapabilityMethod method = CapabilityMethod::Normal;
  Failure failure = Failure::None;
  bool ok() const { return failure == Failure::None; }

  CapabilitySet within;   // only for the transforming methods (from subgroups of the transformed data)
  CapabilitySet overall;  // Pp family
  // Original scale: the 0.135 %, 50 % and 99.865 % points of the fitted model.
  double lower = MissingValue, median = MissingValue, upper = MissingValue;
  // Transformed scale (transforming methods): limits, mean and overall sigma.
  double tLsl = MissingValue, tUsl = MissingValue, tMean = MissingValue, tSigma = MissingValue;
  PPMPair expectedPPM;  // from the fitted model
  FitQuality quality;   // Anderson-Darling of the fit behind the indices
  BoxCoxFit boxCox;
  JohnsonFit johnson;
  LognormalFit lognormal;
  WeibullFit weibull;
  double normalMean = MissingValue, normalSigma = MissingValue;  // the normal model

  // Density of the fitted model on the original scale (0 outside its support).
  double density(double x) const;
};

// `values` in subgroups of n (the within set of the transforming methods uses sigmaMethod on the
// transformed subgroups). A limit that the transform cannot take (at or below 0 for Box-Cox,
// outside a Johnson curve's support) leaves the indices of its side missing and its PPM 0.
NonNormalCapability ComputeNonNormalCapability(SeriesView values, int n, int sigmaMethod,
                                               CapabilityMethod method, double lsl, double usl,
                                               bool roundLambda);

// Every model fitted to the same values with its Anderson-Darling figure (ok = false for a model
// that cannot be fitted), in the order of the enum.
struct ModelFit {
  CapabilityMethod method = CapabilityMethod::Normal;
  bool ok = false;
  FitQuality quality;
};
std::vector<ModelFit> CompareModelFits(SeriesView values, bool roundLambda);
