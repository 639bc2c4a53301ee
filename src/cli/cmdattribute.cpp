// varomet-cli stats for the attribute charts P, NP, U and C: counts (and inspection quantities)
// read from a column as the chart window's builder reads them.
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <cstdio>

#include "app/jsonstream.h"
#include "app/missingvalue.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "cli/clirequests.h"
#include "compute/analysiskind.h"
#include "compute/attributeexplain.h"
#include "compute/attributeresult.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"

namespace {
const char *const Usage =
    "--kind P|NP|U|C|LaneyP|LaneyU|BinomialCapability|PoissonCapability --column COUNTS [--qty-column QTYS "
    "(P, "
    "U, LaneyP, LaneyU, BinomialCapability, PoissonCapability) | --sample-size N (NP, C)] [--level 95 "
    "(BinomialCapability, PoissonCapability)] [--opportunities N (PoissonCapability)] "
    "[--rules \"R1-1-3\"] [--lock-subgroups FIRST-LAST | --lock-centre PBAR_OR_CBAR | --lock-limits "
    "UCL,CL,LCL] "
    "[--stage-column NAME_OR_NUMBER] [--time-column NAME_OR_NUMBER] [--explain] (--csv FILE | --project "
    "FILE.vnx --sheet INDEX_OR_CAPTION)";

bool ReadIntegers(const CliInput &in, const QString &column, std::vector<int> &out, QString &error) {
  const int col = FindCliColumn(in, column);
  if (col < 0) {
    error = QStringLiteral("no column \"%1\"").arg(column);
    return false;
  }
  // By row, as the chart window's builder reads them: a blank leaves its sample out.
  int bad = -1;
  if (!ReadColumnIntegersByRow(*in.sheet, col, QStringLiteral("0+"), out, &bad)) {
    error = QStringLiteral("column \"%1\" holds a cell that is not a whole number of at least 0 (row %2)")
                .arg(column)
                .arg(bad + 1);
    return false;
  }
  return true;
}

// --lock-subgroups 1-30 (samples), --lock-centre 0.2313 (p̄, np̄, ū or c̄) or --lock-limits UCL,CL,LCL.
bool ParseLock(QStringList &args, LockedLimits &lock, QString &error) {
  QString range, centre, limits;
  if (!TakeOption(args, "--lock-subgroups", range) || !TakeOption(args, "--lock-centre", centre) ||
      !TakeOption(args, "--lock-limits", limits)) {
    error = QStringLiteral("an option is missing its value");
    return false;
  }
  if (int(!range.isEmpty()) + int(!centre.isEmpty()) + int(!limits.isEmpty()) > 1) {
    error = QStringLiteral("give one of --lock-subgroups, --lock-centre and --lock-limits");
    return false;
  }
  if (!range.isEmpty() && !LockedLimits::FromText(QStringLiteral("subgroups ") + range.trimmed(), lock)) {
    error = QStringLiteral("--lock-subgroups takes a range FIRST-LAST, such as 1-30");
    return false;
  }
  if (!centre.isEmpty() && !LockedLimits::FromText(QStringLiteral("centre ") + centre.trimmed(), lock)) {
    error = QStringLiteral("--lock-centre takes a number, such as 0.2313");
    return false;
  }
  if (!limits.isEmpty() &&
      (!LockedLimits::FromText(
           QStringLiteral("limits ") + QString(limits).replace(QLatin1Char(','), QLatin1Char(' ')), lock) ||
       IsValidValue(lock.chart2.upper))) {
    lock = LockedLimits();
    error = QStringLiteral("--lock-limits takes three numbers: UCL,CL,LCL");
    return false;
  }
  return true;
}

// The option-table flags of the kind (the capability kinds' --level and --opportunities), each
// held to its range.
bool ParseKindOptions(QStringList &args, AnalysisRequest &r, QString &error) {
  for (const AnalysisOption &o : AnalysisOptions()) {
    if (!o.usedBy(r.kind)) continue;
    const QString flag = QString::fromLatin1(o.flag);
    QString text;
    if (!TakeOption(args, flag, text)) {
      error = flag + " needs a value";
      return false;
    }
    if (text.isEmpty()) continue;
    double value = 0;
    if (!OptionNumber(text, value) || !IsValidValue(value)) {
      error = QStringLiteral("%1 must be a number").arg(flag);
      return false;
    }
    o.set(r, value / o.scale);
    if (!o.inRange(o.get(r))) {
      error = o.cliRange[0] ? QStringLiteral("%1 must be %2").arg(flag, QLatin1String(o.cliRange))
                            : QStringLiteral("%1: %2").arg(flag, FailureText(o.failure));
      return false;
    }
  }
  return true;
}
}  // namespace

