#pragma once
#include "stats/chartlimits.h"
#include "stats/seriesview.h"

// Outcome of one rule at one point: 1 upper side / rising, -1 lower side / falling,
// 0 both sides (specification) or alternation, RuleNotFired for no violation.
constexpr int RuleNotFired = 99;

// Zone bounds for multiplier w: CL + w (UCL - CL) / 3 and CL - w (CL - LCL) / 3. At w = 3 they
// are the limits themselves and at w = 0 the centre line, exactly: CL - 3 (CL - 0) / 3 need not
// round back to 0, and a range of 0 would then lie "below" a lower limit of 0. A limit that
// equals the centre line gives a bound on the centre line at any w.
struct ZoneBounds {
  double upper;
  double lower;
};
inline ZoneBounds ZoneBoundsFor(const ChartLimits &limits, double w) {
  if (w == 3) return {limits.upper, limits.lower};
  if (w == 0) return {limits.centre, limits.centre};
  return {
      limits.upper == limits.centre ? limits.centre : limits.centre + w * (limits.upper - limits.centre) / 3,
      limits.lower == limits.centre ? limits.centre : limits.centre - w * (limits.centre - limits.lower) / 3};
}

// Each check judges the last point of the series (the prefix that ends at the point being
// judged) and looks only at its last `window` points; a window longer than the series never
// fires. Comparisons with bounds are strict.

// Zone count: a = points above upper, b = points below lower in the window; 1 when a >= m and the
// last point is above, else -1 when b >= m and the last point is below.
int CheckZoneCount(SeriesView series, int window, int m, double upper, double lower);
// The same with every point's own limits (attribute charts with varying sample sizes): the
// bounds of point j come from cl, lowerLimits[j] and upperLimits[j] with multiplier w.
int CheckZoneCountVariable(SeriesView series, SeriesView lowerLimits, SeriesView upperLimits, double cl,
                           int window, int m, double w);
// Trend and alternation over the window: any tie -> not fired; only rises -> 1; only falls -> -1;
// two equal steps in a row -> not fired; otherwise 0 (alternating).
int CheckTrend(SeriesView series, int window);
// Stratification (1: all inside lower..upper inclusive, points on both sides of cl) and
// mixture (-1: all outside, points on both sides of cl).
int CheckStratification(SeriesView series, int window, double upper, double lower, double cl);
// Specification check on the raw values of one subgroup: 0 values on both sides, 1 above USL
// only, -1 below LSL only. A missing limit is not checked.
int CheckSpecification(SeriesView values, double lsl, double usl);
