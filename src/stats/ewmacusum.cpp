/*
 * Computes EWMA, CUSUM and moving-average series around a given centre and sigma. Every output
 * vector has one entry per input point. Invalid points are skipped: they keep MissingValue and
 * signal 0, and they do not advance any running state. Each signal entry is 1 above the upper
 * limit, -1 below the lower one, and 0 otherwise. The settings checks return a problem key, which
 * is empty when the settings pass. The compute functions run those checks themselves and return
 * all-missing series on failure.
 */
#include "stats/ewmacusum.h"

#include <algorithm>
#include <cmath>

QString EwmaSettingsProblem(const EwmaSettings &s) {
  // Written as a negated range so that a NaN lambda is also rejected.
  if (!(s.lambda > 0 && s.lambda <= 1)) return QStringLiteral("EwmaLambdaRange");
  if (!(s.width > 0) || !IsValidValue(s.width)) return QStringLiteral("EwmaWidthRange");
  return {};
}

QString CusumSettingsProblem(const CusumSettings &s) {
  // A k of 0 is allowed; h must be strictly positive.
  if (!(s.k >= 0) || !IsValidValue(s.k)) return QStringLiteral("CusumKRange");
  if (!(s.h > 0) || !IsValidValue(s.h)) return QStringLiteral("CusumHRange");
  return {};
}

EwmaResult ComputeEwma(const std::vector<double> &points, double centre, double sigma,
                       const EwmaSettings &s) {
  EwmaResult r;
  const std::size_t count = points.size();
  // The vectors are sized before the checks, so even a rejected call returns vectors whose indices
  // match the points.
  r.z.assign(count, MissingValue);
  r.upper.assign(count, MissingValue);
  r.lower.assign(count, MissingValue);
  r.signal.assign(count, 0);
  if (!EwmaSettingsProblem(s).isEmpty() || !IsValidValue(centre) || !IsValidValue(sigma) || !(sigma > 0))
    return r;
  const double lambda = s.lambda;
  // This is the asymptotic half-width L sigma sqrt(lambda / (2 - lambda)). For example, lambda
  // 0.2, width 3 and sigma 1 give 3 * 0.333 = 1.0.
  const double steady = s.width * sigma * std::sqrt(lambda / (2 - lambda));
  r.steadyUpper = centre + steady;
  r.steadyLower = centre - steady;
  // Fast initial response factor 1 - (1 - f)^(1 + a (t - 1)): 1 - e^-2 at the 20th point.
  const double f = 0.5;
  // With f = 0.5: -2 / ln 0.5 = 2.885, so a = 1.885 / 19 = 0.0992. The factor is 0.5 at t = 1 and
  // 1 - 0.5^2.885 = 1 - e^-2 at t = 20.
  const double a = (-2 / std::log(1 - f) - 1) / 19;
  double z = centre;
  double decay = 1;  // (1 - lambda)^(2t)
  int t = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = points[i];
    if (!IsValidValue(x)) continue;
    // t counts only valid points, so gaps do not widen the limits.
    ++t;
    z = lambda * x + (1 - lambda) * z;
    decay *= (1 - lambda) * (1 - lambda);
    // The exact half-width grows toward the steady value. For example, lambda 0.2 at t = 1 gives
    // sqrt(1 - 0.64) = 0.6 of it.
    double half = steady * std::sqrt(1 - decay);
    if (s.fastStart) half *= 1 - std::pow(1 - f, 1 + a * (t - 1));
    r.z[i] = z;
    r.upper[i] = centre + half;
    r.lower[i] = centre - half;
    r.signal[i] = z > r.upper[i] ? 1 : z < r.lower[i] ? -1 : 0;
  }
  return r;
}

CusumResult ComputeCusum(const std::vector<double> &points, double centre, double sigma,
                         const CusumSettings &s) {
  CusumResult r;
  const std::size_t count = points.size();
  r.upperSum.assign(count, MissingValue);
  r.lowerSum.assign(count, MissingValue);
  r.upperRun.assign(count, 0);
  r.lowerRun.assign(count, 0);
  r.signal.assign(count, 0);
  if (!CusumSettingsProblem(s).isEmpty() || !IsValidValue(centre) || !IsValidValue(sigma) || !(sigma > 0))
    return r;
  r.reference = s.k * sigma;
  r.decision = s.h * sigma;
  // A fast start begins both sums at h / 2, so an early shift signals sooner.
  double up = s.fastStart ? r.decision / 2 : 0, down = up;
  int upRun = 0, downRun = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = points[i];
    if (!IsValidValue(x)) continue;
    // For example, centre 10, sigma 1 and k 0.5 with x = 12 add 12 - 10.5 = 1.5 to the upper sum.
    // A sum that would go negative is reset to 0.
    up = std::max(0.0, x - (centre + r.reference) + up);
    down = std::max(0.0, (centre - r.reference) - x + down);
    // A run counts the consecutive points with a positive sum and restarts when the sum returns to
    // 0.
    upRun = up > 0 ? upRun + 1 : 0;
    downRun = down > 0 ? downRun + 1 : 0;
    r.upperSum[i] = up;
    r.lowerSum[i] = down;
    r.upperRun[i] = upRun;
    r.lowerRun[i] = downRun;
    // If both sums exceed the decision interval, the upper one takes precedence.
    r.signal[i] = up > r.decision ? 1 : down > r.decision ? -1 : 0;
  }
  return r;
}

MovingAverageResult ComputeMovingAverage(const std::vector<double> &points, double centre, double sigma,
                                         int span) {
  MovingAverageResult r;
  const std::size_t count = points.size();
  r.average.assign(count, MissingValue);
  r.upper.assign(count, MissingValue);
  r.lower.assign(count, MissingValue);
  r.signal.assign(count, 0);
  if (span < 1 || !IsValidValue(centre) || !IsValidValue(sigma) || !(sigma > 0)) return r;
  // The last w points in a ring (never longer than the series); their sum carried along.
  std::vector<double> ring(std::min(std::size_t(span), std::max<std::size_t>(count, 1)));
  std::size_t held = 0, next = 0;
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = points[i];
    if (!IsValidValue(x)) continue;
    // Once the ring is full, the oldest value sits at next and is removed from the sum before
    // being overwritten.
    if (held == ring.size())
      sum -= ring[next];
    else
      ++held;
    ring[next] = x;
    sum += x;
    next = (next + 1) % ring.size();
    const double m = double(held);
    // The limits narrow as the window fills. For example, the first point gets 3 sigma, and a full
    // window of 4 gets 1.5 sigma.
    const double half = 3 * sigma / std::sqrt(m);
    r.average[i] = sum / m;
    r.upper[i] = centre + half;
    r.lower[i] = centre - half;
    r.signal[i] = r.average[i] > r.upper[i] ? 1 : r.average[i] < r.lower[i] ? -1 : 0;
  }
  return r;
}
