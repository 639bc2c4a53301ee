#include "stats/capabilitybounds.h"

#include <cmath>

namespace {
constexpr double kSqrt2 = 1.41421356237309504880;

double GammaSeriesP(double a, double x) {
  double term = 1.0 / a, sum = term;
  for (int n = 1; n < 100000; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 1e-16) break;
  }
  return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Q(a, x) by the modified Lentz continued fraction.
double GammaFractionQ(double a, double x) {
  const double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 100000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < 1e-16) break;
  }
  return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}
}  // namespace

double NormalQuantile(double p) {
  if (!(p > 0 && p < 1)) return MissingValue;
  // Rational approximation of the inverse (relative error about 1e-9) ...
  static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                             1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                             6.680131188771972e+01, -1.328068155288572e+01};
  static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                             -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                             3.754408661907416e+00};
  const double low = 0.02425;
  double x;
  if (p < low) {
    const double q = std::sqrt(-2 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else if (p <= 1 - low) {
    const double q = p - 0.5, r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  } else {
    const double q = std::sqrt(-2 * std::log(1 - p));
    x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  }
  // ... then Halley steps against the exact distribution function.
  for (int i = 0; i < 2; ++i) {
    const double e = 0.5 * std::erfc(-x / kSqrt2) - p;
    const double u = e * std::sqrt(2 * M_PI) * std::exp(x * x / 2);
    x = x - u / (1 + x * u / 2);
  }
  return x;
}

double RegularizedGammaP(double a, double x) {
  if (!(a > 0) || !(x >= 0)) return MissingValue;
  if (x == 0) return 0;
  return x < a + 1 ? GammaSeriesP(a, x) : 1 - GammaFractionQ(a, x);
}

double ChiSquareQuantile(double p, double df) {
  if (!(p > 0 && p < 1) || !(df > 0)) return MissingValue;
  const double a = df / 2;
  // Bracket, then bisect on P(df/2, x/2): monotone and safe for every df.
  double lo = 0, hi = std::max(1.0, df);
  while (RegularizedGammaP(a, hi / 2) < p) hi *= 2;
  for (int i = 0; i < 200 && hi - lo > 1e-15 * hi; ++i) {
    const double mid = (lo + hi) / 2;
    (RegularizedGammaP(a, mid / 2) < p ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

IndexBounds CpBounds(double cp, long long count, double level) {
  if (count < 2) return IndexBounds();
  return CpBoundsWithFreedom(cp, double(count - 1), level);
}

IndexBounds CpBoundsWithFreedom(double cp, double df, double level) {
  IndexBounds b;
  if (!IsValidValue(cp) || !IsValidValue(df) || !(df > 0) || !std::isfinite(df) || !(level > 0 && level < 1))
    return b;
  const double alpha = 1 - level;
  b.lower = cp * std::sqrt(ChiSquareQuantile(alpha / 2, df) / df);
  b.upper = cp * std::sqrt(ChiSquareQuantile(1 - alpha / 2, df) / df);
  return b;
}

IndexBounds CpkBounds(double cpk, long long count, double level) {
  IndexBounds b;
  if (!IsValidValue(cpk) || count < 2 || !(level > 0 && level < 1)) return b;
  const double n = double(count);
  const double z = NormalQuantile(1 - (1 - level) / 2);
  const double half = z * std::sqrt(1 / (9 * n) + cpk * cpk / (2 * (n - 1)));
  b.lower = cpk - half;
  b.upper = cpk + half;
  return b;
}

CapabilityBounds BoundsOfSet(const CapabilitySet &set, long long count, double level, double sigmaFreedom) {
  CapabilityBounds out;
  out.level = level;
  if (count < 2) return out;
  out.cp = CpBoundsWithFreedom(set.cp, IsValidValue(sigmaFreedom) ? sigmaFreedom : double(count - 1), level);
  out.cpk = CpkBounds(set.cpk, count, level);
  return out;
}

double ConfidenceLevelFraction(double typed) {
  if (!IsValidValue(typed)) return MissingValue;
  const double f = typed >= 1 ? typed / 100 : typed;
  return f > 0 && f < 1 ? f : MissingValue;
}
