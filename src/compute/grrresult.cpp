/*
 * Holds a gauge R&R study's results and turns them into texts, tables and JSON. ComputeGRRStudy
 * sizes the study from the data, laid out tester × sample × trial, and always runs both the range
 * method and the ANOVA. Whether the ANOVA is shown or written is decided later. Type 3 studies
 * always use the ANOVA and need exactly one appraiser. The range figures are fetched by short
 * names ("R&R", "EVp", "NDC") through GRRResultValue, which text and JSON share. The ANOVA tables,
 * JSON and failure text read the same GRRStudyResult.
 */
#include "compute/grrresult.h"

#include <QJsonArray>

#include "app/language.h"
#include "app/numbertext.h"
#include "compute/resulttext.h"

// Language keys for the ANOVA row names. Total, and any value outside the listed sources, falls to
// "AnovaTotal".
const char *AnovaSourceKey(AnovaSource s) {
  switch (s) {
    case AnovaSource::Part:
      return "AnovaPart";
    case AnovaSource::Operator:
      return "AnovaOperator";
    case AnovaSource::Interaction:
      return "AnovaInteraction";
    case AnovaSource::Repeatability:
      return "AnovaRepeatability";
    case AnovaSource::Total:
      break;
  }
  return "AnovaTotal";
}

QString GRRStudyResult::numberFormat() const { return DecimalPattern(decimals); }

// The order sets which failure is reported. A type 3 study with several appraisers reports
// Type3OneAppraiser even when its ANOVA also failed.
AnalysisFailure GRRStudyResult::failure() const {
  if (!type3) return range.ok ? AnalysisFailure::None : AnalysisFailure::StudyInvalidData;
  if (testers != 1) return AnalysisFailure::Type3OneAppraiser;
  if (anova.ok) return AnalysisFailure::None;
  if (anova.failure == GRRAnovaFailure::TooFewParts) return AnalysisFailure::Type3TooFewParts;
  if (anova.failure == GRRAnovaFailure::OneReadingPerCell) return AnalysisFailure::Type3OneReading;
  return AnalysisFailure::StudyInvalidData;
}

GRRStudyResult ComputeGRRStudy(const GRRRequest &request) {
  GRRStudyResult r;
  r.type3 = request.type3;
  r.data = request.data;
  r.testers = int(r.data.size());
  // Sample and trial counts come from the first tester and its first sample. Empty data gives 0
  // for all three counts.
  r.samples = r.data.empty() ? 0 : int(r.data[0].size());
  r.trials = r.samples == 0 ? 0 : int(r.data[0][0].size());
  r.coefficient = request.coefficient;
  // Type 3 studies always take the ANOVA path.
  r.useAnova = request.useAnova || request.type3;
  r.decimals = request.decimals;
  // One study multiplier for both methods: the ANOVA's study variation and % tolerance use it too.
  r.range = ComputeGRR(r.data, request.coefficient);
  // One study multiplier for both methods: the ANOVA's study variation and % tolerance use it too.
  r.anova = ComputeGRRAnova(r.data, request.tolerance, request.coefficient);
  return r;
}

// Every figure is missing when the range method failed. Unknown names give a missing value, and a
// missing NDC becomes MissingValue.
double GRRResultValue(const GRRStudyResult &study, const QString &name) {
  const GRRResult &r = study.range;
  if (!r.ok) return MissingValue;
  const struct {
    const char *name;
    double value;
  } values[] = {{"R__", r.rBar},
                {"X_diff", r.xDiff},
                {"Rp", r.rp},
                {"EV", r.ev},
                {"AV", r.av},
                {"R&R", r.rr},
                {"PV", r.pv},
                {"TV", r.tv},
                {"EVp", r.evp},
                {"AVp", r.avp},
                {"R&Rp", r.rrp},
                {"PVp", r.pvp},
                {"EVp2", r.evp2},
                {"AVp2", r.avp2},
                {"R&Rp2", r.rrp2},
                {"PVp2", r.pvp2},
                {"NDC", r.ndc == MissingInt ? MissingValue : double(r.ndc)}};
  for (const auto &v : values)
    if (name == QLatin1String(v.name)) return v.value;
  return MissingValue;
}

