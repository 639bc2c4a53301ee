/*
 * Builds the explanation objects for the measurement-system studies. For each figure of a result
 * it adds, through ExplainAdd, the formula with the actual inputs written in, keyed by the
 * figure's name. Each function returns an empty object when its result is not ok. Where a formula
 * needs sums or counts the result does not keep, they are recomputed from the result's vectors or
 * from the raw inputs passed alongside, which must be the ones the result came from. The helpers
 * format term lists, recompute Fleiss' observed and chance agreement, and write percentage shares.
 */
#include "compute/studyexplain.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "compute/explaintext.h"

namespace {
// The operators are padded with spaces and use the Unicode minus and multiplication signs.
const QString Minus = QStringLiteral(" \u2212 ");
const QString Times = QStringLiteral(" \u00d7 ");

// Joins each value as ExplainN formats it, so three values read "a + b + c" with the default
// separator.
QString Terms(const std::vector<double> &v, const QString &sep = QStringLiteral(" + ")) {
  QStringList t;
  for (double x : v) t << ExplainN(x);
  return t.join(sep);
}

// Fleiss' observed (P̄) and chance (Pₑ) agreement of counts[subject][category], as FleissKappa
// forms them; false when they do not exist.
bool FleissParts(const std::vector<std::vector<int>> &counts, double &pBar, double &pe) {
  // Takes the category count k and the raters per subject m from the first row. Every row must
  // have k entries summing to m, since m is not recomputed per row.
  if (counts.empty()) return false;
  const std::size_t k = counts[0].size();
  int m = 0;
  for (int c : counts[0]) m += c;
  // Fewer than two ratings per subject make m(m − 1) zero, so there is no observed agreement to
  // form.
  if (m < 2) return false;
  std::vector<double> p(k, 0.0);
  pBar = 0;
  for (const auto &row : counts) {
    double agree = 0;
    for (std::size_t j = 0; j < k; ++j) {
      agree += double(row[j]) * (row[j] - 1);
      p[j] += row[j];
    }
    // Each subject adds the share of agreeing rater pairs: with 2 raters both in one category,
    // agree is 2 × 1 = 2, and the subject adds 2 / (2 × 1) = 1.
    pBar += agree / (double(m) * (m - 1));
  }
  const double n = double(counts.size());
  pBar /= n;
  pe = 0;
  // Pₑ sums the squared share of all n × m ratings in each category. Ratings split 3 and 1 over 4
  // give Pₑ = 0.5625 + 0.0625 = 0.625.
  for (double pj : p) pe += (pj / (n * m)) * (pj / (n * m));
  // A Pₑ of 1, with all ratings in one category, would make the kappa denominator 1 − Pₑ zero, so
  // the parts are reported as missing.
  return pe < 1;
}

// When the parts cannot be formed, the kappa's key is left out of o entirely.
void AddKappa(QJsonObject &o, const QString &key, double kappa, const std::vector<std::vector<int>> &counts,
              const QString &note) {
  double pBar = 0, pe = 0;
  if (!FleissParts(counts, pBar, pe)) return;
  ExplainAdd(o, key, kappa,
             QStringLiteral(
                 "\u03ba = (P\u0305 \u2212 P\u2091) / (1 \u2212 P\u2091) = (%1 \u2212 %2) / (1 \u2212 %2)")
                 .arg(ExplainR(pBar), ExplainR(pe)),
             note);
}

// Writes under key.percent; the formula shows the matched and inspected counts as integers.
void AddShare(QJsonObject &o, const QString &key, const AgreementShare &s) {
  ExplainAdd(o, key + ".percent", s.percent,
             QStringLiteral("% = 100 \u00d7 matched / inspected = 100 \u00d7 %1 / %2")
                 .arg(s.matched)
                 .arg(s.inspected));
}
}  // namespace

