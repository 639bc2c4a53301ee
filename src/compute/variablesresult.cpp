#include "compute/variablesresult.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/language.h"
#include "app/numbertext.h"
#include "app/vectorstate.h"
#include "compute/familycharts.h"
#include "compute/probabilityresult.h"
#include "compute/variablesexplain.h"
#include "stats/processsigma.h"
#include "stats/rulecheck.h"
#include "stats/rulecode.h"
#include "stats/ruleresulttext.h"

namespace {
constexpr double TwoPi = 6.2831852;
const QString Crlf = QStringLiteral("\r\n");

// Nine control points of a normal density around `mean`, k = -4 ... 4 sigma.
QVector<QPointF> NormalControlPoints(double mean, double sigma) {
  QVector<QPointF> pts;
  if (!IsValidValue(sigma) || !(sigma > 0)) return pts;
  for (int k = -4; k <= 4; ++k) {
    const double x = mean + k * sigma;
    const double z = x - mean;
    pts << QPointF(x, 1 / (sigma * std::sqrt(TwoPi) * std::exp(z * z / (2 * sigma * sigma))));
  }
  return pts;
}

bool ComputeUnequalStatistics(const AnalysisRequest &q, VariablesResult &r);

// `movable`: the request's readings when the caller gives them up (taken instead of copied).
bool ComputeStatistics(const AnalysisRequest &q, VariablesResult &r, std::vector<double> *movable) {
  if (q.unequalSubgroups()) return ComputeUnequalStatistics(q, r);
  const int n = q.subgroupSize;
  if (n < 1) {
    r.failure = AnalysisFailure::SubgroupSize;
    return false;
  }
  if (n == 1 && IsSubgroupChart(int(r.facts->kind))) {
    r.failure = AnalysisFailure::SubgroupSizeOne;
    return false;
  }
  const AnalysisFailure tooLittle =
      n == 1 ? AnalysisFailure::TooFewIndividuals : AnalysisFailure::TooFewSubgroups;
  const std::size_t k = q.values.size() / std::size_t(n);
  if (movable) {
    r.values = std::move(*movable);
    r.values.resize(k * std::size_t(n));
  } else {
    r.values.assign(q.values.begin(), q.values.begin() + k * std::size_t(n));
  }
  r.complete = KeepCompleteSubgroups(r.values, n, false);
  const std::size_t kept = r.complete.kept();
  if (kept == 0 || (n == 1 && kept < 2)) {
    r.failure = tooLittle;
    return false;
  }
  // A short run's z-values have no decimals of their own: its patterns are fixed later.
  const int places = r.is(AnalysisKind::ZMR) ? 3 : DecimalPlaces(r.values);
  r.valueFormat = DecimalPattern(places);
  // One pattern for every limit label and bin of the chart: one decimal finer than the data.
  r.limitFormat = DecimalPattern(std::min(9, places + 1));
  // Nothing left out: the statistics hand their arrays to the positions, and a subgroup's largest
  // and smallest readings are found in the readings when asked for.
  const bool handOver = kept == k && q.stages.empty();
  r.stats = ComputeVariablesStatistics(r.keptValues(), n, q.lsl, q.usl, q.sigmaMethod, !handOver);
  if (!r.stats.ok) {
    r.failure = r.stats.count < 2 ? tooLittle : AnalysisFailure::AllValuesEqual;
    return false;
  }
  if (handOver) {
    // Nothing left out: the positions are the complete subgroups, and the statistics hand their
    // arrays over instead of having them copied.
    r.leftOut.assign(k, false);
    r.max.clear();
    r.min.clear();
    const std::pair<std::vector<double> *, std::vector<double> *> handed[] = {
        {&r.mean, &r.stats.means}, {&r.range, &r.stats.ranges}, {&r.sd, &r.stats.stdDevs}};
    for (const auto &[to, from] : handed) {
      *to = std::move(*from);
      from->clear();
    }
    return true;
  }
  // Spread the statistics of the complete subgroups back over all positions.
  r.leftOut.assign(k, true);
  for (auto *v : {&r.max, &r.min, &r.mean, &r.range, &r.sd}) v->assign(k, MissingValue);
  for (std::size_t j = 0; j < kept; ++j) {
    const std::size_t pos = r.complete.positions[j];
    r.leftOut[pos] = false;
    r.max[pos] = r.stats.maxima[j];
    r.min[pos] = r.stats.minima[j];
    r.mean[pos] = r.stats.means[j];
    r.range[pos] = r.stats.ranges[j];
    r.sd[pos] = r.stats.stdDevs[j];
  }
  return true;
}

// Subgroups of differing sizes: from the ID column (consecutive rows with one ID) or from blocks of
// n rows whose blanks are dropped. A subgroup left with fewer than two readings has no range or
// standard deviation: it is left out like an incomplete subgroup, keeping its position.
bool ComputeUnequalStatistics(const AnalysisRequest &q, VariablesResult &r) {
  const bool allowed = r.is(AnalysisKind::XR) || r.is(AnalysisKind::XS) || r.is(AnalysisKind::X) ||
                       r.is(AnalysisKind::R) || r.is(AnalysisKind::S) || r.is(AnalysisKind::CpkChart);
  if (!allowed || q.locked.active() || q.capMethod != int(CapabilityMethod::Normal)) {
    r.failure = AnalysisFailure::UnequalNotSupported;
    return false;
  }
  const std::size_t rows = q.values.size();
  std::vector<std::size_t> bounds;  // first row of each subgroup, then the end
  if (!q.subgroupIds.isEmpty()) {
    if (std::size_t(q.subgroupIds.size()) != rows) {
      r.failure = AnalysisFailure::SubgroupIdLength;
      return false;
    }
    QString previous;
    for (std::size_t i = 0; i < rows; ++i) {
      const QString id = q.subgroupIds[int(i)].trimmed();
      if (id.isEmpty()) {
        r.failure = AnalysisFailure::SubgroupIdBlank;
        r.failureRow = int(i) + 1;
        return false;
      }
      if (i == 0 || id != previous) bounds.push_back(i);
      previous = id;
    }
    bounds.push_back(rows);
  } else {
    const int n = q.subgroupSize;
    if (n < 1) {
      r.failure = AnalysisFailure::SubgroupSize;
      return false;
    }
    const std::size_t k = rows / std::size_t(n);
    for (std::size_t i = 0; i <= k; ++i) bounds.push_back(i * std::size_t(n));
  }
  const std::size_t k = bounds.empty() ? 0 : bounds.size() - 1;
  r.complete = CompleteSubgroups();
  r.complete.formed = k;
  r.starts.reserve(k + 1);
  r.sizes.reserve(k);
  std::vector<int> keptSizes;
  for (std::size_t g = 0; g < k; ++g) {
    r.starts.push_back(r.values.size());
    for (std::size_t row = bounds[g]; row < bounds[g + 1]; ++row) {
      const double v = q.values[row];
      if (std::isfinite(v) && IsValidValue(v)) r.values.push_back(v);
    }
    const int size = int(r.values.size() - r.starts.back());
    r.sizes.push_back(size);
    if (size < 2) continue;
    r.complete.positions.push_back(g);
    r.complete.values.insert(r.complete.values.end(), r.values.begin() + long(r.starts.back()),
                             r.values.end());
    keptSizes.push_back(size);
  }
  r.starts.push_back(r.values.size());
  r.subgroupSize = r.complete.subgroupSize = NominalSize(keptSizes.empty() ? r.sizes : keptSizes);
  if (keptSizes.empty()) {
    r.failure = AnalysisFailure::TooFewSubgroups;
    return false;
  }
  const int places = DecimalPlaces(r.values);
  r.valueFormat = DecimalPattern(places);
  r.limitFormat = DecimalPattern(std::min(9, places + 1));
  r.stats = ComputeVariablesStatisticsUnequal(r.complete.values, keptSizes, q.lsl, q.usl, q.sigmaMethod);
  if (!r.stats.ok) {
    r.failure = AnalysisFailure::AllValuesEqual;
    return false;
  }
  r.leftOut.assign(k, true);
  for (auto *v : {&r.max, &r.min, &r.mean, &r.range, &r.sd}) v->assign(k, MissingValue);
  r.steps.resize(k);
  const StepLimits &steps = r.stats.stepsFor(r.key);
  for (std::size_t j = 0; j < keptSizes.size(); ++j) {
    const std::size_t pos = r.complete.positions[j];
    r.leftOut[pos] = false;
    r.max[pos] = r.stats.maxima[j];
    r.min[pos] = r.stats.minima[j];
    r.mean[pos] = r.stats.means[j];
    r.range[pos] = r.stats.ranges[j];
    r.sd[pos] = r.stats.stdDevs[j];
    r.steps.upper1[pos] = steps.upper1[j];
    r.steps.lower1[pos] = steps.lower1[j];
    r.steps.upper2[pos] = steps.upper2[j];
    r.steps.centre2[pos] = steps.centre2[j];
    r.steps.lower2[pos] = steps.lower2[j];
  }
  return true;
}

// A point on the standard scale of its own limits: the centre 0, each limit 3 away.
double Standardised(double v, double lower, double centre, double upper) {
  const double half = v >= centre ? upper - centre : centre - lower;
  return half > 0 ? 3 * (v - centre) / half : 0.0;
}

// Replaces the limit set the key draws by the locked one; false with the failure when the lock
// does not fit the data.
bool ApplyLockedLimits(const AnalysisRequest &q, VariablesResult &r) {
  if (!q.locked.active()) return true;
  const QString setKey = LimitSetKey(r.key);
  ControlLimitSet &set = setKey == QLatin1String("XS")    ? r.stats.xs
                         : setKey == QLatin1String("IMR") ? r.stats.imr
                                                          : r.stats.xr;
  ControlLimitSet locked;
  switch (ComputeLockedLimits(q.locked, setKey, q.subgroupSize, r.keptValues(), r.complete.positions,
                              r.complete.formed, set, locked)) {
    case LockedLimitsError::None:
      set = locked;
      r.locked = q.locked;
      return true;
    case LockedLimitsError::RangeOutside:
      r.failure = AnalysisFailure::LockRangeOutside;
      break;
    case LockedLimitsError::TooFewSubgroups:
      r.failure = AnalysisFailure::LockTooFewSubgroups;
      break;
    case LockedLimitsError::SigmaNotPositive:
      r.failure = AnalysisFailure::LockSigmaNotPositive;
      break;
    case LockedLimitsError::LimitsOutOfOrder:
      r.failure = AnalysisFailure::LockLimitsOutOfOrder;
      break;
  }
  return false;
}

// Cuts the subgroups into stages and forms each stage's statistics; false with the failure when
// the stage column does not fit the data or a stage is too small for limits of its own.
// The rows of the request that hold data: trailing missing readings do not count.
int DataRows(const AnalysisRequest &q) {
  int dataRows = int(q.values.size());
  while (dataRows > 0 && q.values[std::size_t(dataRows) - 1] == MissingValue) --dataRows;
  return dataRows;
}

// Each subgroup's time: its first row's that has one (rows of a subgroup, or one row per subgroup
// in the layout where a row is a subgroup).
void SubgroupTimes(const AnalysisRequest &q, VariablesResult &r) {
  if (q.times.empty()) return;
  const std::size_t k = r.complete.formed,
                    n = q.stagePerSubgroup ? 1 : std::size_t(std::max(1, q.subgroupSize));
  r.times.assign(k, MissingTime);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t row = i * n; row < (i + 1) * n && row < q.times.size(); ++row)
      if (q.times[row] != MissingTime) {
        r.times[i] = q.times[row];
        break;
      }
  r.timeStyle = LabelStyleOf(r.times);
}

