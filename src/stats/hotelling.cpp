#include "stats/hotelling.h"

#include <algorithm>
#include <cmath>

#include "stats/studentt.h"

namespace {
// Cholesky factor of a symmetric p x p matrix (row-major); false when it is not positive definite.
bool Cholesky(const std::vector<double> &a, int p, std::vector<double> &l) {
  // L is lower-triangular and row-major, built row by row so each entry uses only entries of
  // earlier columns. The upper triangle stays 0.
  l.assign(std::size_t(p) * std::size_t(p), 0.0);
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = a[std::size_t(i * p + j)];
      for (int k = 0; k < j; ++k) s -= l[std::size_t(i * p + k)] * l[std::size_t(j * p + k)];
      if (i == j) {
        // Relative to the diagonal: a variable that is a combination of the others leaves nothing.
        if (!(s > 1e-12 * std::fabs(a[std::size_t(i * p + i)])) || !std::isfinite(s)) return false;
        l[std::size_t(i * p + i)] = std::sqrt(s);
      } else {
        // For an off-diagonal entry, the divisor is the diagonal of column j, already set because
        // j < i.
        l[std::size_t(i * p + j)] = s / l[std::size_t(j * p + j)];
      }
    }
  return true;
}

bool Inverse(const std::vector<double> &a, int p, std::vector<double> &inv) {
  std::vector<double> l;
  if (!Cholesky(a, p, l)) return false;
  inv.assign(std::size_t(p) * std::size_t(p), 0.0);
  std::vector<double> col(static_cast<std::size_t>(p), 0.0);
  // Column c of the inverse is the solution of A x = e_c, found with two triangular solves.
  for (int c = 0; c < p; ++c) {
    // Solve L y = e_c, then L' x = y.
    for (int i = 0; i < p; ++i) {
      double s = i == c ? 1.0 : 0.0;
      for (int k = 0; k < i; ++k) s -= l[std::size_t(i * p + k)] * col[std::size_t(k)];
      col[std::size_t(i)] = s / l[std::size_t(i * p + i)];
    }
    // Back substitution reads the entries of column c already written to inv for rows below i. It
    // reaches L' through the transposed index k * p + i.
    for (int i = p - 1; i >= 0; --i) {
      double s = col[std::size_t(i)];
      for (int k = i + 1; k < p; ++k) s -= l[std::size_t(k * p + i)] * inv[std::size_t(k * p + c)];
      inv[std::size_t(i * p + c)] = s / l[std::size_t(i * p + i)];
    }
  }
  return true;
}

double Determinant(const std::vector<double> &a, int p) {
  std::vector<double> l;
  if (!Cholesky(a, p, l)) return 0;
  double d = 1;
  // det A = (det L)², the product of the squared diagonal entries. A matrix that is not positive
  // definite returns 0 instead.
  for (int i = 0; i < p; ++i) d *= l[std::size_t(i * p + i)] * l[std::size_t(i * p + i)];
  return d;
}

bool RowComplete(const std::vector<std::vector<double>> &columns, std::size_t row) {
  for (const std::vector<double> &c : columns)
    if (!IsValidValue(c[row])) return false;
  return true;
}

// Mean vector of rows [first, first + n) and, with `cov`, their covariance (divisor n - 1).
void SubgroupMoments(const std::vector<std::vector<double>> &columns, std::size_t first, int n,
                     std::vector<double> &mean, std::vector<double> *cov) {
  const int p = int(columns.size());
  mean.assign(std::size_t(p), 0.0);
  for (int j = 0; j < p; ++j) {
    for (int r = 0; r < n; ++r) mean[std::size_t(j)] += columns[std::size_t(j)][first + std::size_t(r)];
    mean[std::size_t(j)] /= n;
  }
  // Callers ask for cov only with n of at least 2, since the divisor is n - 1.
  if (!cov) return;
  cov->assign(std::size_t(p) * std::size_t(p), 0.0);
  // Only the lower triangle is accumulated. The loop below divides it and mirrors it into the
  // upper triangle.
  for (int r = 0; r < n; ++r)
    for (int i = 0; i < p; ++i) {
      const double di = columns[std::size_t(i)][first + std::size_t(r)] - mean[std::size_t(i)];
      for (int j = 0; j <= i; ++j)
        (*cov)[std::size_t(i * p + j)] +=
            di * (columns[std::size_t(j)][first + std::size_t(r)] - mean[std::size_t(j)]);
    }
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      (*cov)[std::size_t(i * p + j)] /= (n - 1);
      (*cov)[std::size_t(j * p + i)] = (*cov)[std::size_t(i * p + j)];
    }
}

