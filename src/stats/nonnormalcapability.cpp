#include "stats/nonnormalcapability.h"

#include <cmath>
#include <cstring>

#include "app/vectorstate.h"
#include "stats/andersondarling.h"
#include "stats/normaldistribution.h"
#include "stats/subgroupstatistics.h"

namespace {
const char *const Names[] = {"normal", "boxcox", "johnson", "lognormal", "weibull"};

constexpr double PLow = 0.0013498980316301;  // normal probability below -3
constexpr double PHigh = 1 - PLow;

double NormalDensity(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI); }

// Percentile indices from the model's 0.135 %, 50 % and 99.865 % points.
CapabilitySet PercentileIndices(double lsl, double usl, double lower, double median, double upper) {
  CapabilitySet s;
  const bool hasUsl = IsValidValue(usl), hasLsl = IsValidValue(lsl);
  if (!(upper > median && median > lower)) return s;
  if (hasUsl) s.cpu = (usl - median) / (upper - median);
  if (hasLsl) s.cpl = (median - lsl) / (median - lower);
  if (hasUsl && hasLsl) s.cp = (usl - lsl) / (upper - lower);
  if (hasUsl && hasLsl)
    s.cpk = std::min(s.cpu, s.cpl);
  else
    s.cpk = hasUsl ? s.cpu : hasLsl ? s.cpl : MissingValue;
  return s;
}

// Transforming methods: indices of the transformed data against the transformed limits, the
// percentile points mapped back through `inverse`.
template <class Forward, class Inverse>
void FromTransform(NonNormalCapability &r, SeriesView values, int n, int sigmaMethod, double lsl, double usl,
                   Forward forward, Inverse inverse) {
  std::vector<double> y(values.size());
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = forward(values[i]);
  r.tLsl = IsValidValue(lsl) ? forward(lsl) : MissingValue;
  r.tUsl = IsValidValue(usl) ? forward(usl) : MissingValue;
  r.tMean = MeanOf(y);
  r.tSigma = SampleStdDev(y);
  const CapabilityResult c = CapabilityFromSubgroups(y, n, sigmaMethod, r.tLsl, r.tUsl);
  r.within = c.within;
  r.overall = c.overall;
  r.lower = inverse(r.tMean - 3 * r.tSigma);
  r.median = inverse(r.tMean);
  r.upper = inverse(r.tMean + 3 * r.tSigma);
  // A limit beyond the transform's reach lies where the model puts no probability.
  r.expectedPPM.below = IsValidValue(r.tLsl) ? StandardNormalCdf((r.tLsl - r.tMean) / r.tSigma) * 1e6 : 0.0;
  r.expectedPPM.above = IsValidValue(r.tUsl) ? StandardNormalCdf((r.tMean - r.tUsl) / r.tSigma) * 1e6 : 0.0;
}

double JohnsonInverse(const JohnsonFit &f, double z) {
  const double w = (z - f.gamma) / f.eta;
  switch (f.family) {
    case JohnsonFamily::SB:
      return f.epsilon + f.lambda / (1 + std::exp(-w));
    case JohnsonFamily::SL:
      return f.epsilon + f.lambda * std::exp(w);
    case JohnsonFamily::SU:
      return f.epsilon + f.lambda * std::sinh(w);
    case JohnsonFamily::None:
      break;
  }
  return MissingValue;
}

bool AllPositive(SeriesView values) {
  for (double x : values)
    if (!(x > 0)) return false;
  return true;
}
}  // namespace

const char *CapabilityMethodName(CapabilityMethod method) { return Names[int(method)]; }

bool CapabilityMethodFromName(const char *name, CapabilityMethod &method) {
  for (int i = 0; i < 5; ++i)
    if (std::strcmp(name, Names[i]) == 0) {
      method = CapabilityMethod(i);
      return true;
    }
  return false;
}

double NonNormalCapability::density(double x) const {
  if (!ok()) return 0;
  switch (method) {
    case CapabilityMethod::Normal:
      return NormalDensity((x - normalMean) / normalSigma) / normalSigma;
    case CapabilityMethod::BoxCox: {
      const double y = BoxCoxTransform(x, boxCox.lambda);
      if (y == MissingValue) return 0;
      return NormalDensity((y - tMean) / tSigma) / tSigma * std::pow(x, boxCox.lambda - 1);
    }
    case CapabilityMethod::Johnson: {
      const double z = JohnsonTransform(johnson, x);
      if (z == MissingValue) return 0;
      return NormalDensity((z - tMean) / tSigma) / tSigma * JohnsonDerivative(johnson, x);
    }
    case CapabilityMethod::Lognormal:
      if (!(x > 0)) return 0;
      return NormalDensity((std::log(x) - lognormal.mu) / lognormal.sigma) / (x * lognormal.sigma);
    case CapabilityMethod::Weibull: {
      if (!(x > 0)) return 0;
      const double u = x / weibull.scale;
      return weibull.shape / weibull.scale * std::pow(u, weibull.shape - 1) *
             std::exp(-std::pow(u, weibull.shape));
    }
  }
  return 0;
}

