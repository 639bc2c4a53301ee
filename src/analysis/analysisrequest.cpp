#include "analysis/analysisrequest.h"

#include "analysis/analysiskind.h"
#include "analysis/builders.h"
#include "analysis/tchartv.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "workbook/columnreaders.h"

namespace {
// The stage labels of the items' stage column, by row as the readings are read (the column that
// is the item itself has none).
void ReadStagesOfItem(const AnalysisItems &items, int dataCol, AnalysisRequest &request) {
  const Sheet *sheet = items.dataSheet();
  if (!sheet || items.stageColumn < 0 || items.stageColumn == dataCol) return;
  const QStringList labels = ReadColumnTextsByRow(*sheet, items.stageColumn);
  request.stages.assign(labels.begin(), labels.end());
}
}  // namespace

bool ReadTimesOfItem(const AnalysisItems &items, int dataCol, AnalysisRequest &request) {
  const Sheet *sheet = items.dataSheet();
  if (!sheet || items.timeColumn < 0 || items.timeColumn == dataCol) return true;
  int bad = -1;
  if (ReadColumnTimesByRow(*sheet, items.timeColumn, request.times, &bad)) return true;
  ShowInfo(LangText("TimeColumnNotATime")
               .replace(QStringLiteral("%1"), sheet->text(items.timeColumn, 0).trimmed())
               .replace(QStringLiteral("%2"), QString::number(bad + 1)));
  return false;
}

bool VariablesRequestFromItem(const AnalysisItems &items, int row, AnalysisRequest &request) {
  request = items.options;
  request.kind = items.kind;
  request.title = items.caption + QStringLiteral(" - ") + items.text(row, 1);
  const Sheet *sheet = items.dataSheet();
  const int col = items.cell(row, 1).sheetCol;
  if (!sheet || col < 0 || !items.hasRow(row)) return false;
  // By row: a blank cell is a missing reading in its own subgroup, not a shift of the rest.
  if (!ReadColumnNumbersByRow(*sheet, col, QStringLiteral("-0+"), request.values)) return false;
  const int n = TextToIntOrMissing(items.text(row, 2).trimmed());
  request.subgroupSize = IsValidInteger(n) ? n : 0;
  const ItemSpec spec = ReadSpecOfItem(items, row);
  request.usl = spec.usl;
  request.lsl = spec.lsl;
  request.target = spec.target;
  request.rules = spec.ruleText;
  request.sigmaMethod = SigmaMethodFor(items, request.subgroupSize);
  if (items.subgroupIdCol >= 0 && items.subgroupIdCol != col) {
    request.subgroupIds = ReadColumnTextsByRow(*sheet, items.subgroupIdCol);
    // A column without any ID leaves nothing to pair: every row is a row without ID.
    if (request.subgroupIds.isEmpty() && !request.values.empty()) request.subgroupIds << QString();
    AlignSubgroupIds(request.subgroupIds, request.values);
  }
  // Z-MR: the part numbers and the parts' targets by row, beside the readings.
  if (items.partColumn >= 0 && items.partColumn != col)
    request.parts = ReadColumnTextsByRow(*sheet, items.partColumn);
  if (items.targetColumn >= 0 && items.targetColumn != col &&
      !ReadColumnNumbersByRow(*sheet, items.targetColumn, QStringLiteral("-0+"), request.partTargets))
    return false;
  ReadStagesOfItem(items, col, request);
  return ReadTimesOfItem(items, col, request);
}

bool AttributeRequestFromItem(const AnalysisItems &items, int row, AnalysisRequest &request) {
  request = AnalysisRequest();
  request.kind = items.kind;
  request.title = QStringLiteral("%1 - %2").arg(items.caption, items.text(row, 1));
  request.locked = items.options.locked;
  // The number options of the kind (the capability kinds' confidence level and opportunities).
  for (const AnalysisOption &o : AnalysisOptions())
    if (o.usedBy(items.kind)) o.set(request, o.get(items.options));
  const Sheet *sheet = items.dataSheet();
  const int countCol = items.cell(row, 1).sheetCol;
  if (!sheet || countCol < 0 || !items.hasRow(row) || DrawKeyFor(items.kind).isEmpty()) return false;
  // By row: a blank count or quantity leaves its sample out, the others keep their pairing.
  if (!ReadColumnIntegersByRow(*sheet, countCol, QStringLiteral("0+"), request.counts)) return false;
  if (KindFactsOf(items.kind).referenceColumns == 2) {
    const int qtyCol = items.cell(row, 2).sheetCol;
    if (qtyCol < 0 || !ReadColumnIntegersByRow(*sheet, qtyCol, QStringLiteral("0+"), request.quantities))
      return false;
  } else {
    const int typed = TextToIntOrMissing(items.text(row, 2).trimmed());
    if (IsValidInteger(typed)) request.sampleSize = typed;
  }
  request.rules = items.text(row, 3).trimmed();
  ReadStagesOfItem(items, countCol, request);
  return ReadTimesOfItem(items, countCol, request);
}

void ApplyRequest(TChartV &chart, AnalysisRequest request) {
  request.sigmaMethod = EffectiveSigmaMethod(request.sigmaMethod, request.subgroupSize);
  chart.IsCpkChart = IsKind(request.kind, AnalysisKind::CpkChart);
  chart.setRequest(std::move(request));
}