HotellingResult::Failure CheckShape(const std::vector<std::vector<double>> &columns, int n) {
  const int p = int(columns.size());
  // The checks run in this order, so the first problem found is the one reported: variable count,
  // then unequal lengths, then a subgroup size below 1.
  if (p < 2 || p > MaxHotellingVariables) return HotellingResult::Failure::Variables;
  for (const std::vector<double> &c : columns)
    if (c.size() != columns.front().size()) return HotellingResult::Failure::Lengths;
  if (n < 1) return HotellingResult::Failure::TooFewSubgroups;
  return HotellingResult::Failure::None;
}

void Limits(HotellingResult &r) {
  const HotellingReference &ref = r.reference;
  const double p = ref.p, m = ref.m, n = ref.n;
  if (ref.n == 1) {
    // ComputeHotelling requires m > p + 1 for individuals, which keeps the beta's second parameter
    // positive.
    r.uclPhase1 = (m - 1) * (m - 1) / m * BetaUpperQuantile(r.alpha, p / 2, (m - p - 1) / 2);
    r.uclPhase2 = p * (m + 1) * (m - 1) / (m * m - m * p) * FUpperQuantile(r.alpha, p, m - p);
  } else {
    const double d2 = m * n - m - p + 1;
    const double f = FUpperQuantile(r.alpha, p, d2);
    r.uclPhase1 = p * (m - 1) * (n - 1) / d2 * f;
    r.uclPhase2 = p * (m + 1) * (n - 1) / d2 * f;
  }
}

// T² of every position of `columns` against the reference.
void Statistics(const std::vector<std::vector<double>> &columns, HotellingResult &r) {
  const HotellingReference &ref = r.reference;
  const std::size_t rows = columns.front().size(), n = std::size_t(ref.n);
  // Rows past the last whole subgroup are ignored: 23 rows with n = 5 give 4 positions.
  const std::size_t k = rows / n;
  r.t2.assign(k, MissingValue);
  std::vector<double> mean;
  for (std::size_t g = 0; g < k; ++g) {
    bool complete = true;
    for (std::size_t row = g * n; row < (g + 1) * n && complete; ++row) complete = RowComplete(columns, row);
    // A subgroup with any blank keeps its MissingValue T².
    if (!complete) continue;
    SubgroupMoments(columns, g * n, ref.n, mean, nullptr);
    r.t2[g] = T2Of(ref, mean);
  }
}
}  // namespace

