#include "analysis/builders_other.h"

#include "analysis/analysiskind.h"
#include "analysis/tarrowtarget.h"
#include "analysis/tchartg.h"
#include "analysis/tchartn.h"
#include "analysis/tcorrelation.h"
#include "analysis/tpareto.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "charts/seriescolours.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"

namespace {
// The sheet and the column of reference cell (row, col), or false when it is gone.
bool RefColumn(const AnalysisItems &items, int row, int col, const Sheet *&sheet, int &sheetCol) {
  sheet = items.dataSheet();
  sheetCol = items.cell(row, col).sheetCol;
  return sheet && sheetCol >= 0 && items.hasRow(row);
}

// Paired columns are read by row, so that a blank cell leaves its row out instead of shifting the
// rest; a lone column's blank cells are skipped.
enum class Read { Skipping, ByRow };
bool ReadNumbers(const AnalysisItems &items, int row, int col, std::vector<double> &out, Read how) {
  const Sheet *sheet = nullptr;
  int c = -1;
  if (!RefColumn(items, row, col, sheet, c)) return false;
  return how == Read::ByRow ? ReadColumnNumbersByRow(*sheet, c, QStringLiteral("-0+"), out)
                            : ReadColumnNumbers(*sheet, c, QStringLiteral("-0+"), out);
}

// The analysis refused data the readers accepted: say why.
BuildResult Finish(BuildResult r, bool drawn, const QString &why) {
  r.read = true;
  r.drawn = drawn;
  if (!drawn && !why.isEmpty()) ShowInfo(why);
  return r;
}

QString PairTitle(const AnalysisItems &items, int row) {
  return QStringLiteral("%1 - %2 %3 %4")
      .arg(items.caption, items.text(row, 1), LangText("And"), items.text(row, 2));
}

double CellNumber(const AnalysisItems &items, int row, int col) {
  return TextToFloatOrMissing(items.text(row, col).trimmed());
}
}  // namespace

bool ParetoRequestFromItem(const AnalysisItems &items, int row, ParetoRequest &request) {
  request = ParetoRequest();
  const Sheet *sheet = nullptr;
  int labels = -1, freqs = -1;
  if (!RefColumn(items, row, 1, sheet, labels) || !RefColumn(items, row, 2, sheet, freqs)) return false;
  std::vector<int> frequencies;
  if (!ReadColumnIntegersByRow(*sheet, freqs, QStringLiteral("0+"), frequencies)) return false;
  request.setRows(ReadColumnTextsByRow(*sheet, labels), std::move(frequencies));
  request.thresholdPercent = CellNumber(items, row, 3);
  return true;
}

bool CorrelationRequestFromItem(const AnalysisItems &items, int row, CorrelationRequest &request) {
  request = CorrelationRequest();
  if (!ReadNumbers(items, row, 1, request.x, Read::ByRow) ||
      !ReadNumbers(items, row, 2, request.y, Read::ByRow))
    return false;
  request.xName = items.text(row, 1);
  request.yName = items.text(row, 2);
  request.xDecimals = DecimalPlaces(request.x);
  request.yDecimals = DecimalPlaces(request.y);
  return true;
}

bool ValueGraphRequestFromItem(const AnalysisItems &items, int row, ValueGraphRequest &request) {
  request = ValueGraphRequest();
  if (!ReadNumbers(items, row, 1, request.values, Read::Skipping)) return false;
  request.decimals = DecimalPlaces(request.values);
  return true;
}

bool TextGraphRequestFromItem(const AnalysisItems &items, int row, TextGraphRequest &request) {
  request = TextGraphRequest();
  const Sheet *sheet = nullptr;
  int col = -1;
  if (!RefColumn(items, row, 1, sheet, col)) return false;
  request.texts = ReadColumnTexts(*sheet, col);
  return true;
}

namespace {
// One more item of an arrow-target request; the first item's columns give the decimals.
bool AddArrowTargetItem(const AnalysisItems &items, int row, ArrowTargetRequest &request) {
  std::vector<double> xs, ys;
  if (!ReadNumbers(items, row, 1, xs, Read::ByRow) || !ReadNumbers(items, row, 2, ys, Read::ByRow))
    return false;
  if (request.x.empty()) {
    request.xDecimals = DecimalPlaces(xs);
    request.yDecimals = DecimalPlaces(ys);
  }
  request.xNames << items.text(row, 1);
  request.yNames << items.text(row, 2);
  request.x.push_back(std::move(xs));
  request.y.push_back(std::move(ys));
  return true;
}

// Centre and ring distance of an item row; a cell that is no number gives MissingValue, which
// the computation refuses with its message.
void SetCentre(const AnalysisItems &items, int row, ArrowTargetRequest &request) {
  request.x0 = CellNumber(items, row, 3);
  request.y0 = CellNumber(items, row, 4);
  request.ring = CellNumber(items, row, 5);
}
}  // namespace

bool ArrowTargetRequestFromItem(const AnalysisItems &items, int row, ArrowTargetRequest &request) {
  request = ArrowTargetRequest();
  if (!AddArrowTargetItem(items, row, request)) return false;
  SetCentre(items, row, request);
  return true;
}

