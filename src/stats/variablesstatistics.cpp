#include "stats/variablesstatistics.h"

#include <algorithm>

#include "stats/processsigma.h"
#include "stats/rulecheck.h"
#include "stats/subgroupstatistics.h"

const ControlLimitSet &VariablesStatistics::limitsFor(const QString &kindKey) const {
  if (kindKey == QLatin1String("XS") || kindKey == QLatin1String("S")) return xs;
  if (kindKey == QLatin1String("IMR")) return imr;
  return xr;
}

VariablesStatistics ComputeVariablesStatistics(SeriesView values, int n, double lsl, double usl,
                                               int sigmaMethod) {
  VariablesStatistics st;
  if (n < 1) return st;
  const std::size_t k = values.size() / std::size_t(n);
  if (k == 0 || (n == 1 && k < 2)) return st;
  st.subgroupSize = n;
  st.subgroups = k;
  st.count = k * std::size_t(n);
  st.table = SplitSubgroups(values, n);
  const SeriesView used(st.table.values());

  st.maxima = SubgroupMaxima(st.table);
  st.minima = SubgroupMinima(st.table);
  st.means = SubgroupMeans(st.table);
  st.ranges = SubgroupRanges(st.table);
  st.stdDevs = SubgroupStdDevs(st.table);
  st.mean = MeanOf(used);
  st.maximum = *std::max_element(st.maxima.begin(), st.maxima.end());
  st.minimum = *std::min_element(st.minima.begin(), st.minima.end());
  st.grandMean = MeanOf(st.means);
  st.rBar = SpreadCentre(st.ranges, n);
  st.sBar = SpreadCentre(st.stdDevs, n);
  st.sigmaOverall = st.maximum != st.minimum ? SampleStdDev(used) : 0.0;
  st.sigmaWithin = WithinSigma(sigmaMethod, n, st.rBar, st.sBar, PooledStdDev(st.stdDevs, n));

  if (IsValidValue(st.sigmaWithin) && st.sigmaWithin != 0)
    st.within = CapabilityIndices(lsl, usl, st.sigmaWithin, st.grandMean);
  if (IsValidValue(st.sigmaOverall) && st.sigmaOverall != 0)
    st.overall = CapabilityIndices(lsl, usl, st.sigmaOverall, st.mean);
  st.ca = CapabilityCa(st.mean, lsl, usl);

  // Identical values end the step here: no normality test, PPM or limits.
  if (st.count < 2 || !(st.sigmaOverall > 0)) return st;
  st.normality = AndersonDarling(used, st.mean, st.sigmaOverall);

  st.observedPPM = ObservedPPM(used, lsl, usl);
  st.expectedWithinPPM = ExpectedPPM(st.sigmaWithin, st.mean, lsl, usl);
  st.expectedOverallPPM = ExpectedPPM(st.sigmaOverall, st.mean, lsl, usl);

  st.xr = ControlLimitsFromCentres("XR", n, st.grandMean, st.rBar);
  st.xs = ControlLimitsFromCentres("XS", n, st.grandMean, st.sBar);
  st.imr = ControlLimitsFromCentres("IMR", n, st.grandMean, st.rBar);
  st.ok = true;
  return st;
}

std::vector<QString> CheckRulesForEverySubgroup(const VariablesStatistics &st, const QString &kindKey,
                                                const QString &ruleText, double lsl, double usl) {
  std::vector<QString> results(st.subgroups);
  if (!st.ok) return results;
  const std::vector<RuleCode> rules = ParseRuleList(ruleText);
  const ControlLimitSet &limits = st.limitsFor(kindKey);
  for (std::size_t i = 0; i < st.subgroups; ++i) {
    const std::size_t len = i + 1;
    results[i] = CheckVariablesRules(kindKey, rules, st.table.subgroup(i), limits.chart2, limits.chart1, lsl,
                                     usl, SeriesView(st.stdDevs.data(), len),
                                     SeriesView(st.ranges.data(), len), SeriesView(st.means.data(), len));
  }
  return results;
}