// r.testerMeans and r.partMeans must be non-empty, since the min and max iterators are
// dereferenced for the X̄diff and Rp lines. k is the constant each K factor divides.
QJsonObject GRRExplainJson(const GRRResult &r, double k, int testers, int samples, int trials) {
  QJsonObject o;
  if (!r.ok) return o;
  const auto [tMin, tMax] = std::minmax_element(r.testerMeans.begin(), r.testerMeans.end());
  const auto [pMin, pMax] = std::minmax_element(r.partMeans.begin(), r.partMeans.end());
  // R̄̄ divides the sum of the testers' ranges by the testers count passed in, which must match
  // the entries in r.testerRanges.
  ExplainAdd(o, "R__", r.rBar,
             QStringLiteral("R\u0305\u0305 = \u03a3R\u0305\u1d62 / %1 = (%2) / %1")
                 .arg(testers)
                 .arg(Terms(r.testerRanges)));
  ExplainAdd(o, "X_diff", r.xDiff,
             QStringLiteral("X\u0305diff = max X\u0305\u1d62 \u2212 min X\u0305\u1d62 = %1 \u2212 %2")
                 .arg(ExplainN(*tMax), ExplainN(*tMin)));
  ExplainAdd(o, "Rp", r.rp,
             QStringLiteral("Rp = max X\u0305\u209a \u2212 min X\u0305\u209a = %1 \u2212 %2")
                 .arg(ExplainN(*pMax), ExplainN(*pMin)));
  // K1, K2 and K3 all divide the same k. K1 uses d₂ for the trial count; K2 and K3 use d₂* for the
  // tester and part counts.
  ExplainAdd(o, "K1", r.k1,
             QStringLiteral("K1 = %1 / d\u2082(%2 trials) = %1 / %3")
                 .arg(ExplainR(k))
                 .arg(trials)
                 .arg(ExplainR(GRRd2(trials))));
  ExplainAdd(o, "K2", r.k2,
             QStringLiteral("K2 = %1 / d\u2082*(%2 testers) = %1 / %3")
                 .arg(ExplainR(k))
                 .arg(testers)
                 .arg(ExplainR(GRRd2Star(testers))));
  ExplainAdd(o, "K3", r.k3,
             QStringLiteral("K3 = %1 / d\u2082*(%2 parts) = %1 / %3")
                 .arg(ExplainR(k))
                 .arg(samples)
                 .arg(ExplainR(GRRd2Star(samples))));
  ExplainAdd(
      o, "EV", r.ev,
      QStringLiteral("EV = R\u0305\u0305 \u00d7 K1 = %1 \u00d7 %2").arg(ExplainR(r.rBar), ExplainR(r.k1)));
  // q is the value under the root before clipping. X̄diff 0.1, K2 0.7, EV 0.2, 10 parts and 3
  // trials give 0.0049 − 0.04 / 30 ≈ 0.0036, which is positive, so no note is added. Only a
  // negative q adds the note.
  const double q = std::pow(r.xDiff * r.k2, 2) - r.ev * r.ev / (double(samples) * trials);
  ExplainAdd(
      o, "AV", r.av,
      ExplainSquares(QStringLiteral("AV = \u221a((X\u0305diff \u00d7 K2)\u00b2 \u2212 EV\u00b2 / (n \u00d7 "
                                    "r)) = \u221amax(0, (%1 \u00d7 %2)\u00b2 \u2212 %3^2 / (%4 \u00d7 %5))")
                         .arg(ExplainR(r.xDiff), ExplainR(r.k2), ExplainR(r.ev))
                         .arg(samples)
                         .arg(trials)),
      q < 0 ? QStringLiteral("a negative square is taken as 0") : QString());
  // R&R and TV combine their parts in quadrature, and ExplainSquares handles the ^2 terms of the
  // text.
  ExplainAdd(o, "R&R", r.rr,
             ExplainSquares(QStringLiteral("R&R = \u221a(EV\u00b2 + AV\u00b2) = \u221a(%1^2 + %2^2)")
                                .arg(ExplainR(r.ev), ExplainR(r.av))));
  ExplainAdd(o, "PV", r.pv,
             QStringLiteral("PV = Rp \u00d7 K3 = %1 \u00d7 %2").arg(ExplainR(r.rp), ExplainR(r.k3)));
  ExplainAdd(o, "TV", r.tv,
             ExplainSquares(QStringLiteral("TV = \u221a(R&R\u00b2 + PV\u00b2) = \u221a(%1^2 + %2^2)")
                                .arg(ExplainR(r.rr), ExplainR(r.pv))));
  // One row per component, so each gets the same two lines: its percent of TV and its percent
  // contribution. The key gives the JSON names, such as EVp and EVp2.
  const struct {
    const char *key, *name;
    double value, pct, pct2;
  } parts[] = {{"EV", "EV", r.ev, r.evp, r.evp2},
               {"AV", "AV", r.av, r.avp, r.avp2},
               {"R&R", "R&R", r.rr, r.rrp, r.rrp2},
               {"PV", "PV", r.pv, r.pvp, r.pvp2}};
  for (const auto &p : parts) {
    const QString key = QString::fromLatin1(p.key), name = QString::fromLatin1(p.name);
    // In the template, %%1 becomes a literal % followed by the name, so the line reads "%EV = 100
    // × EV / TV = 100 × ...".
    ExplainAdd(o, key + "p", p.pct,
               QStringLiteral("%%1 = 100 \u00d7 %1 / TV = 100 \u00d7 %2 / %3")
                   .arg(name, ExplainR(p.value), ExplainR(r.tv)));
    ExplainAdd(o, key + "p2", p.pct2,
               ExplainSquares(
                   QStringLiteral("%%1 contribution = 100 \u00d7 %1^2 / TV\u00b2 = 100 \u00d7 %2^2 / %3^2")
                       .arg(name, ExplainR(p.value), ExplainR(r.tv))));
  }
  // NDC is written only when it is valid, as a plain string with no value entry. PV 2 and R&R 0.5
  // give round(5.64) = 6.
  if (IsValidInteger(r.ndc))
    o.insert("NDC", QStringLiteral("ndc = round(1.41 \u00d7 PV / R&R) = round(1.41 \u00d7 %1 / %2) = %3")
                        .arg(ExplainR(r.pv), ExplainR(r.rr))
                        .arg(r.ndc));
  return o;
}