bool ArrowTargetRequestFromItems(const AnalysisItems &items, ArrowTargetRequest &request) {
  request = ArrowTargetRequest();
  for (int row = items.firstRow(); row <= items.lastRow(); ++row)
    if (!AddArrowTargetItem(items, row, request)) return false;  // any failure stops all
  if (request.x.empty()) return false;
  SetCentre(items, items.firstRow(), request);
  return true;
}

BuildResult BuildParetoItem(const AnalysisItems &items, int row, TPareto &chart, TChartPage *page) {
  BuildResult r;
  r.title = QStringLiteral("%1 - %2 : %3").arg(items.caption, items.text(row, 1), items.text(row, 2));
  r.drawKey = DrawKeyFor(int(AnalysisKind::Pareto));
  ParetoRequest request;
  if (!ParetoRequestFromItem(items, row, request)) return r;
  chart.setRequest(std::move(request));
  const bool drawn = chart.Draw(page, r.drawKey, false, r.title);
  return Finish(r, drawn, chart.failureText());
}

BuildResult BuildCorrelationItem(const AnalysisItems &items, int row, TCorrelation &chart, TChartPage *page) {
  BuildResult r;
  r.title = PairTitle(items, row);
  r.drawKey = DrawKeyFor(int(AnalysisKind::Correlation));
  CorrelationRequest request;
  if (!CorrelationRequestFromItem(items, row, request)) return r;
  chart.setRequest(std::move(request));
  const bool drawn = chart.Draw(page, r.drawKey, r.title);
  return Finish(r, drawn, chart.failureText());
}

BuildResult BuildValueGraphItem(const AnalysisItems &items, int row, TChartN &chart, TChartPage *page) {
  BuildResult r;
  r.title = QStringLiteral("%1 - %2").arg(items.caption, items.text(row, 1));
  r.drawKey = DrawKeyFor(items.kind);
  ValueGraphRequest request;
  if (!ValueGraphRequestFromItem(items, row, request)) return r;
  chart.setRequest(std::move(request));
  const bool drawn = chart.Draw(page, r.drawKey, r.title);
  return Finish(r, drawn, chart.failureText());
}

BuildResult BuildTextGraphItem(const AnalysisItems &items, int row, TChartG &chart, TChartPage *page) {
  BuildResult r;
  r.title = QStringLiteral("%1 - %2").arg(items.caption, items.text(row, 1));
  r.drawKey = DrawKeyFor(items.kind);
  TextGraphRequest request;
  if (!TextGraphRequestFromItem(items, row, request)) return r;
  chart.setRequest(std::move(request));
  const bool drawn = chart.Draw(page, r.drawKey, r.title);
  return Finish(r, drawn, chart.failureText());
}

BuildResult BuildArrowTargetItem(const AnalysisItems &items, int row, TArrowTarget &chart, TChartPage *page) {
  BuildResult r;
  r.title = PairTitle(items, row);
  r.drawKey = DrawKeyFor(int(AnalysisKind::ArrowTarget));
  ArrowTargetRequest request;
  if (!ArrowTargetRequestFromItem(items, row, request)) return r;
  chart.setRequest(std::move(request));
  chart.Colours = QList<QColor>{SeriesColour(0)};
  const bool drawn = chart.Draw(page, r.drawKey, r.title);
  return Finish(r, drawn, chart.failureText());
}

BuildResult BuildArrowTargetMerged(const AnalysisItems &items, TArrowTarget &chart, TChartPage *page) {
  BuildResult r;
  r.title = items.caption;
  r.drawKey = DrawKeyFor(int(AnalysisKind::ArrowTarget));
  ArrowTargetRequest request;
  if (!ArrowTargetRequestFromItems(items, request)) return r;
  QList<QColor> colours;
  for (int i = 0; i < request.itemCount(); ++i) colours << SeriesColour(i);
  chart.setRequest(std::move(request));
  chart.Colours = colours;
  const bool drawn = chart.Draw(page, r.drawKey, r.title);
  return Finish(r, drawn, chart.failureText());
}

BuildResult TPareto::buildItem(const AnalysisItems &items, int row, TChartPage *page) {
  return BuildParetoItem(items, row, *this, page);
}

BuildResult TCorrelation::buildItem(const AnalysisItems &items, int row, TChartPage *page) {
  return BuildCorrelationItem(items, row, *this, page);
}

BuildResult TChartN::buildItem(const AnalysisItems &items, int row, TChartPage *page) {
  return BuildValueGraphItem(items, row, *this, page);
}

BuildResult TChartG::buildItem(const AnalysisItems &items, int row, TChartPage *page) {
  return BuildTextGraphItem(items, row, *this, page);
}

BuildResult TArrowTarget::buildItem(const AnalysisItems &items, int row, TChartPage *page) {
  return BuildArrowTargetItem(items, row, *this, page);
}

BuildResult TArrowTarget::buildMerged(const AnalysisItems &items, TChartPage *page) {
  return BuildArrowTargetMerged(items, *this, page);
}
