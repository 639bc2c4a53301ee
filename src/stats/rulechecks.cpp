#include "stats/rulechecks.h"

namespace {

// Index of the first point of the window, or -1 when the series is too short to judge.
long WindowStart(SeriesView series, int window) {
  const long length = long(series.size());
  if (length == 0 || length < window) return -1;
  return window > 0 ? length - window : length;
}

int ZoneVerdict(long above, long below, int m, bool lastAbove, bool lastBelow) {
  if (above >= m && lastAbove) return 1;
  if (below >= m && lastBelow) return -1;
  return RuleNotFired;
}

}  // namespace

int CheckZoneCount(SeriesView series, int window, int m, double upper, double lower) {
  const long start = WindowStart(series, window);
  if (start < 0) return RuleNotFired;
  // Only a last point beyond a bound can fire; most points end the check here.
  const double last = series.back();
  if (!(last > upper) && !(last < lower)) return RuleNotFired;
  long above = 0, below = 0;
  for (long j = start; j < long(series.size()); ++j) {
    if (series[j] > upper)
      ++above;
    else if (series[j] < lower)
      ++below;
  }
  return ZoneVerdict(above, below, m, last > upper, last < lower);
}

int CheckZoneCountVariable(SeriesView series, SeriesView lowerLimits, SeriesView upperLimits, double cl,
                           int window, int m, double w) {
  if (lowerLimits.size() < series.size() || upperLimits.size() < series.size()) return RuleNotFired;
  const long start = WindowStart(series, window);
  if (start < 0) return RuleNotFired;
  long above = 0, below = 0;
  bool lastAbove = false, lastBelow = false;
  for (long j = start; j < long(series.size()); ++j) {
    const ZoneBounds b = ZoneBoundsFor({upperLimits[j], cl, lowerLimits[j]}, w);
    lastAbove = series[j] > b.upper;
    lastBelow = !lastAbove && series[j] < b.lower;
    if (lastAbove)
      ++above;
    else if (lastBelow)
      ++below;
  }
  if (start == long(series.size())) {  // empty window: only the last point is looked at
    const std::size_t j = series.size() - 1;
    const ZoneBounds b = ZoneBoundsFor({upperLimits[j], cl, lowerLimits[j]}, w);
    lastAbove = series[j] > b.upper;
    lastBelow = series[j] < b.lower;
  }
  return ZoneVerdict(above, below, m, lastAbove, lastBelow);
}

int CheckTrend(SeriesView series, int window) {
  const long start = WindowStart(series, window);
  if (start < 0) return RuleNotFired;
  bool rises = false, falls = false, repeated = false;
  int previous = 0;
  for (long j = long(series.size()) - 1; j > start; --j) {
    const double later = series[j], earlier = series[j - 1];
    if (later == earlier) return RuleNotFired;
    const int sign = later > earlier ? 1 : -1;
    (sign > 0 ? rises : falls) = true;
    if (sign == previous) repeated = true;
    previous = sign;
    if (rises && falls && repeated) return RuleNotFired;  // neither a trend nor an alternation any more
  }
  if (!falls) return 1;
  if (!rises) return -1;
  return repeated ? RuleNotFired : 0;
}

int CheckStratification(SeriesView series, int window, double upper, double lower, double cl) {
  const long start = WindowStart(series, window);
  if (start < 0) return RuleNotFired;
  bool allInside = true, allOutside = true, aboveCl = false, belowCl = false;
  for (long j = start; j < long(series.size()); ++j) {
    const double x = series[j];
    const bool inside = lower <= x && x <= upper;
    allInside = allInside && inside;
    allOutside = allOutside && !inside;
    aboveCl = aboveCl || x > cl;
    belowCl = belowCl || x < cl;
    if (!allInside && !allOutside) return RuleNotFired;
  }
  if (!(aboveCl && belowCl)) return RuleNotFired;
  if (allInside) return 1;
  if (allOutside) return -1;
  return RuleNotFired;
}

int CheckSpecification(SeriesView values, double lsl, double usl) {
  const bool hasLsl = IsValidValue(lsl), hasUsl = IsValidValue(usl);
  long above = 0, below = 0;
  for (double x : values) {
    if (hasUsl && x > usl)
      ++above;
    else if (hasLsl && x < lsl)
      ++below;
  }
  if (above > 0 && below > 0) return 0;
  if (above > 0) return 1;
  if (below > 0) return -1;
  return RuleNotFired;
}
