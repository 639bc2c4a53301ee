// varomet-cli stats / chart: a variables control chart of one column, computed and drawn by the
// same analysis object as the chart window.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <memory>

#include "analysis/tchartv.h"
#include "analysis/variablesjson.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "charts/tchartpage.h"
#include "cli/clicommands.h"
#include "workbook/columnreaders.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/sheetcsv.h"
#include "workbook/workbook.h"

namespace {
const char *const InputUsage =
    "--kind XR|XS|IMR|X|R|S|CpkChart|RunChart --n N [--usl V] [--lsl V] [--target V] [--rules \"R0,R1-1-3\"] "
    "[--sigma 1|2|3] (--csv FILE --column NAME_OR_NUMBER | --project FILE.vnx --sheet "
    "INDEX_OR_CAPTION --column LETTER_OR_TITLE)";

struct Request {
  QString kind;
  int n = 0;
  double usl = MissingValue, lsl = MissingValue, target = MissingValue;
  QString rules = QStringLiteral("R0,R1-1-3");
  int sigma = 3;
  std::vector<double> values;
  QString columnName;
};

QString KindCaption(const QString &kind) {
  if (kind == "XR") return QStringLiteral("Xbar-R Chart");
  if (kind == "XS") return QStringLiteral("Xbar-S Chart");
  if (kind == "IMR") return QStringLiteral("I-MR Chart");
  if (kind == "X") return QStringLiteral("Xbar Chart");
  if (kind == "CpkChart") return QStringLiteral("Capability Histogram");
  if (kind == "RunChart" || kind == "SubgroupRunChart") return QStringLiteral("Run Chart");
  return kind + QStringLiteral(" Chart");
}

// Column letters of the data columns: "A" = 0, "Z" = 25, "AA" = 26; -1 when not letters.
int LetterIndex(const QString &text) {
  if (text.isEmpty() || text.size() > 3) return -1;
  int v = 0;
  for (QChar c : text) {
    const QChar u = c.toUpper();
    if (u < 'A' || u > 'Z') return -1;
    v = v * 26 + (u.unicode() - 'A' + 1);
  }
  return v - 1;
}

bool ParseNumberOption(QStringList &args, const QString &name, double &value, QString &error) {
  QString text;
  if (!TakeOption(args, name, text)) {
    error = name + " needs a value";
    return false;
  }
  if (text.isEmpty()) return true;
  if (!IsNumericText(text.trimmed())) {
    error = QStringLiteral("%1 \"%2\" is not a number").arg(name, text);
    return false;
  }
  value = TextToFloatOrMissing(text.trimmed());
  return true;
}

// The data column: its values read as the chart window's builder reads them (numbers of any
// sign; empty cells skipped, a non-numeric cell stops the read with a message).
bool ReadColumn(const Sheet &sheet, int col, Request &req, QString &error) {
  req.columnName = sheet.text(col, 0).trimmed();
  if (!ReadColumnNumbers(sheet, col, QStringLiteral("-0+"), req.values)) {
    error = QStringLiteral("column \"%1\" holds a cell that is not a number").arg(req.columnName);
    return false;
  }
  return true;
}

bool ReadCsvInput(const QString &path, const QString &column, Request &req, QString &error) {
  Sheet sheet;
  sheet.setDataFormat(SheetKinds::SingleTitle);
  sheet.setFrozenCounts(0, 1);
  if (!ImportSheetCsv(path, sheet, &error)) return false;
  const int cols = sheet.usedColCount();
  int col = -1;
  for (int c = 0; c < cols && col < 0; ++c)
    if (sheet.text(c, 0).trimmed() == column.trimmed()) col = c;
  if (col < 0) {
    bool ok = false;
    const int number = column.toInt(&ok);
    if (ok && number >= 1 && number <= cols) col = number - 1;
  }
  if (col < 0) {
    error = QStringLiteral("no column \"%1\" in %2").arg(column, path);
    return false;
  }
  return ReadColumn(sheet, col, req, error);
}

bool ReadProjectInput(const QString &path, const QString &sheetText, const QString &column, Request &req,
                      QString &error) {
  Workbook book;
  if (!OpenProject(book, path)) {
    error = QStringLiteral("cannot read %1").arg(path);
    return false;
  }
  const Sheet *sheet = nullptr;
  bool isIndex = false;
  const int index = sheetText.toInt(&isIndex);
  if (isIndex) sheet = book.sheet(index);
  for (int i = 0; i < book.sheetCount() && !sheet; ++i)
    if (book.sheet(i)->caption() == sheetText) sheet = book.sheet(i);
  if (!sheet) {
    error = QStringLiteral("no sheet \"%1\" in %2 (it has %3)").arg(sheetText, path).arg(book.sheetCount());
    return false;
  }
  // A column title wins over a letter, so a characteristic named "OD" is found by its name.
  const int first = sheet->frozenColCount(), last = sheet->usedColCount();
  int col = -1;
  for (int c = first; c < last && col < 0; ++c)
    if (sheet->text(c, 0).trimmed() == column.trimmed()) col = c;
  if (col < 0 && LetterIndex(column) >= 0) col = first + LetterIndex(column);
  if (col < 0 || col >= last) {
    error = QStringLiteral("no column \"%1\" on sheet \"%2\"").arg(column, sheet->caption());
    return false;
  }
  return ReadColumn(*sheet, col, req, error);
}

bool ParseRequest(QStringList &args, Request &req, QString &error) {
  QString nText, sigmaText, csv, project, sheetText, column;
  if (!TakeOption(args, "--kind", req.kind) || !TakeOption(args, "--n", nText) ||
      !TakeOption(args, "--rules", req.rules) || !TakeOption(args, "--sigma", sigmaText) ||
      !TakeOption(args, "--csv", csv) || !TakeOption(args, "--project", project) ||
      !TakeOption(args, "--sheet", sheetText) || !TakeOption(args, "--column", column)) {
    error = QStringLiteral("an option is missing its value");
    return false;
  }
  if (!ParseNumberOption(args, "--usl", req.usl, error) ||
      !ParseNumberOption(args, "--lsl", req.lsl, error) ||
      !ParseNumberOption(args, "--target", req.target, error))
    return false;
  static const QStringList kinds = {
      "XR", "XS", "IMR", "X", "R", "S", "CpkChart", "RunChart", "SubgroupRunChart"};
  if (!kinds.contains(req.kind)) {
    error = req.kind.isEmpty() ? QStringLiteral("--kind is required")
                               : QStringLiteral("unknown kind \"%1\"").arg(req.kind);
    return false;
  }
  bool ok = false;
  req.n = nText.toInt(&ok);
  if (!ok || req.n < 1) {
    error = QStringLiteral("--n must be a whole number of at least 1");
    return false;
  }
  if (req.kind == "IMR" && req.n != 1) {
    error = QStringLiteral("an I-MR chart takes individual values: --n 1");
    return false;
  }
  if (!sigmaText.isEmpty()) {
    req.sigma = sigmaText.toInt(&ok);
    if (!ok || req.sigma < 1 || req.sigma > 3) {
      error = QStringLiteral("--sigma must be 1 (range), 2 (standard deviation) or 3 (pooled)");
      return false;
    }
  }
  if (req.n == 1) req.sigma = 1;  // individuals always estimate sigma from moving ranges
  // The run chart's key follows the subgroup size, as the chart window's builder picks it.
  if (req.kind == "RunChart" || req.kind == "SubgroupRunChart")
    req.kind = req.n == 1 ? QStringLiteral("RunChart") : QStringLiteral("SubgroupRunChart");
  if (column.isEmpty() || csv.isEmpty() == project.isEmpty() || (!project.isEmpty() && sheetText.isEmpty())) {
    error = QStringLiteral("give either --csv FILE --column C or --project FILE --sheet S --column C");
    return false;
  }
  if (!args.isEmpty()) {
    error = QStringLiteral("unexpected argument \"%1\"").arg(args.first());
    return false;
  }
  return csv.isEmpty() ? ReadProjectInput(project, sheetText, column, req, error)
                       : ReadCsvInput(csv, column, req, error);
}

void SetInputs(TChartV &chart, const Request &req) {
  chart.Values = req.values;
  chart.SubgroupSize = req.n;
  chart.RuleText = req.rules;
  chart.USL = req.usl;
  chart.LSL = req.lsl;
  chart.Target = req.target;
  chart.SigmaMethod = req.sigma;
  chart.IsCpkChart = req.kind == "CpkChart";
}

void PrintJson(const QJsonObject &o) {
  std::fputs(QJsonDocument(o).toJson(QJsonDocument::Indented).constData(), stdout);
}
}  // namespace

