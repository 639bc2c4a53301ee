#include "stats/rulegrowth.h"

#include <algorithm>
#include <cmath>

#include "stats/rulechecks.h"

namespace {
struct Band {
  double lo, hi;
};

bool Usable(const ChartLimits &l) {
  return std::isfinite(l.upper) && std::isfinite(l.centre) && std::isfinite(l.lower) &&
         IsValidValue(l.upper) && IsValidValue(l.centre) && IsValidValue(l.lower);
}
}  // namespace

int LongestRuleWindow(const std::vector<RuleCode> &rules) {
  int w = 1;
  for (const RuleCode &r : rules) w = std::max(w, r.n);
  return w;
}

namespace {
// The value ranges between every bound's old and new place, merged and in order; empty when no
// bound moved. Sets *all when a limit appears, vanishes or is not a number.
std::vector<Band> MovedBands(const std::vector<RuleCode> &rules, const ChartLimits &before,
                             const ChartLimits &after, bool *all) {
  std::vector<Band> merged;
  *all = false;
  if (before.upper == after.upper && before.centre == after.centre && before.lower == after.lower)
    return merged;
  if (!Usable(before) || !Usable(after)) {
    *all = true;
    return merged;
  }
  // Every bound any rule may compare with: the centre and the zone bounds of each multiplier a
  // rule carries (more than a rule uses is only more work, never a missed point).
  std::vector<Band> bands;
  auto add = [&](double a, double b) {
    if (a != b) bands.push_back({std::min(a, b), std::max(a, b)});
  };
  add(before.centre, after.centre);
  add(before.upper, after.upper);
  add(before.lower, after.lower);
  for (const RuleCode &r : rules)
    for (int w : {r.m, r.k}) {
      const ZoneBounds b = ZoneBoundsFor(before, w), a = ZoneBoundsFor(after, w);
      add(b.upper, a.upper);
      add(b.lower, a.lower);
    }
  std::sort(bands.begin(), bands.end(), [](const Band &x, const Band &y) { return x.lo < y.lo; });
  for (const Band &b : bands) {
    if (!merged.empty() && b.lo <= merged.back().hi)
      merged.back().hi = std::max(merged.back().hi, b.hi);
    else
      merged.push_back(b);
  }
  return merged;
}

// Every point whose window holds one of the points passed over (`hits`, ascending, each once).
std::vector<std::size_t> Windows(const std::vector<std::size_t> &hits, std::size_t size, std::size_t window) {
  std::vector<std::size_t> out;
  std::size_t markedTo = 0;  // points before this one are already in `out`
  for (std::size_t i : hits) {
    for (std::size_t j = std::max(i, markedTo); j < std::min(size, i + window); ++j) out.push_back(j);
    markedTo = std::max(markedTo, std::min(size, i + window));
  }
  return out;
}
}  // namespace

std::vector<std::size_t> PointsToRejudge(const std::vector<RuleCode> &rules, SeriesView series,
                                         const ChartLimits &before, const ChartLimits &after, bool *all) {
  const std::vector<Band> merged = MovedBands(rules, before, after, all);
  if (merged.empty()) return {};
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const double x = series[i];
    // The last band starting at or below x is the only one that can hold it.
    auto it =
        std::upper_bound(merged.begin(), merged.end(), x, [](double v, const Band &b) { return v < b.lo; });
    if (it == merged.begin() || x > std::prev(it)->hi) continue;
    hits.push_back(i);  // a comparison of x changed
  }
  return Windows(hits, series.size(), std::size_t(LongestRuleWindow(rules)));
}

std::vector<std::size_t> PointsToRejudge(const std::vector<RuleCode> &rules, SeriesView series,
                                         const ChartLimits &before, const ChartLimits &after, bool *all,
                                         SeriesView base, std::size_t offset, const ValueOrder &order) {
  if (order.count() < offset + series.size()) return PointsToRejudge(rules, series, before, after, all);
  const std::vector<Band> merged = MovedBands(rules, before, after, all);
  if (merged.empty()) return {};
  std::vector<std::size_t> found, hits;
  for (const Band &b : merged) order.between(base, b.lo, b.hi, found);
  for (std::size_t i : found)
    if (i >= offset && i < offset + series.size()) hits.push_back(i - offset);
  std::sort(hits.begin(), hits.end());
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  return Windows(hits, series.size(), std::size_t(LongestRuleWindow(rules)));
}
