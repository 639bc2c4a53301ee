/*
 * Estimates gauge R&R variance components by two-way ANOVA over balanced readings
 * data[operator][part][trial]. ComputeGRRAnova sums squared deviations from the grand mean per
 * cell, part and operator, then builds the ANOVA rows with Row and adds F and p through SetF and
 * FDistributionUpper. With several operators it may pool a weak interaction into repeatability.
 * The differences of mean squares become variances, and Component turns each into a standard
 * deviation and a study variation before the shares and the category count are filled in.
 */
#include "stats/grranova.h"

#include <algorithm>
#include <cmath>

#include "stats/studentt.h"

double FDistributionUpper(double d1, double d2, double f) {
  if (!(d1 > 0) || !(d2 > 0) || !(f >= 0) || !std::isfinite(f)) return MissingValue;
  // Uses the identity P(F > f) = I_x(d2/2, d1/2) with x = d2 / (d2 + d1 f), evaluated by the
  // regularised incomplete beta function.
  return RegIncompleteBeta(1, 0, d2 / 2, d1 / 2, d2 / (d2 + d1 * f));
}

namespace {
// Gives MissingValue instead of dividing when the denominator is zero or negative, or when the
// numerator is missing.
double Ratio(double num, double den) { return den > 0 && IsValidValue(num) ? num / den : MissingValue; }

void SetF(AnovaRow &row, const AnovaRow &error) {
  row.f = Ratio(row.ms, error.ms);
  // p stays missing whenever F does, as when the error row has no degrees of freedom.
  row.p = IsValidValue(row.f) ? FDistributionUpper(row.df, error.df, row.f) : MissingValue;
}

AnovaRow Row(AnovaSource s, double df, double ss) {
  AnovaRow r;
  r.source = s;
  r.df = df;
  r.ss = ss;
  // A zero df, such as the operator row with one operator, leaves the mean square missing. Ratio
  // then keeps any F built on it missing.
  r.ms = df > 0 ? ss / df : MissingValue;
  return r;
}

VarianceComponent Component(double variance, double multiplier) {
  VarianceComponent c;
  // A negative estimate appears when a mean square falls below the one it is tested against. It is
  // clipped to 0 so the sd stays real.
  c.variance = variance > 0 ? variance : 0;
  c.sd = std::sqrt(c.variance);
  c.studyVar = multiplier * c.sd;
  return c;
}
}  // namespace

