#pragma once
#include <QString>
#include <QStringList>

#include "cli/cliinput.h"
#include "compute/analysiskind.h"
#include "compute/analysisrequest.h"
#include "compute/arrowtargetresult.h"
#include "compute/correlationresult.h"
#include "compute/graphresult.h"
#include "compute/paretoresult.h"

struct KindFacts;

// The flags of stats, chart and report parsed into each family's request: varomet-cli computes
// from them, varomet-draw draws them. Each parser returns false with the message in `error`.

// A variables chart of one column.
struct VariablesCliRequest {
  AnalysisRequest request;
  QString key;                 // the draw key
  QString columnName;          // the column's title (the chart's default title)
  bool summary = false;        // leave the per-subgroup list out of the JSON
  bool explain = false;        // add how every figure was obtained
  std::vector<QString> notes;  // per reading, the plant database's events on it (empty: none)
  // Z-MR: the columns of the part numbers and the parts' targets.
  QString partColumn, targetColumn;
};
bool ParseVariablesRequest(QStringList &args, VariablesCliRequest &req, QString &error);

// An attribute chart (P, NP, U, C).
struct AttributeCliRequest {
  AnalysisRequest request;
  QString key;  // the draw key
  QString columnName;
};
bool ParseAttributeRequest(QStringList &args, AttributeCliRequest &req, QString &error);

// Pareto, correlation, arrow target and the basic graphs: the flags, then the family's request
// built from the columns they name. `chart` admits several --column/--y-column pairs (one merged
// arrow-target chart).
struct OtherCliRequest {
  QString kind;                      // the draw key
  const KindFacts *facts = nullptr;  // its row
  bool isFamily(AnalysisFamily f) const;
  QStringList columns, yColumns;
  QString freqColumn;
  double threshold = 95, x0 = MissingValue, y0 = MissingValue, ring = MissingValue;
};
bool ParseOtherRequest(QStringList &args, OtherCliRequest &req, CliInput &in, bool chart, QString &error);
// The request of the kind's family (the one member filled), read from `in`.
struct OtherRequests {
  ParetoRequest pareto;
  CorrelationRequest correlation;
  ArrowTargetRequest arrowTarget;
  ValueGraphRequest valueGraph;
  TextGraphRequest textGraph;
};
bool BuildOtherRequest(const OtherCliRequest &req, const CliInput &in, OtherRequests &out, QString &error);
// "Pareto - labels : freqs", "Correlation - x and y", ...: the chart's default title.
QString OtherKindCaption(const OtherCliRequest &req);
