#include "stats/distributionfit.h"

#include <algorithm>
#include <cmath>

#include "app/vectorstate.h"
#include "stats/andersondarling.h"
#include "stats/normaldistribution.h"
#include "stats/subgroupstatistics.h"

namespace {

bool AllPositiveAndVaried(SeriesView values) {
  if (values.size() < 3) return false;
  double lo = values[0], hi = values[0];
  for (double x : values) {
    if (!IsValidValue(x) || !(x > 0)) return false;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return hi > lo;
}

std::vector<double> Sorted(SeriesView values) {
  std::vector<double> s(values.begin(), values.end());
  std::sort(s.begin(), s.end());
  return s;
}

// A^2 = -n - (1/n) sum (2i - 1) ln(F(x_i) (1 - F(x_{n+1-i}))) from the model's CDF values of the
// ascending data.
double AndersonDarlingA2(const std::vector<double> &cdf) {
  const std::size_t count = cdf.size();
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double fi = std::max(cdf[i], 1e-300);
    const double gi = std::max(1 - cdf[count - 1 - i], 1e-300);
    sum += (2.0 * double(i + 1) - 1) * std::log(fi * gi);
  }
  return -double(count) - sum / double(count);
}

// Two-parameter Weibull with both parameters estimated: A* = A^2 (1 + 0.2 / sqrt n) against the
// critical values of D'Agostino & Stephens, Goodness-of-Fit Techniques (1986), table 4.17;
// log p is interpolated between them and held as a bound outside the table.
void WeibullPValue(double a2, std::size_t n, FitQuality &q) {
  static const double crit[] = {0.474, 0.637, 0.757, 0.877, 1.038};
  static const double alpha[] = {0.25, 0.10, 0.05, 0.025, 0.01};
  const double aStar = a2 * (1 + 0.2 / std::sqrt(double(n)));
  if (aStar <= crit[0]) {
    q.pValue = alpha[0];
    q.pBound = 1;
    return;
  }
  if (aStar >= crit[4]) {
    q.pValue = alpha[4];
    q.pBound = -1;
    return;
  }
  int i = 0;
  while (aStar > crit[i + 1]) ++i;
  const double t = (aStar - crit[i]) / (crit[i + 1] - crit[i]);
  q.pValue = std::exp(std::log(alpha[i]) + t * (std::log(alpha[i + 1]) - std::log(alpha[i])));
  q.pBound = 0;
}

FitQuality NormalQualityOf(SeriesView transformed) {
  FitQuality q;
  const AndersonDarlingResult ad = AndersonDarling(transformed);
  if (!ad.computed) return q;
  q.a2 = ad.a2;
  q.pValue = ad.pValue;
  return q;
}

// ln var(expm1(lambda d) / lambda) over the centred logarithms d: the Box-Cox variance with the
// geometric mean divided out, continuous through lambda = 0. The profile log-likelihood is
// -(n/2) times this plus a constant.
double BoxCoxCriterion(const std::vector<double> &d, double lambda) {
  ClearVectorUpperState();
  double sum = 0, sumSq = 0;
  if (std::fabs(lambda) < 1e-9) {
    for (double v : d) {
      sum += v;
      sumSq += v * v;
    }
  } else {
    const double inv = 1 / lambda;
    for (double v : d) {
      const double u = std::expm1(lambda * v) * inv;
      sum += u;
      sumSq += u * u;
    }
  }
  const double n = double(d.size());
  const double var = (sumSq - sum * sum / n) / n;
  return var > 0 ? std::log(var) : HUGE_VAL;
}

}  // namespace

double BoxCoxTransform(double x, double lambda) {
  if (!IsValidValue(x) || !(x > 0)) return MissingValue;
  if (lambda == 0) return std::log(x);
  return std::expm1(lambda * std::log(x)) / lambda;
}

double BoxCoxInverse(double y, double lambda) {
  if (lambda == 0) return std::exp(y);
  const double base = 1 + lambda * y;
  if (!(base > 0)) return MissingValue;
  return std::exp(std::log1p(lambda * y) / lambda);
}

double BoxCoxLogLikelihood(SeriesView values, double lambda) {
  double sumLog = 0;
  std::vector<double> y;
  y.reserve(values.size());
  for (double x : values) {
    sumLog += std::log(x);
    y.push_back(BoxCoxTransform(x, lambda));
  }
  const double n = double(values.size());
  const double m = MeanOf(y);
  double ss = 0;
  for (double v : y) ss += (v - m) * (v - m);
  return -n / 2 * std::log(ss / n) + (lambda - 1) * sumLog;
}

