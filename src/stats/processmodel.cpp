#include "stats/processmodel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "app/vectorstate.h"
#include "stats/distributionfit.h"
#include "stats/grranova.h"
#include "stats/normaldistribution.h"
#include "stats/studentt.h"

namespace {
constexpr double PLow = 0.00135, PHigh = 1 - PLow;
constexpr const char *kNames[ProcessModelCount] = {"A1", "A2", "B", "C1", "C2", "C3", "C4", "D"};

bool Given(double v) { return IsValidValue(v); }

// Two-tailed p of a t statistic; the normal tail where the incomplete beta would not converge.
double TwoTailedT(double df, double t) {
  if (!std::isfinite(t)) return 0;
  if (df > 1000) return std::erfc(std::fabs(t) / std::sqrt(2.0));
  return StudentTProbability(df, true, t);
}

struct OneWay {
  double f = MissingValue, p = MissingValue, msWithin = MissingValue;
};
// One-way analysis of variance of k groups of n consecutive values.
OneWay OneWayAnova(const double *x, std::size_t k, std::size_t n, std::vector<double> *means = nullptr) {
  OneWay r;
  if (k < 2 || n < 2) return r;
  std::vector<double> m(k);
  double grand = 0, ssw = 0;
  for (std::size_t i = 0; i < k; ++i) {
    double s = 0;
    for (std::size_t j = 0; j < n; ++j) s += x[i * n + j];
    m[i] = s / double(n);
    grand += s;
    for (std::size_t j = 0; j < n; ++j) ssw += (x[i * n + j] - m[i]) * (x[i * n + j] - m[i]);
  }
  grand /= double(k * n);
  double ssb = 0;
  for (double v : m) ssb += double(n) * (v - grand) * (v - grand);
  const double dfb = double(k - 1), dfw = double(k * (n - 1));
  r.msWithin = ssw / dfw;
  if (r.msWithin > 0) {
    r.f = (ssb / dfb) / r.msWithin;
    r.p = FUpperAnyDf(dfb, dfw, r.f);
  } else if (ssb > 0) {
    r.f = HUGE_VAL;
    r.p = 0;
  }
  if (means) *means = std::move(m);
  return r;
}

double Phi(double z) { return NormalCdf(z); }
double PhiDensity(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI); }
}  // namespace

const char *ProcessModelName(ProcessModel model) { return kNames[int(model)]; }

bool ProcessModelFromName(const char *name, ProcessModel &model) {
  for (int i = 0; i < ProcessModelCount; ++i) {
    const char *a = kNames[i];
    const char *b = name;
    while (*a && *b && std::toupper((unsigned char)*b) == *a) ++a, ++b;
    if (!*a && !*b) {
      model = ProcessModel(i);
      return true;
    }
  }
  return false;
}

const char *ProcessModelMethodName(ProcessModelMethod method) {
  switch (method) {
    case ProcessModelMethod::NormalSigma:
      return "normal";
    case ProcessModelMethod::FittedModel:
      return "fitted";
    case ProcessModelMethod::Resulting:
      return "resulting";
    case ProcessModelMethod::Observed:
      break;
  }
  return "observed";
}

ProcessModelMethod MethodOfModel(ProcessModel model) {
  switch (model) {
    case ProcessModel::A1:
      return ProcessModelMethod::NormalSigma;
    case ProcessModel::A2:
      return ProcessModelMethod::FittedModel;
    case ProcessModel::D:
      return ProcessModelMethod::Observed;
    default:
      return ProcessModelMethod::Resulting;
  }
}

namespace {
// Regularised upper incomplete gamma Q(a, x): the series below a + 1, the continued fraction above.
double GammaUpper(double a, double x) {
  if (x <= 0) return 1;
  const double front = std::exp(-x + a * std::log(x) - LogGamma(a));
  if (x < a + 1) {
    double term = 1 / a, sum = term;
    for (int i = 1; i < 100000 && std::fabs(term) > std::fabs(sum) * 1e-15; ++i) sum += term *= x / (a + i);
    return std::max(0.0, 1 - sum * front);
  }
  // Modified Lentz.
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
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) < 1e-15) break;
  }
  return front * h;
}
}  // namespace

double FUpperAnyDf(double d1, double d2, double f) {
  if (!(d1 > 0) || !(d2 > 0) || !(f >= 0)) return MissingValue;
  if (!std::isfinite(f)) return 0;
  if (d1 + d2 < 2000) return FDistributionUpper(d1, d2, f);
  // Many readings behind the denominator: d1 F is chi-square with d1 degrees of freedom.
  if (d1 < 1000) return GammaUpper(d1 / 2, d1 * f / 2);
  // Both large: Paulson, the cube roots of the two chi-squares are near normal.
  const double a = 2 / (9 * d1), b = 2 / (9 * d2), c = std::cbrt(f);
  const double z = ((1 - b) * c - (1 - a)) / std::sqrt(b * c * c + a);
  return 0.5 * std::erfc(z / std::sqrt(2.0));
}

