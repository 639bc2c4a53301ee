#include "compute/variablesresult.h"

#include <algorithm>
#include <cmath>

#include "app/language.h"
#include "app/numbertext.h"
#include "compute/variablesexplain.h"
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

bool ComputeStatistics(const AnalysisRequest &q, VariablesResult &r) {
  const int n = q.subgroupSize;
  if (n < 1) {
    r.failure = AnalysisFailure::SubgroupSize;
    return false;
  }
  const AnalysisFailure tooLittle =
      n == 1 ? AnalysisFailure::TooFewIndividuals : AnalysisFailure::TooFewSubgroups;
  const std::size_t k = q.values.size() / std::size_t(n);
  r.values.assign(q.values.begin(), q.values.begin() + k * std::size_t(n));
  r.complete = KeepCompleteSubgroups(r.values, n);
  const std::size_t kept = r.complete.kept();
  if (kept == 0 || (n == 1 && kept < 2)) {
    r.failure = tooLittle;
    return false;
  }
  const int places = DecimalPlaces(r.values);
  r.valueFormat = DecimalPattern(places);
  // One pattern for every limit label and bin of the chart: one decimal finer than the data.
  r.limitFormat = DecimalPattern(std::min(9, places + 1));
  r.stats = ComputeVariablesStatistics(r.complete.values, n, q.lsl, q.usl, q.sigmaMethod);
  if (!r.stats.ok) {
    r.failure = r.stats.count < 2 ? tooLittle : AnalysisFailure::AllValuesEqual;
    return false;
  }
  // Spread the statistics of the complete subgroups back over all positions.
  r.position.assign(k, -1);
  for (auto *v : {&r.max, &r.min, &r.mean, &r.range, &r.sd}) v->assign(k, MissingValue);
  for (std::size_t j = 0; j < kept; ++j) {
    const std::size_t pos = r.complete.positions[j];
    r.position[pos] = (long long)j;
    r.max[pos] = r.stats.maxima[j];
    r.min[pos] = r.stats.minima[j];
    r.mean[pos] = r.stats.means[j];
    r.range[pos] = r.stats.ranges[j];
    r.sd[pos] = r.stats.stdDevs[j];
  }
  return true;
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
  switch (ComputeLockedLimits(q.locked, setKey, q.subgroupSize, r.complete.values, r.complete.positions,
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

void CheckRules(const AnalysisRequest &q, VariablesResult &r) {
  const std::size_t kept = r.complete.kept();
  r.rules = QStringList();
  r.rules.reserve(int(r.complete.formed));
  for (std::size_t i = 0; i < r.complete.formed; ++i) r.rules.append(QString());
  const std::vector<RuleCode> rules = VariablesRuleList(r, q.rules);
  if (rules.empty()) return;
  for (std::size_t j = 0; j < kept; ++j) r.rules[int(r.complete.positions[j])] = VariablesRuleResult(r, j, rules);
}

// EWMA or CUSUM on the subgroup means; the rule texts take the form of the other charts:
// "EWMA,#1,UCL!1" above, "EWMA,#1,LCL!-1" below, "CUSUM,#1,H!1" / "CUSUM,#1,H!-1" for the upper
// and lower sums.
bool ComputeTimeWeighted(const AnalysisRequest &q, VariablesResult &r) {
  const bool ewma = r.is(AnalysisKind::EWMA);
  r.ewmaSettings = q.ewma;
  r.cusumSettings = q.cusum;
  const QString problem = ewma ? EwmaSettingsProblem(q.ewma) : CusumSettingsProblem(q.cusum);
  if (!problem.isEmpty()) {
    r.failure = problem == QLatin1String("EwmaLambdaRange") ? AnalysisFailure::EwmaLambdaRange
                : problem == QLatin1String("EwmaWidthRange") ? AnalysisFailure::EwmaWidthRange
                : problem == QLatin1String("CusumKRange")    ? AnalysisFailure::CusumKRange
                                                             : AnalysisFailure::CusumHRange;
    return false;
  }
  r.twCentre = IsValidValue(q.target) ? q.target : r.stats.grandMean;
  const double sigma = IsValidValue(q.processSigma) && q.processSigma > 0 ? q.processSigma : r.stats.sigmaWithin;
  r.twSigma = IsValidValue(sigma) && sigma > 0 ? sigma / std::sqrt(double(q.subgroupSize)) : MissingValue;
  if (!IsValidValue(r.twSigma)) {
    r.failure = AnalysisFailure::AllValuesEqual;
    return false;
  }
  const std::vector<int> *signal = nullptr;
  if (ewma) {
    r.ewma = ComputeEwma(r.mean, r.twCentre, r.twSigma, q.ewma);
    signal = &r.ewma.signal;
  } else {
    r.cusum = ComputeCusum(r.mean, r.twCentre, r.twSigma, q.cusum);
    signal = &r.cusum.signal;
  }
  r.rules = QStringList();
  for (std::size_t i = 0; i < r.complete.formed; ++i) {
    const int s = (*signal)[i];
    if (s == 0)
      r.rules.append(QString());
    else if (ewma)
      r.rules.append(s > 0 ? QStringLiteral("EWMA,#1,UCL!1") : QStringLiteral("EWMA,#1,LCL!-1"));
    else
      r.rules.append(s > 0 ? QStringLiteral("CUSUM,#1,H!1") : QStringLiteral("CUSUM,#1,H!-1"));
  }
  return true;
}

void ComputeHistogram(const AnalysisRequest &q, const CpkLevels &levels, VariablesResult &r) {
  const VariablesStatistics &s = r.stats;
  r.hist = ComputeHistogramClasses(r.complete.values, s.mean, s.sigmaOverall, q.lsl, q.target, q.usl);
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
  // Built-in levels are looked up now, so the verdict follows the language in use.
  const bool builtIn = levels.isBuiltIn() && r.grade < BuiltInCpkActionKeys().size();
  const QString action =
      builtIn ? LangText(BuiltInCpkActionKeys()[r.grade]) : levels.actions().value(r.grade);
  const QString conclusion =
      builtIn ? LangText(BuiltInCpkConclusionKeys()[r.grade]) : levels.conclusions().value(r.grade);
  // A Latin colon is followed by a space ("Process capability: Marginal"); the full-width one is not.
  QString colon = LangText("Colon");
  if (colon == QLatin1String(":")) colon += QLatin1Char(' ');
  r.verdict = QStringList{action, LangText("CpkName") + colon + conclusion};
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

QString VariablesRuleResult(const VariablesResult &r, std::size_t j, const std::vector<RuleCode> &rules) {
  const std::size_t n = std::size_t(r.subgroupSize);
  const ControlLimitSet &set = r.stats.limitsFor(r.key);
  const SeriesView means(r.stats.means), ranges(r.stats.ranges), sds(r.stats.stdDevs);
  const SeriesView group(r.complete.values.data() + j * n, n);
  if (r.is(AnalysisKind::R) || r.is(AnalysisKind::S))
    return CheckVariablesRules(r.key, rules, group, ChartLimits(), set.chart2, r.lsl, r.usl, SeriesView(),
                               SeriesView(), (r.is(AnalysisKind::S) ? sds : ranges).prefix(j + 1));
  return CheckVariablesRules(r.key, rules, group, set.chart2, set.chart1, r.lsl, r.usl, sds.prefix(j + 1),
                             ranges.prefix(j + 1), means.prefix(j + 1));
}

bool VariablesResult::isControlChart() const {
  return facts && facts->family == AnalysisFamily::Variables && facts->defaultRules[0];
}

const std::vector<double> &VariablesResult::chart1Values() const {
  if (is(AnalysisKind::EWMA)) return ewma.z;
  if (is(AnalysisKind::CUSUM)) return cusum.upperSum;
  if (is(AnalysisKind::R)) return range;
  if (is(AnalysisKind::S)) return sd;
  return mean;
}

const std::vector<double> &VariablesResult::chart2Values() const { return is(AnalysisKind::XS) ? sd : range; }

std::vector<double> VariablesResult::subgroupValues(int i) const {
  const std::size_t n = std::size_t(std::max(1, subgroupSize));
  if (i < 0 || std::size_t(i) >= complete.formed) return {};
  return std::vector<double>(values.begin() + i * n, values.begin() + (i + 1) * n);
}

VariablesResult ComputeVariables(const AnalysisRequest &request, const QString &key,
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
  if (!ComputeStatistics(request, r)) return r;
  ApplyCapabilityModel(request, r);
  r.confidenceLevel = request.confidenceLevel;
  // The chi-square and Bissell bounds hold for normal data: a fitted non-normal model gets none.
  if (r.capMethod == CapabilityMethod::Normal || !r.nonNormal.ok()) {
    r.withinBounds = BoundsOfSet(r.stats.within, (long long)r.stats.count, request.confidenceLevel);
    r.overallBounds = BoundsOfSet(r.stats.overall, (long long)r.stats.count, request.confidenceLevel);
  }
  if (r.is(AnalysisKind::CpkChart))
    ComputeHistogram(request, levels, r);
  else if (r.isTimeWeighted())
    ComputeTimeWeighted(request, r);
  else if (r.isControlChart() && ApplyLockedLimits(request, r))
    CheckRules(request, r);
  return r;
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
  QVector<QStringList> table;
  const int n = r.subgroupSize;
  const int k = r.subgroupCount();
  if (n < 1) return table;
  QStringList header{LangText("Seq")};
  for (int j = 1; j <= n; ++j) header << QStringLiteral("%1 %2").arg(LangText("Sample")).arg(j);
  header << LangText("MaxValue") << LangText("MinValue") << LangText("MeanValue") << LangText("RangeValue")
         << LangText("StdDevValue");
  const bool ewma = r.is(AnalysisKind::EWMA) && r.ok(), cusum = r.is(AnalysisKind::CUSUM) && r.ok();
  if (ewma) header << QStringLiteral("EWMA") << QStringLiteral("UCL") << QStringLiteral("LCL");
  if (cusum) header << QStringLiteral("C+") << QStringLiteral("C-") << QStringLiteral("N+") << QStringLiteral("N-");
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
    for (double v : r.subgroupValues(i)) row << FormatValue(f, v);
    row << FormatValue(f, r.max[i]) << FormatValue(f, r.min[i]) << FormatValue(f, r.mean[i])
        << FormatValue(f, r.range[i]) << FormatValue(f, r.sd[i]);
    if (ewma)
      row << FormatValue(lf, r.ewma.z[i]) << FormatValue(lf, r.ewma.upper[i]) << FormatValue(lf, r.ewma.lower[i]);
    if (cusum)
      row << FormatValue(lf, r.cusum.upperSum[i]) << FormatValue(lf, r.cusum.lowerSum[i])
          << run(r.cusum.upperSum, r.cusum.upperRun, i) << run(r.cusum.lowerSum, r.cusum.lowerRun, i);
    table << row;
  }
  const bool anyBound = IsValidValue(r.withinBounds.cp.lower) || IsValidValue(r.withinBounds.cpk.lower) ||
                        IsValidValue(r.overallBounds.cp.lower) || IsValidValue(r.overallBounds.cpk.lower);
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
  return table;
}

QString VariablesPointInfo(const VariablesResult &r, int i) {
  if (i < 0 || i >= r.subgroupCount()) return QString();
  const QString colon = LangText("Colon");
  const QString &f = r.valueFormat;
  QStringList lines;
  lines << LangText("DataSeq") + colon + " " + QString::number(i + 1) << QString()
        << LangText("Sample") + colon << QString();
  for (double v : r.subgroupValues(i)) lines << FormatValue(f, v);
  lines << QString() << LangText("MeanValue") + colon + FormatValue(f, r.mean[i])
        << LangText("RangeValue") + colon + FormatValue(f, r.range[i])
        << LangText("StdDevValue") + colon + FormatValue(f, r.sd[i]);
  const QString &rule = i < r.rules.size() ? r.rules[i] : QString();
  if (r.isTimeWeighted()) {
    const std::size_t j = std::size_t(i);
    const QString &lf = r.limitFormat;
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
  const QStringList how = ExplainSubgroup(r, i);
  if (!how.isEmpty()) lines << QString() << LangText("ExplainHow") + colon << how;
  if (r.leftOutCount() > 0)
    lines << QString() << LangText("LeftOutSubgroups") + colon + " " + QString::number(r.leftOutCount());
  return lines.join(Crlf);
}

QString VariablesReadout(const VariablesResult &r, int i) {
  if (i < 0 || i >= r.subgroupCount()) return QString();
  const QString &f = r.valueFormat;
  if (r.is(AnalysisKind::RunChart) && r.subgroupSize == 1) return FormatValue(f, r.values[std::size_t(i)]);
  QString text = FormatValue(r.isTimeWeighted() ? r.limitFormat : f, r.chart1Values()[i]);
  if (r.is(AnalysisKind::CUSUM)) text += " / " + FormatValue(r.limitFormat, r.cusum.lowerSum[std::size_t(i)]);
  if (r.isTwoChartKind()) text += " / " + FormatValue(f, r.chart2Values()[i]);
  QStringList values;
  for (double v : r.subgroupValues(i)) values << FormatValue(f, v);
  return text + " ( " + values.join(" , ") + " )";
}
