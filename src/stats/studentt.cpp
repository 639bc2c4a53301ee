#include "stats/studentt.h"

#include <cmath>

#include "app/missingvalue.h"

namespace {

using Real = long double;

constexpr int kMaxIterations = 100;
constexpr Real kTolerance = 3e-7L;
constexpr Real kTiny = 1e-30L;

Real LogGammaL(Real x) {
  static const Real c[6] = {76.18009172947146L,  -86.50532032941678L,   24.01409824083091L,
                            -1.231739572450155L, 0.001208650973866179L, -5.395239384953e-6L};
  Real ser = 1.000000000190015L;
  for (int j = 0; j < 6; ++j) ser += c[j] / (x + j + 1);
  const Real tmp = (x + 5.5L) - (x + 0.5L) * std::log(x + 5.5L);
  return std::log(2.5066282746310005L * ser / x) - tmp;
}

Real BetaFractionL(Real a, Real b, Real x) {
  const Real qab = a + b, qap = a + 1, qam = a - 1;
  Real c = 1, d = 1 - qab * x / qap;
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  Real h = d;
  for (int m = 1; m <= kMaxIterations; ++m) {
    const Real m2 = 2 * m;
    Real aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const Real del = d * c;
    h *= del;
    if (std::fabs(del - 1) < kTolerance) break;  // converged; after the last term the value at hand stands
  }
  return h;
}

Real RegIncompleteBetaL(Real a, Real b, Real x) {
  const Real front =
      (x == 0 || x == 1)
          ? 0
          : std::exp(LogGammaL(a + b) - LogGammaL(a) - LogGammaL(b) + a * std::log(x) + b * std::log(1 - x));
  if (x < (a + 1) / (a + b + 2)) return front * BetaFractionL(a, b, x) / a;
  return 1 - front * BetaFractionL(b, a, 1 - x) / b;
}

Real TProbabilityL(Real df, Real t) { return RegIncompleteBetaL(df / 2, 0.5L, df / (df + t * t)); }

}  // namespace

double LogGamma(double x) {
  if (!(x > 0)) return MissingValue;
  return double(LogGammaL(x));
}

double BetaFraction(double a, double b, double x) { return double(BetaFractionL(a, b, x)); }

double RegIncompleteBeta(double upper, double lower, double a, double b, double x) {
  if (!(lower <= x && x <= upper) || upper == lower || !(a > 0) || !(b > 0)) return MissingValue;
  return double(RegIncompleteBetaL(a, b, (Real(x) - lower) / (Real(upper) - lower)));
}

double StudentTProbability(double df, bool twoTailed, double t) {
  if (!(df >= 1) || std::isnan(t)) return MissingValue;
  const Real p = TProbabilityL(df, t);
  return double(twoTailed ? p : p / 2);
}

double StudentTCritical(double df, double p) {
  if (!(df >= 1) || !(p > 0 && p <= 1)) return MissingValue;
  if (p == 1) return 0;
  auto f = [&](Real t) { return TProbabilityL(df, t) - p; };

  // Widen [x1, x2] until f changes sign.
  Real x1 = 0, x2 = 2, f1 = f(x1), f2 = f(x2);
  for (int j = 0; j < kMaxIterations && f1 * f2 > 0; ++j) {
    if (std::fabs(f1) >= std::fabs(f2)) {
      x2 += 1.6L * (x2 - x1);
      f2 = f(x2);
    } else {
      x1 += 1.6L * (x1 - x2);
      f1 = f(x1);
    }
  }
  if (f1 == 0) return double(std::fabs(x1));
  if (f2 == 0) return double(std::fabs(x2));
  if (f1 * f2 > 0) return MissingValue;

  // Ridders' method.
  Real lo = x1, hi = x2, flo = f1, fhi = f2, answer = -1.11e30L;
  for (int j = 0; j < kMaxIterations; ++j) {
    const Real mid = 0.5L * (lo + hi);
    const Real fmid = f(mid);
    const Real s = std::sqrt(fmid * fmid - flo * fhi);
    if (s == 0) break;
    const Real next = mid + (mid - lo) * ((flo >= fhi ? 1 : -1) * fmid / s);
    if (std::fabs(next - answer) <= kTolerance) break;
    answer = next;
    const Real fnext = f(answer);
    if (fnext == 0) break;
    if (std::signbit(fmid) != std::signbit(fnext)) {
      lo = mid;
      flo = fmid;
      hi = answer;
      fhi = fnext;
    } else if (std::signbit(flo) != std::signbit(fnext)) {
      hi = answer;
      fhi = fnext;
    } else if (std::signbit(fhi) != std::signbit(fnext)) {
      lo = answer;
      flo = fnext;
    } else {
      break;
    }
    if (std::fabs(hi - lo) <= kTolerance) break;
  }
  return double(std::fabs(answer));
}
