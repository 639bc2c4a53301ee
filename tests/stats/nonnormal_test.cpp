#include <gtest/gtest.h>

#include <QJsonObject>
#include <cmath>
#include <vector>

#include "../common/englishtexts.h"
#include "compute/variablesjson.h"
#include "compute/variablesresult.h"
#include "stats/distributionfit.h"
#include "stats/nonnormalcapability.h"
#include "stats/normaldistribution.h"

namespace {
// Ten readings with a published maximum-likelihood Box-Cox lambda of 0.5495 and the transformed
// values printed to 4 decimals (DolphinDB function reference, "boxcox", example; the same
// likelihood as scipy.stats.boxcox).
const std::vector<double> BoxCoxExample{1.5, 2.3, 3.1, 4.8, 5.5, 6.7, 8.2, 9.0, 10.1, 12.4};

// Twenty failure times with a published two-parameter Weibull fit a = 10.411 (scale),
// b = 1.7397 (shape) (Altair Compose OML language reference, "wblfit", example).
const std::vector<double> WeibullExample{13.22, 9.41, 8.58, 7.98, 4.12, 16.1, 5.62, 2.28, 9.69,  28.2,
                                         13.84, 5.62, 5.26, 6.91, 8.92, 9.07, 9.83, 1.86, 12.66, 5.44};

// Standard normal quantile by bisection on the full-precision CDF: an independent way back.
double BisectedNormalQuantile(double p) {
  double lo = -40, hi = 40;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (StandardNormalCdf(mid) < p ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// n readings placed at the normal scores of a known Johnson curve: x = inverse(z_i).
std::vector<double> FromJohnson(JohnsonFamily family, double gamma, double eta, double eps, double lam,
                                int n) {
  std::vector<double> x;
  for (int i = 1; i <= n; ++i) {
    const double w = (BisectedNormalQuantile((i - 0.5) / n) - gamma) / eta;
    if (family == JohnsonFamily::SU) x.push_back(eps + lam * std::sinh(w));
    if (family == JohnsonFamily::SB) x.push_back(eps + lam / (1 + std::exp(-w)));
  }
  return x;
}
}  // namespace

TEST(BoxCox, PublishedLambdaAndTransformedValues) {
  const BoxCoxFit fit = FitBoxCox(BoxCoxExample, false);
  ASSERT_TRUE(fit.ok);
  EXPECT_NEAR(fit.lambdaMle, 0.5495, 5e-5);
  const double printed[] = {0.4541, 1.0562, 1.5689, 2.4892, 2.82394, 3.3559, 3.9636, 4.267, 4.6653, 5.4393};
  for (std::size_t i = 0; i < BoxCoxExample.size(); ++i)
    EXPECT_NEAR(BoxCoxTransform(BoxCoxExample[i], fit.lambda), printed[i], 6e-4) << i;
  // Independently: the largest profile likelihood on a fine grid, from the textbook formula.
  double bestL = 0, best = -HUGE_VAL;
  for (double l = -2; l <= 2; l += 1e-4) {
    const double ll = BoxCoxLogLikelihood(BoxCoxExample, l);
    if (ll > best) best = ll, bestL = l;
  }
  EXPECT_NEAR(fit.lambdaMle, bestL, 2e-4);
  // Rounded option: the nearest multiple of one half.
  EXPECT_EQ(FitBoxCox(BoxCoxExample, true).lambda, 0.5);
}

// lambda is searched in [-5, 5]. Readings crowded under a ceiling have their largest profile
// likelihood near lambda = 6.15 (their reciprocals near -6.15): the fit stops at the end of the range,
// names it exactly and says so. The textbook profile likelihood, written out here, still rises there.
TEST(BoxCox, LambdaAtTheEndOfItsRangeIsSaid) {
  EnglishTexts english;
  const std::vector<double> ceiling{6.2, 7.9, 8.4, 8.8, 9.1, 9.3, 9.5, 9.6, 9.8, 9.9};
  std::vector<double> reciprocal;
  for (double x : ceiling) reciprocal.push_back(1 / x);
  auto profile = [](const std::vector<double> &x, double l) {
    const double n = double(x.size());
    double mean = 0, logs = 0, ss = 0;
    for (double v : x) mean += (std::pow(v, l) - 1) / l / n, logs += std::log(v);
    for (double v : x) ss += std::pow((std::pow(v, l) - 1) / l - mean, 2);
    return -n / 2 * std::log(ss / n) + (l - 1) * logs;
  };
  const struct {
    const std::vector<double> &x;
    double bound;
  } cases[] = {{ceiling, 5}, {reciprocal, -5}};
  for (const auto &c : cases) {
    EXPECT_GT(profile(c.x, c.bound), profile(c.x, c.bound - 0.01 * c.bound / 5));  // still rising
    EXPECT_GT(profile(c.x, 1.23 * c.bound), profile(c.x, c.bound));                // the top lies beyond
    const BoxCoxFit fit = FitBoxCox(c.x, false);
    ASSERT_TRUE(fit.ok);
    EXPECT_TRUE(fit.atBound) << c.bound;
    EXPECT_EQ(fit.lambdaMle, c.bound);
    EXPECT_EQ(fit.lambda, c.bound);
  }
  const BoxCoxFit inside = FitBoxCox(BoxCoxExample, false);
  EXPECT_FALSE(inside.atBound);

  // The capability model's JSON carries the fact (false when inside) and a note with it.
  AnalysisRequest q;
  q.kind = int(AnalysisKind::CpkChart);
  q.subgroupSize = 1;
  q.capMethod = int(CapabilityMethod::BoxCox);
  q.values = ceiling;
  QJsonObject j = CapabilityModelJson(ComputeVariables(q));
  EXPECT_TRUE(j["lambda_at_bound"].toBool());
  EXPECT_EQ(j["lambda_mle"].toDouble(), 5.0);
  EXPECT_TRUE(j["note"].toString().contains("(5)")) << j["note"].toString().toStdString();
  q.values = BoxCoxExample;
  j = CapabilityModelJson(ComputeVariables(q));
  ASSERT_TRUE(j.contains("lambda_at_bound"));
  EXPECT_FALSE(j["lambda_at_bound"].toBool());
  EXPECT_FALSE(j.contains("note"));
}

// lambda is unchanged by a change of units and divides by p when the data are raised to p.
TEST(BoxCox, ScaleAndPowerInvariance) {
  const double lambda = FitBoxCox(BoxCoxExample, false).lambdaMle;
  std::vector<double> scaled, squared, skewed;
  for (double x : BoxCoxExample) {
    scaled.push_back(x * 1000);
    squared.push_back(x * x);
  }
  EXPECT_NEAR(FitBoxCox(scaled, false).lambdaMle, lambda, 1e-4);
  EXPECT_NEAR(FitBoxCox(squared, false).lambdaMle, lambda / 2, 1e-4);
  // Lognormal scores: the logarithm (lambda 0) is exactly right.
  for (int i = 1; i <= 200; ++i) skewed.push_back(std::exp(0.8 * BisectedNormalQuantile((i - 0.5) / 200)));
  EXPECT_NEAR(FitBoxCox(skewed, false).lambdaMle, 0.0, 1e-4);
}

TEST(Weibull, PublishedMaximumLikelihoodFit) {
  const WeibullFit fit = FitWeibull(WeibullExample);
  ASSERT_TRUE(fit.ok);
  EXPECT_NEAR(fit.scale, 10.411, 5e-4);
  EXPECT_NEAR(fit.shape, 1.7397, 5e-5);
  // Percentile points of the published model, straight from its quantile function.
  const double a = 10.411, b = 1.7397;
  auto q = [&](double p) { return a * std::pow(-std::log(1 - p), 1 / b); };
  const NonNormalCapability c =
      ComputeNonNormalCapability(WeibullExample, 1, 3, CapabilityMethod::Weibull, 0.5, 30, false);
  ASSERT_TRUE(c.ok());
  const double lo = q(0.00134989803163), med = q(0.5), hi = q(0.99865010196837);
  EXPECT_NEAR(c.lower, lo, 2e-3);
  EXPECT_NEAR(c.median, med, 2e-3);
  EXPECT_NEAR(c.upper, hi, 5e-3);
  EXPECT_NEAR(c.overall.cp, (30 - 0.5) / (hi - lo), 5e-4);
  EXPECT_NEAR(c.overall.cpu, (30 - med) / (hi - med), 5e-4);
  EXPECT_NEAR(c.overall.cpl, (med - 0.5) / (med - lo), 5e-3);
  EXPECT_DOUBLE_EQ(c.overall.cpk, std::min(c.overall.cpu, c.overall.cpl));
  EXPECT_NEAR(c.expectedPPM.above, std::exp(-std::pow(30 / a, b)) * 1e6, 30);
  // Against its own model the sample fits: the Anderson-Darling p-value is not small.
  EXPECT_GT(fit.quality.pValue, 0.1);
}

// The lognormal model is fitted by maximum likelihood like the Weibull one: mu the mean of ln x,
// sigma with divisor n. The percentile indices and PPM follow from the closed forms
// X(p) = exp(mu + z(p) sigma) and P(X > u) = 1 - Phi((ln u - mu) / sigma).
TEST(Lognormal, MaximumLikelihoodFitAndPercentileIndices) {
  const struct {
    const std::vector<double> values;
    double lsl, usl;
  } cases[] = {{WeibullExample, 0.5, 30}, {BoxCoxExample, 1.0, 16.0}, {{0.8, 1.1, 1.3, 2.9}, 0.5, 5}};
  for (const auto &c : cases) {
    const double n = double(c.values.size());
    double mu = 0;
    for (double x : c.values) mu += std::log(x) / n;
    double ss = 0;
    for (double x : c.values) ss += (std::log(x) - mu) * (std::log(x) - mu);
    const double sigma = std::sqrt(ss / n), sampleSd = std::sqrt(ss / (n - 1));
    const LognormalFit fit = FitLognormal(c.values);
    ASSERT_TRUE(fit.ok);
    EXPECT_NEAR(fit.mu, mu, 1e-12);
    EXPECT_NEAR(fit.sigma, sigma, 1e-12);
    ASSERT_GT(std::fabs(sigma - sampleSd), 1e-3);  // the case tells the two divisors apart
    const NonNormalCapability r =
        ComputeNonNormalCapability(c.values, 1, 3, CapabilityMethod::Lognormal, c.lsl, c.usl, false);
    ASSERT_TRUE(r.ok());
    const double lo = std::exp(mu + BisectedNormalQuantile(0.00134989803163) * sigma), med = std::exp(mu),
                 hi = std::exp(mu + BisectedNormalQuantile(0.99865010196837) * sigma);
    EXPECT_NEAR(r.lower, lo, 1e-9 * hi);
    EXPECT_NEAR(r.upper, hi, 1e-9 * hi);
    EXPECT_NEAR(r.overall.cp, (c.usl - c.lsl) / (hi - lo), 1e-9);
    EXPECT_NEAR(r.overall.cpu, (c.usl - med) / (hi - med), 1e-9);
    EXPECT_NEAR(r.overall.cpl, (med - c.lsl) / (med - lo), 1e-9);
    EXPECT_NEAR(r.expectedPPM.above, 0.5 * std::erfc((std::log(c.usl) - mu) / sigma / std::sqrt(2.0)) * 1e6,
                1e-6 + 1e-9 * r.expectedPPM.above);
    EXPECT_NEAR(r.expectedPPM.below, 0.5 * std::erfc((mu - std::log(c.lsl)) / sigma / std::sqrt(2.0)) * 1e6,
                1e-6 + 1e-9 * r.expectedPPM.below);
  }
}

// The four quantiles a Johnson curve is built from land exactly on -3z, -z, z, 3z, whichever family
// the ratio m n / p^2 picks.
TEST(Johnson, QuantilesLandOnTheirNormalScores) {
  struct Case {
    std::vector<double> q;  // quantiles at -3z, -z, z, 3z
    double z;
    JohnsonFamily family;
  } cases[] = {
      {{1, 3, 4, 9}, 0.5, JohnsonFamily::SU},       {{-10, 3, 4, 5}, 0.5, JohnsonFamily::SU},
      {{3.5, 3.9, 6, 6.3}, 0.5, JohnsonFamily::SB}, {{3, 3.9, 5, 6.3}, 0.7, JohnsonFamily::SB},
      {{0, 1, 3, 7}, 0.5, JohnsonFamily::SL},  // m n = p^2
  };
  for (const Case &c : cases) {
    // Sorted data whose Hazen quantiles at the four probabilities are exactly the four values:
    // a large sample of repeated blocks is simplest done by building the fit directly.
    std::vector<double> sorted;
    const int n = 100000;
    const double probs[] = {StandardNormalCdf(-3 * c.z), StandardNormalCdf(-c.z), StandardNormalCdf(c.z),
                            StandardNormalCdf(3 * c.z)};
    // Piecewise-linear sample through (prob, value) with the ends held: its quantiles are the values.
    for (int i = 0; i < n; ++i) {
      const double p = (i + 0.5) / n;
      int k = 0;
      while (k < 2 && p > probs[k + 1]) ++k;  // three segments; past the last value the end is held
      const double t = std::clamp((p - probs[k]) / (probs[k + 1] - probs[k]), 0.0, 1.0);
      sorted.push_back(c.q[k] + t * (c.q[k + 1] - c.q[k]));
    }
    const JohnsonFit f = JohnsonFromQuantiles(sorted, c.z);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.family, c.family);
    const double scores[] = {-3 * c.z, -c.z, c.z, 3 * c.z};
    for (int k = 0; k < 4; ++k) {
      // The lower end of an SL curve's support sits just below the first quantile.
      EXPECT_NEAR(JohnsonTransform(f, c.q[k]), scores[k], 1e-3) << JohnsonFamilyName(c.family) << " " << k;
    }
  }
}

// The selection tries every z of the grid. For these twelve readings the best fit lies at z = 0.33
// (SB, A^2 0.190970), which a grid of 0.05 refined by 0.01 around its best cell misses (it ends at
// z = 0.58, A^2 0.212013): both figures from an independent Python computation of the same
// definitions, and the two searches replayed here with the per-z pieces.
TEST(Johnson, SelectionScansTheWholeGrid) {
  const std::vector<double> x{0.9, 1.8, 1.8, 2.1, 3.6, 5.1, 5.3, 5.5, 6.2, 6.5, 6.9, 7.3};
  auto a2At = [&](double z) {
    const JohnsonFit f = JohnsonFromQuantiles(x, z);
    if (!f.ok) return HUGE_VAL;
    std::vector<double> t;
    for (double v : x) {
      const double y = JohnsonTransform(f, v);
      if (y == MissingValue || !std::isfinite(y)) return HUGE_VAL;
      t.push_back(y);
    }
    const FitQuality q = NormalFitQualitySorted(t);
    return IsValidValue(q.a2) ? q.a2 : HUGE_VAL;
  };
  double fullZ = 0, full = HUGE_VAL;
  for (int i = 0; i <= 100; ++i)
    if (a2At(0.25 + 0.01 * i) < full) full = a2At(0.25 + 0.01 * i), fullZ = 0.25 + 0.01 * i;
  double coarseZ = 0, coarse = HUGE_VAL;
  for (int i = 0; i <= 20; ++i)
    if (a2At(0.25 + 0.05 * i) < coarse) coarse = a2At(0.25 + 0.05 * i), coarseZ = 0.25 + 0.05 * i;
  const double centre = coarseZ;
  for (int k = -4; k <= 4; ++k)
    if (k != 0 && a2At(centre + 0.01 * k) < coarse)
      coarse = a2At(centre + 0.01 * k), coarseZ = centre + 0.01 * k;
  EXPECT_NEAR(fullZ, 0.33, 1e-9);
  EXPECT_NEAR(full, 0.190970, 5e-7);
  EXPECT_NEAR(coarseZ, 0.58, 1e-9);
  EXPECT_NEAR(coarse, 0.212013, 5e-7);

  const JohnsonFit fit = FitJohnson(x);
  ASSERT_TRUE(fit.ok);
  EXPECT_NEAR(fit.zChosen, 0.33, 1e-9);
  EXPECT_EQ(fit.family, JohnsonFamily::SB);
  EXPECT_NEAR(fit.quality.a2, 0.190970, 5e-7);
  EXPECT_NEAR(fit.eta, 0.520312, 5e-7);
  EXPECT_NEAR(fit.lambda, 6.749883, 5e-6);
}

// Data at the normal scores of a known curve: the selection finds its family and transforms the
// data back to normal.
TEST(Johnson, RecoversKnownCurves) {
  struct Case {
    JohnsonFamily family;
    double gamma, eta, eps, lam;
  } cases[] = {
      {JohnsonFamily::SU, -1.2, 1.5, 10, 2},
      {JohnsonFamily::SB, 0.8, 1.1, 5, 3},
  };
  for (const Case &c : cases) {
    const std::vector<double> x = FromJohnson(c.family, c.gamma, c.eta, c.eps, c.lam, 400);
    const JohnsonFit f = FitJohnson(x);
    ASSERT_TRUE(f.ok) << JohnsonFamilyName(c.family);
    EXPECT_EQ(f.family, c.family);
    EXPECT_GT(f.quality.pValue, 0.5);
    // Its transform agrees with the true one across the middle of the data.
    for (int i : {40, 200, 360}) {
      const double truth = BisectedNormalQuantile((i + 0.5) / 400);
      EXPECT_NEAR((JohnsonTransform(f, x[i]) - f.mean) / f.sd, truth, 0.08)
          << JohnsonFamilyName(c.family) << i;
    }
  }
}

// Two Johnson SL curves with published figures (R package JohnsonDistribution 0.24, examples of
// FitJohnsonDistribution and zJohnsonDistribution; algorithms AS 99 and AS 100, Appl. Statist. 25,
// 1976): mean 1, sd 1, skewness 2 gives gamma -0.6626648, delta 1.8136194, xi -0.6776508 in
// z = gamma + delta ln(x - xi); mean 1, sd 1, skewness 3 gives P(X <= x) = 0.6397473, 0.8835478,
// 0.9565551, 0.9816775, 0.9915000 at x = 1..5.
// Independently an SL curve is fixed by its mean, sd and skewness: w from (w + 2) sqrt(w - 1) =
// skewness, delta = 1 / sqrt(ln w), scale e^mu = sd / sqrt(w (w - 1)), xi = mean - e^mu sqrt(w).
// Readings placed on each curve are fitted by the four-quantile selection and by the capability
// path, and must give the published curve back.
TEST(Johnson, ReproducesThePublishedLognormalCurves) {
  struct Sl {
    double gamma, delta, xi;
  };
  auto fromMoments = [](double mean, double sd, double skew) {
    double lo = 1 + 1e-12, hi = 10;
    for (int i = 0; i < 200; ++i) {
      const double w = (lo + hi) / 2;
      ((w + 2) * std::sqrt(w - 1) < skew ? lo : hi) = w;
    }
    const double w = (lo + hi) / 2, s = std::sqrt(std::log(w)), scale = sd / std::sqrt(w * (w - 1));
    return Sl{-std::log(scale) / s, 1 / s, mean - scale * std::sqrt(w)};
  };
  auto cdf = [](const Sl &c, double x) { return StandardNormalCdf(c.gamma + c.delta * std::log(x - c.xi)); };
  auto readings = [](const Sl &c, int n) {
    std::vector<double> x;
    for (int i = 1; i <= n; ++i)
      x.push_back(c.xi + std::exp((BisectedNormalQuantile((i - 0.5) / n) - c.gamma) / c.delta));
    return x;
  };
  const Sl skew2 = fromMoments(1, 1, 2), skew3 = fromMoments(1, 1, 3);
  // The independent derivation agrees with the published figures to their last printed digit
  // (xi comes out as -0.67765070).
  EXPECT_NEAR(skew2.gamma, -0.6626648, 1.5e-7);
  EXPECT_NEAR(skew2.delta, 1.8136194, 1.5e-7);
  EXPECT_NEAR(skew2.xi, -0.6776508, 1.5e-7);
  const double published[] = {0.6397473, 0.8835478, 0.9565551, 0.9816775, 0.9915000};
  for (int x = 1; x <= 5; ++x) EXPECT_NEAR(cdf(skew3, x), published[x - 1], 5e-8) << x;

  // The four quantiles of dense readings on each curve: m n / p^2 = 1 picks SL, and the SL formulas
  // give the published parameters back.
  for (const Sl &c : {skew2, skew3}) {
    const JohnsonFit f = JohnsonFromQuantiles(readings(c, 20000), 0.524);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.family, JohnsonFamily::SL);
    EXPECT_NEAR(f.eta, c.delta, 1e-6);
    EXPECT_NEAR(f.gamma, c.gamma, 1e-6);
    EXPECT_NEAR(f.epsilon, c.xi, 1e-6);
    if (&c == &skew2) {  // and so the printed parameters, to their last digit
      EXPECT_NEAR(f.gamma, -0.6626648, 1.5e-7);
      EXPECT_NEAR(f.eta, 1.8136194, 1.5e-7);
      EXPECT_NEAR(f.epsilon, -0.6776508, 1.5e-7);
    }
  }

