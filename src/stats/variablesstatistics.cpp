#include "stats/variablesstatistics.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/vectorstate.h"
#include "stats/processsigma.h"
#include "stats/rulecheck.h"
#include "stats/subgroupstatistics.h"

namespace {
// Capability indices and Ca from the sigmas and means already formed.
void DeriveIndices(VariablesStatistics &st, double lsl, double usl) {
  st.within = CapabilitySet();
  st.overall = CapabilitySet();
  if (IsValidValue(st.sigmaWithin) && st.sigmaWithin != 0)
    st.within = CapabilityIndices(lsl, usl, st.sigmaWithin, st.grandMean);
  if (IsValidValue(st.sigmaOverall) && st.sigmaOverall != 0)
    st.overall = CapabilityIndices(lsl, usl, st.sigmaOverall, st.mean);
  st.ca = CapabilityCa(st.mean, lsl, usl);
}

// PPM figures and the three limit sets, once the values are known to spread.
void DeriveLimits(VariablesStatistics &st, const PPMPair &observed, double lsl, double usl) {
  const int n = st.subgroupSize;
  st.observedPPM = observed;
  st.expectedWithinPPM = ExpectedPPM(st.sigmaWithin, st.mean, lsl, usl);
  st.expectedOverallPPM = ExpectedPPM(st.sigmaOverall, st.mean, lsl, usl);
  st.xr = ControlLimitsFromCentres("XR", n, st.grandMean, st.rBar);
  st.xs = ControlLimitsFromCentres("XS", n, st.grandMean, st.sBar);
  st.imr = ControlLimitsFromCentres("IMR", n, st.grandMean, st.rBar);
  st.ok = true;
}
}  // namespace

const ControlLimitSet &VariablesStatistics::limitsFor(const QString &kindKey) const {
  if (kindKey == QLatin1String("XS") || kindKey == QLatin1String("S")) return xs;
  if (kindKey == QLatin1String("IMR") || kindKey == QLatin1String("ZMR") || kindKey == QLatin1String("IMRR"))
    return imr;
  return xr;
}

const StepLimits &VariablesStatistics::stepsFor(const QString &kindKey) const {
  return &limitsFor(kindKey) == &xs ? xsSteps : xrSteps;
}

VariablesStatistics ComputeVariablesStatisticsUnequal(SeriesView values, const std::vector<int> &sizes,
                                                      double lsl, double usl, int sigmaMethod) {
  VariablesStatistics st;
  const std::size_t k = sizes.size();
  std::size_t count = 0;
  for (int n : sizes) {
    if (n < 2) return st;
    count += std::size_t(n);
  }
  if (k == 0 || count != values.size()) return st;
  st.sizes = sizes;
  st.subgroupSize = NominalSize(sizes);
  st.subgroups = k;
  st.count = count;
  for (auto *v : {&st.maxima, &st.minima, &st.means, &st.ranges, &st.stdDevs}) v->reserve(k);
  std::size_t at = 0;
  for (int n : sizes) {
    const SeriesView group(values.data() + at, std::size_t(n));
    at += std::size_t(n);
    const auto mm = std::minmax_element(group.begin(), group.end());
    st.maxima.push_back(*mm.second);
    st.minima.push_back(*mm.first);
    st.means.push_back(MeanOf(group));
    st.ranges.push_back(*mm.second - *mm.first);
    st.stdDevs.push_back(SampleStdDev(group));
  }
  const UnequalSpread u = ComputeUnequalSpread(st.means, st.ranges, st.stdDevs, sizes, sigmaMethod);
  st.mean = MeanOf(values);
  st.maximum = *std::max_element(st.maxima.begin(), st.maxima.end());
  st.minimum = *std::min_element(st.minima.begin(), st.minima.end());
  st.grandMean = u.grandMean;
  st.rBar = MeanOf(st.ranges);
  st.sBar = MeanOf(st.stdDevs);
  st.pooledSd = u.pooledSd;
  st.sigmaOverall = st.maximum != st.minimum ? SampleStdDev(values) : 0.0;
  st.sigmaWithin = u.sigmaWithin;
  DeriveIndices(st, lsl, usl);
  if (!(st.sigmaOverall > 0)) return st;
  st.normality = AndersonDarling(values, st.mean, st.sigmaOverall);
  st.observedPPM = ObservedPPM(values, lsl, usl);
  st.expectedWithinPPM = ExpectedPPM(st.sigmaWithin, st.mean, lsl, usl);
  st.expectedOverallPPM = ExpectedPPM(st.sigmaOverall, st.mean, lsl, usl);
  st.xrSteps = u.xr;
  st.xsSteps = u.xs;
  // The single sets name the limits at the nominal size.
  const std::size_t nominal =
      std::size_t(std::find(sizes.begin(), sizes.end(), st.subgroupSize) - sizes.begin());
  for (auto [set, steps, centre] : {std::tuple{&st.xr, &u.xr, st.rBar}, std::tuple{&st.xs, &u.xs, st.sBar}}) {
    set->grandMean = st.grandMean;
    set->spreadCentre = centre;
    set->chart1 = ChartLimits{steps->upper1[nominal], st.grandMean, steps->lower1[nominal]};
    set->chart2 = ChartLimits{steps->upper2[nominal], steps->centre2[nominal], steps->lower2[nominal]};
  }
  st.ok = true;
  return st;
}