CapabilitySet PointIndices(double lower, double median, double upper, double lsl, double usl) {
  CapabilitySet s;
  if (!Given(lower) || !Given(median) || !Given(upper) || !(upper > median && median > lower)) return s;
  const bool hasUsl = Given(usl), hasLsl = Given(lsl);
  if (hasUsl) s.cpu = (usl - median) / (upper - median);
  if (hasLsl) s.cpl = (median - lsl) / (median - lower);
  if (hasUsl && hasLsl) s.cp = (usl - lsl) / (upper - lower);
  s.cpk = hasUsl && hasLsl ? std::min(s.cpu, s.cpl) : hasUsl ? s.cpu : hasLsl ? s.cpl : MissingValue;
  return s;
}

double MixtureQuantile(const std::vector<double> &centres, const std::vector<double> &sigmas, double p) {
  const std::size_t k = centres.size();
  if (k == 0 || sigmas.size() != k || !(p > 0 && p < 1)) return MissingValue;
  double lo = HUGE_VAL, hi = -HUGE_VAL, mean = 0, second = 0;
  for (std::size_t i = 0; i < k; ++i) {
    lo = std::min(lo, centres[i] - 10 * sigmas[i]);
    hi = std::max(hi, centres[i] + 10 * sigmas[i]);
    mean += centres[i];
    second += centres[i] * centres[i] + sigmas[i] * sigmas[i];
  }
  mean /= double(k);
  const double sd = std::sqrt(std::max(0.0, second / double(k) - mean * mean));
  if (!(hi > lo)) return lo;
  // The CDF and density of the mixture at x; a subgroup without spread is a step.
  const auto cdf = [&](double x, double &density) {
    double F = 0, f = 0;
    for (std::size_t i = 0; i < k; ++i) {
      if (sigmas[i] > 0) {
        const double z = (x - centres[i]) / sigmas[i];
        F += Phi(z);
        f += PhiDensity(z) / sigmas[i];
      } else if (x >= centres[i]) {
        F += 1;
      }
    }
    density = f / double(k);
    return F / double(k);
  };
  // Newton from the normal guess, kept inside a bracket that every step narrows.
  const double zGuess = p < 0.5 ? -3 : p > 0.5 ? 3 : 0;
  double x = std::clamp(mean + zGuess * sd, lo, hi);
  // The normal CDF's own error (1.2e-7 of it) leaves the point uncertain by less than this.
  const double tol = 1e-7 * (sd > 0 ? sd : hi - lo);
  for (int it = 0; it < 200 && hi - lo > tol; ++it) {
    double f = 0;
    const double F = cdf(x, f);
    if (F < p)
      lo = x;
    else
      hi = x;
    double next = f > 0 ? x - (F - p) / f : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - x) <= tol) return next;
    x = next;
  }
  return x;
}