  // The whole capability path on 2,000 readings of the skewness-3 curve (z searched, family chosen
  // by the fit): the expected share above an upper limit at 1..5 is the published tail.
  const std::vector<double> x = readings(skew3, 2000);
  for (int usl = 1; usl <= 5; ++usl) {
    const NonNormalCapability c =
        ComputeNonNormalCapability(x, 1, 3, CapabilityMethod::Johnson, MissingValue, usl, false);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.johnson.family, JohnsonFamily::SL);
    EXPECT_NEAR(c.expectedPPM.above, (1 - published[usl - 1]) * 1e6, 50) << usl;
  }
}

// Every fitted model's density on the original scale integrates to one: a missing Jacobian or a
// wrong scale in the curve drawn over the histogram shows here.
TEST(NonNormalCapability, DensitiesIntegrateToOne) {
  for (int m = 0; m < 5; ++m) {
    const NonNormalCapability c = ComputeNonNormalCapability(WeibullExample, 1, 3, CapabilityMethod(m),
                                                             MissingValue, MissingValue, false);
    ASSERT_TRUE(c.ok()) << CapabilityMethodName(CapabilityMethod(m));
    double area = 0;
    const double lo = -40, hi = 140, h = 0.001;
    for (double x = lo; x < hi; x += h) area += c.density(x + h / 2) * h;
    EXPECT_NEAR(area, 1.0, 2e-3) << CapabilityMethodName(CapabilityMethod(m));
  }
}

