// varomet-cli stats for the Pareto, correlation, arrow-target and basic graphs: columns read into
// each family's request as the chart window's builders read them, computed as the window computes.
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "cli/clirequests.h"
#include "compute/analysiskind.h"
#include "compute/otherexplain.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"

namespace {
const char *const Usage =
    "(--kind Pareto --column LABELS --freq-column FREQS [--threshold 95] | --kind Correlation --column X "
    "--y-column Y | --kind ArrowTarget --column X --y-column Y [--x0 V --y0 V --ring V] | --kind "
    "Point|Line|Area|Bar|Pie --column C) (--csv FILE | --project FILE.vnx --sheet INDEX_OR_CAPTION)";

using Request = OtherCliRequest;

int Column(const CliInput &in, const QString &name, QString &error) {
  const int c = FindCliColumn(in, name);
  if (c < 0) error = QStringLiteral("no column \"%1\"").arg(name);
  return c;
}

// Paired columns are read by row, as the chart window's builders read them; a lone column skips
// its blank cells.
bool Numbers(const CliInput &in, const QString &name, std::vector<double> &out, QString &error,
             bool byRow = false) {
  const int c = Column(in, name, error);
  if (c < 0) return false;
  int bad = -1;
  if (byRow ? ReadColumnNumbersByRow(*in.sheet, c, QStringLiteral("-0+"), out, &bad)
            : ReadColumnNumbers(*in.sheet, c, QStringLiteral("-0+"), out))
    return true;
  error = QStringLiteral("column \"%1\" holds a cell that is not a number").arg(name);
  if (bad >= 0) error += QStringLiteral(" (row %1)").arg(bad + 1);
  return false;
}

bool NumberOption(QStringList &args, const QString &name, double &value, QString &error) {
  QString text;
  if (!TakeOption(args, name, text)) {
    error = QStringLiteral("%1 is missing its value").arg(name);
    return false;
  }
  if (text.isEmpty()) return true;
  if (!OptionNumber(text, value)) {
    error = QStringLiteral("%1 must be a number").arg(name);
    return false;
  }
  // Beyond this a value stands for "missing": refused, never an option quietly left out.
  if (!IsValidValue(value)) {
    error = QStringLiteral("%1 must lie between -999999998 and 999999998").arg(name);
    return false;
  }
  return true;
}

// Every "--name VALUE" in order.
bool TakeAll(QStringList &args, const QString &name, QStringList &values) {
  for (int i = args.indexOf(name); i >= 0; i = args.indexOf(name)) {
    if (i + 1 >= args.size()) return false;
    values << args[i + 1];
    args.remove(i, 2);
  }
  return true;
}

}  // namespace

bool OtherCliRequest::isFamily(AnalysisFamily f) const { return facts && facts->family == f; }

bool ParseOtherRequest(QStringList &args, Request &req, CliInput &in, bool chart, QString &error) {
  QString csv, project, sheetText;
  if (!TakeOption(args, "--kind", req.kind) || !TakeOption(args, "--csv", csv) ||
      !TakeOption(args, "--project", project) || !TakeOption(args, "--sheet", sheetText) ||
      !TakeAll(args, "--column", req.columns) || !TakeAll(args, "--y-column", req.yColumns) ||
      !TakeOption(args, "--freq-column", req.freqColumn)) {
    error = QStringLiteral("an option is missing its value");
    return false;
  }
  if (!NumberOption(args, "--threshold", req.threshold, error) ||
      !NumberOption(args, "--x0", req.x0, error) || !NumberOption(args, "--y0", req.y0, error) ||
      !NumberOption(args, "--ring", req.ring, error))
    return false;
  req.facts = FindKindByCliName(req.kind);
  if (!req.facts) {
    error = QStringLiteral("unknown kind \"%1\"").arg(req.kind);
    return false;
  }
  req.kind = QString::fromLatin1(req.facts->drawKey);
  const bool pairs = req.isFamily(AnalysisFamily::Correlation) || req.isFamily(AnalysisFamily::ArrowTarget);
  const int most = req.isFamily(AnalysisFamily::ArrowTarget) && chart ? 1000 : 1;
  if (req.columns.isEmpty() || req.columns.size() > most) {
    error = most == 1 ? QStringLiteral("give one --column") : QStringLiteral("give --column for every item");
    return false;
  }
  if (pairs && req.yColumns.size() != req.columns.size()) {
    error = QStringLiteral("a %1 chart takes a --y-column for every --column").arg(req.kind);
    return false;
  }
  if (!pairs && !req.yColumns.isEmpty()) {
    error = QStringLiteral("a %1 chart takes no --y-column").arg(req.kind);
    return false;
  }
  if (req.isFamily(AnalysisFamily::Pareto) == req.freqColumn.isEmpty()) {
    error = QStringLiteral("--freq-column belongs to a Pareto chart, which needs it");
    return false;
  }
  if (!args.isEmpty()) {
    error = QStringLiteral("unexpected argument \"%1\"").arg(args.first());
    return false;
  }
  if (csv.isEmpty() == project.isEmpty() || (!project.isEmpty() && sheetText.isEmpty())) {
    error = QStringLiteral("give either --csv FILE or --project FILE --sheet S");
    return false;
  }
  return LoadCliInput(csv, project, sheetText, in, error);
}