NonNormalCapability ComputeNonNormalCapability(SeriesView values, int n, int sigmaMethod,
                                               CapabilityMethod method, double lsl, double usl,
                                               bool roundLambda) {
  NonNormalCapability r;
  ClearVectorUpperState();
  r.method = method;
  if (values.size() < 3 || n < 1) {
    r.failure = NonNormalCapability::Failure::TooFewValues;
    return r;
  }
  const bool needsPositive = method == CapabilityMethod::BoxCox || method == CapabilityMethod::Lognormal ||
                             method == CapabilityMethod::Weibull;
  if (needsPositive && !AllPositive(values)) {
    r.failure = NonNormalCapability::Failure::NotPositive;
    return r;
  }
  r.failure = NonNormalCapability::Failure::NoFit;
  switch (method) {
    case CapabilityMethod::Normal: {
      r.normalMean = MeanOf(values);
      r.normalSigma = SampleStdDev(values);
      if (!(r.normalSigma > 0)) return r;
      const CapabilityResult c = CapabilityFromSubgroups(values, n, sigmaMethod, lsl, usl);
      r.within = c.within;
      r.overall = c.overall;
      r.lower = r.normalMean - 3 * r.normalSigma;
      r.median = r.normalMean;
      r.upper = r.normalMean + 3 * r.normalSigma;
      r.expectedPPM = ExpectedPPM(r.normalSigma, r.normalMean, lsl, usl);
      const AndersonDarlingResult ad = AndersonDarling(values, r.normalMean, r.normalSigma);
      r.quality.a2 = ad.a2;
      r.quality.pValue = ad.pValue;
      break;
    }
    case CapabilityMethod::BoxCox: {
      r.boxCox = FitBoxCox(values, roundLambda);
      if (!r.boxCox.ok) return r;
      const double l = r.boxCox.lambda;
      FromTransform(
          r, values, n, sigmaMethod, lsl, usl, [l](double x) { return BoxCoxTransform(x, l); },
          [l](double y) { return BoxCoxInverse(y, l); });
      r.quality = r.boxCox.quality;
      break;
    }
    case CapabilityMethod::Johnson: {
      r.johnson = FitJohnson(values);
      if (!r.johnson.ok) return r;
      const JohnsonFit f = r.johnson;
      FromTransform(
          r, values, n, sigmaMethod, lsl, usl, [&f](double x) { return JohnsonTransform(f, x); },
          [&f](double z) { return JohnsonInverse(f, z); });
      r.quality = r.johnson.quality;
      break;
    }
    case CapabilityMethod::Lognormal: {
      r.lognormal = FitLognormal(values);
      if (!r.lognormal.ok) return r;
      const double mu = r.lognormal.mu, s = r.lognormal.sigma;
      r.lower = std::exp(mu - 3 * s);
      r.median = std::exp(mu);
      r.upper = std::exp(mu + 3 * s);
      r.overall = PercentileIndices(lsl, usl, r.lower, r.median, r.upper);
      r.expectedPPM.below =
          IsValidValue(lsl) && lsl > 0 ? StandardNormalCdf((std::log(lsl) - mu) / s) * 1e6 : 0.0;
      r.expectedPPM.above = IsValidValue(usl) && usl > 0 ? StandardNormalCdf((mu - std::log(usl)) / s) * 1e6
                            : IsValidValue(usl)          ? 1e6
                                                         : 0.0;
      r.quality = r.lognormal.quality;
      break;
    }
    case CapabilityMethod::Weibull: {
      r.weibull = FitWeibull(values);
      if (!r.weibull.ok) return r;
      r.lower = WeibullQuantile(r.weibull, PLow);
      r.median = WeibullQuantile(r.weibull, 0.5);
      r.upper = WeibullQuantile(r.weibull, PHigh);
      r.overall = PercentileIndices(lsl, usl, r.lower, r.median, r.upper);
      r.expectedPPM.below = IsValidValue(lsl) ? WeibullCdf(r.weibull, lsl) * 1e6 : 0.0;
      r.expectedPPM.above = IsValidValue(usl) ? (1 - WeibullCdf(r.weibull, usl)) * 1e6 : 0.0;
      r.quality = r.weibull.quality;
      break;
    }
  }
  r.failure = NonNormalCapability::Failure::None;
  return r;
}

std::vector<ModelFit> CompareModelFits(SeriesView values, bool roundLambda) {
  std::vector<ModelFit> out;
  for (int i = 0; i < 5; ++i) {
    const NonNormalCapability c = ComputeNonNormalCapability(values, 1, 3, CapabilityMethod(i), MissingValue,
                                                             MissingValue, roundLambda);
    ModelFit f;
    f.method = CapabilityMethod(i);
    f.ok = c.ok();
    if (f.ok) f.quality = c.quality;
    out.push_back(f);
  }
  return out;
}