VariablesStatistics ComputeVariablesStatistics(SeriesView values, int n, double lsl, double usl,
                                               int sigmaMethod, bool keepExtremes) {
  ClearVectorUpperState();
  VariablesStatistics st;
  if (n < 1) return st;
  const std::size_t k = values.size() / std::size_t(n);
  if (k == 0 || (n == 1 && k < 2)) return st;
  st.subgroupSize = n;
  st.subgroups = k;
  st.count = k * std::size_t(n);
  // Each subgroup's figures in one walk over the values, formed as the per-table functions form
  // them; the values are read where they lie.
  const std::size_t size = std::size_t(n);
  const SeriesView used(values.data(), st.count);
  for (auto *v : {&st.means, &st.ranges, &st.stdDevs}) v->resize(k);
  if (keepExtremes)
    for (auto *v : {&st.maxima, &st.minima}) v->resize(k);
  // The largest and smallest subgroup extremes, the first of equals as max_element and
  // min_element find them.
  double maxAll = used[0], minAll = used[0];
  auto extremes = [&](std::size_t i, double mx, double mn) {
    if (keepExtremes) {
      st.maxima[i] = mx;
      st.minima[i] = mn;
    }
    if (maxAll < mx) maxAll = mx;
    if (mn < minAll) minAll = mn;
  };
  for (std::size_t i = 0; i < k; ++i) {
    const double *g = used.data() + i * size;
    if (n == 1) {
      extremes(i, g[0], g[0]);
      st.means[i] = (0.0 + g[0]) / 1.0;  // as MeanOf sums it
      st.ranges[i] = i == 0 ? MissingValue : std::fabs(used[i] - used[i - 1]);
      st.stdDevs[i] = 0.0;
      continue;
    }
    // One pass for what max_element, min_element, MeanOf and minmax_element give: the first
    // largest and smallest, the sum in order, and the last largest for the range.
    double sum = 0, maxFirst = g[0], minFirst = g[0], maxLast = g[0];
    for (std::size_t j = 0; j < size; ++j) {
      const double x = g[j];
      sum += x;
      if (maxFirst < x) maxFirst = x;
      if (x < minFirst) minFirst = x;
      if (!(x < maxLast)) maxLast = x;
    }
    extremes(i, maxFirst, minFirst);
    st.means[i] = sum / double(size);
    st.ranges[i] = maxLast - minFirst;
    // SampleStdDev: zero for equal values, else two passes about the mean.
    double ss = 0;
    if (minFirst != maxLast) {
      const double mean = st.means[i];
      for (std::size_t j = 0; j < size; ++j) ss += (g[j] - mean) * (g[j] - mean);
      ss = std::sqrt(ss / double(size - 1));
    }
    st.stdDevs[i] = ss;
  }
  st.lastValue = used[st.count - 1];
  st.mean = MeanOf(used);
  st.maximum = maxAll;
  st.minimum = minAll;
  st.grandMean = MeanOf(st.means);
  st.rBar = SpreadCentre(st.ranges, n);
  st.sBar = SpreadCentre(st.stdDevs, n);
  st.sigmaOverall = st.maximum != st.minimum ? SampleStdDev(used) : 0.0;
  st.sigmaWithin = WithinSigma(sigmaMethod, n, st.rBar, st.sBar, PooledStdDev(st.stdDevs, n));

  DeriveIndices(st, lsl, usl);
  // Identical values end the step here: no normality test, PPM or limits.
  if (st.count < 2 || !(st.sigmaOverall > 0)) return st;
  st.normality = AndersonDarling(used, st.mean, st.sigmaOverall);
  DeriveLimits(st, ObservedPPM(used, lsl, usl), lsl, usl);
  return st;
}

