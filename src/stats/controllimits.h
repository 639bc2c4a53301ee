#pragma once
#include <QString>

#include "stats/chartlimits.h"
#include "stats/seriesview.h"

// Limits of a chart pair: chart 1 (means or individuals) and chart 2 (ranges, standard
// deviations or moving ranges).
struct ControlLimitSet {
  double grandMean = MissingValue;     // mean of the subgroup means
  double spreadCentre = MissingValue;  // R-bar, S-bar or MR-bar
  ChartLimits chart1;
  ChartLimits chart2;
};

// Limits for the key "XR", "XS" or "IMR" from the values cut into subgroups of n.
// Empty input, n < 1, an unknown key or an individuals series of one point leave every field
// MissingValue.
ControlLimitSet ControlLimits(SeriesView values, const QString &key, int n);

// The same from centres already at hand: "XR" takes R-bar (MR-bar for n = 1), "XS" S-bar,
// "IMR" MR-bar (R-bar for n > 1). IMR uses the fixed factors 2.659 and 3.267.
ControlLimitSet ControlLimitsFromCentres(const QString &key, int n, double grandMean, double spreadCentre);