bool CommandDraws(const QString &name) { return name == QLatin1String("chart"); }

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
  PrintJson(VariablesResultJson(chart));
  return 0;
}

int CmdChart(QStringList args) {
  if (IsAttributeKind(PeekOption(args, "--kind"))) return CmdChartAttribute(args);
  QString out, widthText, heightText, title;
  if (!TakeOption(args, "--out", out) || !TakeOption(args, "--width", widthText) ||
      !TakeOption(args, "--height", heightText) || !TakeOption(args, "--title", title)) {
    PrintError("an option is missing its value");
    return 1;
  }
  bool wOk = true, hOk = true;
  const int width = widthText.isEmpty() ? 1200 : widthText.toInt(&wOk);
  const int height = heightText.isEmpty() ? 800 : heightText.toInt(&hOk);
  if (!wOk || !hOk || width < 100 || height < 100 || width > 20000 || height > 20000) {
    PrintError("--width and --height must be whole numbers of pixels from 100 to 20000");
    return 1;
  }
  Request req;
  QString error;
  if (out.isEmpty()) error = QStringLiteral("--out FILE is required");
  if (!error.isEmpty() || !ParseRequest(args, req, error)) {
    PrintError(error);
    PrintError(QStringLiteral("usage: varomet-cli chart %1 --out FILE.png|.jpg|.bmp|.svg|.pdf [--width W "
                              "--height H] [--title T]")
                   .arg(InputUsage));
    return 1;
  }
  if (title.isEmpty()) title = KindCaption(req.kind) + " - " + req.columnName;
  TChartPage page;
  page.setSize(QSizeF(width, height));
  TChartV chart;
  SetInputs(chart, req);
  if (!chart.Draw(&page, req.kind, false, title)) {
    PrintJson(VariablesFailureJson(chart));
    return 1;
  }
  if (!page.exportTo(out, QSize(width, height), &error)) {
    PrintError(error.isEmpty() ? QStringLiteral("cannot write %1").arg(out) : error);
    return 1;
  }
  PrintOut(out);
  return 0;
}