bool ComputeStages(const AnalysisRequest &q, int dataRows, VariablesResult &r) {
  if (q.locked.active()) {
    r.failure = AnalysisFailure::StageWithLocked;
    return false;
  }
  if (r.isTimeWeighted()) {
    r.failure = AnalysisFailure::StageKindNotStaged;
    return false;
  }
  if (r.unequal()) {
    r.failure = AnalysisFailure::StageWithUnequal;
    return false;
  }
  const int n = q.subgroupSize;
  // A row that is a subgroup carries one label: the rows counted are subgroups.
  if (q.stagePerSubgroup) dataRows = (dataRows + n - 1) / std::max(1, n);
  r.stageCut = CutStages(q.stages, dataRows, r.complete.formed, q.stagePerSubgroup ? 1 : n);
  if (!r.stageCut.ok()) {
    r.failure = AnalysisFailure::StageColumn;
    return false;
  }
  const std::size_t kept = r.complete.kept();
  const std::size_t un = std::size_t(n);
  std::size_t j = 0;
  for (const StageSpan &span : r.stageCut.spans) {
    const std::size_t first = j;
    while (j < kept && r.complete.positions[j] <= std::size_t(span.last)) ++j;
    const std::size_t count = j - first;
    if (count < 2) {
      r.failure = AnalysisFailure::StageTooFewSubgroups;
      r.failedStage = int(&span - r.stageCut.spans.data());
      return false;
    }
    VariablesStatistics st = ComputeVariablesStatistics(
        SeriesView(r.keptValues().data() + first * un, count * un), n, q.lsl, q.usl, q.sigmaMethod);
    if (!st.ok) {
      r.failure = AnalysisFailure::AllValuesEqual;
      r.failedStage = int(&span - r.stageCut.spans.data());
      return false;
    }
    // Moving ranges restart with the stage: its first individual has none.
    for (std::size_t t = 0; t < count; ++t) r.range[r.complete.positions[first + t]] = st.ranges[t];
    r.stageFirstKept.push_back(first);
    r.stageStats.push_back(std::move(st));
  }
  return true;
}