namespace {
// The request of each family from the flags, the columns read as the chart window's builders
// read a dialog item's; false with the reason in `error`.
bool ParetoRequestFromFlags(const Request &req, const CliInput &in, ParetoRequest &out, QString &error) {
  const int labels = Column(in, req.columns.front(), error), freqs = Column(in, req.freqColumn, error);
  if (labels < 0 || freqs < 0) return false;
  std::vector<int> frequencies;
  int bad = -1;
  if (!ReadColumnIntegersByRow(*in.sheet, freqs, QStringLiteral("0+"), frequencies, &bad)) {
    error = QStringLiteral("column \"%1\" holds a cell that is not a whole number of at least 0 (row %2)")
                .arg(req.freqColumn)
                .arg(bad + 1);
    return false;
  }
  out.setRows(ReadColumnTextsByRow(*in.sheet, labels), std::move(frequencies));
  out.thresholdPercent = req.threshold;
  return true;
}

bool CorrelationRequestFromFlags(const Request &req, const CliInput &in, CorrelationRequest &out,
                                 QString &error) {
  if (!Numbers(in, req.columns.front(), out.x, error, true) ||
      !Numbers(in, req.yColumns.front(), out.y, error, true))
    return false;
  out.xName = req.columns.front();
  out.yName = req.yColumns.front();
  out.xDecimals = DecimalPlaces(out.x);
  out.yDecimals = DecimalPlaces(out.y);
  return true;
}

// Every --column/--y-column pair is an item; the centre and ring distance are what the settings
// dialog proposes for all items, unless given.
bool ArrowTargetRequestFromFlags(const Request &req, const CliInput &in, ArrowTargetRequest &out,
                                 QString &error) {
  std::vector<double> allX, allY;
  for (int i = 0; i < req.columns.size(); ++i) {
    std::vector<double> xs, ys;
    if (!Numbers(in, req.columns[i], xs, error, true) || !Numbers(in, req.yColumns[i], ys, error, true))
      return false;
    if (i == 0) {
      out.xDecimals = DecimalPlaces(xs);
      out.yDecimals = DecimalPlaces(ys);
    }
    allX.insert(allX.end(), xs.begin(), xs.end());
    allY.insert(allY.end(), ys.begin(), ys.end());
    out.xNames << req.columns[i];
    out.yNames << req.yColumns[i];
    out.x.push_back(std::move(xs));
    out.y.push_back(std::move(ys));
  }
  const ArrowTargetCentre proposed = ComputeArrowTargetCentre(allX, allY);
  out.x0 = IsValidValue(req.x0) ? req.x0 : proposed.x0Value;
  out.y0 = IsValidValue(req.y0) ? req.y0 : proposed.y0Value;
  out.ring = IsValidValue(req.ring) ? req.ring : proposed.ringValue;
  return true;
}

bool ValueGraphRequestFromFlags(const Request &req, const CliInput &in, ValueGraphRequest &out,
                                QString &error) {
  if (!Numbers(in, req.columns.front(), out.values, error)) return false;
  out.decimals = DecimalPlaces(out.values);
  return true;
}

bool TextGraphRequestFromFlags(const Request &req, const CliInput &in, TextGraphRequest &out,
                               QString &error) {
  const int col = Column(in, req.columns.front(), error);
  if (col < 0) return false;
  out.texts = ReadColumnTexts(*in.sheet, col);
  return true;
}

}  // namespace

