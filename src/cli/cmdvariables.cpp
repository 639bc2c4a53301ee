// varomet-cli stats / chart: a variables control chart of one column, computed and drawn by the
// same analysis object as the chart window.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSize>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "analysis/analysiskind.h"
#include "analysis/analysisrequest.h"
#include "analysis/tchartv.h"
#include "analysis/variablesjson.h"
#include "app/jsonstream.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "charts/tchartpage.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "compute/variablesexplain.h"
#include "stats/unequalsubgroups.h"
#include "workbook/columnreaders.h"
#include "workbook/csvnumbercolumn.h"
#include "workbook/sheet.h"

namespace {
const char *const InputUsage =
    "--kind XR|XS|IMR|X|R|S|CpkChart|RunChart|EWMA|CUSUM --n N [--usl V] [--lsl V] [--target V] [--rules "
    "\"R0,R1-1-3\"] [--sigma 1|2|3] [--level 95] [--cp-bounds-df estimator|n-1] [--lambda 0.2 --L 3] [--k "
    "0.5 --h 5] [--fir] "
    "[--process-sigma V] [--lock-subgroups FIRST-LAST | --lock-mean M --lock-sigma S | --lock-limits "
    "UCL,CL,LCL[,UCL2,CL2,LCL2]] [--capability-method normal|boxcox|johnson|lognormal|weibull] "
    "[--round-lambda] [--subgroup-column NAME_OR_NUMBER] [--sigma-estimator pooled|rbar|sbar] "
    "[--keep-incomplete] [--stage-column NAME_OR_NUMBER] [--explain] [--summary] (--csv FILE --column "
    "NAME_OR_NUMBER | --project FILE.vnx "
    "--sheet "
    "INDEX_OR_CAPTION --column LETTER_OR_TITLE | --db-rule NAME --characteristic C [--since TIME] "
    "[--settings FILE.ini])";

struct Request {
  QString kind;  // the draw key once parsed
  int kindCode = -1;
  int n = 0;
  double usl = MissingValue, lsl = MissingValue, target = MissingValue;
  QString rules = QString::fromLatin1(KindFactsOf(AnalysisKind::XR).defaultRules);
  int sigma = 3;
  std::vector<double> values;
  QString columnName;
  bool summary = false;  // leave the per-subgroup list out of the JSON
  LockedLimits locked;
  bool explain = false;  // add how every figure was obtained
  CapabilityMethod capMethod = CapabilityMethod::Normal;
  bool roundLambda = false;
  double level = 95;                  // capability bounds, percent
  bool cpBoundsTotalFreedom = false;  // --cp-bounds-df n-1
  EwmaSettings ewma;
  CusumSettings cusum;
  double processSigma = MissingValue;
  QStringList subgroupIds;      // --subgroup-column: one ID per row
  std::vector<QString> stages;  // --stage-column: one stage label per row
  bool keepIncomplete = false;  // a subgroup with blanks stays in with the readings it has
};

QString KindCaption(const QString &kind) { return QString::fromLatin1(FindKindByCliName(kind)->caption); }

bool ParseNumberOption(QStringList &args, const QString &name, double &value, QString &error) {
  QString text;
  if (!TakeOption(args, name, text)) {
    error = name + " needs a value";
    return false;
  }
  if (text.isEmpty()) return true;
  if (!OptionNumber(text, value)) {
    error = QStringLiteral("%1 \"%2\" is not a number").arg(name, text);
    return false;
  }
  // Beyond this a value stands for "missing": refused, never a limit quietly left out.
  if (!IsValidValue(value)) {
    error = QStringLiteral("%1 must lie between -999999998 and 999999998").arg(name);
    return false;
  }
  return true;
}

// The data column: its values read as the chart window's builder reads them (numbers of any
// sign, by row: a blank cell is a missing reading in its own subgroup; a non-numeric cell stops
// the read with a message).
bool ReadColumn(const Sheet &sheet, int col, Request &req, QString &error) {
  req.columnName = sheet.text(col, 0).trimmed();
  int bad = -1;
  if (!ReadColumnNumbersByRow(sheet, col, QStringLiteral("-0+"), req.values, &bad)) {
    error = QStringLiteral("column \"%1\" holds a cell that is not a number (row %2)")
                .arg(req.columnName)
                .arg(bad + 1);
    return false;
  }
  return true;
}

// A CSV column straight from the file, without a sheet (any length). False with `error` set, or
// with `useSheet` set for a file in another encoding.
bool ReadCsvColumn(const QString &csv, const QString &column, const QString &idColumn, Request &req,
                   bool &useSheet, QString &error) {
  CsvNumberColumn read = ReadCsvNumberColumn(csv, column, idColumn);
  switch (read.status) {
    case CsvNumberColumn::Status::Read:
      req.values = std::move(read.values);
      req.columnName = read.title;
      if (idColumn.isEmpty()) return true;
      if (read.textColumn == read.column) {
        error = QStringLiteral("--subgroup-column names the data column itself");
        return false;
      }
      req.subgroupIds = std::move(read.texts);
      if (req.subgroupIds.isEmpty()) {
        error = QStringLiteral("the subgroup column \"%1\" is empty").arg(idColumn);
        return false;
      }
      AlignSubgroupIds(req.subgroupIds, req.values);
      return true;
    case CsvNumberColumn::Status::NotUtf8:
      useSheet = true;
      return false;
    case CsvNumberColumn::Status::NoColumn:
      error = read.column >= 0 && !idColumn.isEmpty()
                  ? QStringLiteral("no subgroup column \"%1\" in %2").arg(idColumn, csv)
                  : QStringLiteral("no column \"%1\" in %2").arg(column, csv);
      return false;
    case CsvNumberColumn::Status::NotANumber:
      ShowInfo(LangText("MustBeNumeric"));
      error = QStringLiteral("column \"%1\" holds a cell that is not a number (row %2)")
                  .arg(read.title)
                  .arg(read.badRow);
      return false;
    case CsvNumberColumn::Status::CannotRead:
      break;
  }
  error = read.error;
  return false;
}

// --lock-subgroups 1-25, --lock-mean 74 --lock-sigma 0.01, or --lock-limits 74.014,74.001,73.988.
bool ParseLockOptions(QStringList &args, LockedLimits &lock, QString &error) {
  QString range, limits;
  double mean = MissingValue, sigma = MissingValue;
  if (!TakeOption(args, "--lock-subgroups", range) || !TakeOption(args, "--lock-limits", limits)) {
    error = QStringLiteral("an option is missing its value");
    return false;
  }
  if (!ParseNumberOption(args, "--lock-mean", mean, error) ||
      !ParseNumberOption(args, "--lock-sigma", sigma, error))
    return false;
  const int given =
      int(!range.isEmpty()) + int(!limits.isEmpty()) + int(IsValidValue(mean) || IsValidValue(sigma));
  if (given > 1) {
    error = QStringLiteral("give one of --lock-subgroups, --lock-mean/--lock-sigma and --lock-limits");
    return false;
  }
  QString text;
  if (!range.isEmpty())
    text = QStringLiteral("subgroups ") + range.trimmed();
  else if (!limits.isEmpty())
    text = QStringLiteral("limits ") + QString(limits).replace(QLatin1Char(','), QLatin1Char(' '));
  else if (IsValidValue(mean) || IsValidValue(sigma)) {
    if (!IsValidValue(mean) || !IsValidValue(sigma)) {
      error = QStringLiteral("--lock-mean and --lock-sigma go together");
      return false;
    }
    lock.source = LockedLimits::Source::MeanSigma;
    lock.mean = mean;
    lock.sigma = sigma;
    return true;
  }
  if (!text.isEmpty() && !LockedLimits::FromText(text, lock)) {
    error = range.isEmpty()
                ? QStringLiteral("--lock-limits takes three or six numbers: UCL,CL,LCL[,UCL2,CL2,LCL2]")
                : QStringLiteral("--lock-subgroups takes a range FIRST-LAST, such as 1-25");
    return false;
  }
  return true;
}

bool ParseRequest(QStringList &args, Request &req, QString &error) {
  req.summary = args.removeAll(QStringLiteral("--summary")) > 0;
  req.explain = args.removeAll(QStringLiteral("--explain")) > 0;
  req.roundLambda = args.removeAll(QStringLiteral("--round-lambda")) > 0;
  req.keepIncomplete = args.removeAll(QStringLiteral("--keep-incomplete")) > 0;
  QString methodText, idColumn, estimatorText, stageColumn, boundsDf;
  req.ewma.fastStart = req.cusum.fastStart = args.removeAll(QStringLiteral("--fir")) > 0;
  QString nText, sigmaText, csv, project, sheetText, column;
  PlantDatabaseInput plant;
  if (!TakeOption(args, "--kind", req.kind) || !TakeOption(args, "--n", nText) ||
      !TakeOption(args, "--rules", req.rules) || !TakeOption(args, "--sigma", sigmaText) ||
      !TakeOption(args, "--csv", csv) || !TakeOption(args, "--project", project) ||
      !TakeOption(args, "--sheet", sheetText) || !TakeOption(args, "--column", column) ||
      !TakeOption(args, "--capability-method", methodText) ||
      !TakeOption(args, "--subgroup-column", idColumn) ||
      !TakeOption(args, "--sigma-estimator", estimatorText) ||
      !TakeOption(args, "--stage-column", stageColumn) || !TakeOption(args, "--cp-bounds-df", boundsDf) ||
      !TakePlantDatabaseInput(args, plant)) {
    error = QStringLiteral("an option is missing its value");
    return false;
  }
  if (!ParseNumberOption(args, "--usl", req.usl, error) ||
      !ParseNumberOption(args, "--lsl", req.lsl, error) ||
      !ParseNumberOption(args, "--target", req.target, error) || !CheckRuleOption(req.rules, error) ||
      !ParseLockOptions(args, req.locked, error) || !ParseNumberOption(args, "--level", req.level, error) ||
      !ParseNumberOption(args, "--lambda", req.ewma.lambda, error) ||
      !ParseNumberOption(args, "--L", req.ewma.width, error) ||
      !ParseNumberOption(args, "--k", req.cusum.k, error) ||
      !ParseNumberOption(args, "--h", req.cusum.h, error) ||
      !ParseNumberOption(args, "--process-sigma", req.processSigma, error))
    return false;
  if (!boundsDf.isEmpty() && boundsDf != QLatin1String("estimator") && boundsDf != QLatin1String("n-1")) {
    error =
        QStringLiteral("--cp-bounds-df must be estimator (the within sigma's own degrees of freedom) or n-1");
    return false;
  }
  req.cpBoundsTotalFreedom = boundsDf == QLatin1String("n-1");
  if (!(req.level > 0 && req.level < 100)) {
    error = QStringLiteral("--level must lie between 0 and 100 (percent)");
    return false;
  }
  if (!(req.ewma.lambda > 0 && req.ewma.lambda <= 1)) {
    error = QStringLiteral("--lambda must lie in (0, 1]: %1").arg(req.ewma.lambda);
    return false;
  }
  if (!(req.ewma.width > 0) || !(req.cusum.h > 0) || !(req.cusum.k >= 0)) {
    error = QStringLiteral("--L and --h must be positive, --k at least 0");
    return false;
  }
  if (IsValidValue(req.processSigma) && !(req.processSigma > 0)) {
    error = QStringLiteral("--process-sigma must be greater than 0");
    return false;
  }
  if (IsValidValue(req.usl) && IsValidValue(req.lsl) && req.usl <= req.lsl) {
    error = QStringLiteral("--usl (%1) must be greater than --lsl (%2)").arg(req.usl).arg(req.lsl);
    return false;
  }
  if (!methodText.isEmpty() && !CapabilityMethodFromName(methodText.toLatin1().constData(), req.capMethod)) {
    error = QStringLiteral("--capability-method must be normal, boxcox, johnson, lognormal or weibull");
    return false;
  }
  const KindFacts *facts = FindKindByCliName(req.kind);
  if (!facts || facts->family != AnalysisFamily::Variables) {
    error = req.kind.isEmpty() ? QStringLiteral("--kind is required")
                               : QStringLiteral("unknown kind \"%1\"").arg(req.kind);
    return false;
  }
  bool ok = false;
  // Subgroups from an ID column need no size; the kind's usual one names the run chart's key.
  if (nText.isEmpty() && !idColumn.isEmpty())
    nText = QString::number(std::max(2, facts->defaultSubgroupSize));
  req.n = nText.toInt(&ok);
  if (!ok || req.n < 1) {
    error = QStringLiteral("--n must be a whole number of at least 1");
    return false;
  }
  if (facts->fixedSubgroupSize && req.n != facts->defaultSubgroupSize) {
    error = QStringLiteral("an I-MR chart takes individual values: --n 1");
    return false;
  }
  if (req.n == 1 && IsSubgroupChart(int(facts->kind))) {
    error = QStringLiteral(
                "--kind %1 needs subgroups of at least 2 readings; for individual values use --kind IMR")
                .arg(req.kind);
    return false;
  }
  if (!sigmaText.isEmpty()) {
    req.sigma = sigmaText.toInt(&ok);
    if (!ok || req.sigma < 1 || req.sigma > 3) {
      error = QStringLiteral("--sigma must be 1 (range), 2 (standard deviation) or 3 (pooled)");
      return false;
    }
  }
  if (!estimatorText.isEmpty()) {
    const int estimator = SigmaEstimatorFromName(estimatorText);
    if (estimator == 0 || (!sigmaText.isEmpty() && estimator != req.sigma)) {
      error = estimator == 0 ? QStringLiteral("--sigma-estimator must be pooled, rbar or sbar")
                             : QStringLiteral("--sigma and --sigma-estimator disagree: give one of them");
      return false;
    }
    req.sigma = estimator;
  }
  // The run chart's key follows the subgroup size, as the chart window's builder picks it.
  req.kindCode = int(facts->kind);
  AnalysisRequest keyOf;
  keyOf.kind = req.kindCode;
  keyOf.subgroupSize = req.n;
  req.kind = keyOf.drawKey();
  if (!plant.rule.isEmpty()) {
    if (!csv.isEmpty() || !project.isEmpty() || !column.isEmpty() || !args.isEmpty()) {
      error = QStringLiteral("--db-rule takes --characteristic and --since, not a file or column");
      return false;
    }
    if (!idColumn.isEmpty() || !stageColumn.isEmpty()) {
      error = QStringLiteral("--subgroup-column and --stage-column read a file's column, not --db-rule");
      return false;
    }
    req.columnName = plant.characteristic;
    return ReadPlantDatabaseValues(plant, req.values, error);
  }
  if (!stageColumn.isEmpty() && !idColumn.isEmpty()) {
    error = QStringLiteral(
        "--stage-column and --subgroup-column cannot be combined: stages take subgroups of one "
        "size (--n)");
    return false;
  }
  if (column.isEmpty() || csv.isEmpty() == project.isEmpty() || (!project.isEmpty() && sheetText.isEmpty())) {
    error = QStringLiteral("give either --csv FILE --column C or --project FILE --sheet S --column C");
    return false;
  }
  if (!args.isEmpty()) {
    error = QStringLiteral("unexpected argument \"%1\"").arg(args.first());
    return false;
  }
  // Stages are texts of their own: with a stage column every column is read from the sheet. The
  // subgroup IDs are read in the same pass as the readings.
  if (!csv.isEmpty() && stageColumn.isEmpty()) {
    bool useSheet = false;
    if (ReadCsvColumn(csv, column, idColumn, req, useSheet, error)) return true;
    if (!useSheet) return false;
  }
  CliInput in;
  if (!LoadCliInput(csv, project, sheetText, in, error)) return false;
  const int col = FindCliColumn(in, column);
  if (col < 0) {
    error = in.letters ? QStringLiteral("no column \"%1\" on sheet \"%2\"").arg(column, in.sheet->caption())
                       : QStringLiteral("no column \"%1\" in %2").arg(column, csv);
    return false;
  }
  if (!ReadColumn(*in.sheet, col, req, error)) return false;
  if (!stageColumn.isEmpty() && !ReadStageColumn(in, stageColumn, col, req.stages, error)) return false;
  if (idColumn.isEmpty()) return true;
  const int idCol = FindCliColumn(in, idColumn);
  if (idCol < 0) {
    error = QStringLiteral("no subgroup column \"%1\"").arg(idColumn);
    return false;
  }
  if (idCol == col) {
    error = QStringLiteral("--subgroup-column names the data column itself");
    return false;
  }
  req.subgroupIds = ReadColumnTextsByRow(*in.sheet, idCol);
  if (req.subgroupIds.isEmpty()) {
    error = QStringLiteral("the subgroup column \"%1\" is empty").arg(idColumn);
    return false;
  }
  AlignSubgroupIds(req.subgroupIds, req.values);
  return true;
}

void SetInputs(TChartV &chart, Request &req) {
  // The same request the chart window's builder makes from a dialog item.
  AnalysisRequest r;
  r.kind = req.kindCode;
  r.values = std::move(req.values);
  r.subgroupSize = req.n;
  r.rules = req.rules;
  r.usl = req.usl;
  r.lsl = req.lsl;
  r.target = req.target;
  r.sigmaMethod = req.sigma;
  r.locked = req.locked;
  r.capMethod = int(req.capMethod);
  r.roundLambda = req.roundLambda;
  r.confidenceLevel = req.level / 100;
  r.cpBoundsTotalFreedom = req.cpBoundsTotalFreedom;
  r.ewma = req.ewma;
  r.cusum = req.cusum;
  r.processSigma = req.processSigma;
  r.subgroupIds = std::move(req.subgroupIds);
  r.keepIncomplete = req.keepIncomplete;
  r.stages = std::move(req.stages);
  ApplyRequest(chart, std::move(r));
}

}  // namespace

