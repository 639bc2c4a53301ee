#pragma once
#include <cstddef>
#include <vector>

#include "stats/chartlimits.h"
#include "stats/rulecode.h"
#include "stats/seriesview.h"
#include "stats/valueorder.h"

// When a chart grows and its limits move a little, the rule result of an earlier point changes
// only where a point of its window lies between a bound's old and new place: every check
// compares points with zone bounds and the centre line, and the trend checks use no limits.
//
// Points of `series` (judged one after the other on prefixes) whose result may differ when the
// limits move from `before` to `after`, for the rules listed; ascending, each once. `window` is
// the longest look-back of the rules. Sets *all when a limit appears, vanishes or is not a
// number: then every point must be judged again.
std::vector<std::size_t> PointsToRejudge(const std::vector<RuleCode> &rules, SeriesView series,
                                         const ChartLimits &before, const ChartLimits &after, bool *all);

// The same for `series` = base.from(offset) cut to its first points, with `order` holding at
// least the points of base up to the end of series: the points passed over are looked up
// instead of scanned for.
std::vector<std::size_t> PointsToRejudge(const std::vector<RuleCode> &rules, SeriesView series,
                                         const ChartLimits &before, const ChartLimits &after, bool *all,
                                         SeriesView base, std::size_t offset, const ValueOrder &order);

// The longest window of the rules (at least 1).
int LongestRuleWindow(const std::vector<RuleCode> &rules);