// Transforming methods judge the transformed data against the transformed limits; a lower limit
// at or below zero is out of Box-Cox's reach: its side stays missing and nothing falls below it.
TEST(NonNormalCapability, BoxCoxIndicesOnTheTransformedScale) {
  NonNormalCapability c =
      ComputeNonNormalCapability(BoxCoxExample, 1, 3, CapabilityMethod::BoxCox, 1.0, 16.0, false);
  ASSERT_TRUE(c.ok());
  const double l = c.boxCox.lambda;
  const double tl = (std::pow(1.0, l) - 1) / l, tu = (std::pow(16.0, l) - 1) / l;
  EXPECT_NEAR(c.tLsl, tl, 1e-12);
  EXPECT_NEAR(c.tUsl, tu, 1e-12);
  EXPECT_NEAR(c.overall.cp, (tu - tl) / (6 * c.tSigma), 1e-12);
  EXPECT_NEAR(c.overall.cpu, (tu - c.tMean) / (3 * c.tSigma), 1e-12);
  EXPECT_NEAR(c.median, std::pow(1 + l * c.tMean, 1 / l), 1e-9);
  c = ComputeNonNormalCapability(BoxCoxExample, 1, 3, CapabilityMethod::BoxCox, 0.0, 16.0, false);
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c.overall.cpl, MissingValue);
  EXPECT_EQ(c.overall.cpk, c.overall.cpu);
  EXPECT_EQ(c.expectedPPM.below, 0.0);
}