void CheckRules(const AnalysisRequest &q, VariablesResult &r) {
  const std::size_t kept = r.complete.kept();
  ClearVectorUpperState();
  r.rules = PointRules(qsizetype(r.complete.formed));
  const std::vector<RuleCode> rules = VariablesRuleList(r, q.rules);
  if (rules.empty()) return;
  if (r.unequal()) {
    // Limits that change with n are judged on each point's own scale.
    const bool sd = r.is(AnalysisKind::XS) || r.is(AnalysisKind::S);
    r.z1.resize(kept);
    r.z2.resize(kept);
    for (std::size_t j = 0; j < kept; ++j) {
      const std::size_t pos = r.complete.positions[j];
      const StepLimits &l = r.steps;
      r.z1[j] = Standardised(r.mean[pos], l.lower1[pos], r.stats.grandMean, l.upper1[pos]);
      r.z2[j] = Standardised(sd ? r.sd[pos] : r.range[pos], l.lower2[pos], l.centre2[pos], l.upper2[pos]);
    }
  }
  VariablesRuleChecker checker(r.key, rules);
  if (r.unequal() || r.staged()) {
    for (std::size_t j = 0; j < kept; ++j)
      r.rules.set(qsizetype(r.complete.positions[j]), VariablesRuleResult(r, j, rules, &checker));
    return;
  }
  // One limit set and one series for every subgroup, as VariablesRuleResult finds them, looked
  // up once for the whole series.
  const ControlLimitSet &set = r.stats.limitsFor(r.key);
  const bool single = r.is(AnalysisKind::R) || r.is(AnalysisKind::S);
  const SeriesView means = r.keptMeans(), ranges = r.keptRanges(), sds = r.keptSds();
  const SeriesView spread = r.is(AnalysisKind::S) ? sds : ranges, values = r.keptValues();
  const std::size_t n = std::size_t(r.subgroupSize);
  for (std::size_t j = 0; j < kept; ++j) {
    const SeriesView group(values.data() + j * n, n);
    QString text = single ? checker.check(group, ChartLimits(), set.chart2, r.lsl, r.usl, SeriesView(),
                                          SeriesView(), spread.prefix(j + 1))
                          : checker.check(group, set.chart2, set.chart1, r.lsl, r.usl, sds.prefix(j + 1),
                                          ranges.prefix(j + 1), means.prefix(j + 1));
    if (!text.isEmpty()) r.rules.set(qsizetype(r.complete.positions[j]), text);
  }
}

// EWMA or CUSUM on the subgroup means; the rule texts take the form of the other charts:
// "EWMA,#1,UCL!1" above, "EWMA,#1,LCL!-1" below, "CUSUM,#1,H!1" / "CUSUM,#1,H!-1" for the upper
// and lower sums.
bool ComputeTimeWeighted(const AnalysisRequest &q, VariablesResult &r) {
  const bool ewma = r.is(AnalysisKind::EWMA);
  const LineChartKind *line = r.lineKind();
  r.ewmaSettings = q.ewma;
  r.cusumSettings = q.cusum;
  const QString problem = line   ? QString()
                          : ewma ? EwmaSettingsProblem(q.ewma)
                                 : CusumSettingsProblem(q.cusum);
  if (!problem.isEmpty()) {
    r.failure = problem == QLatin1String("EwmaLambdaRange")  ? AnalysisFailure::EwmaLambdaRange
                : problem == QLatin1String("EwmaWidthRange") ? AnalysisFailure::EwmaWidthRange
                : problem == QLatin1String("CusumKRange")    ? AnalysisFailure::CusumKRange
                                                             : AnalysisFailure::CusumHRange;
    return false;
  }
  r.twCentre = IsValidValue(q.target) ? q.target : r.stats.grandMean;
  const double sigma =
      IsValidValue(q.processSigma) && q.processSigma > 0 ? q.processSigma : r.stats.sigmaWithin;
  r.twSigma = IsValidValue(sigma) && sigma > 0 ? sigma / std::sqrt(double(q.subgroupSize)) : MissingValue;
  if (!IsValidValue(r.twSigma)) {
    r.failure = AnalysisFailure::AllValuesEqual;
    return false;
  }
  const std::vector<int> *signal = nullptr;
  if (line) {
    r.failure = line->compute(q, r.mean, r.twCentre, r.twSigma, r.line);
    if (!r.ok()) return false;
    if (IsValidValue(r.line.centre)) r.twCentre = r.line.centre;
    signal = &r.line.signal;
  } else if (ewma) {
    r.ewma = ComputeEwma(r.mean, r.twCentre, r.twSigma, q.ewma);
    signal = &r.ewma.signal;
  } else {
    r.cusum = ComputeCusum(r.mean, r.twCentre, r.twSigma, q.cusum);
    signal = &r.cusum.signal;
  }
  r.rules = PointRules();
  r.rules.reserve(qsizetype(r.complete.formed));
  for (std::size_t i = 0; i < r.complete.formed; ++i) {
    const int s = (*signal)[i];
    if (s == 0)
      r.rules.append(QString());
    else if (line)
      r.rules.append(QString::fromLatin1(line->name) +
                     (s > 0 ? QStringLiteral(",#1,UCL!1") : QStringLiteral(",#1,LCL!-1")));
    else if (ewma)
      r.rules.append(s > 0 ? QStringLiteral("EWMA,#1,UCL!1") : QStringLiteral("EWMA,#1,LCL!-1"));
    else
      r.rules.append(s > 0 ? QStringLiteral("CUSUM,#1,H!1") : QStringLiteral("CUSUM,#1,H!-1"));
  }
  return true;
}