QString GRRResultText(const GRRStudyResult &r, const QString &name) {
  static const QStringList percents = {"EVp", "AVp", "R&Rp", "PVp", "EVp2", "AVp2", "R&Rp2", "PVp2"};
  const double v = GRRResultValue(r, name);
  const bool percent = percents.contains(name);
  // A missing percentage reads "N/A" only when the range method itself worked. Missing values are
  // otherwise empty.
  if (!IsValidValue(v)) return percent && r.range.ok ? QStringLiteral("N/A") : QString();
  // An exact zero is shown as "0", not in the number format.
  if (v == 0) return QStringLiteral("0");
  return percent ? FormatFloat("0.00", v) + " %" : FormatFloat(r.numberFormat(), v);
}

namespace {
QString Decimals(double v, int d) {
  return IsValidValue(v) ? QString::number(v, 'f', d) : QStringLiteral("N/A");
}
// Four significant digits without an exponent: 0.00003616, 12346.
QString Significant(double v) { return IsValidValue(v) ? ReadableFixed(v, 0) : QStringLiteral("N/A"); }
// Values below 0.0005 would print as 0.000 with three decimals, so they read "< 0.001" instead.
QString PText(double p) {
  if (!IsValidValue(p)) return QStringLiteral("N/A");
  return p < 0.0005 ? QStringLiteral("< 0.001") : QString::number(p, 'f', 3);
}
QString Percent(double v) {
  return IsValidValue(v) ? QString::number(v, 'f', 2) + " %" : QStringLiteral("N/A");
}

QString SourceName(AnovaSource s) {
  switch (s) {
    case AnovaSource::Part:
      return "part";
    case AnovaSource::Operator:
      return "operator";
    case AnovaSource::Interaction:
      return "interaction";
    case AnovaSource::Repeatability:
      return "repeatability";
    case AnovaSource::Total:
      break;
  }
  return "total";
}

QJsonArray AnovaJson(const std::vector<AnovaRow> &rows) {
  QJsonArray a;
  for (const AnovaRow &r : rows)
    a.append(QJsonObject{{"source", SourceName(r.source)},
                         {"df", r.df},
                         {"SS", JsonNumberOrNull(r.ss)},
                         {"MS", JsonNumberOrNull(r.ms)},
                         {"F", JsonNumberOrNull(r.f)},
                         {"p", JsonNumberOrNull(r.p)}});
  return a;
}

// field selects which figure of each component is written. The same seven names serve variance,
// sd, study variation and the percentages.
QJsonObject ComponentsJson(const GRRAnovaResult &r, double VarianceComponent::*field) {
  return {{"repeatability", JsonNumberOrNull(r.repeatability.*field)},
          {"reproducibility", JsonNumberOrNull(r.reproducibility.*field)},
          {"operator", JsonNumberOrNull(r.operatorVar.*field)},
          {"interaction", JsonNumberOrNull(r.interaction.*field)},
          {"grr", JsonNumberOrNull(r.grr.*field)},
          {"part", JsonNumberOrNull(r.part.*field)},
          {"total", JsonNumberOrNull(r.total.*field)}};
}

QJsonObject LimitsJson(const ChartLimits &l) {
  return {{"ucl", JsonNumberOrNull(l.upper)},
          {"cl", JsonNumberOrNull(l.centre)},
          {"lcl", JsonNumberOrNull(l.lower)}};
}

QJsonObject AnovaResultJson(const GRRStudyResult &study) {
  const GRRAnovaResult &r = study.anova;
  QJsonObject o{{"method", "anova"},
                {"study", study.type3 ? "type3" : "grr"},
                {"testers", study.testers},
                {"samples", study.samples},
                {"trials", study.trials},
                {"anova", AnovaJson(r.table)},
                {"pooled", r.pooled},
                {"pooling_level", r.poolingLevel},
                {"var_comp", ComponentsJson(r, &VarianceComponent::variance)},
                {"std_dev", ComponentsJson(r, &VarianceComponent::sd)},
                {"study_var", ComponentsJson(r, &VarianceComponent::studyVar)},
                {"coefficient", r.multiplier},
                {"pct_contribution", ComponentsJson(r, &VarianceComponent::pctContribution)},
                {"pct_study_var", ComponentsJson(r, &VarianceComponent::pctStudyVar)},
                {"ndc", r.ndc == MissingInt ? QJsonValue() : QJsonValue(r.ndc)}};
  // anova_pooled, with the table left after pooling, only appears when pooling happened.
  if (r.pooled) o.insert("anova_pooled", AnovaJson(r.reduced));
  // Tolerance figures are only written when a tolerance was given.
  if (IsValidValue(r.tolerance)) {
    o.insert("tolerance", r.tolerance);
    o.insert("pct_tolerance", ComponentsJson(r, &VarianceComponent::pctTolerance));
  }
  if (!r.hasOperator && !study.type3) o.insert("note", LangText("GRRAnovaOneOperator"));
  return o;
}

QJsonObject RangeResultJson(const GRRStudyResult &study) {
  const GRRResult &r = study.range;
  QJsonObject o;
  for (const char *name : {"R__", "X_diff", "Rp", "EV", "AV", "R&R", "PV", "TV", "EVp", "AVp", "R&Rp", "PVp",
                           "EVp2", "AVp2", "R&Rp2", "PVp2"})
    o.insert(name, JsonNumberOrNull(GRRResultValue(study, name)));
  o.insert("NDC", r.ndc);
  o.insert("testers", study.testers);
  o.insert("samples", study.samples);
  o.insert("trials", study.trials);
  o.insert("coefficient", study.coefficient);
  o.insert("K1", JsonNumberOrNull(r.k1));
  o.insert("K2", JsonNumberOrNull(r.k2));
  o.insert("K3", JsonNumberOrNull(r.k3));
  o.insert("limits", QJsonObject{{"xbar", LimitsJson(r.xLimits)}, {"r", LimitsJson(r.rLimits)}});
  return o;
}
}  // namespace