TEST(NonNormalCapability, BadInputIsRefusedWithItsReason) {
  using F = NonNormalCapability::Failure;
  struct Case {
    std::vector<double> values;
    CapabilityMethod method;
    F failure;
  } cases[] = {
      {{-1, -2, -3, -4}, CapabilityMethod::BoxCox, F::NotPositive},
      {{0, 0, 0, 0}, CapabilityMethod::Lognormal, F::NotPositive},
      {{1, 2, 0, 4}, CapabilityMethod::BoxCox, F::NotPositive},
      {{1, 2, -3, 4}, CapabilityMethod::Weibull, F::NotPositive},
      {{1, 2}, CapabilityMethod::BoxCox, F::TooFewValues},
      {{5, 5, 5, 5, 5, 5}, CapabilityMethod::BoxCox, F::NoFit},
      {{5, 5, 5, 5, 5, 5}, CapabilityMethod::Johnson, F::NoFit},
      {{5, 5, 5, 5, 5, 5}, CapabilityMethod::Weibull, F::NoFit},
      {{1, 2, 3}, CapabilityMethod::Johnson, F::NoFit},                      // too few for four quantiles
      {{-1, -2, -3, -5, -8, -13, -21}, CapabilityMethod::Johnson, F::None},  // any sign will do
      {{-1, -2, -3, -5, -8, -13, -21}, CapabilityMethod::Normal, F::None},
  };
  for (const Case &c : cases) {
    const NonNormalCapability r =
        ComputeNonNormalCapability(c.values, 1, 3, c.method, MissingValue, MissingValue, false);
    EXPECT_EQ(r.failure, c.failure) << CapabilityMethodName(c.method) << " " << c.values.size();
    if (c.failure != F::None) {
      EXPECT_EQ(r.overall.cpk, MissingValue);
    }
  }
}

TEST(NonNormalCapability, MethodNamesRoundTrip) {
  for (int m = 0; m < 5; ++m) {
    CapabilityMethod back = CapabilityMethod::Normal;
    ASSERT_TRUE(CapabilityMethodFromName(CapabilityMethodName(CapabilityMethod(m)), back));
    EXPECT_EQ(int(back), m);
  }
  CapabilityMethod ignored;
  EXPECT_FALSE(CapabilityMethodFromName("gamma", ignored));
}
