#include "stats/leastsquares.h"

#include <cmath>
#include <limits>

LeastSquaresResult LeastSquaresLine(const std::vector<double> &x, const std::vector<double> &y, int n,
                                    bool withStatistics) {
  LeastSquaresResult r;
  if (n < 3 || std::size_t(n) > x.size() || std::size_t(n) > y.size()) return r;
  long double sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
  }
  const long double mx = sx / n, my = sy / n;
  // Centred sums: the same quantities as sum x^2 - n mean^2, without the cancellation.
  long double sxx = 0, syy = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    const long double dx = x[i] - mx, dy = y[i] - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  if (!(sxx > 0) || !(syy > 0)) return r;
  const long double slope = sxy / sxx;
  r.ok = true;
  r.slope = double(slope);
  r.intercept = double(my - mx * slope);
  if (!withStatistics) return r;
  const long double ssr = sxy * slope;
  long double sse = syy - ssr;
  if (sse < 0) sse = 0;
  r.ssr = double(ssr);
  r.sse = double(sse);
  r.rSquared = double(ssr / syy);
  r.df = n - 2;
  const long double se = std::sqrt(sse / r.df);
  r.standardError = double(se);
  r.f = sse == 0 ? std::numeric_limits<double>::max() : double(r.df * ssr / sse);
  r.slopeError = double(se / std::sqrt(sxx));
  r.interceptError = double(se * std::sqrt(1.0L / n + mx * mx / sxx));
  return r;
}

double SquaredCorrelation(const std::vector<double> &x, const std::vector<double> &y) {
  if (x.size() != y.size() || x.size() > std::size_t(std::numeric_limits<int>::max())) return MissingValue;
  const LeastSquaresResult r = LeastSquaresLine(x, y, int(x.size()), true);
  return r.ok ? r.rSquared : MissingValue;
}
