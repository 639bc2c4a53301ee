// varomet-cli stats / chart for the attribute charts P, NP, U and C: counts (and inspection
// quantities) read from a column as the chart window's builder reads them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <cmath>

#include "analysis/tcharta.h"
#include "app/missingvalue.h"
#include "charts/tchartpage.h"
#include "cli/clicommands.h"
#include "workbook/columnreaders.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/sheetcsv.h"
#include "workbook/workbook.h"

namespace {
const char *const Usage =
    "--kind P|NP|U|C --column COUNTS [--qty-column QTYS (P, U) | --sample-size N (NP, C)] "
    "[--rules \"R1-1-3\"] (--csv FILE | --project FILE.vnx --sheet INDEX_OR_CAPTION)";

struct AttributeRequest {
  QString kind;
  QString rules = QStringLiteral("R1-1-3");
  std::vector<int> counts, qtys;
  int sampleSize = int(MissingValue);
  QString columnName;
};

// A column by its title, else by its number (1 = first) in a CSV file or its letter on a sheet.
int FindColumn(const Sheet &sheet, const QString &column, bool letters) {
  const int first = sheet.frozenColCount(), last = sheet.usedColCount();
  for (int c = first; c < last; ++c)
    if (sheet.text(c, 0).trimmed() == column.trimmed()) return c;
  bool ok = false;
  const int number = column.toInt(&ok);
  if (!letters && ok && number >= 1 && first + number - 1 < last) return first + number - 1;
  if (letters && column.size() <= 2) {
    int v = 0;
    for (QChar ch : column.toUpper()) {
      if (ch < 'A' || ch > 'Z') return -1;
      v = v * 26 + (ch.unicode() - 'A' + 1);
    }
    if (v >= 1 && first + v - 1 < last) return first + v - 1;
  }
  return -1;
}

bool LoadSheet(const QString &csv, const QString &project, const QString &sheetText, Workbook &book,
               Sheet &csvSheet, const Sheet *&sheet, QString &error) {
  if (!csv.isEmpty()) {
    csvSheet.setDataFormat(SheetKinds::SingleTitle);
    csvSheet.setFrozenCounts(0, 1);
    if (!ImportSheetCsv(csv, csvSheet, &error)) return false;
    sheet = &csvSheet;
    return true;
  }
  if (!OpenProject(book, project)) {
    error = QStringLiteral("cannot read %1").arg(project);
    return false;
  }
  bool isIndex = false;
  const int index = sheetText.toInt(&isIndex);
  if (isIndex) sheet = book.sheet(index);
  for (int i = 0; i < book.sheetCount() && !sheet; ++i)
    if (book.sheet(i)->caption() == sheetText) sheet = book.sheet(i);
  if (!sheet) error = QStringLiteral("no sheet \"%1\" in %2").arg(sheetText, project);
  return sheet != nullptr;
}

bool ReadIntegers(const Sheet &sheet, const QString &column, bool letters, std::vector<int> &out,
                  QString &error) {
  const int col = FindColumn(sheet, column, letters);
  if (col < 0) {
    error = QStringLiteral("no column \"%1\"").arg(column);
    return false;
  }
  if (!ReadColumnIntegers(sheet, col, QStringLiteral("0+"), out)) {
    error = QStringLiteral("column \"%1\" holds a cell that is not a whole number of at least 0").arg(column);
    return false;
  }
  return true;
}

bool ParseRequest(QStringList &args, AttributeRequest &req, QString &error) {
  QString csv, project, sheetText, column, qtyColumn, sizeText;
  if (!TakeOption(args, "--kind", req.kind) || !TakeOption(args, "--rules", req.rules) ||
      !TakeOption(args, "--csv", csv) || !TakeOption(args, "--project", project) ||
      !TakeOption(args, "--sheet", sheetText) || !TakeOption(args, "--column", column) ||
      !TakeOption(args, "--qty-column", qtyColumn) || !TakeOption(args, "--sample-size", sizeText)) {
    error = QStringLiteral("an option is missing its value");
    return false;
  }
  const bool perPoint = req.kind == "P" || req.kind == "U";
  if (column.isEmpty() || csv.isEmpty() == project.isEmpty() || (!project.isEmpty() && sheetText.isEmpty())) {
    error = QStringLiteral("give --column C and either --csv FILE or --project FILE --sheet S");
    return false;
  }
  if (perPoint && (qtyColumn.isEmpty() || !sizeText.isEmpty())) {
    error = QStringLiteral("a %1 chart takes --qty-column QTYS (and no --sample-size)").arg(req.kind);
    return false;
  }
  if (!perPoint && !qtyColumn.isEmpty()) {
    error = QStringLiteral("a %1 chart takes --sample-size N (and no --qty-column)").arg(req.kind);
    return false;
  }
  if (!sizeText.isEmpty()) {
    bool ok = false;
    req.sampleSize = sizeText.trimmed().toInt(&ok);
    if (!ok || req.sampleSize < 1) {
      error = QStringLiteral("--sample-size must be a whole number of at least 1");
      return false;
    }
  } else if (req.kind == "NP") {
    error = QStringLiteral("an NP chart needs --sample-size N");
    return false;
  }
  if (!args.isEmpty()) {
    error = QStringLiteral("unexpected argument \"%1\"").arg(args.first());
    return false;
  }
  Workbook book;
  Sheet csvSheet;
  const Sheet *sheet = nullptr;
  if (!LoadSheet(csv, project, sheetText, book, csvSheet, sheet, error)) return false;
  const bool letters = csv.isEmpty();
  req.columnName = column;
  if (!ReadIntegers(*sheet, column, letters, req.counts, error)) return false;
  if (perPoint && !ReadIntegers(*sheet, qtyColumn, letters, req.qtys, error)) return false;
  return true;
}

void SetInputs(TChartA &chart, const AttributeRequest &req) {
  chart.Counts = req.counts;
  chart.InspectionQtys = req.qtys;
  chart.SampleSize = req.sampleSize;
  chart.RuleText = req.rules;
}

QJsonValue Number(double v) {
  return std::isfinite(v) && IsValidValue(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonArray Numbers(const std::vector<double> &v) {
  QJsonArray a;
  for (double x : v) a.append(Number(x));
  return a;
}

QJsonObject ResultJson(const TChartA &c) {
  QJsonArray rules;
  for (const QString &r : c.ruleResults()) rules.append(r);
  const bool perPoint = c.perPointLimits();
  return {{"key", c.key()},
          {"k", c.k()},
          {"points", Numbers(c.points())},
          {"cl", Number(c.cl())},
          {"ucl", perPoint ? QJsonValue(Numbers(c.upperLimits())) : Number(c.ucl())},
          {"lcl", perPoint ? QJsonValue(Numbers(c.lowerLimits())) : Number(c.lcl())},
          {"rules", rules}};
}

void PrintJson(const QJsonObject &o) {
  std::fputs(QJsonDocument(o).toJson(QJsonDocument::Indented).constData(), stdout);
}

QString KindCaption(const QString &kind) { return kind + QStringLiteral(" Chart"); }
}  // namespace

bool IsAttributeKind(const QString &kind) {
  return kind == "P" || kind == "NP" || kind == "U" || kind == "C";
}

int CmdStatsAttribute(QStringList args) {
  AttributeRequest req;
  QString error;
  if (!ParseRequest(args, req, error)) {
    PrintError(error);
    PrintError(QStringLiteral("usage: varomet-cli stats %1").arg(Usage));
    return 1;
  }
  TChartA chart;
  SetInputs(chart, req);
  if (!chart.Draw(nullptr, req.kind, false, QString())) {
    PrintJson({{"error", chart.failureText()}});
    return 1;
  }
  PrintJson(ResultJson(chart));
  return 0;
}

int CmdChartAttribute(QStringList args) {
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
  AttributeRequest req;
  QString error;
  if (out.isEmpty()) error = QStringLiteral("--out FILE is required");
  if (!error.isEmpty() || !ParseRequest(args, req, error)) {
    PrintError(error);
    PrintError(QStringLiteral("usage: varomet-cli chart %1 --out FILE.png|.jpg|.bmp|.svg|.pdf [--width W "
                              "--height H] [--title T]")
                   .arg(Usage));
    return 1;
  }
  if (title.isEmpty()) title = KindCaption(req.kind) + " - " + req.columnName;
  TChartPage page;
  page.setSize(QSizeF(width, height));
  TChartA chart;
  SetInputs(chart, req);
  if (!chart.Draw(&page, req.kind, false, title)) {
    PrintJson({{"error", chart.failureText()}});
    return 1;
  }
  if (!page.exportTo(out, QSize(width, height), &error)) {
    PrintError(error.isEmpty() ? QStringLiteral("cannot write %1").arg(out) : error);
    return 1;
  }
  PrintOut(out);
  return 0;
}