QJsonObject GRRAnovaExplainJson(const GRRAnovaResult &r, int ops, int parts, int trials) {
  QJsonObject o;
  if (!r.ok) return o;
  // Total falls through to the "total" return after the switch.
  auto name = [](AnovaSource s) {
    switch (s) {
      case AnovaSource::Part:
        return QStringLiteral("part");
      case AnovaSource::Operator:
        return QStringLiteral("operator");
      case AnovaSource::Interaction:
        return QStringLiteral("interaction");
      case AnovaSource::Repeatability:
        return QStringLiteral("repeatability");
      case AnovaSource::Total:
        break;
    }
    return QStringLiteral("total");
  };
  // Writes MS, F and p lines for each row of one table under the given key prefix. err and inter
  // are found first, so an F line can name its denominator whatever the row order.
  auto rows = [&](const std::vector<AnovaRow> &table, const QString &prefix) {
    const AnovaRow *err = nullptr, *inter = nullptr;
    for (const AnovaRow &row : table) {
      if (row.source == AnovaSource::Repeatability) err = &row;
      if (row.source == AnovaSource::Interaction) inter = &row;
    }
    for (const AnovaRow &row : table) {
      const QString key = prefix + name(row.source);
      ExplainAdd(o, key + ".MS", row.ms,
                 QStringLiteral("MS = SS / df = %1 / %2").arg(ExplainR(row.ss), ExplainR(row.df)));
      // Part and operator are tested against the interaction while it is in the table.
      const AnovaRow *den =
          (row.source == AnovaSource::Part || row.source == AnovaSource::Operator) && inter ? inter : err;
      // Interaction is tested against repeatability; Repeatability and Total rows get no F line.
      if (den && row.source != AnovaSource::Repeatability && row.source != AnovaSource::Total)
        ExplainAdd(o, key + ".F", row.f,
                   QStringLiteral("F = MS / MS(%1) = %2 / %3")
                       .arg(name(den->source), ExplainR(row.ms), ExplainR(den->ms)));
      if (den && ExplainOk(row.p))
        ExplainAdd(o, key + ".p", row.p,
                   QStringLiteral("p = P(F(%1, %2) > %3)")
                       .arg(ExplainR(row.df), ExplainR(den->df), ExplainR(row.f)));
    }
  };
  rows(r.table, QStringLiteral("anova."));
  // When pooled, the reduced table is explained as well, under its own prefix.
  if (r.pooled) rows(r.reduced, QStringLiteral("anova_pooled."));
  // Mean squares the components come from.
  auto ms = [&](AnovaSource s) {
    // Components come from the reduced table when pooled and from the full one otherwise. A source
    // missing from that table yields MissingValue.
    for (const AnovaRow &row : (r.pooled ? r.reduced : r.table))
      if (row.source == s) return row.ms;
    return double(MissingValue);
  };
  const double msErr = ms(AnovaSource::Repeatability), msPart = ms(AnovaSource::Part),
               msOp = ms(AnovaSource::Operator);
  // A pooled table has no interaction term, so msInt is missing and spread below falls back to the
  // repeatability mean square.
  const double msInt = r.pooled ? MissingValue : ms(AnovaSource::Interaction);
  const QString errName =
      r.pooled ? QStringLiteral("MS(repeatability, pooled)") : QStringLiteral("MS(repeatability)");
  const QString clip = QStringLiteral("a negative estimate is taken as 0");
  // Each component writes five lines (variance, σ, study variation, percent contribution and
  // percent study variation), plus percent tolerance when a tolerance exists. raw is the estimate
  // before clipping, and a negative raw adds the clip note to the variance line.
  auto component = [&](const QString &key, const VarianceComponent &c, const QString &text, double raw) {
    ExplainAdd(o, "var_comp." + key, c.variance, text, raw < 0 ? clip : QString());
    ExplainAdd(o, "std_dev." + key, c.sd,
               QStringLiteral("\u03c3 = \u221a\u03c3\u00b2 = \u221a%1").arg(ExplainR(c.variance)));
    ExplainAdd(o, "study_var." + key, c.studyVar,
               QStringLiteral("%1\u03c3 = %1 \u00d7 %2").arg(ExplainR(r.multiplier), ExplainR(c.sd)));
    ExplainAdd(o, "pct_contribution." + key, c.pctContribution,
               QStringLiteral("100 \u00d7 \u03c3\u00b2 / \u03c3\u00b2(total) = 100 \u00d7 %1 / %2")
                   .arg(ExplainR(c.variance), ExplainR(r.total.variance)));
    ExplainAdd(o, "pct_study_var." + key, c.pctStudyVar,
               QStringLiteral("100 \u00d7 \u03c3 / \u03c3(total) = 100 \u00d7 %1 / %2")
                   .arg(ExplainR(c.sd), ExplainR(r.total.sd)));
    if (ExplainOk(r.tolerance))
      ExplainAdd(o, "pct_tolerance." + key, c.pctTolerance,
                 QStringLiteral("100 \u00d7 %1\u03c3 / tolerance = 100 \u00d7 %2 / %3")
                     .arg(ExplainR(r.multiplier))
                     .arg(ExplainR(c.studyVar), ExplainR(r.tolerance)));
  };
  component("repeatability", r.repeatability,
            QStringLiteral("\u03c3\u00b2 = %1 = %2").arg(errName, ExplainR(msErr)), msErr);
  // Operator and part are measured above the interaction mean square while it stays in the model,
  // and above repeatability otherwise. MS(part) 50, MS(interaction) 2, 3 operators and 2 trials
  // give (50 − 2) / 6 = 8.
  const double spread = r.pooled || !r.hasOperator ? msErr : msInt;
  const QString spreadName = r.pooled || !r.hasOperator ? errName : QStringLiteral("MS(interaction)");
  if (r.hasOperator) {
    const double rawOp = (msOp - spread) / (double(parts) * trials);
    component("operator", r.operatorVar,
              QStringLiteral("\u03c3\u00b2 = (MS(operator) \u2212 %1) / (parts \u00d7 trials) = (%2 \u2212 "
                             "%3) / (%4 \u00d7 %5)")
                  .arg(spreadName, ExplainR(msOp), ExplainR(spread))
                  .arg(parts)
                  .arg(trials),
              rawOp);
    // The interaction component exists only in the unpooled model.
    if (!r.pooled) {
      const double rawInt = (msInt - msErr) / trials;
      component(
          "interaction", r.interaction,
          QStringLiteral(
              "\u03c3\u00b2 = (MS(interaction) \u2212 MS(repeatability)) / trials = (%1 \u2212 %2) / %3")
              .arg(ExplainR(msInt), ExplainR(msErr))
              .arg(trials),
          rawInt);
    }
    // Reproducibility and the sums below pass a raw of 0, so they never carry the clip note.
    component("reproducibility", r.reproducibility,
              QStringLiteral("\u03c3\u00b2 = \u03c3\u00b2(operator) + \u03c3\u00b2(interaction) = %1 + %2")
                  .arg(ExplainR(r.operatorVar.variance), ExplainR(r.interaction.variance)),
              0);
  }
  const double rawPart = (msPart - spread) / (double(ops) * trials);
  component(
      "part", r.part,
      QStringLiteral(
          "\u03c3\u00b2 = (MS(part) \u2212 %1) / (operators \u00d7 trials) = (%2 \u2212 %3) / (%4 \u00d7 %5)")
          .arg(spreadName, ExplainR(msPart), ExplainR(spread))
          .arg(ops)
          .arg(trials),
      rawPart);
  component(
      "grr", r.grr,
      QStringLiteral("\u03c3\u00b2 = \u03c3\u00b2(repeatability) + \u03c3\u00b2(reproducibility) = %1 + %2")
          .arg(ExplainR(r.repeatability.variance), ExplainR(r.reproducibility.variance)),
      0);
  component("total", r.total,
            QStringLiteral("\u03c3\u00b2 = \u03c3\u00b2(GRR) + \u03c3\u00b2(part) = %1 + %2")
                .arg(ExplainR(r.grr.variance), ExplainR(r.part.variance)),
            0);
  // This ndc uses floor, where the range method rounds.
  if (IsValidInteger(r.ndc))
    o.insert("ndc",
             QStringLiteral(
                 "ndc = floor(1.41 \u00d7 \u03c3(part) / \u03c3(GRR)) = floor(1.41 \u00d7 %1 / %2) = %3")
                 .arg(ExplainR(r.part.sd), ExplainR(r.grr.sd))
                 .arg(r.ndc));
  return o;
}