VariablesSums SumsOf(const VariablesStatistics &st, SeriesView used, double lsl, double usl) {
  VariablesSums sums;
  if (!used.empty()) sums.shift = used[0];
  const bool hasLsl = IsValidValue(lsl), hasUsl = IsValidValue(usl);
  for (double x : used) {
    sums.values += x;
    sums.shifted += x - sums.shift;
    sums.shiftedSquares += (x - sums.shift) * (x - sums.shift);
    if (hasLsl && x < lsl) ++sums.below;
    if (hasUsl && x > usl) ++sums.above;
  }
  const int n = st.subgroupSize;
  for (std::size_t i = 0; i < st.subgroups; ++i) {
    sums.means += st.means[i];
    if (n > 1 || i > 0) sums.spreads += st.ranges[i];
    if (n > 1 || i > 0) sums.sds += st.stdDevs[i];
    sums.pooled += (n - 1) * st.stdDevs[i] * st.stdDevs[i];
  }
  return sums;
}

bool AppendVariablesStatistics(VariablesStatistics &st, VariablesSums &sums, SeriesView values, double lsl,
                               double usl, int sigmaMethod) {
  const int n = st.subgroupSize;
  if (!st.ok || n < 1) return false;
  const std::size_t size = std::size_t(n), k = values.size() / size;
  const bool hasLsl = IsValidValue(lsl), hasUsl = IsValidValue(usl);
  for (std::size_t g = 0; g < k; ++g) {
    const SeriesView group(values.data() + g * size, size);
    const auto mm = std::minmax_element(group.begin(), group.end());
    const double mean = MeanOf(group);
    // The same per-subgroup figures SubgroupRanges and SubgroupStdDevs give.
    const double range = n == 1 ? std::fabs(group[0] - st.lastValue) : *mm.second - *mm.first;
    const double sd = n == 1 ? 0.0 : SampleStdDev(group);
    st.lastValue = group[size - 1];
    st.maxima.push_back(*mm.second);
    st.minima.push_back(*mm.first);
    st.means.push_back(mean);
    st.ranges.push_back(range);
    st.stdDevs.push_back(sd);
    st.maximum = std::max(st.maximum, *mm.second);
    st.minimum = std::min(st.minimum, *mm.first);
    for (double x : group) {
      sums.values += x;
      sums.shifted += x - sums.shift;
      sums.shiftedSquares += (x - sums.shift) * (x - sums.shift);
      if (hasLsl && x < lsl) ++sums.below;
      if (hasUsl && x > usl) ++sums.above;
    }
    sums.means += mean;
    sums.spreads += range;
    sums.sds += sd;
    sums.pooled += (n - 1) * sd * sd;
  }
  if (k == 0) return true;
  st.subgroups += k;
  st.count = st.subgroups * size;
  const double count = double(st.count), groups = double(st.subgroups);
  st.mean = sums.values / count;
  st.grandMean = sums.means / groups;
  // Centres as SpreadCentre forms them: moving ranges and their zero deviations skip the first.
  st.rBar = n == 1 ? sums.spreads / (groups - 1) : sums.spreads / groups;
  st.sBar = n == 1 ? sums.sds / (groups - 1) : sums.sds / groups;
  const double ss = sums.shiftedSquares - sums.shifted * sums.shifted / count;
  st.sigmaOverall = st.maximum != st.minimum ? std::sqrt(std::max(0.0, ss) / (count - 1)) : 0.0;
  const double pooled = n < 2 ? 0.0 : std::sqrt(sums.pooled / (groups * n - groups));
  st.sigmaWithin = WithinSigma(sigmaMethod, n, st.rBar, st.sBar, pooled);
  DeriveIndices(st, lsl, usl);
  PPMPair observed;
  observed.below = double(sums.below) * 1e6 / count;
  observed.above = double(sums.above) * 1e6 / count;
  st.normality = AndersonDarlingResult();  // the caller computes it again when it is wanted
  DeriveLimits(st, observed, lsl, usl);
  return true;
}

std::vector<QString> CheckRulesForEverySubgroup(const VariablesStatistics &st, SeriesView values,
                                                const QString &kindKey, const QString &ruleText, double lsl,
                                                double usl) {
  std::vector<QString> results(st.subgroups);
  if (!st.ok || values.size() < st.count) return results;
  const std::vector<RuleCode> rules = ParseRuleList(ruleText);
  const ControlLimitSet &limits = st.limitsFor(kindKey);
  VariablesRuleChecker checker(kindKey, rules);
  for (std::size_t i = 0; i < st.subgroups; ++i) {
    const std::size_t len = i + 1;
    const SeriesView group(values.data() + i * std::size_t(st.subgroupSize), std::size_t(st.subgroupSize));
    results[i] =
        checker.check(group, limits.chart2, limits.chart1, lsl, usl, SeriesView(st.stdDevs.data(), len),
                      SeriesView(st.ranges.data(), len), SeriesView(st.means.data(), len));
  }
  return results;
}
