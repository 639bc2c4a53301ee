/*
 * Computes control limits for a pair of charts, either from raw values or from centres already
 * computed. ControlLimits cuts the values into subgroups, takes the grand mean of the subgroup
 * means and a spread centre (standard deviations for "XS", ranges otherwise), then hands both to
 * ControlLimitsFromCentres. That function picks the factors for the key and builds both charts
 * from the two centres.
 */
#include "stats/controllimits.h"

#include "stats/chartconstant.h"
#include "stats/subgroupstatistics.h"

ControlLimitSet ControlLimitsFromCentres(const QString &key, int n, double grandMean, double spreadCentre) {
  ControlLimitSet set;
  // Any failed check returns the default set, so every field stays MissingValue.
  if (n < 1 || !IsValidValue(grandMean) || !IsValidValue(spreadCentre)) return set;
  double a, upper2, lower2;
  if (key == QLatin1String("XR")) {
    a = ChartConstant("A2", n);
    upper2 = ChartConstant("D4", n);
    lower2 = ChartConstant("D3", n);
  } else if (key == QLatin1String("XS")) {
    a = ChartConstant("A3", n);
    upper2 = ChartConstant("B4", n);
    lower2 = ChartConstant("B3", n);
  } else if (key == QLatin1String("IMR")) {
    // Fixed two-point factors, whatever the subgroup size.
    a = 2.659;
    // With IMR, grand mean 10 and MR-bar 2, chart 1 is 15.318 / 10 / 4.682 and chart 2 is 6.534 /
    // 2 / 0.
    upper2 = 3.267;
    lower2 = 0;
  } else {
    return set;
  }
  set.grandMean = grandMean;
  set.spreadCentre = spreadCentre;
  // Chart 1 is symmetric: the grand mean plus and minus a times the spread centre.
  set.chart1 = {grandMean + a * spreadCentre, grandMean, grandMean - a * spreadCentre};
  set.chart2 = {upper2 * spreadCentre, spreadCentre, lower2 * spreadCentre};
  return set;
}

ControlLimitSet ControlLimits(SeriesView values, const QString &key, int n) {
  const SubgroupTable table = SplitSubgroups(values, n);
  // No complete subgroup means there is nothing to centre on, so every field is left missing.
  if (table.empty()) return {};
  const double grandMean = MeanOf(SubgroupMeans(table));
  const double spread = key == QLatin1String("XS") ? SpreadCentre(SubgroupStdDevs(table), n)
                                                   : SpreadCentre(SubgroupRanges(table), n);
  return ControlLimitsFromCentres(key, n, grandMean, spread);
}