void ComputeHistogram(const AnalysisRequest &q, const CpkLevels &levels, VariablesResult &r) {
  const VariablesStatistics &s = r.stats;
  r.hist = ComputeHistogramClasses(r.keptValues(), s.mean, s.sigmaOverall, q.lsl, q.target, q.usl);
  r.overallCtl = NormalControlPoints(s.mean, s.sigmaOverall);
  r.withinCtl = NormalControlPoints(s.mean, s.sigmaWithin);
  double peak = 0;
  for (const QVector<QPointF> *c : {&r.overallCtl, &r.withinCtl})
    if (!c->isEmpty()) peak = std::max(peak, (*c)[4].y());
  const int tallest = r.hist.tallest();
  r.curveScale = peak > 0 && tallest > 0 ? tallest / peak : MissingValue;
  for (QVector<QPointF> *c : {&r.overallCtl, &r.withinCtl})
    for (QPointF &p : *c) p.setY(IsValidValue(r.curveScale) ? p.y() * r.curveScale : 0);

  // Verdict from the grading level of Ppk (a missing Ppk is the lowest level).
  r.grade = levels.GradeLevel(s.overall.cpk);
  // Built-in levels are looked up when shown, so the verdict follows the language in use.
  r.builtInGrade = levels.isBuiltIn() && r.grade < BuiltInCpkActionKeys().size();
  r.gradeAction = r.builtInGrade ? QString() : levels.actions().value(r.grade);
  r.gradeConclusion = r.builtInGrade ? QString() : levels.conclusions().value(r.grade);
}
}  // namespace

std::vector<RuleCode> VariablesRuleList(const VariablesResult &r, const QString &ruleText) {
  std::vector<RuleCode> rules = ParseRuleList(ruleText);
  if (r.is(AnalysisKind::R) || r.is(AnalysisKind::S)) {
    // A lone range or standard-deviation chart is judged on its own points, with the rules the
    // spread chart of a pair gets (R1-R4) and the USL/LSL check.
    rules.erase(std::remove_if(rules.begin(), rules.end(), [](const RuleCode &c) { return c.rule > 4; }),
                rules.end());
  }
  return rules;
}

QString VariablesRuleResult(const VariablesResult &r, std::size_t j, const std::vector<RuleCode> &rules,
                            VariablesRuleChecker *checker) {
  std::optional<VariablesRuleChecker> own;
  if (!checker) checker = &own.emplace(r.key, rules);
  if (r.unequal()) {
    const std::size_t pos = r.complete.positions[j];
    const SeriesView group(r.values.data() + r.starts[pos], std::size_t(r.sizes[pos]));
    const ChartLimits standard{3, 0, -3};
    const SeriesView z1 = SeriesView(r.z1).prefix(j + 1), z2 = SeriesView(r.z2).prefix(j + 1);
    if (r.is(AnalysisKind::R) || r.is(AnalysisKind::S))
      return checker->check(group, ChartLimits(), standard, r.lsl, r.usl, SeriesView(), SeriesView(), z2);
    return checker->check(group, standard, standard, r.lsl, r.usl, z2, z2, z1);
  }
  const std::size_t n = std::size_t(r.subgroupSize);
  const SeriesView group(r.keptValues().data() + j * n, n);
  // With stages a point is judged on its own stage's points only: no run crosses a stage boundary.
  const VariablesStatistics *st = &r.stats;
  if (r.staged()) {
    const int s = r.stageAt(int(r.complete.positions[j]));
    st = &r.stageStats[std::size_t(s)];
    j -= r.stageFirstKept[std::size_t(s)];
  }
  const ControlLimitSet &set = st->limitsFor(r.key);
  const bool whole = st == &r.stats;
  const SeriesView means = whole ? r.keptMeans() : SeriesView(st->means);
  const SeriesView ranges = whole ? r.keptRanges() : SeriesView(st->ranges);
  const SeriesView sds = whole ? r.keptSds() : SeriesView(st->stdDevs);
  if (r.is(AnalysisKind::R) || r.is(AnalysisKind::S))
    return checker->check(group, ChartLimits(), set.chart2, r.lsl, r.usl, SeriesView(), SeriesView(),
                          (r.is(AnalysisKind::S) ? sds : ranges).prefix(j + 1));
  return checker->check(group, set.chart2, set.chart1, r.lsl, r.usl, sds.prefix(j + 1), ranges.prefix(j + 1),
                        means.prefix(j + 1));
}

bool VariablesResult::isControlChart() const {
  return facts && facts->family == AnalysisFamily::Variables && facts->defaultRules[0];
}

const std::vector<double> &VariablesResult::chart1Values() const {
  if (lineKind()) return line.value;
  if (is(AnalysisKind::EWMA)) return ewma.z;
  if (is(AnalysisKind::CUSUM)) return cusum.upperSum;
  if (is(AnalysisKind::R)) return range;
  if (is(AnalysisKind::S)) return sd;
  return mean;
}

int VariablesResult::stageAt(int i) const {
  if (!staged() || i < 0 || std::size_t(i) >= stageCut.stageOf.size()) return -1;
  return stageCut.stageOf[std::size_t(i)];
}

const ControlLimitSet &VariablesResult::limitsAt(int i) const {
  const int s = stageAt(i);
  return s < 0 ? stats.limitsFor(key) : stageStats[std::size_t(s)].limitsFor(key);
}

const std::vector<double> &VariablesResult::chart2Values() const {
  if (is(AnalysisKind::IMRR)) return betweenRanges;
  return is(AnalysisKind::XS) ? sd : range;
}

namespace {
// The statistics' own array, or the per-position one it was handed to.
SeriesView KeptOrHanded(const VariablesResult &r, const std::vector<double> &own,
                        const std::vector<double> &handed) {
  return own.empty() && r.complete.kept() > 0 && !r.unequal() ? SeriesView(handed) : SeriesView(own);
}
}  // namespace

SeriesView VariablesResult::keptMeans() const { return KeptOrHanded(*this, stats.means, mean); }
SeriesView VariablesResult::keptRanges() const { return KeptOrHanded(*this, stats.ranges, range); }
SeriesView VariablesResult::keptSds() const { return KeptOrHanded(*this, stats.stdDevs, sd); }

namespace {
// The first largest (or smallest) reading of position i, as the statistics' walk finds it.
double ExtremeOfPosition(const VariablesResult &r, std::size_t i, bool largest) {
  const std::size_t n = std::size_t(std::max(1, r.subgroupSize));
  if ((i + 1) * n > r.values.size()) return MissingValue;
  const double *g = r.values.data() + i * n;
  double e = g[0];
  for (std::size_t j = 1; j < n; ++j)
    if (largest ? e < g[j] : g[j] < e) e = g[j];
  return e;
}
}  // namespace

double VariablesResult::maxAt(std::size_t i) const {
  return !max.empty() ? max[i] : ExtremeOfPosition(*this, i, true);
}

double VariablesResult::minAt(std::size_t i) const {
  return !min.empty() ? min[i] : ExtremeOfPosition(*this, i, false);
}

void VariablesResult::materialiseExtremes() {
  if (!max.empty() || complete.formed == 0) return;
  std::vector<double> mx(complete.formed), mn(complete.formed);
  for (std::size_t i = 0; i < complete.formed; ++i) {
    mx[i] = maxAt(i);
    mn[i] = minAt(i);
  }
  max = std::move(mx);
  min = std::move(mn);
}

