/*
 * Turns a column of per-row stage labels into stages over chart positions. Blank cells are filled
 * downward from the last label, and the label column's length is checked against the data's.
 * Consecutive positions with the same resolved label then become one span. CutStages groups
 * rowsPerPoint rows into each position and rejects a subgroup whose rows disagree; CutStagesOfRows
 * maps kept rows to positions one to one. A failure is recorded in the StageCut's problem, with
 * its row or the two lengths, which StageProblemText turns into the user's message.
 */
#include "compute/stages.h"

#include <QJsonObject>
#include <algorithm>

#include "app/language.h"

// count is clamped to the labels held, and labels are trimmed, so whitespace-only cells count as
// blank. For labels A, "", B, "" the rows are A, A, B, B. For "", A the first row has no stage
// above it, so blankRow becomes 1 and the result is empty.
std::vector<QString> ResolveStageRows(const std::vector<QString> &labels, std::size_t count, int &blankRow) {
  blankRow = -1;
  count = std::min(count, labels.size());
  std::vector<QString> rows;
  rows.reserve(count);
  QString current;
  for (std::size_t i = 0; i < count; ++i) {
    const QString label = labels[i].trimmed();
    if (!label.isEmpty())
      current = label;
    else if (current.isEmpty()) {
      blankRow = int(i) + 1;
      return {};
    }
    rows.push_back(current);
  }
  return rows;
}

namespace {
// Fills rows with one resolved label per data row. For 10 data rows and labels A, "", B followed
// by blanks, used is 3: rows become A, A, B and are then padded with B up to 10. A label on row 11
// would give LengthDiffers with stageRows 11.
bool CheckLength(const std::vector<QString> &labels, int dataRows, StageCut &cut,
                 std::vector<QString> &rows) {
  // A column that ends before the data ends in blanks, which continue the last stage (a label is
  // typed once at the start of its stage); a label past the data's last row means the two columns
  // do not belong together.
  std::size_t used = labels.size();
  while (used > 0 && labels[used - 1].trimmed().isEmpty()) --used;
  cut.stageRows = int(used);
  cut.dataRows = dataRows;
  if (int(used) > dataRows) {
    cut.problem = StageProblem::LengthDiffers;
    return false;
  }
  int blank = -1;
  rows = ResolveStageRows(labels, used, blank);
  // An all-blank column leaves rows empty with no blank reported, so with data present it is
  // reported as a blank first row. This check also keeps rows.back() below from running on an
  // empty vector.
  if (blank > 0 || (rows.empty() && dataRows > 0)) {
    cut.problem = StageProblem::FirstBlank;
    cut.row = blank > 0 ? blank : 1;
    return false;
  }
  while (int(rows.size()) < dataRows) rows.push_back(rows.back());
  return true;
}
// A new span starts only when the name differs from the last span's, so A, A, B, A gives three
// spans: A, B, A. stageOf records the span index of each position in call order, so positions must
// be added in increasing order.
void AddPoint(StageCut &cut, const QString &name, int position) {
  if (cut.spans.empty() || cut.spans.back().name != name) cut.spans.push_back({name, position, position});
  cut.spans.back().last = position;
  cut.stageOf.push_back(int(cut.spans.size()) - 1);
}
}  // namespace

StageCut CutStages(const std::vector<QString> &labels, int dataRows, std::size_t points, int rowsPerPoint) {
  StageCut cut;
  std::vector<QString> rows;
  if (!CheckLength(labels, dataRows, cut, rows)) return cut;
  // A rowsPerPoint below 1 is treated as 1.
  const std::size_t n = std::size_t(std::max(1, rowsPerPoint));
  // Blank rows after the data's last reading still belong to the stage above them.
  while (!rows.empty() && rows.size() < points * n) rows.push_back(rows.back());
  cut.stageOf.reserve(points);
  for (std::size_t p = 0; p < points; ++p) {
    const std::size_t first = p * n;
    if (first + n > rows.size()) break;  // cannot happen once the lengths agree
    // Every row of a subgroup must share its first row's stage. For n 5 and a change on 0-based
    // row 7 inside point 1 (rows 5 to 9), row is reported as 8. The spans built so far are
    // discarded, so no partial cut is returned.
    for (std::size_t j = first + 1; j < first + n; ++j)
      if (rows[j] != rows[first]) {
        cut.problem = StageProblem::SplitsSubgroup;
        cut.row = int(j) + 1;
        cut.spans.clear();
        cut.stageOf.clear();
        return cut;
      }
    AddPoint(cut, rows[first], int(p));
  }
  return cut;
}

StageCut CutStagesOfRows(const std::vector<QString> &labels, int dataRows,
                         const std::vector<std::size_t> &kept) {
  StageCut cut;
  std::vector<QString> rows;
  if (!CheckLength(labels, dataRows, cut, rows)) return cut;
  cut.stageOf.reserve(kept.size());
  // A kept row at or past rows.size() adds no entry, so stageOf can be shorter than kept; p still
  // counts every kept row.
  for (std::size_t p = 0; p < kept.size(); ++p)
    if (kept[p] < rows.size()) AddPoint(cut, rows[kept[p]], int(p));
  return cut;
}

QString StageProblemText(const StageCut &cut) {
  // The numbers are shown as stored: stageRows and dataRows as counted, and row already 1-based.
  switch (cut.problem) {
    case StageProblem::None:
      return QString();
    case StageProblem::LengthDiffers:
      return LangText("StageLengthDiffers").arg(cut.stageRows).arg(cut.dataRows);
    case StageProblem::FirstBlank:
      return LangText("StageFirstBlank").arg(cut.row);
    case StageProblem::SplitsSubgroup:
      return LangText("StageSplitsSubgroup").arg(cut.row);
  }
  return QString();
}

QString StageTooSmallText(const StageSpan &span) {
  // Span positions are 0-based, so a stage over positions 0 to 3 shows as subgroups 1-4.
  return LangText("StageTooFewSubgroups").arg(span.name).arg(span.first + 1).arg(span.last + 1);
}

QJsonObject StageSpanJson(const StageSpan &span) {
  return {{"name", span.name}, {"first", span.first + 1}, {"last", span.last + 1}};
}

QJsonArray StageIndexJson(const StageCut &cut) {
  QJsonArray a;
  for (int s : cut.stageOf) a.append(s);
  return a;
}