bool ParseAttributeRequest(QStringList &args, AttributeCliRequest &req, QString &error) {
  QString kindName, csv, project, sheetText, column, qtyColumn, sizeText, stageColumn, timeColumn;
  AnalysisRequest &r = req.request;
  const KindFacts *facts = FindKindByCliName(PeekOption(args, "--kind"));
  if (!facts || facts->family != AnalysisFamily::Attribute) {
    error = QStringLiteral("--kind must be one of %1").arg(CliNames(AnalysisFamily::Attribute));
    return false;
  }
  r.kind = int(facts->kind);
  r.rules = DefaultRules(r.kind);
  req.key = DrawKeyFor(r.kind);
  if (!TakeOption(args, "--kind", kindName) || !TakeOption(args, "--rules", r.rules) ||
      !TakeOption(args, "--csv", csv) || !TakeOption(args, "--project", project) ||
      !TakeOption(args, "--sheet", sheetText) || !TakeOption(args, "--column", column) ||
      !TakeOption(args, "--qty-column", qtyColumn) || !TakeOption(args, "--sample-size", sizeText) ||
      !TakeOption(args, "--stage-column", stageColumn) || !TakeOption(args, "--time-column", timeColumn)) {
    error = QStringLiteral("an option is missing its value");
    return false;
  }
  if (!ParseLock(args, r.locked, error) || !ParseKindOptions(args, r, error)) return false;
  if (!CheckRuleOption(r.rules, error)) return false;
  // P and U read an inspected quantity per sample from a second column.
  const bool perPoint = facts->referenceColumns == 2;
  if (column.isEmpty() || csv.isEmpty() == project.isEmpty() || (!project.isEmpty() && sheetText.isEmpty())) {
    error = QStringLiteral("give --column C and either --csv FILE or --project FILE --sheet S");
    return false;
  }
  if (perPoint && (qtyColumn.isEmpty() || !sizeText.isEmpty())) {
    error = QStringLiteral("a %1 chart takes --qty-column QTYS (and no --sample-size)").arg(req.key);
    return false;
  }
  if (!perPoint && !qtyColumn.isEmpty()) {
    error = QStringLiteral("a %1 chart takes --sample-size N (and no --qty-column)").arg(req.key);
    return false;
  }
  if (!sizeText.isEmpty()) {
    bool ok = false;
    r.sampleSize = sizeText.trimmed().toInt(&ok);
    if (!ok || r.sampleSize < 1) {
      error = QStringLiteral("--sample-size must be a whole number of at least 1");
      return false;
    }
  } else if (IsKind(r.kind, AnalysisKind::NP)) {
    error = QStringLiteral("an NP chart needs --sample-size N");
    return false;
  }
  if (!args.isEmpty()) {
    error = QStringLiteral("unexpected argument \"%1\"").arg(args.first());
    return false;
  }
  CliInput in;
  if (!LoadCliInput(csv, project, sheetText, in, error)) return false;
  req.columnName = column;
  if (!ReadIntegers(in, column, r.counts, error)) return false;
  if (perPoint && !ReadIntegers(in, qtyColumn, r.quantities, error)) return false;
  if (!stageColumn.isEmpty() && !ReadStageColumn(in, stageColumn, FindCliColumn(in, column), r.stages, error))
    return false;
  if (!timeColumn.isEmpty() && !ReadTimeColumn(in, timeColumn, FindCliColumn(in, column), r.times, error))
    return false;
  return true;
}

bool IsAttributeKind(const QString &kind) {
  const KindFacts *facts = FindKindByCliName(kind);
  return facts && facts->family == AnalysisFamily::Attribute;
}

int CmdStatsAttribute(QStringList args) {
  const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
  AttributeCliRequest req;
  QString error;
  if (!ParseAttributeRequest(args, req, error)) {
    PrintError(error);
    PrintError(QStringLiteral("usage: varomet-cli stats %1").arg(Usage));
    return 1;
  }
  const AttributeResult result = ComputeAttribute(req.request, req.key);
  QJsonObject extra;
  if (explain && result.ok()) extra.insert("explain", AttributeExplainJson(result));
  JsonStream out(stdout);
  WriteAttributeResult(out, result, extra);
  out.flush();
  if (out.failed() || std::fflush(stdout) != 0) {
    PrintError(QStringLiteral("cannot write the result"));
    return 1;
  }
  return result.ok() ? 0 : 1;
}

const char *AttributeKindsUsage() { return Usage; }