QJsonObject LinearityExplainJson(const LinearityResult &r, const std::vector<double> &references,
                                 double processVariation) {
  QJsonObject o;
  if (!r.ok()) return o;
  const double n = r.n;
  double sy = 0, sxy = 0, sx = 0, sxx0 = 0;
  // r.y must hold at least as many entries as r.x. sxx0 is the uncentred Σx² that the slope text
  // shows, kept apart from r.sxx, which the standard errors use.
  for (std::size_t i = 0; i < r.x.size(); ++i) {
    sy += r.y[i];
    sxy += r.x[i] * r.y[i];
    sx += r.x[i];
    sxx0 += r.x[i] * r.x[i];
  }
  ExplainAdd(o, "mean_bias", r.yBar,
             QStringLiteral("b\u0305 = \u03a3(x \u2212 ref) / N = %1 / %2").arg(ExplainR(sy), ExplainR(n)));
  ExplainAdd(
      o, "slope", r.slope,
      ExplainSquares(
          QStringLiteral("a = (\u03a3xy \u2212 \u03a3x\u03a3y / N) / (\u03a3x\u00b2 \u2212 (\u03a3x)\u00b2 / "
                         "N) = (%1 \u2212 %2 \u00d7 %3 / %4) / (%5 \u2212 %2^2 / %4)")
              .arg(ExplainR(sxy), ExplainR(sx), ExplainN(sy), ExplainR(n), ExplainR(sxx0))),
      QStringLiteral("x: reference, y: bias"));
  ExplainAdd(o, "intercept", r.intercept,
             QStringLiteral("b = b\u0305 \u2212 a \u00d7 x\u0305 = %1 \u2212 %2 \u00d7 %3")
                 .arg(ExplainN(r.yBar), ExplainN(r.slope), ExplainN(r.xBar)));
  // s divides by N − 2 because the fitted line uses two parameters.
  ExplainAdd(o, "s", r.s,
             QStringLiteral("s = \u221a(SSE / (N \u2212 2)) = \u221a(%1 / %2)")
                 .arg(ExplainR(r.sse), ExplainR(n - 2)));
  ExplainAdd(
      o, "se_slope", r.seSlope,
      QStringLiteral("SE(a) = \u221a(MSE / Sxx) = \u221a(%1 / %2)").arg(ExplainR(r.mse), ExplainR(r.sxx)));
  ExplainAdd(o, "se_intercept", r.seIntercept,
             ExplainSquares(QStringLiteral("SE(b) = \u221a((1/N + x\u0305\u00b2 / Sxx) \u00d7 MSE) = "
                                           "\u221a((1 / %1 + %2^2 / %3) \u00d7 %4)")
                                .arg(ExplainR(n), ExplainN(r.xBar), ExplainR(r.sxx), ExplainR(r.mse))));
  ExplainAdd(
      o, "rsq", r.rSquared,
      QStringLiteral("R\u00b2 = SSR / (SSR + SSE) = %1 / (%1 + %2)").arg(ExplainR(r.ssr), ExplainR(r.sse)));
  ExplainAdd(o, "t_crit", r.tCrit,
             QStringLiteral("t(1 \u2212 \u03b1/2; N \u2212 2 = %1)").arg(ExplainR(n - 2)));
  if (r.hasProcessVariation) {
    // The process variation is shown as its absolute value, to match the |·| in the formula text.
    const double pv = std::fabs(processVariation);
    ExplainAdd(o, "pct_linearity", r.pctLinearity,
               QStringLiteral("%linearity = 100 \u00d7 |a| = 100 \u00d7 |%1|").arg(ExplainN(r.slope)));
    ExplainAdd(o, "pct_bias", r.pctBias,
               QStringLiteral("%bias = 100 \u00d7 |b\u0305| / PV = 100 \u00d7 |%1| / %2")
                   .arg(ExplainN(r.yBar), ExplainR(pv)));
  }
  // Per-reference lines stop at the shorter of r.samples and references. They are keyed by 0-based
  // index, such as bias_per_reference.0.mean_bias.
  for (int i = 0; i < r.samples && i < int(references.size()); ++i) {
    const QString key = QStringLiteral("bias_per_reference.%1.").arg(i);
    ExplainAdd(o, key + "mean_bias", r.meanBias[std::size_t(i)],
               QStringLiteral("mean(x \u2212 ref) of %1 readings of reference %2")
                   .arg(r.trials)
                   .arg(ExplainR(references[std::size_t(i)])));
    if (r.hasProcessVariation && std::size_t(i) < r.pctBiasPerPart.size())
      ExplainAdd(o, key + "pct_bias", r.pctBiasPerPart[std::size_t(i)],
                 QStringLiteral("100 \u00d7 |%1| / %2")
                     .arg(ExplainN(r.meanBias[std::size_t(i)]), ExplainR(std::fabs(processVariation))));
  }
  return o;
}

