#include "compute/linechart.h"

#include "compute/analysisrequest.h"

namespace {
// One row per kind drawn as a line with limits.
const LineChartKind kLineKinds[] = {
    {AnalysisKind(-1), "", "", "", "", "", nullptr, nullptr},
};
}  // namespace

const LineChartKind *LineChartKindOf(int kind) {
  for (const LineChartKind &row : kLineKinds)
    if (row.compute && int(row.kind) == kind) return &row;
  return nullptr;
}