double BetaUpperQuantile(double alpha, double a, double b) {
  if (!(alpha > 0 && alpha < 1) || !(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b))
    return MissingValue;
  double lo = 0, hi = 1;
  // The upper tail 1 - I_mid(a, b) falls as mid grows. While it still exceeds alpha the quantile
  // lies above mid and lo moves up; otherwise hi moves down. The search stops after 200 halvings
  // or at a width of 1e-15.
  for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
    const double mid = (lo + hi) / 2;
    (1 - RegIncompleteBeta(1, 0, a, b, mid) > alpha ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

double FUpperQuantile(double alpha, double d1, double d2) {
  const double x = BetaUpperQuantile(alpha, d1 / 2, d2 / 2);
  if (!IsValidValue(x) || !(x < 1)) return MissingValue;
  // A Beta(d1/2, d2/2) value x maps to F = (d2/d1) x / (1 - x). x = 1 would divide by zero, so it
  // is refused above.
  return d2 / d1 * x / (1 - x);
}

double T2Of(const HotellingReference &ref, const std::vector<double> &x, const std::vector<int> &keep) {
  const int p = ref.p;
  // Without `keep` the stored inverse is used. The quadratic form is scaled by n because a
  // subgroup mean has covariance cov / n.
  if (keep.empty()) {
    double t = 0;
    for (int i = 0; i < p; ++i) {
      const double di = x[std::size_t(i)] - ref.mean[std::size_t(i)];
      for (int j = 0; j < p; ++j)
        t += di * ref.inverse[std::size_t(i * p + j)] * (x[std::size_t(j)] - ref.mean[std::size_t(j)]);
    }
    return ref.n * t;
  }
  const int q = int(keep.size());
  std::vector<double> sub(std::size_t(q) * std::size_t(q)), inv;
  for (int i = 0; i < q; ++i)
    for (int j = 0; j < q; ++j) sub[std::size_t(i * q + j)] = ref.cov[std::size_t(keep[i] * p + keep[j])];
  // The kept variables' submatrix is inverted afresh, because the inverse of a submatrix is not
  // the submatrix of the inverse. A singular one gives MissingValue.
  if (!Inverse(sub, q, inv)) return MissingValue;
  double t = 0;
  for (int i = 0; i < q; ++i)
    for (int j = 0; j < q; ++j)
      t += (x[std::size_t(keep[i])] - ref.mean[std::size_t(keep[i])]) * inv[std::size_t(i * q + j)] *
           (x[std::size_t(keep[j])] - ref.mean[std::size_t(keep[j])]);
  return ref.n * t;
}

HotellingTerms DecomposeT2(const HotellingReference &ref, const std::vector<double> &x) {
  HotellingTerms terms;
  // An unusable reference or an x of the wrong length returns both vectors empty.
  if (!ref.ok() || int(x.size()) != ref.p) return terms;
  const double total = T2Of(ref, x);
  for (int j = 0; j < ref.p; ++j) {
    terms.unconditional.push_back(ref.n * std::pow(x[std::size_t(j)] - ref.mean[std::size_t(j)], 2) /
                                  ref.cov[std::size_t(j * ref.p + j)]);
    // With p = 3 and j = 1, others is {0, 2}, and the conditional term is what variable 1 adds on
    // top of those two.
    std::vector<int> others;
    for (int i = 0; i < ref.p; ++i)
      if (i != j) others.push_back(i);
    const double without = T2Of(ref, x, others);
    terms.conditional.push_back(IsValidValue(without) ? total - without : MissingValue);
  }
  return terms;
}

void GeneralizedVarianceConstants(int n, int p, double &b1, double &b2) {
  double prod = 1, plus2 = 1, minus = 1;
  for (int i = 1; i <= p; ++i) {
    prod *= double(n - i);
    plus2 *= double(n - i + 2);
    minus *= double(n - i);
  }
  // For n = 5 and p = 2: prod = 4 · 3 = 12, plus2 = 6 · 5 = 30 and scale = 16. That gives b1 =
  // 0.75 and b2 = 12 · 18 / 256 ≈ 0.844.
  const double scale = std::pow(double(n - 1), p);
  b1 = prod / scale;
  b2 = prod * (plus2 - minus) / (scale * scale);
}

HotellingResult ComputeHotelling(const std::vector<std::vector<double>> &columns, int n, double alpha) {
  HotellingResult r;
  r.alpha = alpha;
  // The failure is assigned and tested in one step, so a shape failure returns before the
  // reference is touched.
  if ((r.failure = CheckShape(columns, n)) != HotellingResult::Failure::None) return r;
  const int p = int(columns.size());
  const std::size_t rows = columns.front().size(), k = rows / std::size_t(n);
  HotellingReference &ref = r.reference;
  ref.p = p;
  ref.n = n;
  ref.mean.assign(std::size_t(p), 0.0);
  ref.cov.assign(std::size_t(p) * std::size_t(p), 0.0);
  std::vector<double> mean, cov;
  std::vector<std::size_t> kept;
  for (std::size_t g = 0; g < k; ++g) {
    bool complete = true;
    for (std::size_t row = g * std::size_t(n); row < (g + 1) * std::size_t(n) && complete; ++row)
      complete = RowComplete(columns, row);
    // With n = 1 each subgroup is a single row, so g doubles as the row index in the individuals
    // branch below.
    if (complete) kept.push_back(g);
  }
  const double m = double(kept.size());
  ref.m = int(kept.size());
  // The conditional operator binds looser than ||, so m < 2 is tested only for subgroups. ref.m is
  // already set, so a failed result still reports the count.
  if (n == 1 ? !(m > p + 1) : !(m * (n - 1) - p + 1 > 0) || m < 2) {
    r.failure = HotellingResult::Failure::TooFewSubgroups;
    return r;
  }
  if (n == 1) {
    // Individuals: the sample covariance of all kept rows about their mean.
    for (std::size_t g : kept)
      for (int j = 0; j < p; ++j) ref.mean[std::size_t(j)] += columns[std::size_t(j)][g];
    for (double &v : ref.mean) v /= m;
    for (std::size_t g : kept)
      for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j)
          ref.cov[std::size_t(i * p + j)] += (columns[std::size_t(i)][g] - ref.mean[std::size_t(i)]) *
                                             (columns[std::size_t(j)][g] - ref.mean[std::size_t(j)]);
    for (int i = 0; i < p; ++i)
      for (int j = 0; j <= i; ++j) {
        ref.cov[std::size_t(i * p + j)] /= (m - 1);
        ref.cov[std::size_t(j * p + i)] = ref.cov[std::size_t(i * p + j)];
      }
  } else {
    // Subgroups: the grand mean and the average of the subgroups' covariance matrices.
    if (n > p) r.detS.assign(k, MissingValue);
    double detSum = 0;
    // Each kept subgroup adds 1/m of its mean and covariance, so the sums are averages when the
    // loop ends. detS keeps MissingValue at left-out positions, while detSum runs over kept
    // subgroups only.
    for (std::size_t g : kept) {
      SubgroupMoments(columns, g * std::size_t(n), n, mean, &cov);
      for (int j = 0; j < p; ++j) ref.mean[std::size_t(j)] += mean[std::size_t(j)] / m;
      for (std::size_t e = 0; e < cov.size(); ++e) ref.cov[e] += cov[e] / m;
      if (n > p) detSum += (r.detS[g] = Determinant(cov, p));
    }
    if (n > p) {
      GeneralizedVarianceConstants(n, p, r.b1, r.b2);
      r.detCentre = detSum / m;
      const double sigmaDet = r.detCentre / r.b1;  // |Sigma| estimated
      r.detUcl = sigmaDet * (r.b1 + 3 * std::sqrt(r.b2));
      // Determinant never returns a negative value, so a lower limit below zero is raised to 0.
      r.detLcl = std::max(0.0, sigmaDet * (r.b1 - 3 * std::sqrt(r.b2)));
    }
  }
  // A singular covariance stops here with no limits and no T² values, although the mean and
  // covariance stay in the reference.
  if (!Inverse(ref.cov, p, ref.inverse)) {
    r.failure = HotellingResult::Failure::Singular;
    return r;
  }
  Limits(r);
  Statistics(columns, r);
  return r;
}

HotellingResult ComputeHotellingAgainst(const std::vector<std::vector<double>> &columns,
                                        const HotellingReference &reference, double alpha) {
  HotellingResult r;
  r.alpha = alpha;
  // The reference's p, m and n drive Limits with this call's alpha, and its inverse drives
  // Statistics. The generalized-variance fields stay unset.
  r.reference = reference;
  if ((r.failure = CheckShape(columns, reference.n)) != HotellingResult::Failure::None) return r;
  if (!reference.ok() || int(columns.size()) != reference.p) {
    r.failure = HotellingResult::Failure::Variables;
    return r;
  }
  Limits(r);
  Statistics(columns, r);
  return r;
}

std::vector<double> GeneralizedVariances(const std::vector<std::vector<double>> &columns, int n) {
  // The result is empty for a bad shape or for n <= p, where the covariance of n readings has rank
  // below p and cannot be positive definite.
  if (CheckShape(columns, n) != HotellingResult::Failure::None || n <= int(columns.size())) return {};
  const int p = int(columns.size());
  const std::size_t k = columns.front().size() / std::size_t(n);
  std::vector<double> det(k, MissingValue), mean, cov;
  for (std::size_t g = 0; g < k; ++g) {
    bool complete = true;
    for (std::size_t row = g * std::size_t(n); row < (g + 1) * std::size_t(n) && complete; ++row)
      complete = RowComplete(columns, row);
    if (!complete) continue;
    SubgroupMoments(columns, g * std::size_t(n), n, mean, &cov);
    // Determinant gives 0 for a covariance that is not positive definite, so such a subgroup plots
    // at 0 rather than as missing.
    det[g] = Determinant(cov, p);
  }
  return det;
}