ProcessModelTests TestProcessModel(SeriesView values, int nIn, double alpha) {
  ProcessModelTests t;
  t.alpha = alpha;
  const std::size_t n = std::size_t(std::max(1, nIn));
  const std::size_t k = values.size() / n, count = k * n;
  t.n = int(n);
  t.subgroups = int(k);
  t.readings = (long long)count;
  if (k < 3) return t;
  const double *x = values.data();
  t.all = AndersonDarling(SeriesView(x, count));
  t.allNormal = t.all.computed && t.all.pValue >= alpha;

  std::vector<double> means;
  const OneWay location = OneWayAnova(x, k, n, &means);
  if (n == 1) means.assign(x, x + k);
  t.locationF = location.f;
  t.locationP = location.p;
  t.locationChanges = Given(location.p) && location.p < alpha;
  // Levene about the medians: the absolute deviations compared by the same analysis of variance.
  if (n >= 3) {
    std::vector<double> buf(n), dev(count);
    for (std::size_t i = 0; i < k; ++i) {
      std::copy(x + i * n, x + (i + 1) * n, buf.begin());
      std::nth_element(buf.begin(), buf.begin() + n / 2, buf.end());
      double med = buf[n / 2];
      if (n % 2 == 0) med = 0.5 * (med + *std::max_element(buf.begin(), buf.begin() + n / 2));
      for (std::size_t j = 0; j < n; ++j) dev[i * n + j] = std::fabs(x[i * n + j] - med);
    }
    const OneWay spread = OneWayAnova(dev.data(), k, n);
    t.spreadF = spread.f;
    t.spreadP = spread.p;
    t.spreadChanges = Given(spread.p) && spread.p < alpha;
  }
  // The distribution of the location: normal means with normal readings about them give a normal
  // whole (C1); the readings as a whole show the few distinct means of a finite run as lumps.
  if (n >= 2) {
    t.means = AndersonDarling(means);
    t.meansNormal = t.means.computed && t.means.pValue >= alpha;
  }

  // Least squares of the means on the subgroup number 0 .. k - 1.
  const double xm = double(k - 1) / 2;
  double ym = 0, sxx = 0, sxy = 0;
  for (double m : means) ym += m;
  ym /= double(k);
  for (std::size_t i = 0; i < k; ++i) {
    sxx += (double(i) - xm) * (double(i) - xm);
    sxy += (double(i) - xm) * (means[i] - ym);
  }
  t.slope = sxy / sxx;
  double sse = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const double e = means[i] - (ym + t.slope * (double(i) - xm));
    sse += e * e;
  }
  const double dfTrend = double(k - 2);
  const double se = std::sqrt(sse / dfTrend / sxx);
  t.trendT = se > 0 ? t.slope / se : (t.slope != 0 ? HUGE_VAL : 0);
  t.trendP = TwoTailedT(dfTrend, t.trendT);
  t.trend = t.trendP < alpha;
  // Lack of fit: do the means scatter about the line more than the readings within subgroups say?
  if (n >= 2 && location.msWithin > 0) {
    t.aboutTrendF = (sse * double(n) / dfTrend) / location.msWithin;
    t.aboutTrendP = FUpperAnyDf(dfTrend, double(k * (n - 1)), t.aboutTrendF);
    t.randomAboutTrend = t.aboutTrendP < alpha;
  }

  // The instantaneous distribution: the readings about their subgroup means (single readings:
  // about the trend line when there is one, else as they are).
  std::vector<double> residuals(count);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const double centre = n >= 2 ? means[i] : t.trend ? ym + t.slope * (double(i) - xm) : 0;
      residuals[i * n + j] = x[i * n + j] - centre;
    }
  t.within = n == 1 && !t.trend ? t.all : AndersonDarling(residuals);
  t.withinNormal = t.within.computed && t.within.pValue >= alpha;

  return t;
}

ProcessModel ClassifyProcessModel(const ProcessModelTests &t) {
  // With the spread changing, the readings about their means form a scale mixture that no
  // normality test would pass: the location alone tells B from D.
  if (t.spreadChanges) return !t.locationChanges && !t.trend ? ProcessModel::B : ProcessModel::D;
  if (t.trend) return t.randomAboutTrend ? ProcessModel::C4 : ProcessModel::C3;
  if (t.locationChanges) {
    if (!t.withinNormal) return ProcessModel::D;
    return t.meansNormal ? ProcessModel::C1 : ProcessModel::C2;
  }
  return t.allNormal ? ProcessModel::A1 : ProcessModel::A2;
}

