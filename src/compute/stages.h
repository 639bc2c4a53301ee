#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

// A chart cut into stages (phases): consecutive points whose rows carry the same stage label form
// one stage; a label that comes back later starts a new stage of the same name. Each stage gets its
// own centre line, limits and rule checks.
struct StageSpan {
  QString name;
  int first = 0, last = 0;  // 0-based positions (subgroups or samples), inclusive
};

enum class StageProblem {
  None,
  LengthDiffers,   // the stage column has labels below the data's last row
  FirstBlank,      // the first row has no stage: there is no stage above it to continue
  SplitsSubgroup,  // the rows of one subgroup carry different stages
};

struct StageCut {
  std::vector<StageSpan> spans;
  std::vector<int> stageOf;  // per position: index into spans
  StageProblem problem = StageProblem::None;
  int row = -1;                     // 1-based row the problem was found on
  int stageRows = 0, dataRows = 0;  // the two lengths compared (trailing blanks dropped)
  bool ok() const { return problem == StageProblem::None; }
  // The stage of index i; null for none.
  const StageSpan *span(int i) const {
    return i >= 0 && i < int(spans.size()) ? &spans[std::size_t(i)] : nullptr;
  }
};

// Resolves the stage of the first `count` rows: a blank cell continues the stage above it (a label
// is often typed once, at the start of its stage). Empty when a blank has no stage above it;
// `blankRow` (1-based) then says where.
std::vector<QString> ResolveStageRows(const std::vector<QString> &labels, std::size_t count, int &blankRow);

// Cuts `points` positions of `rowsPerPoint` rows each into stages from per-row labels. `dataRows`
// is the number of rows the data column holds (trailing blanks dropped); the stage column may end
// earlier (its last stage then runs on to the end) but holds no label beyond it.
StageCut CutStages(const std::vector<QString> &labels, int dataRows, std::size_t points, int rowsPerPoint);

// The same for rows that are points one to one, after rows were left out: `kept` lists the
// 0-based rows kept, in order.
StageCut CutStagesOfRows(const std::vector<QString> &labels, int dataRows,
                         const std::vector<std::size_t> &kept);

// The user's text of a stage problem, naming the row or the two lengths.
QString StageProblemText(const StageCut &cut);
// "A stage needs at least two subgroups for its limits: stage <name> (subgroups a-b) has fewer."
QString StageTooSmallText(const StageSpan &span);

// {"name", "first", "last"} (1-based subgroup numbers) per stage; callers add their limits.
QJsonObject StageSpanJson(const StageSpan &span);
// Per position the 0-based index of its stage.
QJsonArray StageIndexJson(const StageCut &cut);
