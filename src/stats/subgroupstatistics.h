#pragma once
#include <vector>

#include "stats/seriesview.h"
#include "stats/subgrouptable.h"

// Per-subgroup statistics: one value per subgroup of the table.
std::vector<double> SubgroupMaxima(const SubgroupTable &table);
std::vector<double> SubgroupMinima(const SubgroupTable &table);
std::vector<double> SubgroupMeans(const SubgroupTable &table);
// max - min per subgroup; for subgroups of one value the moving ranges instead:
// element 0 = MissingValue, element i = |x(i) - x(i-1)|.
std::vector<double> SubgroupRanges(const SubgroupTable &table);
// Sample standard deviation (divisor n-1) per subgroup, 0 when its values are all equal;
// all zeros for subgroups of one value.
std::vector<double> SubgroupStdDevs(const SubgroupTable &table);

// sqrt( sum (n-1) s(i)^2 / (k n - k) ); 0 when nothing can be pooled (n < 2 or no subgroups).
double PooledStdDev(const std::vector<double> &stdDevs, int n);

// Mean of the values; MissingValue for an empty series.
double MeanOf(SeriesView values);
// Sample standard deviation (divisor count - 1): MissingValue for fewer than two values,
// exactly 0 when all values are equal.
double SampleStdDev(SeriesView values);
// Centre line of the spread chart: the mean of the ranges or standard deviations; for moving
// ranges (subgroup size 1) the sum of all but the missing first divided by k - 1.
// MissingValue when there is nothing to average.
double SpreadCentre(const std::vector<double> &spreads, int n);