bool CommandDraws(const QString &name) {
  return name == QLatin1String("chart") || name == QLatin1String("report");
}

void PrepareHeadlessDrawing() {
  if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
      !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Batch sessions often have no runtime folder; a private one keeps Qt from warning on every run.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString dir = QDir::tempPath() + QStringLiteral("/varomet-runtime-") + QString::number(getuid());
    if (QDir().mkpath(dir) &&
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
  }
}

int CmdStats(QStringList args) {
  if (IsAttributeKind(PeekOption(args, "--kind"))) return CmdStatsAttribute(args);
  Request req;
  QString error;
  if (!ParseRequest(args, req, error)) {
    PrintError(error);
    PrintError(QStringLiteral("usage: varomet-cli stats %1").arg(InputUsage));
    return 1;
  }
  TChartV chart;
  SetInputs(chart, req);
  if (!chart.Draw(nullptr, req.kind, false, QString())) {
    PrintJson(VariablesFailureJson(chart));
    return 1;
  }
  // A model that cannot describe the data is refused rather than quietly replaced.
  if (req.capMethod != CapabilityMethod::Normal && !chart.result().usesNonNormal()) {
    PrintError(NonNormalFailureMessage(chart.result()));
    return 1;
  }
  JsonStream out(stdout);
  WriteVariablesResult(out, chart, req.summary, req.explain);
  out.flush();
  if (out.failed() || std::fflush(stdout) != 0) {
    PrintError(QStringLiteral("cannot write the result"));
    return 1;
  }
  return 0;
}

