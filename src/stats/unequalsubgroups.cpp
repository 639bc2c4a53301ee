#include "stats/unequalsubgroups.h"

#include <cmath>
#include <map>

#include "app/missingvalue.h"
#include "stats/chartconstant.h"
#include "stats/processsigma.h"

void StepLimits::resize(std::size_t k) {
  for (auto *v : {&upper1, &lower1, &upper2, &centre2, &lower2}) v->assign(k, MissingValue);
}

UnequalSpread ComputeUnequalSpread(const std::vector<double> &means, const std::vector<double> &ranges,
                                   const std::vector<double> &sds, const std::vector<int> &sizes,
                                   int sigmaMethod) {
  UnequalSpread u;
  const std::size_t k = sizes.size();
  double total = 0, weighted = 0, squares = 0, freedom = 0;
  double rSum = 0, rWeights = 0, sSum = 0, sWeights = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const int n = sizes[i];
    weighted += n * means[i];
    total += n;
    squares += (n - 1) * sds[i] * sds[i];
    freedom += n - 1;
    const double d2 = ChartConstant("d2x", n), d3 = ChartConstant("d3x", n), c4 = ChartConstant("C4", n);
    const double f = d2 * d2 / (d3 * d3), h = c4 * c4 / (1 - c4 * c4);
    rSum += f * ranges[i] / d2;
    rWeights += f;
    sSum += h * sds[i] / c4;
    sWeights += h;
  }
  if (k == 0 || freedom <= 0) return u;
  u.grandMean = weighted / total;
  u.pooledSd = std::sqrt(squares / freedom);
  u.sigmaWithin = sigmaMethod == smRange    ? rSum / rWeights
                  : sigmaMethod == smStdDev ? sSum / sWeights
                                            : u.pooledSd;
  u.sigmaOf.resize(k);
  u.xr.resize(k);
  u.xs.resize(k);
  for (std::size_t i = 0; i < k; ++i) {
    const int n = sizes[i];
    const double sigma = u.sigmaWithin;
    u.sigmaOf[i] = sigma;
    const double half = ChartConstant("A", n) * sigma;
    for (StepLimits *s : {&u.xr, &u.xs}) {
      s->upper1[i] = u.grandMean + half;
      s->lower1[i] = u.grandMean - half;
    }
    u.xs.upper2[i] = ChartConstant("B6", n) * sigma;
    u.xs.centre2[i] = ChartConstant("C4", n) * sigma;
    u.xs.lower2[i] = ChartConstant("B5", n) * sigma;
    u.xr.upper2[i] = ChartConstant("D2", n) * sigma;
    u.xr.centre2[i] = ChartConstant("d2x", n) * sigma;
    u.xr.lower2[i] = ChartConstant("D1", n) * sigma;
  }
  return u;
}

QString SigmaEstimatorName(int sigmaMethod) {
  return sigmaMethod == smRange    ? QStringLiteral("rbar")
         : sigmaMethod == smStdDev ? QStringLiteral("sbar")
                                   : QStringLiteral("pooled");
}

int SigmaEstimatorFromName(const QString &name) {
  const QString t = name.trimmed().toLower();
  return t == QLatin1String("rbar")     ? smRange
         : t == QLatin1String("sbar")   ? smStdDev
         : t == QLatin1String("pooled") ? smPooled
                                        : 0;
}

int NominalSize(const std::vector<int> &sizes) {
  std::map<int, int> count;
  for (int n : sizes) ++count[n];
  int best = 0, most = 0;
  for (const auto &[n, c] : count)
    if (c >= most) {
      best = n;
      most = c;
    }
  return best;
}
