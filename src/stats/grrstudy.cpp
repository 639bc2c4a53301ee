/*
 * Computes the average-and-range gauge R&R study over balanced data[tester][sample][trial].
 * ComputeGRR first derives the cell means and ranges, the tester and part averages and the study's
 * Xbar-R limits. Then, when the counts fall within the d2 and d2* tables and the coefficient is
 * finite, it turns the average range and the spreads into EV, AV, PV, RR and TV and their
 * percentages. Mean and Spread return MissingValue on empty input, and Percent guards a total that
 * is not positive.
 */
#include "stats/grrstudy.h"

#include <algorithm>
#include <cmath>

#include "stats/controllimits.h"

namespace {
// The tables are indexed by count minus one. Their first two entries are equal, so a count of 1
// reads the value for 2.
const double D2[15] = {1.128, 1.128, 1.693, 2.059, 2.326, 2.534, 2.704, 2.847,
                       2.970, 3.078, 3.173, 3.258, 3.336, 3.407, 3.472};
const double D2Star[15] = {1.41, 1.41, 1.91, 2.24, 2.48, 2.67, 2.83, 2.96,
                           3.08, 3.18, 3.27, 3.35, 3.42, 3.49, 3.55};

double Mean(const std::vector<double> &v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? MissingValue : s / double(v.size());
}
double Spread(const std::vector<double> &v) {
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  // The emptiness test runs before the dereference, since an empty vector yields end iterators.
  return v.empty() ? MissingValue : *hi - *lo;
}
double Percent(double part, double whole) { return whole > 0 ? 100.0 * part / whole : MissingValue; }
}  // namespace

double GRRd2(int trials) { return trials >= 1 && trials <= 15 ? D2[trials - 1] : 0; }
double GRRd2Star(int count) { return count >= 1 && count <= 15 ? D2Star[count - 1] : 0; }

// Under the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
long long RoundHalfEven(double x) { return (long long)std::nearbyint(x); }

GRRResult ComputeGRR(const GRRData &data, double k) {
  GRRResult r;
  const int testers = int(data.size());
  // Empty or unbalanced data return an untouched result with ok false and no chart data.
  if (testers == 0 || data[0].empty() || data[0][0].empty()) return r;
  const int samples = int(data[0].size()), trials = int(data[0][0].size());
  for (const auto &t : data) {
    if (int(t.size()) != samples) return r;
    for (const auto &s : t)
      if (int(s.size()) != trials) return r;
  }
  // The chart's data need no factor tables: a type-3 study of more parts than they reach still
  // draws its charts.
  if (!(GRRd2(trials) > 0)) return r;
  r.cellMeans.assign(testers, std::vector<double>(samples));
  r.cellRanges.assign(testers, std::vector<double>(samples));
  r.testerMeans.resize(testers);
  r.testerRanges.resize(testers);
  r.partMeans.assign(samples, 0.0);
  std::vector<double> all;
  all.reserve(size_t(testers) * samples * trials);
  for (int i = 0; i < testers; ++i) {
    for (int j = 0; j < samples; ++j) {
      r.cellMeans[i][j] = Mean(data[i][j]);
      r.cellRanges[i][j] = Spread(data[i][j]);
      // all holds the readings tester by tester and sample by sample. Each run of `trials` values
      // is therefore one cell and one subgroup of the chart.
      all.insert(all.end(), data[i][j].begin(), data[i][j].end());
      // Dividing each cell mean by the tester count makes the sum the part's mean over testers.
      r.partMeans[j] += r.cellMeans[i][j] / testers;
    }
    r.testerMeans[i] = Mean(r.cellMeans[i]);
    r.testerRanges[i] = Mean(r.cellRanges[i]);
  }
  r.rBar = Mean(r.testerRanges);
  r.xDiff = Spread(r.testerMeans);
  r.rp = Spread(r.partMeans);
  const ControlLimitSet lim = ControlLimits(SeriesView(all), QStringLiteral("XR"), trials);
  r.xLimits = lim.chart1;
  r.rLimits = lim.chart2;
  if (!IsValidValue(r.rLimits.lower) || r.rLimits.lower < 0) r.rLimits.lower = 0;
  // For more than 15 testers or samples, or a coefficient that is not finite, this returns with ok
  // false. The means, ranges and limits filled above are kept.
  if (!(GRRd2Star(testers) > 0 && GRRd2Star(samples) > 0) || !std::isfinite(k)) return r;

  // For example, a coefficient of 5.15 with 3 trials gives K1 = 5.15 / 1.693 ≈ 3.04.
  r.k1 = k / GRRd2(trials);
  r.k2 = k / GRRd2Star(testers);
  r.k3 = k / GRRd2Star(samples);
  r.ev = r.rBar * r.k1;
  // The repeatability share of the tester-average spread is subtracted. If it exceeds the spread,
  // q is negative and AV becomes 0.
  const double q = std::pow(r.xDiff * r.k2, 2) - r.ev * r.ev / (double(samples) * trials);
  r.av = q >= 0 ? std::sqrt(q) : 0;
  r.rr = std::sqrt(r.ev * r.ev + r.av * r.av);
  r.pv = r.rp * r.k3;
  r.tv = std::sqrt(r.rr * r.rr + r.pv * r.pv);

  r.evp = Percent(r.ev, r.tv);
  r.avp = Percent(r.av, r.tv);
  r.rrp = Percent(r.rr, r.tv);
  r.pvp = Percent(r.pv, r.tv);
  // (x / 6)^2 over (TV / 6)^2: the sixes cancel, but are kept so the figures match the printed formula.
  auto var = [](double x) { return (x / 6) * (x / 6); };
  const double vtv = var(r.tv);
  r.evp2 = Percent(var(r.ev), vtv);
  r.avp2 = Percent(var(r.av), vtv);
  r.rrp2 = Percent(var(r.rr), vtv);
  r.pvp2 = Percent(var(r.pv), vtv);

  // An RR of 0 divides by 1 instead. PV 4 with RR 1 gives 5.64, which rounds to 6.
  r.ndc = int(RoundHalfEven(1.41 * r.pv / (r.rr == 0 ? 1.0 : r.rr)));
  r.ok = true;
  return r;
}
