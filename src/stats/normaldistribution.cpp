#include "stats/normaldistribution.h"

#include <cmath>

#include "app/missingvalue.h"

namespace {

constexpr int kGammaIterations = 100;
constexpr double kGammaTolerance = 3e-7;
constexpr double kTiny = 1e-30;

// ln Gamma(x) by the six-term Lanczos series.
double GammaLn(double xx) {
  static const double cof[6] = {76.18009173,  -86.50532033,   24.01409822,
                                -1.231739516, 0.120858003e-2, -0.536382e-5};
  double x = xx - 1.0;
  double tmp = x + 5.5;
  tmp -= (x + 0.5) * std::log(tmp);
  double ser = 1.0;
  for (double c : cof) {
    x += 1.0;
    ser += c / x;
  }
  return -tmp + std::log(2.50662827465 * ser);
}

// P(a, x) by its series; good for x < a + 1.
double GammaSeries(double a, double x) {
  if (x <= 0) return 0;
  double ap = a, sum = 1.0 / a, del = sum;
  for (int n = 0; n < kGammaIterations; ++n) {
    ap += 1;
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * kGammaTolerance) break;
  }
  return sum * std::exp(-x + a * std::log(x) - GammaLn(a));
}

// Q(a, x) by its continued fraction (modified Lentz); good for x >= a + 1.
double GammaContinuedFraction(double a, double x) {
  double b = x + 1 - a, c = 1 / kTiny, d = 1 / b, h = d;
  for (int i = 1; i <= kGammaIterations; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < kGammaTolerance) break;
  }
  return std::exp(-x + a * std::log(x) - GammaLn(a)) * h;
}

double GammaP(double a, double x) { return x < a + 1 ? GammaSeries(a, x) : 1 - GammaContinuedFraction(a, x); }

double GammaQ(double a, double x) { return x < a + 1 ? 1 - GammaSeries(a, x) : GammaContinuedFraction(a, x); }

}  // namespace

double ErfcApprox(double x) {
  const double z = std::fabs(x);
  const double t = 1 / (1 + 0.5 * z);
  const double r =
      t * std::exp(-z * z - 1.26551223 +
                   t * (1.00002368 +
                        t * (0.37409196 +
                             t * (0.09678418 +
                                  t * (-0.18628806 +
                                       t * (0.27886807 +
                                            t * (-1.13520398 +
                                                 t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
  return x >= 0 ? r : 2 - r;
}

double NormalCdf(double x) { return 1 - 0.5 * ErfcApprox(x / 1.4142135623731); }

double NormalDensityOrCdf(bool cumulative, double sigma, double mean, double x) {
  if (!(sigma > 0)) return MissingValue;
  const double d = (x - mean) / sigma;
  if (cumulative) return NormalCdf(d);
  return std::exp(-d * d / 2) / (sigma * 2.5066282746310005);
}

double ErfcByGamma(double x) { return x < 0 ? 1 + GammaP(0.5, x * x) : GammaQ(0.5, x * x); }

double StandardNormalCdf(double z) { return 0.5 * std::erfc(-z / 1.414213562373095049); }
