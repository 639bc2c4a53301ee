#include "stats/rareevents.h"

#include <algorithm>
#include <cmath>

#include "app/vectorstate.h"
#include "stats/distributionfit.h"
#include "stats/seriesview.h"

std::vector<double> EventGaps(const std::vector<double> &values, bool eventTimes, long long *outOfOrder) {
  if (outOfOrder) *outOfOrder = -1;
  if (!eventTimes) return values;
  std::vector<double> gaps(values.size(), MissingValue);
  bool have = false;
  double last = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!IsValidValue(values[i])) continue;
    if (have) {
      if (values[i] < last && outOfOrder && *outOfOrder < 0) *outOfOrder = (long long)i;
      gaps[i] = values[i] - last;
    }
    last = values[i];
    have = true;
  }
  return gaps;
}

RareEventLimits GChartLimits(const std::vector<double> &gaps, bool benneyan) {
  RareEventLimits out;
  long double sum = 0;
  for (double g : gaps)
    if (IsValidValue(g)) {
      sum += g;
      ++out.used;
    }
  if (out.used < 2) return out;
  const double mean = double(sum / out.used);
  if (!(mean > 0)) return out;
  out.mean = mean;
  out.p = 1 / (mean + 1);
  if (benneyan) {
    const double half = 3 * std::sqrt(mean * (mean + 1));
    out.centre = mean;
    out.upper = mean + half;
    out.lower = std::max(0.0, mean - half);
  } else {
    const double lnq = std::log1p(-out.p);
    auto quantile = [&](double q) { return std::max(0.0, std::log1p(-q) / lnq - 1); };
    out.upper = quantile(1 - kRareEventTail);
    out.centre = quantile(0.5);
    out.lower = quantile(kRareEventTail);
  }
  out.ok = true;
  return out;
}

RareEventLimits TChartLimits(const std::vector<double> &times, bool weibull) {
  RareEventLimits out;
  if (weibull) {
    std::vector<double> kept;
    kept.reserve(times.size());
    for (double t : times)
      if (IsValidValue(t)) kept.push_back(t);
    out.used = int(std::min<std::size_t>(kept.size(), 2000000000));
    if (kept.size() < 2) return out;
    const WeibullFit fit = FitWeibull(SeriesView(kept));
    if (!fit.ok) return out;
    out.shape = fit.shape;
    out.scale = fit.scale;
    out.upper = WeibullQuantile(fit, 1 - kRareEventTail);
    out.centre = WeibullQuantile(fit, 0.5);
    out.lower = WeibullQuantile(fit, kRareEventTail);
    out.ok = IsValidValue(out.upper) && IsValidValue(out.lower);
    return out;
  }
  long double sum = 0, ranges = 0;
  long long count = 0, rangeCount = 0;
  double previous = 0;
  ClearVectorUpperState();
  for (double t : times) {
    if (!IsValidValue(t)) continue;
    const double y = std::pow(t, kTimePower);
    if (count > 0) {
      ranges += std::fabs(y - previous);
      ++rangeCount;
    }
    sum += y;
    previous = y;
    ++count;
  }
  out.used = int(std::min<long long>(count, 2000000000));
  if (rangeCount == 0) return out;
  out.yMean = double(sum / count);
  out.yMovingRange = double(ranges / rangeCount);
  const double half = 3 * out.yMovingRange / 1.128;
  out.centre = std::pow(out.yMean, 3.6);
  out.upper = std::pow(out.yMean + half, 3.6);
  out.lower = out.yMean > half ? std::pow(out.yMean - half, 3.6) : 0.0;
  out.ok = true;
  return out;
}
