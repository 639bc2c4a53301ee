#include "stats/attributecapability.h"

#include <cmath>

#include "stats/capabilitybounds.h"

namespace {
// Continued fraction of I_x(a, b) (modified Lentz), for x < (a + 1) / (a + b + 2).
double BetaContinuedFraction(double a, double b, double x) {
  const double tiny = 1e-300;
  double c = 1, d = 1 - (a + b) * x / (a + 1);
  if (std::fabs(d) < tiny) d = tiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 1000000; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
    d = 1 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < 1e-15) break;
  }
  return h;
}

// The x with I_x(a, b) = q, by bisection (monotone in x); in log steps near 0, where the bounds of
// rare defects lie.
double BetaQuantile(double q, double a, double b) {
  double lo = 0, hi = 1;
  for (int i = 0; i < 200 && hi - lo > 1e-16 * hi; ++i) {
    const double mid = lo > 0 ? std::sqrt(lo * hi) : (hi > 1e-12 ? hi / 2 : hi / 1e3);
    (IncompleteBetaExact(a, b, mid) < q ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}
}  // namespace

double IncompleteBetaExact(double a, double b, double x) {
  if (!(a > 0) || !(b > 0) || !(x >= 0 && x <= 1)) return MissingValue;
  if (x == 0 || x == 1) return x;
  const double lnFront =
      std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
  const double front = std::exp(lnFront);
  if (x < (a + 1) / (a + b + 2)) return front * BetaContinuedFraction(a, b, x) / a;
  return 1 - front * BetaContinuedFraction(b, a, 1 - x) / b;
}

void ExactBinomialInterval(long long x, long long n, double level, double &lower, double &upper) {
  lower = upper = MissingValue;
  if (n < 1 || x < 0 || x > n || !(level > 0 && level < 1)) return;
  const double alpha = 1 - level;
  lower = x == 0 ? 0 : BetaQuantile(alpha / 2, double(x), double(n - x + 1));
  upper = x == n ? 1 : BetaQuantile(1 - alpha / 2, double(x + 1), double(n - x));
}

void ExactPoissonInterval(long long c, double units, double level, double &lower, double &upper) {
  lower = upper = MissingValue;
  if (c < 0 || !(units > 0) || !(level > 0 && level < 1)) return;
  const double alpha = 1 - level;
  lower = c == 0 ? 0 : ChiSquareQuantile(alpha / 2, 2.0 * double(c)) / (2 * units);
  upper = ChiSquareQuantile(1 - alpha / 2, 2.0 * double(c) + 2) / (2 * units);
}

bool ComputeAttributeCapability(const std::vector<int> &counts, const std::vector<int> &units, bool binomial,
                                double level, double opportunities, AttributeCapability &out) {
  out = AttributeCapability();
  out.binomial = binomial;
  out.level = level;
  const std::size_t k = std::min(counts.size(), units.size());
  out.cumulative.assign(k, MissingValue);
  long long d = 0, n = 0;
  for (std::size_t i = 0; i < k; ++i) {
    if (units[i] > 0 && counts[i] >= 0) {
      d += counts[i];
      n += units[i];
    }
    if (n > 0) out.cumulative[i] = double(d) / double(n);
  }
  if (n == 0) return false;
  out.defects = d;
  out.units = n;
  out.rate = double(d) / double(n);
  if (binomial) {
    ExactBinomialInterval(d, n, level, out.lower, out.upper);
    out.ppm = 1e6 * out.rate;
    out.ppmLower = 1e6 * out.lower;
    out.ppmUpper = 1e6 * out.upper;
    // Z of the share defective: -Phi^-1(p), accurate for the small shares of a capable process.
    auto z = [](double p) { return p > 0 && p < 1 ? -NormalQuantile(p) : MissingValue; };
    out.z = z(out.rate);
    out.zLower = z(out.upper);
    out.zUpper = z(out.lower);
  } else {
    ExactPoissonInterval(d, double(n), level, out.lower, out.upper);
    if (opportunities > 0 && IsValidValue(opportunities) && std::isfinite(opportunities)) {
      out.opportunities = opportunities;
      out.dpmo = 1e6 * out.rate / opportunities;
      out.dpmoLower = 1e6 * out.lower / opportunities;
      out.dpmoUpper = 1e6 * out.upper / opportunities;
    }
  }
  return true;
}