SeriesView VariablesResult::keptValues() const {
  if (!complete.values.empty() || complete.kept() == 0 || unequal()) return complete.values;
  return SeriesView(values.data(), complete.kept() * std::size_t(std::max(1, subgroupSize)));
}

int VariablesResult::sizeOf(int i) const {
  if (i < 0 || std::size_t(i) >= complete.formed) return 0;
  return unequal() ? sizes[std::size_t(i)] : subgroupSize;
}

std::vector<double> VariablesResult::subgroupValues(int i) const {
  if (unequal()) {
    if (i < 0 || std::size_t(i) >= sizes.size()) return {};
    return std::vector<double>(values.begin() + long(starts[std::size_t(i)]),
                               values.begin() + long(starts[std::size_t(i) + 1]));
  }
  const std::size_t n = std::size_t(std::max(1, subgroupSize));
  if (i < 0 || std::size_t(i) >= complete.formed) return {};
  return std::vector<double>(values.begin() + i * n, values.begin() + (i + 1) * n);
}

namespace {
// Z-MR: the readings of the request made z-values by their parts, into `z` (a copy of the request
// whose readings are the z-values; the readings themselves move into the result when `movable`);
// false with the failure.
bool StandardiseParts(const AnalysisRequest &request, std::vector<double> *movable, VariablesResult &r,
                      AnalysisRequest &z) {
  using E = ShortRun::Error;
  r.shortRun = StandardiseShortRun(request.values, request.parts, request.partTargets,
                                   {request.zByTarget == 1, request.zPooled == 1});
  switch (r.shortRun.error) {
    case E::None:
      break;
    case E::NoParts:
      r.failure = AnalysisFailure::ShortRunNoParts;
      return false;
    case E::BlankPart:
      r.failure = AnalysisFailure::ShortRunBlankPart;
      r.failureRow = int(r.shortRun.row) + 1;
      return false;
    case E::NoTarget:
      r.failure = AnalysisFailure::ShortRunNoTarget;
      return false;
    case E::TargetDiffers:
      r.failure = AnalysisFailure::ShortRunTargetDiffers;
      r.failureRow = int(r.shortRun.row) + 1;
      return false;
    case E::NoSigma:
      r.failure = AnalysisFailure::ShortRunNoSigma;
      return false;
  }
  z.kind = request.kind;
  z.subgroupSize = 1;
  z.sigmaMethod = 1;  // individuals: sigma from the moving ranges
  z.rules = request.rules;
  z.title = request.title;
  z.times = request.times;
  z.values = std::move(r.shortRun.z);
  r.shortRun.z.clear();
  r.readings = movable ? std::move(*movable) : request.values;
  return true;
}

// Z-MR: z has mean 0 and sigma 1 by construction, so the limits are fixed.
void ApplyShortRunLimits(VariablesResult &r) {
  const ShortRunLimits l = ShortRunChartLimits();
  r.stats.imr.grandMean = l.individuals.centre;
  r.stats.imr.spreadCentre = l.movingRange.centre;
  r.stats.imr.chart1 = l.individuals;
  r.stats.imr.chart2 = l.movingRange;
  r.valueFormat = r.limitFormat = QStringLiteral("0.000");
}

// I-MR-R/S: the between limits in place of the IMR set, the moving ranges of the means by
// position, and the rules: the means and their moving ranges as an I-MR chart, the ranges (or
// standard deviations) as a lone R (or S) chart.
void ComputeBetweenWithinOf(const AnalysisRequest &q, VariablesResult &r) {
  const bool bySd = q.withinBySd == 1;
  r.between = ComputeBetweenWithin(r.keptMeans(), r.keptRanges(), r.keptSds(), r.subgroupSize, bySd);
  if (!r.between.ok) {
    r.failure = AnalysisFailure::TooFewSubgroups;
    return;
  }
  ControlLimitSet &set = r.stats.imr;
  set.grandMean = r.between.grandMean;
  set.spreadCentre = r.between.mrBar;
  set.chart1 = r.between.individuals;
  set.chart2 = r.between.movingRange;
  const std::size_t kept = r.complete.kept();
  r.betweenRanges.assign(r.complete.formed, MissingValue);
  for (std::size_t j = 0; j < kept; ++j) r.betweenRanges[r.complete.positions[j]] = r.between.movingRanges[j];
  r.rules = PointRules(qsizetype(r.complete.formed));
  r.withinRules = r.rules;
  const std::vector<RuleCode> rules = ParseRuleList(q.rules);
  if (rules.empty()) return;
  std::vector<RuleCode> spreadRules;
  for (const RuleCode &rule : rules)
    if (rule.rule >= 1 && rule.rule <= 4) spreadRules.push_back(rule);
  const SeriesView means = r.keptMeans(), mrs(r.between.movingRanges);
  const SeriesView spread = bySd ? r.keptSds() : r.keptRanges();
  VariablesRuleChecker between(QStringLiteral("IMR"), rules);
  VariablesRuleChecker within(bySd ? QStringLiteral("S") : QStringLiteral("R"), spreadRules);
  for (std::size_t j = 0; j < kept; ++j) {
    const int pos = int(r.complete.positions[j]);
    // Each mean is one individual value: R0 judges it against the specification limits.
    const SeriesView mean(means.data() + j, 1);
    r.rules.set(pos, between.check(mean, set.chart2, set.chart1, r.lsl, r.usl, SeriesView(),
                                   mrs.prefix(j + 1), means.prefix(j + 1)));
    if (!spreadRules.empty())
      r.withinRules.set(pos, within.check(SeriesView(), ChartLimits(), r.between.within, r.lsl, r.usl,
                                          SeriesView(), SeriesView(), spread.prefix(j + 1)));
  }
}

void ComputeFrom(const AnalysisRequest &request, std::vector<double> *movable, const CpkLevels &levels,
                 VariablesResult &r);

VariablesResult Compute(const AnalysisRequest &request, std::vector<double> *movable, const QString &key,
                        const CpkLevels &levels) {
  VariablesResult r;
  r.key = key;
  r.subgroupSize = request.subgroupSize;
  r.usl = request.usl;
  r.lsl = request.lsl;
  r.target = request.target;
  r.facts = FindKindByDrawKey(key);
  if (!r.facts || r.facts->family != AnalysisFamily::Variables) {
    r.facts = nullptr;
    r.failure = AnalysisFailure::UnknownKind;
    return r;
  }
  // Their limits come from the standardisation or the means between: none to lock or stage.
  if ((r.is(AnalysisKind::ZMR) || r.is(AnalysisKind::IMRR)) &&
      (!request.stages.empty() || request.locked.active() || request.unequalSubgroups())) {
    r.failure = AnalysisFailure::FixedLimitsOptions;
    return r;
  }
  if (r.is(AnalysisKind::ZMR)) {
    AnalysisRequest z;
    if (!StandardiseParts(request, movable, r, z)) return r;
    r.subgroupSize = 1;
    ComputeFrom(z, &z.values, levels, r);
    return r;
  }
  ComputeFrom(request, movable, levels, r);
  return r;
}

void ComputeFrom(const AnalysisRequest &request, std::vector<double> *movable, const CpkLevels &levels,
                 VariablesResult &r) {
  const int dataRows = request.stages.empty() ? 0 : DataRows(request);
  if (!request.times.empty() && request.unequalSubgroups()) {
    r.failure = AnalysisFailure::TimeWithUnequal;
    return;
  }
  if (!ComputeStatistics(request, r, request.unequalSubgroups() ? nullptr : movable)) return;
  SubgroupTimes(request, r);
  if (r.is(AnalysisKind::ProbPlot)) {
    ComputeProbabilityPlotOf(request, r);
    return;
  }
  ApplyCapabilityModel(request, r);
  r.confidenceLevel = request.confidenceLevel;
  // The chi-square and Bissell bounds hold for normal data: a fitted non-normal model gets none.
  if (r.capMethod == CapabilityMethod::Normal || !r.nonNormal.ok()) {
    const long long count = (long long)r.stats.count;
    r.overallFreedom = count >= 2 ? double(count - 1) : MissingValue;
    r.withinFreedom = request.cpBoundsTotalFreedom ? r.overallFreedom
                      : r.unequal()
                          ? WithinSigmaFreedom(request.sigmaMethod, r.stats.sizes)
                          : WithinSigmaFreedom(request.sigmaMethod, r.stats.subgroupSize, r.stats.subgroups);
    r.withinBounds = BoundsOfSet(r.stats.within, count, request.confidenceLevel, r.withinFreedom);
    r.overallBounds = BoundsOfSet(r.stats.overall, count, request.confidenceLevel);
  }
  // Stages split the control charts; the histogram and the run chart show the whole series.
  if (!request.stages.empty() && (r.isControlChart() || r.isTimeWeighted()) &&
      !ComputeStages(request, dataRows, r))
    return;
  if (r.is(AnalysisKind::ZMR)) ApplyShortRunLimits(r);
  if (r.is(AnalysisKind::CpkChart))
    ComputeHistogram(request, levels, r);
  else if (r.is(AnalysisKind::RunChart))
    r.runs = ComputeRunsTests(r.subgroupSize == 1 ? SeriesView(r.values) : SeriesView(r.mean));
  else if (r.isTimeWeighted())
    ComputeTimeWeighted(request, r);
  else if (r.is(AnalysisKind::IMRR))
    ComputeBetweenWithinOf(request, r);
  else if (r.isControlChart() && ApplyLockedLimits(request, r))
    CheckRules(request, r);
}
}  // namespace