GRRAnovaResult ComputeGRRAnova(const GRRData &data, double tolerance, double multiplier) {
  GRRAnovaResult r;
  r.multiplier = multiplier > 0 && std::isfinite(multiplier) && IsValidValue(multiplier) ? multiplier : 6;
  const int ops = int(data.size());
  // Empty or unbalanced data return with ok false and failure None, which sets them apart from the
  // two named failures.
  if (ops == 0 || data[0].empty() || data[0][0].empty()) return r;
  const int parts = int(data[0].size()), trials = int(data[0][0].size());
  for (const auto &o : data) {
    if (int(o.size()) != parts) return r;
    for (const auto &c : o)
      if (int(c.size()) != trials) return r;
  }
  if (parts < 2) {
    r.failure = GRRAnovaFailure::TooFewParts;
    return r;
  }
  if (trials < 2) {
    r.failure = GRRAnovaFailure::OneReadingPerCell;
    return r;
  }
  r.hasOperator = ops > 1;

  // Deviations from the grand mean keep the sums of squares accurate for readings with a large offset.
  double grand = 0;
  for (const auto &o : data)
    for (const auto &c : o)
      for (double x : c) grand += x;
  const double n = double(ops) * parts * trials;
  grand /= n;
  std::vector<double> partSum(parts, 0.0), opSum(ops, 0.0);
  double ssTotal = 0, ssCells = 0;
  for (int i = 0; i < ops; ++i)
    for (int j = 0; j < parts; ++j) {
      double cell = 0;
      for (double x : data[i][j]) {
        const double d = x - grand;
        cell += d;
        ssTotal += d * d;
      }
      partSum[j] += cell;
      opSum[i] += cell;
      // ssCells is the between-cell sum of squares: each cell total is squared and divided by its
      // trials. ssTotal - ssCells is then the within-cell part.
      ssCells += cell * cell / trials;
    }
  double ssPart = 0, ssOp = 0;
  for (double s : partSum) ssPart += s * s / (double(ops) * trials);
  for (double s : opSum) ssOp += s * s / (double(parts) * trials);
  // The subtraction can leave a tiny negative value through rounding, so it is clamped at 0.
  const double ssInt = std::max(0.0, ssCells - ssPart - ssOp);
  const double ssErr = std::max(0.0, ssTotal - ssCells);

  AnovaRow part = Row(AnovaSource::Part, parts - 1, ssPart);
  AnovaRow op = Row(AnovaSource::Operator, ops - 1, ssOp);
  AnovaRow inter = Row(AnovaSource::Interaction, double(parts - 1) * (ops - 1), ssInt);
  // With 3 operators, 10 parts and 3 trials the df are 9, 2, 18 and 60, which add up to the total
  // df of 89.
  AnovaRow err = Row(AnovaSource::Repeatability, double(ops) * parts * (trials - 1), ssErr);
  const AnovaRow total = Row(AnovaSource::Total, n - 1, ssTotal);

  double vRep = 0, vOp = 0, vInt = 0, vPart = 0;
  // With one operator the operator and interaction rows would have zero df. The part is therefore
  // tested straight against repeatability, and both reproducibility variances stay 0.
  if (!r.hasOperator) {
    SetF(part, err);
    r.table = {part, err, total};
    vRep = err.ms;
    vPart = (part.ms - err.ms) / trials;
  } else {
    SetF(part, inter);
    SetF(op, inter);
    SetF(inter, err);
    r.table = {part, op, inter, err, total};
    // r is freshly built, so poolingLevel here is its default 0.25.
    r.pooled = IsValidValue(inter.p) && inter.p > r.poolingLevel;
    if (r.pooled) {
      // In the example above the pooled error has 60 + 18 = 78 df. The part and operator rows are
      // rebuilt to get their F and p against it, while the first table keeps its own.
      AnovaRow pooledErr = Row(AnovaSource::Repeatability, err.df + inter.df, err.ss + inter.ss);
      AnovaRow p2 = Row(AnovaSource::Part, part.df, part.ss), o2 = Row(AnovaSource::Operator, op.df, op.ss);
      SetF(p2, pooledErr);
      SetF(o2, pooledErr);
      r.reduced = {p2, o2, pooledErr, total};
      vRep = pooledErr.ms;
      vOp = (op.ms - pooledErr.ms) / (double(parts) * trials);
      vPart = (part.ms - pooledErr.ms) / (double(ops) * trials);
    } else {
      vRep = err.ms;
      vInt = (inter.ms - err.ms) / trials;
      vOp = (op.ms - inter.ms) / (double(parts) * trials);
      vPart = (part.ms - inter.ms) / (double(ops) * trials);
    }
  }
  const double k = r.multiplier;
  r.repeatability = Component(vRep, k);
  r.operatorVar = Component(vOp, k);
  r.interaction = Component(vInt, k);
  // Variances are added, not sds: reproducibility = operator + interaction, GRR = repeatability +
  // reproducibility, and total = GRR + part.
  r.reproducibility = Component(r.operatorVar.variance + r.interaction.variance, k);
  r.grr = Component(r.repeatability.variance + r.reproducibility.variance, k);
  r.part = Component(vPart, k);
  // The category count below uses these sds. For example, sd(part) 2 and sd(GRR) 0.5 give
  // floor(1.41 × 4) = floor(5.64) = 5.
  r.total = Component(r.grr.variance + r.part.variance, k);

  r.tolerance = tolerance > 0 && std::isfinite(tolerance) ? tolerance : MissingValue;
  for (VarianceComponent *c :
       {&r.repeatability, &r.reproducibility, &r.operatorVar, &r.interaction, &r.grr, &r.part, &r.total}) {
    // The contribution shares of repeatability, reproducibility and part add up to 100 when the
    // total is positive. The study-variation shares are ratios of sds and do not.
    c->pctContribution = Ratio(100 * c->variance, r.total.variance);
    c->pctStudyVar = Ratio(100 * c->sd, r.total.sd);
    if (IsValidValue(r.tolerance)) c->pctTolerance = 100 * c->studyVar / r.tolerance;
  }
  // Truncated, as the reference manual prints it: a category count only counts when it is whole.
  if (r.grr.sd > 0) r.ndc = int(std::floor(1.41 * r.part.sd / r.grr.sd));
  r.ok = true;
  return r;
}