QJsonObject Type1ExplainJson(const Type1Result &r, const Type1Settings &st) {
  QJsonObject o;
  if (!r.ok) return o;
  // share is K% of the tolerance: K 20 and T 0.5 give 0.1, so the limits are reference ± 0.05.
  const double share = st.percent / 100 * st.tolerance;
  ExplainAdd(o, "mean", r.mean,
             QStringLiteral("x\u0305 = \u03a3x / n = %1 / %2").arg(ExplainR(r.mean * r.n)).arg(r.n));
  // The sd line shows the formula only, with n as its note.
  ExplainAdd(o, "sd", r.sd, QStringLiteral("s = \u221a(\u03a3(x \u2212 x\u0305)\u00b2 / (n \u2212 1))"),
             QStringLiteral("n = %1").arg(r.n));
  ExplainAdd(o, "bias", r.bias,
             QStringLiteral("bias = x\u0305 \u2212 reference = %1 \u2212 %2")
                 .arg(ExplainN(r.mean), ExplainN(st.reference)));
  ExplainAdd(o, "t", r.t,
             QStringLiteral("t = |bias| / (s / \u221an) = |%1| / (%2 / \u221a%3)")
                 .arg(ExplainN(r.bias), ExplainR(r.sd))
                 .arg(r.n));
  // The p-value is two-sided, with n − 1 degrees of freedom.
  ExplainAdd(o, "p", r.p, QStringLiteral("p = 2 P(T(%1) > %2)").arg(r.n - 1).arg(ExplainR(r.t)));
  ExplainAdd(o, "cg", r.cg,
             QStringLiteral("Cg = (K/100 \u00d7 T) / (L \u00d7 s) = (%1 / 100 \u00d7 %2) / (%3 \u00d7 %4)")
                 .arg(ExplainR(st.percent), ExplainR(st.tolerance), ExplainR(st.spread), ExplainR(r.sd)));
  // Cgk subtracts |bias| from half the share, so a bias of half the share or more gives Cgk of 0
  // or less.
  ExplainAdd(
      o, "cgk", r.cgk,
      QStringLiteral(
          "Cgk = (K/200 \u00d7 T \u2212 |bias|) / (L/2 \u00d7 s) = (%1 / 2 \u2212 |%2|) / (%3 / 2 \u00d7 %4)")
          .arg(ExplainR(share), ExplainN(r.bias), ExplainR(st.spread), ExplainR(r.sd)));
  ExplainAdd(o, "pct_repeatability", r.pctRepeatability,
             QStringLiteral("%RE = 100 \u00d7 L \u00d7 s / T = 100 \u00d7 %1 \u00d7 %2 / %3")
                 .arg(ExplainR(st.spread), ExplainR(r.sd), ExplainR(st.tolerance)));
  ExplainAdd(o, "pct_repeatability_bias", r.pctRepeatabilityBias,
             QStringLiteral("%RE,bias = K / Cgk = %1 / %2").arg(ExplainR(st.percent), ExplainR(r.cgk)));
  ExplainAdd(o, "lower", r.lower,
             QStringLiteral("reference \u2212 K/200 \u00d7 T = %1 \u2212 %2 / 2")
                 .arg(ExplainN(st.reference), ExplainR(share)));
  ExplainAdd(o, "upper", r.upper,
             QStringLiteral("reference + K/200 \u00d7 T = %1 + %2 / 2")
                 .arg(ExplainN(st.reference), ExplainR(share)));
  return o;
}