VariablesResult ComputeVariables(const AnalysisRequest &request, const QString &key,
                                 const CpkLevels &levels) {
  return Compute(request, nullptr, key, levels);
}

VariablesResult ComputeVariables(AnalysisRequest &&request, const QString &key, const CpkLevels &levels) {
  return Compute(request, &request.values, key, levels);
}

QString LockedLimitsNote(const VariablesResult &r) {
  switch (r.locked.source) {
    case LockedLimits::Source::None:
      return QString();
    case LockedLimits::Source::Subgroups:
      return LangText("LimitsLockedOn").arg(r.locked.first).arg(r.locked.last);
    case LockedLimits::Source::MeanSigma:
    case LockedLimits::Source::Limits:
    case LockedLimits::Source::Centre:
      return LangText("LimitsEntered");
  }
  return QString();
}

QVector<QStringList> VariablesResultTable(const VariablesResult &r) {
  if (r.is(AnalysisKind::ProbPlot)) return ProbabilityPlotTable(r);
  QVector<QStringList> table;
  const int k = r.subgroupCount();
  int n = r.subgroupSize;
  for (int i = 0; i < int(r.sizes.size()); ++i) n = std::max(n, r.sizes[std::size_t(i)]);
  if (n < 1) return table;
  QStringList header{LangText("Seq")};
  // With a time column each row names its subgroup's time beside its number.
  const bool timed = r.timed() && r.ok();
  if (timed) header << LangText("TimeValue");
  for (int j = 1; j <= n; ++j) header << QStringLiteral("%1 %2").arg(LangText("Sample")).arg(j);
  header << LangText("MaxValue") << LangText("MinValue") << LangText("MeanValue") << LangText("RangeValue")
         << LangText("StdDevValue");
  // Subgroups of differing sizes: each row carries its n and its own limits.
  const bool steps = r.unequal() && r.ok() && r.isControlChart();
  if (r.unequal()) header << QStringLiteral("n");
  if (steps)
    header << QStringLiteral("UCL") << QStringLiteral("LCL") << QStringLiteral("UCL2")
           << QStringLiteral("CL2") << QStringLiteral("LCL2");
  const bool ewma = r.is(AnalysisKind::EWMA) && r.ok(), cusum = r.is(AnalysisKind::CUSUM) && r.ok();
  const LineChartKind *line = r.ok() ? r.lineKind() : nullptr;
  if (line) header << QString::fromLatin1(line->name) << QStringLiteral("UCL") << QStringLiteral("LCL");
  if (ewma) header << QStringLiteral("EWMA") << QStringLiteral("UCL") << QStringLiteral("LCL");
  if (cusum)
    header << QStringLiteral("C+") << QStringLiteral("C-") << QStringLiteral("N+") << QStringLiteral("N-");
  // Staged charts: each row names its stage and the limits it was judged by.
  const bool staged = r.staged() && r.ok();
  if (staged)
    header << LangText("StageName") << QStringLiteral("UCL") << QStringLiteral("CL") << QStringLiteral("LCL");
  header << FamilyTableHeader(r);
  table.reserve(k + 1);
  table << header;
  const QString &f = r.valueFormat;
  const QString &lf = r.limitFormat;
  auto run = [](const std::vector<double> &sums, const std::vector<int> &runs, int i) {
    return IsValidValue(sums[std::size_t(i)]) ? QString::number(runs[std::size_t(i)])
                                              : FormatValue(QStringLiteral("0"), MissingValue);
  };
  for (int i = 0; i < k; ++i) {
    QStringList row{QString::number(i + 1)};
    if (timed) row << r.timeText(i);
    const std::vector<double> values = r.subgroupValues(i);
    for (double v : values) row << FormatValue(f, v);
    for (int j = int(values.size()); j < n; ++j) row << QString();
    row << FormatValue(f, r.maxAt(i)) << FormatValue(f, r.minAt(i)) << FormatValue(f, r.mean[i])
        << FormatValue(f, r.range[i]) << FormatValue(f, r.sd[i]);
    if (r.unequal()) row << QString::number(r.sizes[std::size_t(i)]);
    if (steps)
      row << FormatValue(lf, r.steps.upper1[i]) << FormatValue(lf, r.steps.lower1[i])
          << FormatValue(lf, r.steps.upper2[i]) << FormatValue(lf, r.steps.centre2[i])
          << FormatValue(lf, r.steps.lower2[i]);
    if (line)
      row << FormatValue(lf, r.line.value[i]) << FormatValue(lf, r.line.upper[i])
          << FormatValue(lf, r.line.lower[i]);
    if (ewma)
      row << FormatValue(lf, r.ewma.z[i]) << FormatValue(lf, r.ewma.upper[i])
          << FormatValue(lf, r.ewma.lower[i]);
    if (cusum)
      row << FormatValue(lf, r.cusum.upperSum[i]) << FormatValue(lf, r.cusum.lowerSum[i])
          << run(r.cusum.upperSum, r.cusum.upperRun, i) << run(r.cusum.lowerSum, r.cusum.lowerRun, i);
    if (staged) {
      const ControlLimitSet &set = r.limitsAt(i);
      const ChartLimits &l = r.is(AnalysisKind::R) || r.is(AnalysisKind::S) ? set.chart2 : set.chart1;
      row << r.stageCut.spans[std::size_t(r.stageAt(i))].name << FormatValue(lf, l.upper)
          << FormatValue(lf, l.centre) << FormatValue(lf, l.lower);
    }
    row << FamilyTableCells(r, i);
    table << row;
  }
  const bool anyBound = IsValidValue(r.withinBounds.cp.lower) || IsValidValue(r.withinBounds.cpk.lower) ||
                        IsValidValue(r.overallBounds.cp.lower) || IsValidValue(r.overallBounds.cpk.lower);
  // The run chart's runs tests under the readings: a caption row per test, then name and value.
  const QVector<RunsTestsBlock> runs = RunsTestsBlocks(r);
  for (const RunsTestsBlock &b : runs) {
    const int width = int(header.size());
    auto padded = [width](QStringList row) {
      while (row.size() < width) row << QString();
      return row;
    };
    table << padded({}) << padded({b.caption});
    for (int j = 0; j < b.names.size(); ++j) table << padded({b.names[j], b.values.value(j)});
  }
  if (r.is(AnalysisKind::CpkChart) && anyBound) {
    const int width = int(header.size());
    auto padded = [width](QStringList row) {
      while (row.size() < width) row << QString();
      return row;
    };
    table << padded({});
    table << padded({LangText("ConfidenceLevel"), QString::number(100 * r.confidenceLevel, 'g', 4) + "%",
                     LangText("LowerBound"), LangText("UpperBound")});
    const struct {
      const char *key;
      IndexBounds b;
    } rows[] = {{"Cp", r.withinBounds.cp},
                {"Cpk", r.withinBounds.cpk},
                {"Pp", r.overallBounds.cp},
                {"Ppk", r.overallBounds.cpk}};
    for (const auto &row : rows)
      table << padded({LangText(row.key), QString(), FormatValue(QStringLiteral("0.000"), row.b.lower),
                       FormatValue(QStringLiteral("0.000"), row.b.upper)});
  }
  const QVector<QStringList> model = ProcessModelRows(r);
  if (!model.isEmpty()) {
    const int width = int(header.size());
    table << QStringList(QVector<QString>(width));
    for (QStringList row : model) {
      while (row.size() < width) row << QString();
      table << row.mid(0, width);
    }
  }
  return table;
}

