/*
 * Builds the extra output of two variables-chart kinds: Z-MR short runs (reading per part) and
 * I-MR-R/S between/within. Each function checks the result's kind first, through ShortRunOf or
 * BetweenOf, which also require an ok result, and returns nothing otherwise. Table cells, point
 * lines, JSON members and explanation lines are indexed by subgroup i. For short runs, i is mapped
 * to its part through shortRun.partOf. The explanation texts rebuild each figure's formula from
 * the stored results, using the same JSON keys, so a line is dropped whenever its result is
 * missing or non-finite.
 */
#include "compute/familycharts.h"

#include <QJsonArray>
#include <cmath>

#include "app/jsonstream.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "compute/variablesresult.h"
#include "stats/chartconstant.h"
#include "stats/ruleresulttext.h"

namespace {
// Seven significant digits, e.g. 0.123456789 gives "0.1234568" and 12345678 gives "1.234568e+07".
QString R(double v) { return QString::number(v, 'g', 7); }
// Negative figures are bracketed, so that "x − −2" is written "x − (−2)".
QString N(double v) { return v < 0 ? QStringLiteral("(%1)").arg(R(v)) : R(v); }
// JSON has no NaN or infinity, so missing and non-finite values are both written as null.
QJsonValue Number(double v) {
  return std::isfinite(v) && IsValidValue(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}
// Both tests need an ok result, so a failed Z-MR or I-MR-R/S gets no family output at all.
bool ShortRunOf(const VariablesResult &r) { return r.is(AnalysisKind::ZMR) && r.ok(); }
bool BetweenOf(const VariablesResult &r) { return r.is(AnalysisKind::IMRR) && r.ok(); }
// Returns null when the result is not an ok short run, when i is outside partOf, or when partOf
// holds a negative index for that reading.
const ShortRunPart *PartAt(const VariablesResult &r, int i) {
  if (!ShortRunOf(r) || i < 0 || std::size_t(i) >= r.shortRun.partOf.size()) return nullptr;
  const int p = r.shortRun.partOf[std::size_t(i)];
  return p < 0 ? nullptr : &r.shortRun.parts[std::size_t(p)];
}
// A plain ":" gets a trailing space. Any other language's colon text is used as it is.
QString Colon() {
  QString colon = LangText("Colon");
  if (colon == QLatin1String(":")) colon += QLatin1Char(' ');
  return colon;
}
// "MR" with a combining overline (U+0305), read as MR-bar.
const QString MRBar = QStringLiteral("MR\u0305");
using Entries = std::vector<std::pair<QString, QString>>;
// Lines whose result is missing or non-finite are skipped, so the output holds only figures that
// exist, in the order added.
void Add(Entries &out, const QString &key, double result, const QString &text) {
  if (IsValidValue(result) && std::isfinite(result))
    out.emplace_back(key, text + QStringLiteral(" = ") + R(result));
}
}  // namespace

// For short runs, fills the centre choice and sigma choice first, then the part count in a second
// arg() call. A note is appended when some parts fell back to pooled sigma. For between/within,
// gives the three sigmas with six decimals.
QString FamilySettingsNote(const VariablesResult &r) {
  if (ShortRunOf(r)) {
    const ShortRun &s = r.shortRun;
    QString text = LangText("ZmrSettings")
                       .arg(LangText(s.settings.byTarget ? "ZmrCentreTarget" : "ZmrCentreMean"),
                            LangText(s.settings.pooled ? "ZmrSigmaPooled" : "ZmrSigmaPart"))
                       .arg(s.parts.size());
    if (s.pooledInstead > 0) text += LangText("ZmrPooledInstead").arg(s.pooledInstead);
    return text;
  }
  if (BetweenOf(r)) {
    const BetweenWithin &b = r.between;
    const QString f = QStringLiteral("0.000000");
    return LangText("BetweenWithinSigmas")
        .arg(FormatValue(f, b.sigmaBetween), FormatValue(f, b.sigmaWithin), FormatValue(f, b.sigmaTotal));
  }
  return QString();
}

// The column count here must match FamilyTableCells: four for short runs, one for between/within,
// none otherwise.
QStringList FamilyTableHeader(const VariablesResult &r) {
  if (ShortRunOf(r))
    return {LangText("ZmrPart"), LangText("ZmrReading"), LangText("ZmrCentre"), QStringLiteral("\u03c3")};
  if (BetweenOf(r)) return {LangText("MovingRangeOfMeans")};
  return {};
}

// A short-run reading without a part still shows its value; only the part, centre and sigma cells
// stay blank. A reading past the end of readings is formatted as a missing value.
QStringList FamilyTableCells(const VariablesResult &r, int i) {
  if (ShortRunOf(r)) {
    const ShortRunPart *part = PartAt(r, i);
    const double x = std::size_t(i) < r.readings.size() ? r.readings[std::size_t(i)] : MissingValue;
    const QString g = QStringLiteral("0.######");
    if (!part) return {QString(), FormatValue(g, x), QString(), QString()};
    return {part->name, FormatValue(g, x), FormatValue(g, part->centre), FormatValue(g, part->sigma)};
  }
  if (BetweenOf(r)) return {FormatValue(r.limitFormat, r.betweenRanges[std::size_t(i)])};
  return {};
}

// Each list starts with an empty string ahead of the labelled lines. Short runs go through PartAt,
// so a reading with no part adds nothing.
QStringList FamilyPointLines(const VariablesResult &r, int i) {
  const QString colon = Colon();
  // The sigma line marks parts whose own sigma was replaced by the pooled one.
  if (const ShortRunPart *part = PartAt(r, i)) {
    const QString g = QStringLiteral("0.######");
    return {QString(), LangText("ZmrPart") + colon + part->name,
            LangText("ZmrReading") + colon + FormatValue(g, r.readings[std::size_t(i)]),
            LangText("ZmrCentre") + colon + FormatValue(g, part->centre),
            QStringLiteral("\u03c3") + colon + FormatValue(g, part->sigma) +
                (part->pooledInstead ? QStringLiteral(" (%1)").arg(LangText("ZmrSigmaPooled")) : QString())};
  }
  // Between/within lines are only given for i in [0, subgroupCount).
  if (BetweenOf(r) && i >= 0 && i < r.subgroupCount()) {
    QStringList lines{QString(), LangText("MovingRangeOfMeans") + colon +
                                     FormatValue(r.limitFormat, r.betweenRanges[std::size_t(i)])};
    // The within chart's rule text is added under its heading only when that subgroup broke a
    // rule, i.e. the text is non-empty.
    const QString &within = i < r.withinRules.size() ? r.withinRules[i] : QString();
    if (!within.isEmpty()) lines << QString() << LangText("ViolationInfo") + colon << RuleResultText(within);
    return lines;
  }
  return {};
}

// Adds at most one object, "short_run" or "between_within", since a result has only one kind.
// Figures go through Number, so missing ones become null.
void AddFamilyJson(QJsonObject &o, const VariablesResult &r) {
  if (ShortRunOf(r)) {
    const ShortRun &s = r.shortRun;
    QJsonArray parts;
    for (const ShortRunPart &p : s.parts)
      parts.append(QJsonObject{{"part", p.name},
                               {"n", qint64(p.count)},
                               {"mean", Number(p.mean)},
                               {"target", Number(p.target)},
                               {"mr_bar", Number(p.mrBar)},
                               {"centre", Number(p.centre)},
                               {"sigma", Number(p.sigma)},
                               {"pooled_instead", p.pooledInstead}});
    // Settings are written as words ("target"/"part_mean", "pooled"/"by_part"), not as booleans.
    o.insert("short_run", QJsonObject{{"centre", s.settings.byTarget ? "target" : "part_mean"},
                                      {"sigma", s.settings.pooled ? "pooled" : "by_part"},
                                      {"pooled_moving_ranges", qint64(s.pooledRanges)},
                                      {"pooled_mr_bar", Number(s.pooledMrBar)},
                                      {"pooled_sigma", Number(s.pooledSigma)},
                                      {"parts_pooled_instead", s.pooledInstead},
                                      {"parts", parts}});
  }
  if (BetweenOf(r)) {
    const BetweenWithin &b = r.between;
    // Packs one chart's limits as ucl/cl/lcl.
    auto limits = [](const ChartLimits &l) {
      return QJsonObject{{"ucl", Number(l.upper)}, {"cl", Number(l.centre)}, {"lcl", Number(l.lower)}};
    };
    // within_chart is "S" when the within spread is by standard deviation, "R" otherwise.
    o.insert("between_within", QJsonObject{{"within_chart", b.bySd ? "S" : "R"},
                                           {"xbarbar", Number(b.grandMean)},
                                           {"mr_bar", Number(b.mrBar)},
                                           {"within_centre", Number(b.spreadBar)},
                                           {"individuals", limits(b.individuals)},
                                           {"moving_range", limits(b.movingRange)},
                                           {"within", limits(b.within)},
                                           {"sigma_means", Number(b.sigmaMeans)},
                                           {"sigma_within", Number(b.sigmaWithin)},
                                           {"sigma_between", Number(b.sigmaBetween)},
                                           {"sigma_total", Number(b.sigmaTotal)},
                                           {"between_floored", b.betweenFloored}});
  }
}

// Writes only the extra members; the caller has already opened subgroup i's object in the stream.
void WriteFamilyPoint(JsonStream &s, const VariablesResult &r, int i) {
  // A short run's point names its part; its reading is the input's own row.
  if (ShortRunOf(r)) {
    const ShortRunPart *part = PartAt(r, i);
    if (part)
      s.member("part", part->name);
    else
      s.key("part").null();
  }
  // A left-out subgroup gets null for rule_within, not an empty string, so JSON readers can tell
  // "not judged" from "no rule broken".
  if (BetweenOf(r)) {
    s.member("mr_means", r.betweenRanges[std::size_t(i)]);
    if (r.isLeftOut(i))
      s.key("rule_within").null();
    else
      s.member("rule_within", i < r.withinRules.size() ? r.withinRules[i] : QString());
  }
}

// Keys repeat where both kinds write the "IMR.*" limits, but a result is only one kind. Within
// each kind the order of lines is the order they are added here.
Entries FamilyExplain(const VariablesResult &r) {
  Entries out;
  if (ShortRunOf(r)) {
    const ShortRun &s = r.shortRun;
    // The pooled sum is recovered as mean times count. For example, an MR-bar of 0.5 over 8 ranges
    // reads "= 4 / 8".
    Add(out, "short_run.pooled_mr_bar", s.pooledMrBar,
        QStringLiteral("%1 pooled = \u03a3|x\u1d62 \u2212 x\u1d62\u208b\u2081| within parts / m = %2 / %3")
            .arg(MRBar, N(s.pooledMrBar * double(s.pooledRanges)), R(double(s.pooledRanges))));
    // 1.128 is the d₂ constant for moving ranges of two readings, also shown in the text.
    Add(out, "short_run.pooled_sigma", s.pooledSigma,
        QStringLiteral("\u03c3 pooled = %1 pooled / d\u2082 = %2 / 1.128").arg(MRBar, N(s.pooledMrBar)));
    // The fixed limits: z has mean 0 and sigma 1 whatever the part.
    const ShortRunLimits l = ShortRunChartLimits();
    Add(out, "IMR.ucl1", l.individuals.upper, QStringLiteral("UCL = +3\u03c3 of z"));
    Add(out, "IMR.cl1", l.individuals.centre, QStringLiteral("CL = 0"));
    Add(out, "IMR.lcl1", l.individuals.lower, QStringLiteral("LCL = \u22123\u03c3 of z"));
    // Shown as the product of constants, since z's own MR-bar is d₂.
    Add(out, "IMR.ucl2", l.movingRange.upper,
        QStringLiteral("UCL = D\u2084\u00b7d\u2082 = 3.267 \u00d7 1.128"));
    Add(out, "IMR.cl2", l.movingRange.centre, QStringLiteral("CL = d\u2082"));
    Add(out, "IMR.lcl2", l.movingRange.lower, QStringLiteral("LCL = D\u2083\u00b7d\u2082 = 0 \u00d7 1.128"));
  }
  // The moving-range constants 2.659 and 3.267 apply to the means' individuals chart. The within
  // chart uses constants for subgroup size n.
  if (BetweenOf(r)) {
    const BetweenWithin &b = r.between;
    const int n = b.subgroupSize;
    const QString bar = b.bySd ? QStringLiteral("S\u0305") : QStringLiteral("R\u0305");
    // k is the count of stored moving ranges. The shown sum is mrBar·(k−1), divided by k−1.
    const double k = double(b.movingRanges.size());
    Add(out, "between_within.mr_bar", b.mrBar,
        QStringLiteral("%1 = \u03a3|x\u0305\u1d62 \u2212 x\u0305\u1d62\u208b\u2081| / (k \u2212 1) = %2 / %3")
            .arg(MRBar, N(b.mrBar * (k - 1)), R(k - 1)));
    Add(out, "IMR.ucl1", b.individuals.upper,
        QStringLiteral("UCL = X\u0305\u0305 + 2.659\u00b7%1 = %2 + 2.659 \u00d7 %3")
            .arg(MRBar, N(b.grandMean), N(b.mrBar)));
    Add(out, "IMR.cl1", b.individuals.centre, QStringLiteral("CL = X\u0305\u0305"));
    Add(out, "IMR.lcl1", b.individuals.lower,
        QStringLiteral("LCL = X\u0305\u0305 \u2212 2.659\u00b7%1 = %2 \u2212 2.659 \u00d7 %3")
            .arg(MRBar, N(b.grandMean), N(b.mrBar)));
    Add(out, "IMR.ucl2", b.movingRange.upper,
        QStringLiteral("UCL = 3.267\u00b7%1 = 3.267 \u00d7 %2").arg(MRBar, N(b.mrBar)));
    Add(out, "IMR.cl2", b.movingRange.centre, QStringLiteral("CL = %1").arg(MRBar));
    Add(out, "IMR.lcl2", b.movingRange.lower, QStringLiteral("LCL = 0"));
    const QString up = b.bySd ? QStringLiteral("B\u2084") : QStringLiteral("D\u2084");
    const QString down = b.bySd ? QStringLiteral("B\u2083") : QStringLiteral("D\u2083");
    // The within chart's factors are looked up for subgroup size n: B₄/B₃ when by standard
    // deviation, D₄/D₃ when by range.
    const double fu = ChartConstant(b.bySd ? "B4" : "D4", n), fl = ChartConstant(b.bySd ? "B3" : "D3", n);
    Add(out, "between_within.within.ucl", b.within.upper,
        QStringLiteral("UCL = %1\u00b7%2 = %3 \u00d7 %4").arg(up, bar, N(fu), N(b.spreadBar)));
    Add(out, "between_within.within.cl", b.within.centre, QStringLiteral("CL = %1").arg(bar));
    Add(out, "between_within.within.lcl", b.within.lower,
        QStringLiteral("LCL = %1\u00b7%2 = %3 \u00d7 %4").arg(down, bar, N(fl), N(b.spreadBar)));
    Add(out, "between_within.sigma_means", b.sigmaMeans,
        QStringLiteral("\u03c3 means = %1 / d\u2082 = %2 / 1.128").arg(MRBar, N(b.mrBar)));
    // σ within divides the within centre by c₄ for S charts or by d₂ for R charts, at subgroup
    // size n.
    const double c = ChartConstant(b.bySd ? "C4" : "d2x", n);
    Add(out, "between_within.sigma_within", b.sigmaWithin,
        QStringLiteral("\u03c3 within = %1 / %2 = %3 / %4")
            .arg(bar, b.bySd ? QStringLiteral("c\u2084") : QStringLiteral("d\u2082"), N(b.spreadBar), N(c)));
    // The subgroup size n is an int, so it gets its own arg() call after the two string arguments
    // fill %1 and %2. The max(0, …) in the text shows that σ between is floored at zero.
    Add(out, "between_within.sigma_between", b.sigmaBetween,
        QStringLiteral("\u03c3 between = \u221amax(0, \u03c3 means\u00b2 \u2212 \u03c3 within\u00b2 / n) = "
                       "\u221amax(0, %1\u00b2 \u2212 %2\u00b2 / %3)")
            .arg(N(b.sigmaMeans), N(b.sigmaWithin))
            .arg(n));
    Add(out, "between_within.sigma_total", b.sigmaTotal,
        QStringLiteral(
            "\u03c3 total = \u221a(\u03c3 between\u00b2 + \u03c3 within\u00b2) = \u221a(%1\u00b2 + %2\u00b2)")
            .arg(N(b.sigmaBetween), N(b.sigmaWithin)));
  }
  return out;
}

// Short runs show how the reading became z; between/within shows how a mean's moving range was
// formed. Any other case, including i = 0 for between/within, gives an empty list.
QStringList FamilyExplainPoint(const VariablesResult &r, int i) {
  if (const ShortRunPart *part = PartAt(r, i)) {
    const double x = r.readings[std::size_t(i)];
    // r.mean holds the plotted z-value for short runs. The centre is written as T when centred on
    // target and as x̄ when centred on the part mean.
    QStringList out{QStringLiteral("z = (x \u2212 %1) / \u03c3 = (%2 \u2212 %3) / %4 = %5")
                        .arg(r.shortRun.settings.byTarget ? QStringLiteral("T") : QStringLiteral("x\u0305"),
                             N(x), N(part->centre), R(part->sigma), R(r.mean[std::size_t(i)]))};
    // The part's own σ line is only added when that part's own sigma was used, neither by the
    // pooled setting nor as a pooled fallback.
    if (!part->pooledInstead && !r.shortRun.settings.pooled)
      out << QStringLiteral("\u03c3 = %1 / d\u2082 = %2 / 1.128 (%3)").arg(MRBar, R(part->mrBar), part->name);
    return out;
  }
  // The range check and the missing-range check keep the first subgroup and subgroups without a
  // moving range out.
  if (BetweenOf(r) && i > 0 && i < r.subgroupCount() && IsValidValue(r.betweenRanges[std::size_t(i)])) {
    int before = i - 1;
    while (before > 0 && r.isLeftOut(before)) --before;
    return {QStringLiteral("MR = |x\u0305\u1d62 \u2212 x\u0305\u1d62\u208b\u2081| = |%1 \u2212 %2| = %3")
                .arg(N(r.mean[std::size_t(i)]), N(r.mean[std::size_t(before)]),
                     R(r.betweenRanges[std::size_t(i)]))};
  }
  return {};
}
