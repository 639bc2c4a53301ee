#pragma once
#include <cstddef>
#include <vector>

#include "app/missingvalue.h"
#include "stats/chartlimits.h"
#include "stats/seriesview.h"

// Subgroups whose means wander more than their within spread explains (batch processes): the
// means are judged as individuals against the moving ranges of the means (between), and the
// ranges or standard deviations of the subgroups on a chart of their own (within).
struct BetweenWithin {
  bool ok = false;  // false: fewer than two subgroups, or n below 2
  int subgroupSize = 0;
  bool bySd = false;                  // the within chart shows standard deviations
  std::vector<double> movingRanges;   // per subgroup: |mean_i - mean_i-1|, the first one missing
  double grandMean = MissingValue;    // mean of the subgroup means
  double mrBar = MissingValue;        // mean moving range of the means
  double spreadBar = MissingValue;    // R-bar or S-bar within
  ChartLimits individuals;            // means: grand mean +/- 2.659 MR-bar
  ChartLimits movingRange;            // 3.267 MR-bar, MR-bar, 0
  ChartLimits within;                 // D4/D3 R-bar or B4/B3 S-bar
  double sigmaMeans = MissingValue;   // MR-bar / 1.128: the sigma of a subgroup mean
  double sigmaWithin = MissingValue;  // R-bar / d2(n) or S-bar / c4(n)
  // sigma_b^2 = sigma_means^2 - sigma_within^2 / n, at least 0; sigma_total^2 = sigma_b^2 + sigma_w^2.
  double sigmaBetween = MissingValue, sigmaTotal = MissingValue;
  bool betweenFloored = false;  // sigma_means^2 fell short of sigma_within^2 / n
};

// From the means, ranges and standard deviations of the k complete subgroups of n readings, in
// order. Work is linear in k.
BetweenWithin ComputeBetweenWithin(SeriesView means, SeriesView ranges, SeriesView sds, int n, bool bySd);
