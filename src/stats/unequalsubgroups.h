#pragma once
#include <QString>
#include <vector>

#include "stats/seriesview.h"

// Subgroups of differing sizes (a subgroup-ID column, or blanks kept in): every subgroup gets its
// own limits from its own n. Sigma within by one of three estimators, the codes of SigmaMethod:
//   1 R-bar: sigma = sum(f_i R_i / d2(n_i)) / sum(f_i), f_i = d2(n_i)^2 / d3(n_i)^2
//   2 S-bar: sigma = sum(h_i s_i / c4(n_i)) / sum(h_i), h_i = c4(n_i)^2 / (1 - c4(n_i)^2)
//     (both weighted by the inverse variance of each subgroup's estimate: Burr, Journal of
//     Quality Technology 1 (1969) 163-167)
//   3 pooled: s_p = sqrt(sum((n_i - 1) s_i^2) / sum(n_i - 1)), not unbiased by c4, exactly the
//     pooled estimate of equal subgroups: with every size equal it gives the same sigma within and
//     the same Cp, with or without a subgroup-ID column. (s_p / c4(d + 1), d = sum(n_i - 1), would
//     differ from it by less than 1 % from d = 25 on.)
// Every estimator charts every subgroup with the one sigma it reports (sigma_i = sigma within), so
// the limits, the capability indices and the three estimators agree on what a subgroup of n_i may
// do; only the factors follow n_i. Limits of subgroup i:
//   chart 1: X-double-bar +- A(n_i) sigma_i (A = 3 / sqrt(n)); X-double-bar is the n-weighted mean
//   S chart: B6(n_i) sigma_i, c4(n_i) sigma_i, B5(n_i) sigma_i
//   R chart: D2(n_i) sigma_i, d2(n_i) sigma_i, D1(n_i) sigma_i
struct StepLimits {
  std::vector<double> upper1, lower1;           // chart 1 (the centre is the grand mean)
  std::vector<double> upper2, centre2, lower2;  // the spread chart
  void resize(std::size_t k);
};

struct UnequalSpread {
  double grandMean = 0;         // n-weighted: the mean of all readings
  double pooledSd = 0;          // s_p
  double sigmaWithin = 0;       // by the estimator asked for
  std::vector<double> sigmaOf;  // sigma_i per subgroup (sigma within for each)
  StepLimits xr, xs;
};

// `means`, `ranges`, `sds` and `sizes` per subgroup (every size at least 2).
UnequalSpread ComputeUnequalSpread(const std::vector<double> &means, const std::vector<double> &ranges,
                                   const std::vector<double> &sds, const std::vector<int> &sizes,
                                   int sigmaMethod);

// The estimator's name in the JSON and the explanations: "rbar", "sbar" or "pooled".
QString SigmaEstimatorName(int sigmaMethod);
// 1, 2 or 3 from "rbar", "sbar" or "pooled"; 0 for anything else.
int SigmaEstimatorFromName(const QString &name);
// The size that occurs most often (the larger on a tie): the n a summary names.
int NominalSize(const std::vector<int> &sizes);