int CmdChart(QStringList args) {
  if (IsAttributeKind(PeekOption(args, "--kind"))) return CmdChartAttribute(args);
  ChartOutput output;
  if (!TakeChartOutput(args, output)) return 1;
  Request req;
  QString error;
  if (output.out.isEmpty()) error = QStringLiteral("--out FILE is required");
  if (!error.isEmpty() || !ParseRequest(args, req, error)) {
    PrintError(error);
    PrintError(ChartUsage(QString::fromLatin1(InputUsage)));
    return 1;
  }
  if (output.title.isEmpty()) output.title = KindCaption(req.kind) + " - " + req.columnName;
  TChartPage page;
  page.setSize(QSizeF(output.width, output.height));
  TChartV chart;
  SetInputs(chart, req);
  if (!chart.Draw(&page, req.kind, false, output.title)) {
    PrintJson(VariablesFailureJson(chart));
    return 1;
  }
  if (req.capMethod != CapabilityMethod::Normal && !chart.result().usesNonNormal()) {
    PrintError(NonNormalFailureMessage(chart.result()));
    return 1;
  }
  return ExportChart(
      page, output, [&chart] { return chart.GetResultTable(); },
      [&chart] { return VariablesTableExplain(chart.result()); });
}

const char *VariablesKindsUsage() { return InputUsage; }
