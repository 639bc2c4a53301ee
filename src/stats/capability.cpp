#include "stats/capability.h"

#include <algorithm>
#include <cmath>

#include "stats/processsigma.h"
#include "stats/subgroupstatistics.h"

CapabilitySet CapabilityIndices(double lsl, double usl, double sigma, double mean) {
  CapabilitySet set;
  if (!IsValidValue(sigma) || sigma <= 0 || !IsValidValue(mean)) return set;
  const bool hasUsl = IsValidValue(usl);
  const bool hasLsl = IsValidValue(lsl);
  if (hasUsl) set.cpu = (usl - mean) / (3 * sigma);
  if (hasUsl && hasLsl) set.cp = (usl - lsl) / (6 * sigma);
  if (hasLsl) set.cpl = (mean - lsl) / (3 * sigma);
  if (hasUsl && hasLsl)
    set.cpk = set.cpu < set.cpl ? set.cpu : set.cpl;
  else if (hasUsl)
    set.cpk = set.cpu;
  else if (hasLsl)
    set.cpk = set.cpl;
  return set;
}

CapabilityResult CapabilityFromSubgroups(SeriesView values, int n, int sigmaMethod, double lsl, double usl) {
  CapabilityResult result;
  if (values.size() < 2 || n < 1) return result;
  const SubgroupTable table = SplitSubgroups(values, n);
  if (table.empty()) return result;
  const std::vector<double> means = SubgroupMeans(table);
  const std::vector<double> sds = SubgroupStdDevs(table);
  const double grandMean = MeanOf(means);
  const double rBar = SpreadCentre(SubgroupRanges(table), n);
  const double sBar = SpreadCentre(sds, n);
  const double sigmaWithin = WithinSigma(sigmaMethod, n, rBar, sBar, PooledStdDev(sds, n));
  const SeriesView used(table.values());
  const double sigmaOverall = used.size() >= 2 ? OverallSigma(used) : 0.0;
  if (IsValidValue(sigmaWithin) && sigmaWithin != 0)
    result.within = CapabilityIndices(lsl, usl, sigmaWithin, grandMean);
  if (IsValidValue(sigmaOverall) && sigmaOverall != 0)
    result.overall = CapabilityIndices(lsl, usl, sigmaOverall, MeanOf(used));
  return result;
}

double CapabilityCa(double mean, double lsl, double usl) {
  if (!IsValidValue(mean) || !IsValidValue(lsl) || !IsValidValue(usl) || usl == lsl) return MissingValue;
  return std::fabs((usl + lsl) / 2 - mean) / ((usl - lsl) / 2);
}

double CapabilityCpm(double lsl, double usl, double target, double centre, double sigma) {
  for (double v : {lsl, usl, target, centre, sigma})
    if (!IsValidValue(v) || !std::isfinite(v)) return MissingValue;
  if (!(sigma > 0) || !(usl > lsl)) return MissingValue;
  return (usl - lsl) / (6 * std::sqrt(sigma * sigma + (centre - target) * (centre - target)));
}
