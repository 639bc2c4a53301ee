#pragma once
#include <vector>

#include "app/missingvalue.h"

// Hotelling's T² for p correlated characteristics judged jointly, and the generalized variance
// |S|. Readings come as p columns of equal length (row i of every column is one item measured
// p times); subgroups are n consecutive rows. Rows holding a MissingValue leave their subgroup
// (or, for individuals, the row) out of every estimate; it keeps its position with a missing T².

// Upper quantiles by bisection on the regularised incomplete beta function: the value the
// distribution exceeds with probability alpha (0 < alpha < 1). MissingValue for invalid
// parameters.
double BetaUpperQuantile(double alpha, double a, double b);
double FUpperQuantile(double alpha, double d1, double d2);

// The most variables and the fewest a chart needs: p from 2 to MaxVariables.
constexpr int MaxHotellingVariables = 50;

// The reference a T² chart judges against: mean vector, covariance matrix (row-major p x p) and
// how many subgroups m of size n (n = 1: individuals) gave them.
struct HotellingReference {
  int p = 0, m = 0, n = 0;
  std::vector<double> mean;
  std::vector<double> cov;      // pooled within-subgroup covariance (n > 1) or the sample covariance
  std::vector<double> inverse;  // its inverse
  bool ok() const { return p > 0 && int(inverse.size()) == p * p; }
};

struct HotellingResult {
  enum class Failure { None, Variables, Lengths, TooFewSubgroups, Singular };
  Failure failure = Failure::None;
  bool ok() const { return failure == Failure::None; }
  HotellingReference reference;
  double alpha = 0.0027;
  std::vector<double> t2;  // per position (subgroup or row); MissingValue where left out
  // Phase I limit (the data judged against their own estimates: beta for individuals, F for
  // subgroups) and phase II limit (new data against this reference: F).
  double uclPhase1 = MissingValue, uclPhase2 = MissingValue;
  // Generalized variance |S| per subgroup (n > p only) with its centre and 3-sigma limits from
  // the mean |S| and the constants b1, b2.
  std::vector<double> detS;
  double detCentre = MissingValue, detUcl = MissingValue, detLcl = MissingValue;
  double b1 = MissingValue, b2 = MissingValue;
};

// Phase I: the estimates from the data and every position judged against them. n >= 2 for
// subgroups (m (n - 1) - p + 1 > 0 needed), n = 1 for individuals (m > p + 1 needed).
HotellingResult ComputeHotelling(const std::vector<std::vector<double>> &columns, int n,
                                 double alpha = 0.0027);
// Phase II: every position of `columns` judged against a reference kept from earlier data; its
// limit is the reference's phase II limit.
HotellingResult ComputeHotellingAgainst(const std::vector<std::vector<double>> &columns,
                                        const HotellingReference &reference, double alpha = 0.0027);

// The decomposition of one point's T² (the mean of its subgroup, x, of n readings): per
// variable its unconditional term n (x_j - mean_j)² / s_jj and its conditional term given all
// the others, T² - T²(without j) (the Mason-Tracy-Young terms that name the variable that moved
// against the others).
struct HotellingTerms {
  std::vector<double> unconditional, conditional;
};
HotellingTerms DecomposeT2(const HotellingReference &reference, const std::vector<double> &x);
// T² of x against the reference over the variables `keep` only (all of them when empty).
double T2Of(const HotellingReference &reference, const std::vector<double> &x,
            const std::vector<int> &keep = {});

// |S| of every subgroup of n rows (n > p needed; empty otherwise), MissingValue for one with a
// blank: the generalized variance chart's points whatever reference judges them.
std::vector<double> GeneralizedVariances(const std::vector<std::vector<double>> &columns, int n);

// b1 = prod(n - i, i = 1..p) / (n - 1)^p and b2 = prod(n - i) [prod(n - j + 2) - prod(n - j)] /
// (n - 1)^(2p): E|S| = b1 |Sigma|, var|S| = b2 |Sigma|².
void GeneralizedVarianceConstants(int n, int p, double &b1, double &b2);
