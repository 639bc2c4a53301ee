#include "compute/attributelocked.h"

#include <algorithm>
#include <cmath>

#include "compute/attributeresult.h"

namespace {
bool InOrder(const ChartLimits &l) {
  if (!IsValidValue(l.upper) || !IsValidValue(l.lower) || !(l.lower < l.upper)) return false;
  return !IsValidValue(l.centre) || (l.centre >= l.lower && l.centre <= l.upper);
}

// Limits of every sample from a centre line, as the chart forms its own.
void LimitsFromCentre(AttributeResult &r, double bar) {
  r.cl = bar;
  const std::size_t k = r.points.size();
  for (std::size_t i = 0; i < k; ++i) {
    if (!IsValidValue(r.points[i])) continue;
    double spread;
    if (r.is(AnalysisKind::P))
      spread = 3 * std::sqrt(bar * (1 - bar) / r.quantities[i]);
    else if (r.is(AnalysisKind::U))
      spread = 3 * std::sqrt(bar / r.quantities[i]);
    else if (r.is(AnalysisKind::NP))
      spread = 3 * std::sqrt(std::max(0.0, bar * (1 - bar / r.sampleSize)));
    else
      spread = 3 * std::sqrt(bar);
    r.ucl[i] = bar + spread;
    r.lcl[i] = std::max(0.0, bar - spread);
  }
}

bool CentreFits(const AttributeResult &r, double c) {
  if (!IsValidValue(c) || !std::isfinite(c) || !(c > 0)) return false;
  if (r.is(AnalysisKind::P)) return c < 1;
  if (r.is(AnalysisKind::NP)) return c < r.sampleSize;
  return true;
}
}  // namespace

AttributeLockSums AttributeLockRangeSums(const AttributeResult &r) {
  AttributeLockSums s;
  if (r.locked.source != LockedLimits::Source::Subgroups) return s;
  const int last = std::min(r.locked.last, r.k());
  for (int i = std::max(1, r.locked.first) - 1; i < last; ++i) {
    if (!IsValidValue(r.points[std::size_t(i)])) continue;  // a P or U sample of no units
    s.counts += r.counts[std::size_t(i)];
    if (r.perPointLimits()) s.units += r.quantities[std::size_t(i)];
    ++s.samples;
  }
  return s;
}

AnalysisFailure ApplyAttributeLock(const LockedLimits &lock, AttributeResult &r) {
  using S = LockedLimits::Source;
  using F = AnalysisFailure;
  switch (lock.source) {
    case S::None:
      return F::None;
    case S::Subgroups: {
      if (lock.first < 1 || lock.last < lock.first || lock.last > r.k()) return F::LockRangeOutside;
      AttributeResult held = r;
      held.locked = lock;
      const AttributeLockSums s = AttributeLockRangeSums(held);
      if (s.samples < 2) return F::LockTooFewSubgroups;
      LimitsFromCentre(held, r.perPointLimits() ? s.counts / s.units : s.counts / s.samples);
      r = std::move(held);
      return F::None;
    }
    case S::Centre:
      if (!CentreFits(r, lock.mean)) return F::LockCentreOutside;
      LimitsFromCentre(r, lock.mean);
      r.locked = lock;
      return F::None;
    case S::Limits: {
      if (!InOrder(lock.chart1)) return F::LockLimitsOutOfOrder;
      r.cl =
          IsValidValue(lock.chart1.centre) ? lock.chart1.centre : (lock.chart1.upper + lock.chart1.lower) / 2;
      for (std::size_t i = 0; i < r.points.size(); ++i) {
        if (!IsValidValue(r.points[i])) continue;
        r.ucl[i] = lock.chart1.upper;
        r.lcl[i] = lock.chart1.lower;
      }
      r.locked = lock;
      return F::None;
    }
    case S::MeanSigma:  // an attribute chart's sigma follows from its centre line
      return F::LockCentreOutside;
  }
  return F::None;
}
