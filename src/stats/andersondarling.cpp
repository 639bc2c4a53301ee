#include "stats/andersondarling.h"

#include "stats/normaldistribution.h"
#include "stats/subgroupstatistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

double AndersonDarlingPValue(double a) {
  double p = 0;
  if (a >= 0.6 && a < 13)
    p = std::max(p, std::exp(1.2937 - 5.709 * a + 0.0186 * a * a));
  if (a >= 0.34 && a < 0.6)
    p = std::max(p, std::exp(0.9177 - 4.279 * a - 1.38 * a * a));
  if (a >= 0.2 && a < 0.34)
    p = std::max(p, 1 - std::exp(-8.318 + 42.796 * a - 59.938 * a * a));
  if (a < 0.2)
    p = std::max(p, 1 - std::exp(-13.436 + 101.14 * a - 223.73 * a * a));
  return p;
}

AndersonDarlingResult AndersonDarling(SeriesView values) {
  AndersonDarlingResult result;
  const std::size_t count = values.size();
  if (count < 2)
    return result;
  const double s = SampleStdDev(values);
  if (!(s > 0) || !IsValidValue(s))
    return result;
  const double m = MeanOf(values);
  std::vector<double> f(values.begin(), values.end());
  std::sort(f.begin(), f.end());
  for (double &x : f)
    x = StandardNormalCdf((x - m) / s);
  // G(i) = 1 - F(N + 1 - i): the complements sorted ascending.
  const double n = double(count);
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    double fi = f[i];
    double gi = 1 - f[count - 1 - i];
    if (fi == 0)
      fi = 0.000001;
    if (gi == 0)
      gi = 0.000001;
    sum += (2.0 * double(i + 1) - 1) * (std::log(fi) + std::log(gi));
  }
  result.a2 = -n - sum / n;
  const double aStar = result.a2 * (1 + 0.75 / n + 2.25 / (n * n));
  result.pValue = AndersonDarlingPValue(aStar);
  result.computed = true;
  return result;
}