namespace {
void ObservedPoints(SeriesView values, ProcessModelCapability &r) {
  const std::vector<double> sorted = AscendingCopy(values);
  r.method = ProcessModelMethod::Observed;
  r.lower = SortedQuantile(sorted, PLow);
  r.median = SortedQuantile(sorted, 0.5);
  r.upper = SortedQuantile(sorted, PHigh);
  r.flagged = true;
}

// A2: of the models that fit, the one with the largest Anderson-Darling p.
void FittedPoints(SeriesView values, int n, double lsl, double usl, ProcessModelCapability &r) {
  bool positive = true;
  for (double v : values) positive = positive && v > 0;
  const CapabilityMethod candidates[] = {CapabilityMethod::Lognormal, CapabilityMethod::Weibull,
                                         CapabilityMethod::Johnson};
  NonNormalCapability best;
  bool any = false;
  for (CapabilityMethod m : candidates) {
    if (m != CapabilityMethod::Johnson && !positive) continue;
    // Johnson's search is costly: only where the positive models cannot be used.
    if (m == CapabilityMethod::Johnson && positive) continue;
    const NonNormalCapability c = ComputeNonNormalCapability(values, n, 3, m, lsl, usl, false);
    if (!c.ok() || !Given(c.lower) || !Given(c.upper)) continue;
    if (!any || c.quality.pValue > best.quality.pValue) best = c;
    any = true;
  }
  if (!any) return ObservedPoints(values, r);
  r.method = ProcessModelMethod::FittedModel;
  r.fitted = best.method;
  r.fitP = best.quality.pValue;
  r.lower = best.lower;
  r.median = best.median;
  r.upper = best.upper;
}

// B and C: the mixture of the subgroups' normal distributions. Single readings: the trend line's
// values with the scatter about it.
void ResultingPoints(SeriesView values, std::size_t n, ProcessModel model, ProcessModelCapability &r) {
  const std::size_t k = values.size() / n;
  std::vector<double> centres(k), sigmas(k);
  const double *x = values.data();
  if (n == 1) {
    const double xm = double(k - 1) / 2;
    double ym = 0;
    for (std::size_t i = 0; i < k; ++i) ym += x[i];
    ym /= double(k);
    double sse = 0;
    for (std::size_t i = 0; i < k; ++i) {
      centres[i] = ym + r.tests.slope * (double(i) - xm);
      sse += (x[i] - centres[i]) * (x[i] - centres[i]);
    }
    r.sigma = std::sqrt(sse / double(k - 2));
    std::fill(sigmas.begin(), sigmas.end(), r.sigma);
  } else {
    double pooled = 0;
    for (std::size_t i = 0; i < k; ++i) {
      double s = 0, ss = 0;
      for (std::size_t j = 0; j < n; ++j) s += x[i * n + j];
      centres[i] = s / double(n);
      for (std::size_t j = 0; j < n; ++j) ss += (x[i * n + j] - centres[i]) * (x[i * n + j] - centres[i]);
      sigmas[i] = std::sqrt(ss / double(n - 1));
      pooled += ss;
    }
    r.sigma = std::sqrt(pooled / double(k * (n - 1)));
    // Only model B lets every subgroup keep its own spread.
    if (model != ProcessModel::B) std::fill(sigmas.begin(), sigmas.end(), r.sigma);
  }
  r.method = ProcessModelMethod::Resulting;
  ClearVectorUpperState();
  r.lower = MixtureQuantile(centres, sigmas, PLow);
  r.median = MixtureQuantile(centres, sigmas, 0.5);
  r.upper = MixtureQuantile(centres, sigmas, PHigh);
}

void NormalPoints(SeriesView values, std::size_t n, ProcessModelCapability &r) {
  const std::size_t k = values.size() / n, count = k * n;
  const double *x = values.data();
  double mean = 0;
  for (std::size_t i = 0; i < count; ++i) mean += x[i];
  mean /= double(count);
  if (n == 1) {
    // Individuals: sigma within from the mean moving range.
    double mr = 0;
    for (std::size_t i = 1; i < count; ++i) mr += std::fabs(x[i] - x[i - 1]);
    r.sigma = mr / double(count - 1) / 1.128;
  } else {
    double ss = 0;
    for (std::size_t i = 0; i < k; ++i) {
      double s = 0;
      for (std::size_t j = 0; j < n; ++j) s += x[i * n + j];
      const double m = s / double(n);
      for (std::size_t j = 0; j < n; ++j) ss += (x[i * n + j] - m) * (x[i * n + j] - m);
    }
    r.sigma = std::sqrt(ss / double(k * (n - 1)));
  }
  r.method = ProcessModelMethod::NormalSigma;
  r.lower = mean - 3 * r.sigma;
  r.median = mean;
  r.upper = mean + 3 * r.sigma;
}
}  // namespace

ProcessModelCapability ComputeProcessModelCapability(SeriesView values, int nIn, double lsl, double usl,
                                                     int forced, double alpha) {
  ProcessModelCapability r;
  const std::size_t n = std::size_t(std::max(1, nIn));
  const std::size_t k = values.size() / n;
  if (k < 3 || k * n < 8) {
    r.failure = ProcessModelCapability::Failure::TooFew;
    return r;
  }
  const SeriesView used(values.data(), k * n);
  const auto [lo, hi] = std::minmax_element(used.begin(), used.end());
  if (*lo == *hi) {
    r.failure = ProcessModelCapability::Failure::NoSpread;
    return r;
  }
  ClearVectorUpperState();
  r.tests = TestProcessModel(used, int(n), alpha);
  r.classified = ClassifyProcessModel(r.tests);
  r.model = forced >= 0 && forced < ProcessModelCount ? ProcessModel(forced) : r.classified;
  r.overridden = r.model != r.classified;
  switch (MethodOfModel(r.model)) {
    case ProcessModelMethod::NormalSigma:
      NormalPoints(used, n, r);
      break;
    case ProcessModelMethod::FittedModel:
      FittedPoints(used, int(n), lsl, usl, r);
      break;
    case ProcessModelMethod::Resulting:
      ResultingPoints(used, n, r.model, r);
      break;
    case ProcessModelMethod::Observed:
      ObservedPoints(used, r);
      break;
  }
  r.indices = PointIndices(r.lower, r.median, r.upper, lsl, usl);
  return r;
}
