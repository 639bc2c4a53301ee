#pragma once
#include <QJsonObject>
#include <QStringList>
#include <QVector>

#include "compute/variablesresult.h"

// The capability sixpack: one item's readings seen six ways on one page. Each view is the
// result of its own kind computed from the same request, so every figure on the page is the one
// that kind's own window shows: the control chart pair (Xbar-R, or I-MR for individuals), the
// capability histogram with its within and overall fits and indices, and the normal probability
// plot. The last 25 subgroups and the capability plot are drawn from those results.
struct SixpackResult {
  AnalysisFailure failure = AnalysisFailure::None;
  VariablesResult control;      // "XR" for n >= 2, "IMR" for n = 1
  VariablesResult capability;   // "CpkChart"
  VariablesResult probability;  // "ProbPlot", normal model
  bool ok() const { return failure == AnalysisFailure::None; }
  // The view whose failure stopped the sixpack (its text names the reason); null when ok.
  const VariablesResult *failed() const;
  // The first of the last (at most) 25 subgroups, 0-based.
  int lastFirst() const;
  static constexpr int LastSubgroups = 25;
};

// The request as the capability histogram takes it (spec limits, subgroup size, sigma method);
// the capability model is the normal one whatever the request asks.
SixpackResult ComputeSixpack(const AnalysisRequest &request, const CpkLevels &levels = CpkLevels());
// {"kind": "Sixpack", "control": <the control chart's figures>, "capability": <the capability
// histogram's>, "probability": <the probability plot's>, "last_subgroups": {"first", "values"}}:
// the three objects are the summaries the separate kinds print (stats --summary).
QJsonObject SixpackJson(const SixpackResult &r);
// The table of the capability histogram (per subgroup, then the index bounds).
QVector<QStringList> SixpackTable(const SixpackResult &r);
// Cp, Cpk, Pp and Ppk with the within and overall sigmas, in the language in use: the page's
// figures line.
QString SixpackFigures(const SixpackResult &r);