// Gives three tables: the ANOVA rows, the percentage components, and the study settings with NDC.
QVector<MSAResultTable> GRRAnovaResultTables(const GRRStudyResult &study) {
  const GRRAnovaResult &a = study.anova;
  MSAResultTable t1{LangText("GRRMethodAnova"), {}, {}};
  // The interaction's p comes from the full table, since its row is only reported from there when
  // pooled.
  double interactionP = MissingValue;
  for (const AnovaRow &r : a.table)
    if (r.source == AnovaSource::Interaction) interactionP = r.p;
  // When pooled, the reduced table is listed instead. The interaction row is then added after it
  // as a note holding its p-value.
  for (const AnovaRow &r : a.pooled ? a.reduced : a.table) {
    if (r.source == AnovaSource::Total) continue;
    t1.names << LangText(AnovaSourceKey(r.source));
    QString v = QStringLiteral("DF %1   MS %2").arg(r.df).arg(Significant(r.ms));
    // F and p are only shown where the row has an F.
    if (IsValidValue(r.f)) v += QStringLiteral("   F %1   p %2").arg(Decimals(r.f, 3), PText(r.p));
    t1.values << v;
  }
  if (a.pooled) {
    t1.names << LangText("AnovaInteraction");
    t1.values << LangText("GRRAnovaPooledShort").arg(PText(interactionP));
  }
  const bool tolerance = IsValidValue(a.tolerance);
  QString columns = LangText("AnovaPctContribution") + " | " + LangText("AnovaPctStudyVar");
  if (tolerance) columns += " | " + LangText("AnovaPctTolerance");
  MSAResultTable t2{columns, {}, {}};
  // Adds one row per component, with columns in the caption's order; the tolerance column only
  // appears when a tolerance was given.
  auto component = [&](const char *key, const VarianceComponent &c) {
    t2.names << LangText(key);
    QString v = Percent(c.pctContribution) + " | " + Percent(c.pctStudyVar);
    if (tolerance) v += " | " + Percent(c.pctTolerance);
    t2.values << v;
  };
  component("AnovaGRR", a.grr);
  component("AnovaRepeatability", a.repeatability);
  // Without an operator effect, reproducibility, operator and interaction are left out. After
  // pooling, interaction is left out as well.
  if (a.hasOperator) {
    component("AnovaReproducibility", a.reproducibility);
    component("AnovaOperator", a.operatorVar);
    if (!a.pooled) component("AnovaInteraction", a.interaction);
  }
  component("AnovaPart", a.part);
  component("AnovaTotal", a.total);
  MSAResultTable t3{
      LangText("GRRCaption3"),
      {LangText("Testers"), LangText("Samples"), LangText("TestTimes"), LangText("GRRCoefficient"),
       QStringLiteral("NDC")},
      {QString::number(study.testers), QString::number(study.samples), QString::number(study.trials),
       ShortestText(a.multiplier), a.ndc == MissingInt ? QStringLiteral("N/A") : QString::number(a.ndc)}};
  if (study.type3) {
    // An automated gauge has no appraisers to count.
    t3.names.removeFirst();
    t3.values.removeFirst();
  }
  if (tolerance) {
    t3.names << LangText("GRRTolerance");
    t3.values << ShortestText(a.tolerance);
  }
  if (!a.hasOperator && !study.type3) {
    t3.names << LangText("AnovaOperator");
    t3.values << LangText("GRRAnovaOneOperatorShort");
  }
  return {t1, t2, t3};
}