QString VariablesResult::timeText(int i) const {
  return i >= 0 && std::size_t(i) < times.size() ? TimestampText(times[std::size_t(i)], timeStyle)
                                                 : QString();
}

QVector<RunsTestsBlock> RunsTestsBlocks(const VariablesResult &r) {
  if (!r.is(AnalysisKind::RunChart) || !r.runs.ok()) return {};
  const RunsTests &t = r.runs;
  const QString p = QStringLiteral("0.0000"), e = QStringLiteral("0.00");
  return {{LangText("RunsAboutMedian"),
           {LangText("RunsMedian"), LangText("RunsObserved"), LangText("RunsExpected"),
            LangText("RunsLongest"), LangText("RunsPClustering"), LangText("RunsPMixtures")},
           {FormatValue(r.limitFormat, t.median), QString::number(t.medianRuns),
            FormatValue(e, t.expectedMedianRuns), QString::number(t.longestMedianRun),
            FormatValue(p, t.pClustering), FormatValue(p, t.pMixtures)}},
          {LangText("RunsUpDown"),
           {LangText("RunsObserved"), LangText("RunsExpected"), LangText("RunsLongest"),
            LangText("RunsPTrends"), LangText("RunsPOscillation")},
           {QString::number(t.upDownRuns), FormatValue(e, t.expectedUpDownRuns),
            QString::number(t.longestUpDownRun), FormatValue(p, t.pTrends), FormatValue(p, t.pOscillation)}}};
}