BoxCoxFit FitBoxCox(SeriesView values, bool roundLambda) {
  ClearVectorUpperState();
  BoxCoxFit fit;
  if (!AllPositiveAndVaried(values)) return fit;
  std::vector<double> d(values.size());
  double meanLog = 0;
  for (std::size_t i = 0; i < values.size(); ++i) meanLog += (d[i] = std::log(values[i]));
  meanLog /= double(d.size());
  for (double &v : d) v -= meanLog;
  // The likelihood is smooth in lambda: a coarse grid finds the basin, golden sections the optimum.
  constexpr double lo = -BoxCoxLambdaBound, hi = BoxCoxLambdaBound, step = 0.5;
  double best = 0, bestValue = HUGE_VAL;
  for (double l = lo; l <= hi + 1e-9; l += step) {
    const double c = BoxCoxCriterion(d, l);
    if (c < bestValue) {
      bestValue = c;
      best = l;
    }
  }
  if (!std::isfinite(bestValue)) return fit;
  double a = std::max(lo, best - step), b = std::min(hi, best + step);
  const double g = (std::sqrt(5.0) - 1) / 2;
  double x1 = b - g * (b - a), x2 = a + g * (b - a);
  double f1 = BoxCoxCriterion(d, x1), f2 = BoxCoxCriterion(d, x2);
  while (b - a > 1e-5) {
    if (f1 < f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - g * (b - a);
      f1 = BoxCoxCriterion(d, x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + g * (b - a);
      f2 = BoxCoxCriterion(d, x2);
    }
  }
  fit.lambdaMle = (a + b) / 2;
  // An end of the range that beats its neighbour inside is where the search stopped, not an
  // optimum: name it exactly and say so.
  constexpr double probe = 1e-3;
  for (const double end : {lo, hi})
    if (std::fabs(fit.lambdaMle - end) < probe &&
        BoxCoxCriterion(d, end) <= BoxCoxCriterion(d, end + (end < 0 ? probe : -probe))) {
      fit.lambdaMle = end;
      fit.atBound = true;
    }
  fit.rounded = roundLambda;
  fit.lambda = roundLambda ? std::round(fit.lambdaMle * 2) / 2 : fit.lambdaMle;
  if (fit.lambda == 0) fit.lambda = 0;  // no negative zero in the texts
  std::vector<double> y(values.size());
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = BoxCoxTransform(values[i], fit.lambda);
  fit.mean = MeanOf(y);
  fit.sd = SampleStdDev(y);
  if (!(fit.sd > 0) || !std::isfinite(fit.sd)) return fit;
  fit.quality = NormalQualityOf(y);
  fit.ok = true;
  return fit;
}

const char *JohnsonFamilyName(JohnsonFamily family) {
  switch (family) {
    case JohnsonFamily::SB:
      return "SB";
    case JohnsonFamily::SL:
      return "SL";
    case JohnsonFamily::SU:
      return "SU";
    case JohnsonFamily::None:
      break;
  }
  return "";
}

double JohnsonTransform(const JohnsonFit &f, double x) {
  if (!IsValidValue(x)) return MissingValue;
  const double u = (x - f.epsilon) / f.lambda;
  switch (f.family) {
    case JohnsonFamily::SB:
      if (!(u > 0 && u < 1)) return MissingValue;
      return f.gamma + f.eta * std::log(u / (1 - u));
    case JohnsonFamily::SL:
      if (!(u > 0)) return MissingValue;
      return f.gamma + f.eta * std::log(u);
    case JohnsonFamily::SU:
      return f.gamma + f.eta * std::asinh(u);
    case JohnsonFamily::None:
      break;
  }
  return MissingValue;
}

double JohnsonDerivative(const JohnsonFit &f, double x) {
  const double u = (x - f.epsilon) / f.lambda;
  switch (f.family) {
    case JohnsonFamily::SB:
      return u > 0 && u < 1 ? f.eta / (f.lambda * u * (1 - u)) : 0;
    case JohnsonFamily::SL:
      return u > 0 ? f.eta / (f.lambda * u) : 0;
    case JohnsonFamily::SU:
      return f.eta / (f.lambda * std::sqrt(1 + u * u));
    case JohnsonFamily::None:
      break;
  }
  return 0;
}

double SortedQuantile(const std::vector<double> &s, double p) {
  if (s.empty()) return MissingValue;
  const double pos = p * double(s.size()) - 0.5;
  if (pos <= 0) return s.front();
  if (pos >= double(s.size() - 1)) return s.back();
  const std::size_t i = std::size_t(pos);
  const double t = pos - double(i);
  return s[i] + t * (s[i + 1] - s[i]);
}

// Slifker & Shapiro, "The Johnson system: selection and parameter estimation", Technometrics 22
// (1980): with m = x(3z) - x(z), n = x(-z) - x(-3z), p = x(z) - x(-z), m n / p^2 above 1 points to
// SU, below 1 to SB, equal to SL; the parameters make the four quantiles land on -3z, -z, z, 3z.
JohnsonFit JohnsonFromQuantiles(const std::vector<double> &sorted, double z) {
  JohnsonFit f;
  f.zChosen = z;
  const double xm3 = SortedQuantile(sorted, StandardNormalCdf(-3 * z));
  const double xm1 = SortedQuantile(sorted, StandardNormalCdf(-z));
  const double x1 = SortedQuantile(sorted, StandardNormalCdf(z));
  const double x3 = SortedQuantile(sorted, StandardNormalCdf(3 * z));
  const double m = x3 - x1, n = xm1 - xm3, p = x1 - xm1;
  if (!(m > 0 && n > 0 && p > 0)) return f;
  const double qr = m * n / (p * p);
  const double mid = (x1 + xm1) / 2;
  if (std::fabs(qr - 1) < 1e-3) {
    const double mp = m / p;
    if (!(mp > 1)) return f;
    f.family = JohnsonFamily::SL;
    f.eta = 2 * z / std::log(mp);
    f.gamma = f.eta * std::log((mp - 1) / (p * std::sqrt(mp)));
    f.epsilon = mid - p / 2 * (mp + 1) / (mp - 1);
    f.lambda = 1;
  } else if (qr > 1) {
    const double mp = m / p, np = n / p;
    f.family = JohnsonFamily::SU;
    f.eta = 2 * z / std::acosh((mp + np) / 2);
    f.gamma = f.eta * std::asinh((np - mp) / (2 * std::sqrt(mp * np - 1)));
    f.lambda = 2 * p * std::sqrt(mp * np - 1) / ((mp + np - 2) * std::sqrt(mp + np + 2));
    f.epsilon = mid + p * (np - mp) / (2 * (mp + np - 2));
  } else {
    const double pm = p / m, pn = p / n;
    const double prod = (1 + pm) * (1 + pn);
    f.family = JohnsonFamily::SB;
    f.eta = z / std::acosh(0.5 * std::sqrt(prod));
    f.gamma = f.eta * std::asinh((pn - pm) * std::sqrt(prod - 4) / (2 * (pm * pn - 1)));
    f.lambda = p * std::sqrt((prod - 2) * (prod - 2) - 4) / (pm * pn - 1);
    f.epsilon = mid - f.lambda / 2 + p * (pn - pm) / (2 * (pm * pn - 1));
  }
  f.ok = std::isfinite(f.eta) && std::isfinite(f.gamma) && std::isfinite(f.lambda) &&
         std::isfinite(f.epsilon) && f.eta > 0 && f.lambda > 0;
  return f;
}

FitQuality NormalFitQualitySorted(const std::vector<double> &sorted) {
  FitQuality q;
  const std::size_t count = sorted.size();
  if (count < 2) return q;
  const double m = MeanOf(sorted), s = SampleStdDev(sorted);
  if (!(s > 0) || !IsValidValue(s)) return q;
  std::vector<double> cdf(count);
  for (std::size_t i = 0; i < count; ++i) cdf[i] = StandardNormalCdf((sorted[i] - m) / s);
  q.a2 = AndersonDarlingA2(cdf);
  const double n = double(count);
  q.pValue = AndersonDarlingPValue(q.a2 * (1 + 0.75 / n + 2.25 / (n * n)));
  return q;
}

namespace {
// The candidate of one z with its transformed values' A^2; ok = false when a value falls outside
// its support. The transform is increasing, so the transformed values stay in order.
JohnsonFit JohnsonCandidate(const std::vector<double> &sorted, double z, std::vector<double> &work) {
  JohnsonFit f = JohnsonFromQuantiles(sorted, z);
  if (!f.ok) return f;
  work.resize(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    work[i] = JohnsonTransform(f, sorted[i]);
    if (work[i] == MissingValue || !std::isfinite(work[i])) {
      f.ok = false;
      return f;
    }
  }
  f.quality = NormalFitQualitySorted(work);
  if (!IsValidValue(f.quality.a2)) f.ok = false;
  return f;
}
}  // namespace

JohnsonFit FitJohnson(SeriesView values) {
  ClearVectorUpperState();
  JohnsonFit best;
  if (values.size() < 5) return best;
  for (double x : values)
    if (!IsValidValue(x)) return best;
  const std::vector<double> sorted = Sorted(values);
  if (sorted.front() == sorted.back()) return best;
  std::vector<double> work;
  auto consider = [&](double z) {
    JohnsonFit f = JohnsonCandidate(sorted, z, work);
    if (f.ok && (!best.ok || f.quality.a2 < best.quality.a2)) best = f;
  };
  // Every z of the grid: the Anderson-Darling figure is not smooth in z (quantiles move between
  // order statistics), so a coarse search refined around its best cell can miss the best fit.
  for (int i = 0; i < JohnsonZSteps; ++i) consider(JohnsonZ(i));
  if (!best.ok) return best;
  work.resize(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) work[i] = JohnsonTransform(best, sorted[i]);
  best.mean = MeanOf(work);
  best.sd = SampleStdDev(work);
  return best;
}

LognormalFit FitLognormal(SeriesView values) {
  ClearVectorUpperState();
  LognormalFit fit;
  if (!AllPositiveAndVaried(values)) return fit;
  std::vector<double> logs(values.size());
  for (std::size_t i = 0; i < logs.size(); ++i) logs[i] = std::log(values[i]);
  fit.mu = MeanOf(logs);
  double squares = 0;
  for (double v : logs) squares += (v - fit.mu) * (v - fit.mu);
  fit.sigma = std::sqrt(squares / double(logs.size()));
  if (!(fit.sigma > 0) || !std::isfinite(fit.sigma)) return fit;
  fit.quality = NormalQualityOf(logs);
  fit.ok = true;
  return fit;
}

WeibullFit FitWeibull(SeriesView values) {
  ClearVectorUpperState();
  WeibullFit fit;
  if (!AllPositiveAndVaried(values)) return fit;
  // t = ln(x / max) <= 0 keeps x^beta from overflowing; the likelihood equation
  // sum(x^b ln x) / sum(x^b) - 1/b - mean(ln x) = 0 is increasing in b.
  const double xmax = *std::max_element(values.begin(), values.end());
  std::vector<double> t(values.size());
  double meanT = 0;
  for (std::size_t i = 0; i < t.size(); ++i) meanT += (t[i] = std::log(values[i] / xmax));
  meanT /= double(t.size());
  auto equation = [&](double b, double *slope, double *s0Out) {
    double s0 = 0, s1 = 0, s2 = 0;
    for (double v : t) {
      const double e = std::exp(b * v);
      s0 += e;
      s1 += e * v;
      s2 += e * v * v;
    }
    if (slope) *slope = (s2 * s0 - s1 * s1) / (s0 * s0) + 1 / (b * b);
    if (s0Out) *s0Out = s0;
    return s1 / s0 - 1 / b - meanT;
  };
  const double sdT = SampleStdDev(t);
  double b = sdT > 0 ? 1.2825 / sdT : 1;  // pi / sqrt 6 over the spread of the logarithms
  // A narrow spread far from zero has a large shape: the bracket reaches well past the start.
  double lo = 1e-3, hi = std::max(1e3, 10 * b);
  for (int it = 0; it < 100; ++it) {
    double slope = 0;
    const double f = equation(b, &slope, nullptr);
    if (f > 0)
      hi = std::min(hi, b);
    else
      lo = std::max(lo, b);
    double next = b - f / slope;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;  // Newton left the bracket: bisect
    if (std::fabs(next - b) < 1e-10 * b) {
      b = next;
      break;
    }
    b = next;
  }
  double s0 = 0;
  equation(b, nullptr, &s0);
  fit.shape = b;
  fit.scale = xmax * std::pow(s0 / double(t.size()), 1 / b);
  if (!std::isfinite(fit.scale) || !(fit.scale > 0)) return fit;
  const std::vector<double> sorted = Sorted(values);
  std::vector<double> cdf(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) cdf[i] = WeibullCdf(fit, sorted[i]);
  fit.quality.a2 = AndersonDarlingA2(cdf);
  WeibullPValue(fit.quality.a2, sorted.size(), fit.quality);
  fit.ok = true;
  return fit;
}

double WeibullCdf(const WeibullFit &fit, double x) {
  if (!(x > 0)) return 0;
  return -std::expm1(-std::pow(x / fit.scale, fit.shape));
}

double WeibullQuantile(const WeibullFit &fit, double p) {
  return fit.scale * std::pow(-std::log1p(-p), 1 / fit.shape);
}
