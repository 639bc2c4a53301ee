#include "compute/linechart.h"

#include <algorithm>
#include <cmath>

#include "compute/analysisrequest.h"
#include "stats/ewmacusum.h"

namespace {
QString R(double v) { return QString::number(v, 'g', 7); }
QString N(double v) { return v < 0 ? QStringLiteral("(%1)").arg(R(v)) : R(v); }

// Moving average of the last w subgroup means; its limits narrow until w means are averaged.
AnalysisFailure ComputeMa(const AnalysisRequest &q, const std::vector<double> &points, double centre,
                          double sigma, LineChartPoints &out) {
  if (q.span < 1 || q.span > 1000) return AnalysisFailure::OptionRange;
  MovingAverageResult ma = ComputeMovingAverage(points, centre, sigma, q.span);
  out.value = std::move(ma.average);
  out.upper = std::move(ma.upper);
  out.lower = std::move(ma.lower);
  out.signal = std::move(ma.signal);
  out.settings = {{"span", double(q.span)}};
  return AnalysisFailure::None;
}

// M = the mean of the last m means (named when ten or fewer), UCL/LCL = mu0 +/- 3 sigma / sqrt(m). m
// is read back from the point's limits, so a point costs the same whatever the span.
QStringList ExplainMa(const LineChartPoints &line, const std::vector<double> &points, std::size_t i,
                      double centre, double sigma) {
  const double half = line.upper[i] - centre;
  if (!IsValidValue(line.value[i]) || !(half > 0)) return {};
  const int m = std::max(1, int(std::lround(9 * sigma * sigma / (half * half))));
  QString sum;
  if (m <= 10) {
    QStringList terms;
    for (std::size_t j = i + 1; j-- > 0 && terms.size() < m;)
      if (IsValidValue(points[j])) terms.prepend(N(points[j]));
    sum = QStringLiteral("(%1) / %2").arg(terms.join(QStringLiteral(" + "))).arg(m);
  } else {
    sum = QStringLiteral("%1 / %2").arg(R(line.value[i] * m)).arg(m);
  }
  const QString limit =
      QStringLiteral("%1 = \u03bc\u2080 %2 3\u03c3\u0305 / \u221am = %3 %2 3 \u00d7 %4 / \u221a%5");
  return {
      QStringLiteral("M\u1d62 = (x\u0305\u1d62\u208b\u2098\u208a\u2081 + \u2026 + x\u0305\u1d62) / m = %1")
          .arg(sum),
      limit.arg(QStringLiteral("UCL"), QStringLiteral("+"), N(centre), R(sigma)).arg(m),
      limit.arg(QStringLiteral("LCL"), QStringLiteral("\u2212"), N(centre), R(sigma)).arg(m)};
}

// One row per kind drawn as a line with limits.
const LineChartKind kLineKinds[] = {
    {AnalysisKind::MA, "MA", "ma", "MaAxis", "MaSettings", "MaRulesNote", ComputeMa, ExplainMa},
};
}  // namespace

const LineChartKind *LineChartKindOf(int kind) {
  for (const LineChartKind &row : kLineKinds)
    if (row.compute && int(row.kind) == kind) return &row;
  return nullptr;
}
