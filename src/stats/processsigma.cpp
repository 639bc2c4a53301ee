#include "stats/processsigma.h"

#include <cmath>

#include "app/missingvalue.h"
#include "stats/chartconstant.h"
#include "stats/subgroupstatistics.h"

double WithinSigma(int sigmaMethod, int n, double rBar, double sBar, double pooledStdDev) {
  if (n < 1) return MissingValue;
  if (n == 1 || sigmaMethod == smRange)
    return IsValidValue(rBar) ? rBar / ChartConstant("d2x", n) : MissingValue;
  if (sigmaMethod == smStdDev) return IsValidValue(sBar) ? sBar / ChartConstant("C4", n) : MissingValue;
  return pooledStdDev;
}

double OverallSigma(SeriesView values) { return SampleStdDev(values); }

double WithinSigmaFreedom(int sigmaMethod, int n, std::size_t k) {
  if (n < 1 || k == 0) return MissingValue;
  if (n == 1) {
    if (k < 2) return MissingValue;
    const double pi = 3.14159265358979323846, m = double(k - 1);
    const double d2Sq = 4 / pi, v = 2 - 4 / pi, c = 4 / pi * (std::sqrt(3.0) / 2 + pi / 12 - 1);
    return d2Sq * m * m / (2 * (m * v + 2 * (m - 1) * c));
  }
  return WithinSigmaFreedom(sigmaMethod, std::vector<int>(k, n));
}

double WithinSigmaFreedom(int sigmaMethod, const std::vector<int> &sizes) {
  double sum = 0;
  for (int n : sizes) {
    if (n < 2) return MissingValue;
    if (sigmaMethod == smRange) {
      const double d2 = ChartConstant("d2x", n), d3 = ChartConstant("d3x", n);
      sum += d2 * d2 / (d3 * d3) / 2;
    } else if (sigmaMethod == smStdDev) {
      const double c4 = ChartConstant("C4", n);
      sum += c4 * c4 / (1 - c4 * c4) / 2;
    } else {
      sum += n - 1;
    }
  }
  return sizes.empty() ? MissingValue : sum;
}