QVector<MSAResultTable> GRRRangeResultTables(const GRRStudyResult &study) {
  const GRRResult &r = study.range;
  auto text = [&](const char *name) { return GRRResultText(study, QLatin1String(name)); };
  MSAResultTable t1{LangText("GRRCaption1"),
                    {LangText("RnR"), LangText("EV"), LangText("AV"), LangText("PV"), LangText("TV")},
                    {text("R&R"), text("EV"), text("AV"), text("PV"), text("TV")}};
  MSAResultTable t2{LangText("GRRCaption2"),
                    {LangText("RnRp"), LangText("EVp"), LangText("AVp"), LangText("PVp"), LangText("TVp")},
                    {text("R&Rp"), text("EVp"), text("AVp"), text("PVp"),
                     r.ok && r.tv > 0 ? QStringLiteral("100 %") : QStringLiteral("N/A")}};
  MSAResultTable t3{
      LangText("GRRCaption3"),
      {LangText("Testers"), LangText("Samples"), LangText("TestTimes"), LangText("GRRCoefficient"),
       QStringLiteral("NDC")},
      {QString::number(study.testers), QString::number(study.samples), QString::number(study.trials),
       ShortestText(study.coefficient), r.ok ? QString::number(r.ndc) : QStringLiteral("N/A")}};
  return {t1, t2, t3};
}

QVector<MSAResultTable> GRRResultTables(const GRRStudyResult &r) {
  return r.anovaShown() ? GRRAnovaResultTables(r) : GRRRangeResultTables(r);
}

// For a type 3 study, gives the general failure text. Otherwise gives nothing when the ANOVA
// worked, the too-few-parts text for TooFewParts, and the one-reading text for any other ANOVA
// failure.
QString GRRAnovaFailureText(const GRRStudyResult &r) {
  if (r.type3) return FailureText(r.failure());
  if (r.anova.ok) return {};
  return LangText(r.anova.failure == GRRAnovaFailure::TooFewParts ? "GRRAnovaTooFewParts"
                                                                  : "GRRAnovaOneReading");
}

// JSON follows useAnova alone, which type 3 studies always set.
QJsonObject GRRResultJson(const GRRStudyResult &r) {
  return r.useAnova ? AnovaResultJson(r) : RangeResultJson(r);
}