bool BuildOtherRequest(const Request &req, const CliInput &in, OtherRequests &out, QString &error) {
  switch (req.facts->family) {
    case AnalysisFamily::Pareto:
      return ParetoRequestFromFlags(req, in, out.pareto, error);
    case AnalysisFamily::Correlation:
      return CorrelationRequestFromFlags(req, in, out.correlation, error);
    case AnalysisFamily::ArrowTarget:
      return ArrowTargetRequestFromFlags(req, in, out.arrowTarget, error);
    case AnalysisFamily::ValueGraph:
      return ValueGraphRequestFromFlags(req, in, out.valueGraph, error);
    default:
      return TextGraphRequestFromFlags(req, in, out.textGraph, error);
  }
}

QString OtherKindCaption(const Request &req) {
  const QString caption = QString::fromLatin1(req.facts->caption);
  if (req.isFamily(AnalysisFamily::Pareto))
    return QStringLiteral("%1 - %2 : %3").arg(caption, req.columns.front(), req.freqColumn);
  const bool arrow = req.isFamily(AnalysisFamily::ArrowTarget);
  if (req.isFamily(AnalysisFamily::Correlation) || (arrow && req.columns.size() == 1))
    return QStringLiteral("%1 - %2 and %3").arg(caption, req.columns.front(), req.yColumns.front());
  if (arrow) return caption;
  return QStringLiteral("%1 - %2").arg(caption, req.columns.front());
}

bool IsOtherKind(const QString &kind) {
  const KindFacts *facts = FindKindByCliName(kind);
  if (!facts) return false;
  const AnalysisFamily f = facts->family;
  return f != AnalysisFamily::Variables && f != AnalysisFamily::Attribute && f != AnalysisFamily::Study;
}

namespace {
// The family's result as JSON in `json` (with how its figures were obtained when asked), and its
// failure.
AnalysisFailure ComputeOther(const Request &req, const OtherRequests &r, bool explain, QJsonObject &json) {
  switch (req.facts->family) {
    case AnalysisFamily::Pareto: {
      const ParetoResult p = ComputePareto(req.kind, r.pareto);
      json = ParetoResultJson(p);
      if (explain) json.insert("explain", ParetoExplainJson(p, r.pareto.thresholdPercent));
      return p.failure;
    }
    case AnalysisFamily::Correlation: {
      const CorrelationRequest &q = r.correlation;
      const CorrelationResult c =
          ComputeCorrelation(req.kind, q.x, q.y, DecimalPattern(q.xDecimals), DecimalPattern(q.yDecimals));
      json = CorrelationResultJson(c);
      if (explain) json.insert("explain", CorrelationExplainJson(c));
      return c.failure;
    }
    case AnalysisFamily::ArrowTarget: {
      const ArrowTargetResult a = ComputeArrowTarget(req.kind, r.arrowTarget);
      json = ArrowTargetResultJson(a);
      return a.failure;
    }
    case AnalysisFamily::ValueGraph: {
      const ValueGraphResult v = ComputeValueGraph(req.kind, r.valueGraph);
      json = ValueGraphResultJson(v);
      return v.failure;
    }
    default: {
      const TextGraphResult t = ComputeTextGraph(req.kind, r.textGraph);
      json = TextGraphResultJson(t);
      return t.failure;
    }
  }
}
}  // namespace

int CmdStatsOther(QStringList args) {
  const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
  Request req;
  CliInput in;
  OtherRequests requests;
  QString error;
  if (!ParseOtherRequest(args, req, in, false, error)) {
    PrintError(error);
    PrintError(QStringLiteral("usage: varomet-cli stats %1 [--explain]").arg(Usage));
    return 1;
  }
  if (!BuildOtherRequest(req, in, requests, error)) {
    PrintError(error);
    return 1;
  }
  QJsonObject json;
  const AnalysisFailure failure = ComputeOther(req, requests, explain, json);
  if (failure != AnalysisFailure::None) {
    PrintJson({{"error", FailureText(failure)}});
    return 1;
  }
  PrintJson(json);
  return 0;
}

const char *OtherKindsUsage() { return Usage; }