QString VariablesPointInfo(const VariablesResult &r, int i) {
  if (r.is(AnalysisKind::ProbPlot)) return ProbabilityPlotPointInfo(r, i);
  if (i < 0 || i >= r.subgroupCount()) return QString();
  const QString colon = LangText("Colon");
  const QString &f = r.valueFormat;
  QStringList lines;
  lines << LangText("DataSeq") + colon + " " + QString::number(i + 1) << QString();
  if (r.timed()) lines << LangText("TimeValue") + colon + " " + r.timeText(i) << QString();
  if (r.staged())
    lines << LangText("StageName") + colon + " " + r.stageCut.spans[std::size_t(r.stageAt(i))].name
          << QString();
  lines << LangText("Sample") + colon << QString();
  for (double v : r.subgroupValues(i)) lines << FormatValue(f, v);
  lines << QString() << LangText("MeanValue") + colon + FormatValue(f, r.mean[i])
        << LangText("RangeValue") + colon + FormatValue(f, r.range[i])
        << LangText("StdDevValue") + colon + FormatValue(f, r.sd[i]);
  if (r.unequal()) {
    lines << QStringLiteral("n") + colon + QString::number(r.sizes[std::size_t(i)]);
    if (r.isLeftOut(i))
      lines << LangText("SubgroupTooSmall");
    else if (r.isControlChart()) {
      const QString &lf = r.limitFormat;
      const bool spread = r.is(AnalysisKind::R) || r.is(AnalysisKind::S);
      lines << QString();
      if (!spread)
        lines << QStringLiteral("UCL") + colon + FormatValue(lf, r.steps.upper1[i])
              << QStringLiteral("LCL") + colon + FormatValue(lf, r.steps.lower1[i]);
      // The spread chart's limits: the only ones of a lone R or S chart, the second pair otherwise.
      const QString two = spread ? QString() : QStringLiteral("2");
      if (spread || r.isTwoChartKind())
        lines << QStringLiteral("UCL") + two + colon + FormatValue(lf, r.steps.upper2[i])
              << QStringLiteral("CL") + two + colon + FormatValue(lf, r.steps.centre2[i])
              << QStringLiteral("LCL") + two + colon + FormatValue(lf, r.steps.lower2[i]);
    }
  }
  const QString &rule = i < r.rules.size() ? r.rules[i] : QString();
  if (r.isTimeWeighted()) {
    const std::size_t j = std::size_t(i);
    const QString &lf = r.limitFormat;
    if (r.lineKind() && j < r.line.value.size())
      lines << QString() << QString::fromLatin1(r.lineKind()->name) + colon + FormatValue(lf, r.line.value[j])
            << QStringLiteral("UCL") + colon + FormatValue(lf, r.line.upper[j])
            << QStringLiteral("LCL") + colon + FormatValue(lf, r.line.lower[j]);
    if (r.is(AnalysisKind::EWMA) && j < r.ewma.z.size())
      lines << QString() << QStringLiteral("EWMA") + colon + FormatValue(lf, r.ewma.z[j])
            << QStringLiteral("UCL") + colon + FormatValue(lf, r.ewma.upper[j])
            << QStringLiteral("LCL") + colon + FormatValue(lf, r.ewma.lower[j]);
    if (r.is(AnalysisKind::CUSUM) && j < r.cusum.upperSum.size())
      lines << QString() << QStringLiteral("C+") + colon + FormatValue(lf, r.cusum.upperSum[j])
            << QStringLiteral("C-") + colon + FormatValue(lf, r.cusum.lowerSum[j])
            << QStringLiteral("H") + colon + FormatValue(lf, r.cusum.decision);
    if (!rule.isEmpty())
      lines << QString() << LangText("ViolationInfo") + colon
            << LangText(rule.endsWith(QLatin1String("!1")) ? "TwBeyondUpper" : "TwBeyondLower");
  } else if (HasSpecViolation(rule) || HasChart1Violation(rule) || HasChart2Violation(rule))
    lines << QString() << LangText("ViolationInfo") + colon << RuleResultText(rule);
  lines << FamilyPointLines(r, i);
  const QStringList how = ExplainSubgroup(r, i);
  if (!how.isEmpty()) lines << QString() << LangText("ExplainHow") + colon << how;
  if (r.leftOutCount() > 0)
    lines << QString() << LangText("LeftOutSubgroups") + colon + " " + QString::number(r.leftOutCount());
  return lines.join(Crlf);
}

QString VariablesResult::failureText() const { return VariablesFailureText(*this); }

QStringList CpkVerdictLines(const VariablesResult &r) {
  if (r.grade < 0) return {};
  const QString action = r.builtInGrade ? LangText(BuiltInCpkActionKeys()[r.grade]) : r.gradeAction;
  const QString conclusion =
      r.builtInGrade ? LangText(BuiltInCpkConclusionKeys()[r.grade]) : r.gradeConclusion;
  // A Latin colon is followed by a space ("Process capability: Marginal"); the full-width one is not.
  QString colon = LangText("Colon");
  if (colon == QLatin1String(":")) colon += QLatin1Char(' ');
  return {action, LangText("CpkName") + colon + conclusion};
}

QString VariablesFailureText(const VariablesResult &r) {
  // A stage's failure names the row or the stage, in the words of the language shown.
  if (r.failure == AnalysisFailure::StageColumn && !r.stageCut.ok()) return StageProblemText(r.stageCut);
  if (const StageSpan *stage = r.stageCut.span(r.failedStage)) {
    if (r.failure == AnalysisFailure::StageTooFewSubgroups) return StageTooSmallText(*stage);
    if (r.failure == AnalysisFailure::AllValuesEqual) return LangText("StageAllValuesEqual").arg(stage->name);
  }
  // A short run's failure names its row or part.
  if (r.failure == AnalysisFailure::ShortRunBlankPart) return LangText("ShortRunBlankPart").arg(r.failureRow);
  if (r.failure == AnalysisFailure::ShortRunNoTarget)
    return LangText("ShortRunNoTarget").arg(r.shortRun.part);
  if (r.failure == AnalysisFailure::ShortRunTargetDiffers)
    return LangText("ShortRunTargetDiffers").arg(r.failureRow).arg(r.shortRun.part);
  FailureFigures figures;
  figures.key = r.key;
  figures.row = r.failureRow;
  figures.subgroupSize = r.complete.subgroupSize;
  figures.formed = (long long)r.complete.formed;
  figures.kept = (long long)r.complete.kept();
  figures.byIds = r.unequal();
  return FailureText(r.failure, figures);
}

QString VariablesReadout(const VariablesResult &r, int i) {
  if (r.is(AnalysisKind::ProbPlot)) return ProbabilityPlotReadout(r, i);
  if (i < 0 || i >= r.subgroupCount()) return QString();
  // A timed chart labels its axis with times: the read-out names the subgroup's number and time.
  const QString time = r.timeText(i);
  const QString prefix = time.isEmpty() ? QString() : QStringLiteral("%1 [%2]  ").arg(i + 1).arg(time);
  const QString &f = r.valueFormat;
  if (r.is(AnalysisKind::RunChart) && r.subgroupSize == 1)
    return prefix + FormatValue(f, r.values[std::size_t(i)]);
  QString text = FormatValue(r.isTimeWeighted() ? r.limitFormat : f, r.chart1Values()[i]);
  if (r.is(AnalysisKind::CUSUM)) text += " / " + FormatValue(r.limitFormat, r.cusum.lowerSum[std::size_t(i)]);
  if (r.isTwoChartKind()) text += " / " + FormatValue(f, r.chart2Values()[i]);
  if (r.isThreeChartKind()) text += " / " + FormatValue(f, r.chart3Values()[i]);
  // A short run's point names its part and the reading behind the z-value.
  if (r.is(AnalysisKind::ZMR) && std::size_t(i) < r.readings.size()) {
    const int p = std::size_t(i) < r.shortRun.partOf.size() ? r.shortRun.partOf[std::size_t(i)] : -1;
    return prefix + text +
           QStringLiteral(" ( %1: %2 )")
               .arg(p < 0 ? QString() : r.shortRun.parts[std::size_t(p)].name,
                    FormatValue(QStringLiteral("0.######"), r.readings[std::size_t(i)]));
  }
  QStringList values;
  for (double v : r.subgroupValues(i)) values << FormatValue(f, v);
  return prefix + text + " ( " + values.join(" , ") + " )";
}