// d is indexed [appraiser][part][trial], and each rating is a category index from 0 to k − 1.
// Every appraiser and part must have as many entries as d[0] and d[0][0], and standard holds one
// category per part.
QJsonObject AgreementExplainJson(const AgreementResult &r, const AgreementData &d,
                                 const std::vector<int> &standard, int k) {
  QJsonObject o;
  // The d.empty() check returns before d[0] is read.
  if (!r.ok || d.empty()) return o;
  const int apps = int(d.size()), parts = int(d[0].size()), trials = int(d[0][0].size());
  // all pools every appraiser's ratings per part for the between-appraisers kappa; mine holds one
  // appraiser's ratings for the within kappa.
  std::vector<std::vector<int>> all(std::size_t(parts), std::vector<int>(std::size_t(k), 0));
  for (int i = 0; i < apps; ++i) {
    std::vector<std::vector<int>> mine(std::size_t(parts), std::vector<int>(std::size_t(k), 0));
    for (int j = 0; j < parts; ++j)
      for (int c : d[std::size_t(i)][std::size_t(j)]) {
        ++mine[std::size_t(j)][std::size_t(c)];
        ++all[std::size_t(j)][std::size_t(c)];
      }
    const QString key = QStringLiteral("appraisers.%1.").arg(i);
    if (std::size_t(i) < r.withinAppraiser.size()) {
      AddShare(o, key + "within", r.withinAppraiser[std::size_t(i)]);
      AddKappa(o, key + "within.fleiss_kappa", r.withinAppraiser[std::size_t(i)].kappa, mine,
               QStringLiteral("%1 parts, %2 trials").arg(parts).arg(trials));
    }
    if (r.hasStandard && std::size_t(i) < r.vsStandard.size()) {
      AddShare(o, key + "vs_standard", r.vsStandard[std::size_t(i)]);
      // The kappa of each trial paired with the standard as two raters, averaged.
      QStringList each;
      // Each trial and the standard form a two-rater table per part. A part rated 1 by the trial
      // and 1 by the standard adds 2 to category 1.
      for (int t = 0; t < trials; ++t) {
        std::vector<std::vector<int>> pair(std::size_t(parts), std::vector<int>(std::size_t(k), 0));
        for (int j = 0; j < parts; ++j) {
          ++pair[std::size_t(j)][std::size_t(d[std::size_t(i)][std::size_t(j)][std::size_t(t)])];
          ++pair[std::size_t(j)][std::size_t(standard[std::size_t(j)])];
        }
        each << ExplainN(FleissKappa(pair));
      }
      // The listed per-trial kappas are averaged over trials, which gives the vs-standard kappa
      // the line explains.
      ExplainAdd(o, key + "vs_standard.fleiss_kappa", r.vsStandard[std::size_t(i)].kappa,
                 QStringLiteral("\u03ba = mean of each trial's \u03ba against the standard = (%1) / %2")
                     .arg(each.join(" + "))
                     .arg(trials));
    }
  }
  // The between-appraisers share and kappa are always written once the result is ok.
  AddShare(o, "between_appraisers", r.betweenAppraisers);
  AddKappa(o, "between_appraisers.fleiss_kappa", r.betweenAppraisers.kappa, all,
           QStringLiteral("%1 ratings of each of %2 parts").arg(apps * trials).arg(parts));
  // All-vs-standard gets a percent line only, and no kappa is explained for it.
  if (r.hasStandard) AddShare(o, "all_vs_standard", r.allVsStandard);
  return o;
}
