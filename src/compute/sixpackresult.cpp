/*
 * Computes the sixpack as three separate variables results, each built from its own copy of one
 * request with the kind, the normal capability method and the drawing key set. ComputeSixpack
 * fills the three views in the order control, capability, probability. It then copies the failure
 * of the first view that failed, in that same order, into failure. Every output function checks
 * ok() first and gives an empty result, or one holding only the error, when it is false.
 */
#include "compute/sixpackresult.h"

#include <QJsonArray>
#include <algorithm>

#include "app/language.h"
#include "app/numbertext.h"
#include "compute/variablesjson.h"

namespace {
// Works on a copy, so the caller's request keeps its own kind, method and rules. Only the Xbar-R
// and I-MR charts have their rules replaced by that kind's defaults; the capability and
// probability views keep the request's rules.
VariablesResult ViewOf(const AnalysisRequest &request, AnalysisKind kind, const CpkLevels &levels) {
  AnalysisRequest q = request;
  q.kind = int(kind);
  q.capMethod = int(CapabilityMethod::Normal);
  // The control chart judges the rules its own kind starts with.
  if (kind == AnalysisKind::XR || kind == AnalysisKind::IMR) q.rules = DefaultRules(int(kind));
  return ComputeVariables(std::move(q), QString::fromLatin1(KindFactsOf(kind).drawKey), levels);
}

// Formats with fixed decimals, so 1.23456 at 4 gives 1.2346. Values that IsValidValue rejects
// print as N/A instead of a number.
QString Fixed(double v, int decimals) {
  return IsValidValue(v) ? QString::number(v, 'f', decimals) : QStringLiteral("N/A");
}
}  // namespace

// Checks the views in the fixed order control, capability, probability and returns the first one
// that is not ok. When several fail, the control chart's failure is the one reported.
const VariablesResult *SixpackResult::failed() const {
  for (const VariablesResult *v : {&control, &capability, &probability})
    if (!v->ok()) return v;
  return nullptr;
}

// For 30 subgroups this is 5, so positions 5 to 29 are the last 25. With 25 or fewer subgroups it
// clamps to 0 and every subgroup is included.
int SixpackResult::lastFirst() const { return std::max(0, control.subgroupCount() - LastSubgroups); }

SixpackResult ComputeSixpack(const AnalysisRequest &request, const CpkLevels &levels) {
  SixpackResult r;
  // Subgroup size 1 means individual readings, which take the I-MR chart; any other size takes
  // Xbar-R.
  r.control = ViewOf(request, request.subgroupSize == 1 ? AnalysisKind::IMR : AnalysisKind::XR, levels);
  r.capability = ViewOf(request, AnalysisKind::CpkChart, levels);
  r.probability = ViewOf(request, AnalysisKind::ProbPlot, levels);
  // failure stays None unless a view failed, and ok() relies on that.
  if (const VariablesResult *bad = r.failed()) r.failure = bad->failure;
  return r;
}

QJsonObject SixpackJson(const SixpackResult &r) {
  QJsonObject o{{"kind", QStringLiteral("Sixpack")}};
  // Only the failing view's text goes out; no summaries are written then.
  if (!r.ok()) {
    o.insert("error", r.failed()->failureText());
    return o;
  }
  o.insert("control", VariablesSummaryJson(r.control));
  o.insert("capability", VariablesSummaryJson(r.capability));
  o.insert("probability", VariablesSummaryJson(r.probability));
  QJsonArray last;
  for (int i = r.lastFirst(); i < r.control.subgroupCount(); ++i) {
    QJsonArray values;
    for (double v : r.control.subgroupValues(i))
      values.append(IsValidValue(v) ? QJsonValue(v) : QJsonValue());
    last.append(values);
  }
  // first is shown 1-based: a lastFirst() of 5 becomes subgroup 6.
  o.insert("last_subgroups", QJsonObject{{"first", r.lastFirst() + 1}, {"values", last}});
  return o;
}

QVector<QStringList> SixpackTable(const SixpackResult &r) {
  return r.ok() ? VariablesResultTable(r.capability) : QVector<QStringList>();
}

QString SixpackFigures(const SixpackResult &r) {
  if (!r.ok()) return QString();
  const VariablesStatistics &s = r.capability.stats;
  const FitQuality &fit = r.probability.prob.quality;
  // The eight placeholders are filled in this order: within sigma, within Cp, within Cpk, overall
  // sigma, overall Cp, overall Cpk, then the probability plot's A2 and p-value.
  return LangText("SixpackFigures")
      .arg(Fixed(s.sigmaWithin, 4), Fixed(s.within.cp, 2), Fixed(s.within.cpk, 2), Fixed(s.sigmaOverall, 4),
           Fixed(s.overall.cp, 2), Fixed(s.overall.cpk, 2), Fixed(fit.a2, 3), Fixed(fit.pValue, 3));
}
