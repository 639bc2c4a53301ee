#include "stats/rulecheck.h"

#include <cstdio>

#include "stats/rulechecks.h"

namespace {

// Chart-1 and chart-2 checks of rules R1..R8 with constant limits.
int CheckRule(const RuleCode &rule, SeriesView series, const ChartLimits &limits) {
  switch (rule.rule) {
    case 1: {
      const ZoneBounds b = ZoneBoundsFor(limits, rule.m);
      return CheckZoneCount(series, rule.n, rule.n, b.upper, b.lower);
    }
    case 2:
      return CheckZoneCount(series, rule.n, rule.n, limits.centre, limits.centre);
    case 3: {
      const int r = CheckTrend(series, rule.n);
      return r == 1 || r == -1 ? r : RuleNotFired;
    }
    case 4:
      return CheckTrend(series, rule.n) == 0 ? 0 : RuleNotFired;
    case 5:
    case 6: {
      const ZoneBounds b = ZoneBoundsFor(limits, rule.k);
      return CheckZoneCount(series, rule.n, rule.m, b.upper, b.lower);
    }
    case 7:
    case 8: {
      const ZoneBounds b = ZoneBoundsFor(limits, rule.m);
      const int r = CheckStratification(series, rule.n, b.upper, b.lower, limits.centre);
      return (rule.rule == 7 && r == 1) || (rule.rule == 8 && r == -1) ? r : RuleNotFired;
    }
    default:
      return RuleNotFired;
  }
}

void AppendEntry(QString &group, const RuleCode &rule, int result) {
  // Many points fire on long series: no temporary strings per entry.
  char number[16];
  const int n = std::snprintf(number, sizeof number, "%d", result);
  group.reserve(group.size() + rule.code.size() + n + 2);
  group += QLatin1Char(',');
  group += rule.code;
  group += QLatin1Char('!');
  group += QLatin1String(number, n);
}

QString Assemble(const QString &key, const QString &r0, const QString &chart1, const QString &chart2) {
  if (r0.isEmpty() && chart1.isEmpty() && chart2.isEmpty()) return {};
  QString out;
  out.reserve(key.size() + r0.size() + chart1.size() + chart2.size() + 6);
  out += key;
  out += r0;
  if (!chart1.isEmpty()) {
    out += QLatin1String(",#1");
    out += chart1;
  }
  if (!chart2.isEmpty()) {
    out += QLatin1String(",#2");
    out += chart2;
  }
  return out;
}

const std::vector<RuleCode> &CachedRuleList(const QString &ruleText) {
  thread_local QString lastText;
  thread_local std::vector<RuleCode> lastRules;
  thread_local bool filled = false;
  if (!filled || ruleText != lastText) {
    lastText = ruleText;
    lastRules = ParseRuleList(ruleText);
    filled = true;
  }
  return lastRules;
}

}  // namespace

QString CheckVariablesRules(const QString &chartKey, const std::vector<RuleCode> &rules,
                            SeriesView subgroupValues, const ChartLimits &chart2Limits,
                            const ChartLimits &chart1Limits, double lsl, double usl, SeriesView chart2Sd,
                            SeriesView chart2Range, SeriesView chart1Points) {
  if (rules.empty()) return {};
  const bool isImr = chartKey == QLatin1String("IMR");
  const bool bySd = chartKey == QLatin1String("XS") || chartKey == QLatin1String("S");
  const bool hasChart2 = chartKey != QLatin1String("X");
  // The first moving range does not exist; the moving-range series starts at the second point.
  const SeriesView chart2Series = bySd ? chart2Sd : isImr ? chart2Range.from(1) : chart2Range;

  QString r0, chart1, chart2;
  for (const RuleCode &rule : rules) {
    if (rule.rule == 0) {
      const int r = CheckSpecification(subgroupValues, lsl, usl);
      if (r != RuleNotFired) AppendEntry(r0, rule, r);
      continue;
    }
    if (rule.rule < 1) continue;
    if (!chart1Points.empty()) {
      const int r = CheckRule(rule, chart1Points, chart1Limits);
      if (r != RuleNotFired) AppendEntry(chart1, rule, r);
    }
  }
  if (hasChart2 && !chart2Series.empty()) {
    for (const RuleCode &rule : rules) {
      if (rule.rule < 1 || rule.rule > 4) continue;
      const int r = CheckRule(rule, chart2Series, chart2Limits);
      if (r != RuleNotFired) AppendEntry(chart2, rule, r);
    }
  }
  return Assemble(chartKey, r0, chart1, chart2);
}

QString CheckVariablesRules(const QString &chartKey, const QString &ruleText, SeriesView subgroupValues,
                            const ChartLimits &chart2Limits, const ChartLimits &chart1Limits, double lsl,
                            double usl, SeriesView chart2Sd, SeriesView chart2Range,
                            SeriesView chart1Points) {
  return CheckVariablesRules(chartKey, CachedRuleList(ruleText), subgroupValues, chart2Limits, chart1Limits,
                             lsl, usl, chart2Sd, chart2Range, chart1Points);
}

QString CheckAttributeRulesVariable(const QString &chartKey, const QString &ruleText, SeriesView points,
                                    double cl, SeriesView lowerLimits, SeriesView upperLimits) {
  if (points.empty()) return {};
  QString chart1;
  for (const RuleCode &rule : CachedRuleList(ruleText)) {
    int r = RuleNotFired;
    switch (rule.rule) {
      case 1:
        r = CheckZoneCountVariable(points, lowerLimits, upperLimits, cl, rule.n, rule.n, rule.m);
        break;
      case 2:
        r = CheckZoneCountVariable(points, lowerLimits, upperLimits, cl, rule.n, rule.n, 0);
        break;
      case 3:
      case 4:
        r = CheckRule(rule, points, {});
        break;
      default:
        break;
    }
    if (r != RuleNotFired) AppendEntry(chart1, rule, r);
  }
  return Assemble(chartKey, {}, chart1, {});
}

QString CheckAttributeRulesConstant(const QString &chartKey, const QString &ruleText, SeriesView points,
                                    double lcl, double cl, double ucl) {
  if (points.empty()) return {};
  QString chart1;
  for (const RuleCode &rule : CachedRuleList(ruleText)) {
    if (rule.rule < 1 || rule.rule > 4) continue;
    const int r = CheckRule(rule, points, {ucl, cl, lcl});
    if (r != RuleNotFired) AppendEntry(chart1, rule, r);
  }
  return Assemble(chartKey, {}, chart1, {});
}

VariablesRuleChecker::VariablesRuleChecker(const QString &chartKey, const std::vector<RuleCode> &rules)
    : m_key(chartKey), m_rules(rules) {
  m_imr = chartKey == QLatin1String("IMR");
  m_bySd = chartKey == QLatin1String("XS") || chartKey == QLatin1String("S");
  m_hasChart2 = chartKey != QLatin1String("X");
  for (std::size_t i = 0; i < m_rules.size(); ++i) {
    const RuleCode &rule = m_rules[i];
    if (rule.rule >= 1) {
      m_chart1.add(rule);
    }
    if (rule.rule >= 1 && rule.rule <= 4) {
      m_chart2.add(rule);
      m_chart2Index.push_back(int(i));
    }
  }
}

QString VariablesRuleChecker::check(SeriesView subgroupValues, const ChartLimits &chart2Limits,
                                    const ChartLimits &chart1Limits, double lsl, double usl,
                                    SeriesView chart2Sd, SeriesView chart2Range, SeriesView chart1Points) {
  if (m_rules.empty()) return {};
  const SeriesView chart2Series = m_bySd ? chart2Sd : m_imr ? chart2Range.from(1) : chart2Range;
  // Results by position in the rule list, so that entries keep the order of the list.
  const bool judged1 = m_chart1.count() > 0 && m_chart1.feed(chart1Points, chart1Limits);
  const bool judged2 = m_hasChart2 && m_chart2.count() > 0 && m_chart2.feed(chart2Series, chart2Limits);
  QString r0, chart1, chart2;
  std::size_t next1 = 0;
  for (std::size_t i = 0; i < m_rules.size(); ++i) {
    const RuleCode &rule = m_rules[i];
    if (rule.rule == 0) {
      const int r = CheckSpecification(subgroupValues, lsl, usl);
      if (r != RuleNotFired) AppendEntry(r0, rule, r);
      continue;
    }
    if (rule.rule < 1) continue;
    const std::size_t at = next1++;
    if (judged1 && m_chart1.result(at) != RuleNotFired) AppendEntry(chart1, rule, m_chart1.result(at));
  }
  if (judged2) {
    for (std::size_t j = 0; j < m_chart2Index.size(); ++j) {
      const int r = m_chart2.result(j);
      if (r != RuleNotFired) AppendEntry(chart2, m_rules[std::size_t(m_chart2Index[j])], r);
    }
  }
  return Assemble(m_key, r0, chart1, chart2);
}

AttributeRuleChecker::AttributeRuleChecker(const QString &chartKey, const QString &ruleText)
    : m_key(chartKey), m_rules(ParseRuleList(ruleText)) {
  for (std::size_t i = 0; i < m_rules.size(); ++i) {
    const RuleCode &rule = m_rules[i];
    if (rule.rule < 1 || rule.rule > 4) continue;
    m_constant.add(rule);
    m_constantIndex.push_back(int(i));
    // With a limit per point the zone rules take each point's own limits; the trend rules none.
    m_variable.add(rule, rule.rule <= 2 ? RuleStream::Limits::PerPoint : RuleStream::Limits::Constant);
    m_variableIndex.push_back(int(i));
  }
}

namespace {
QString AttributeText(const QString &key, const std::vector<RuleCode> &rules, const RuleSeries &series,
                      const std::vector<int> &index) {
  QString chart1;
  for (std::size_t j = 0; j < index.size(); ++j) {
    const int r = series.result(j);
    if (r != RuleNotFired) AppendEntry(chart1, rules[std::size_t(index[j])], r);
  }
  return Assemble(key, {}, chart1, {});
}
}  // namespace

QString AttributeRuleChecker::checkConstant(SeriesView points, double lcl, double cl, double ucl) {
  if (points.empty() || m_constant.count() == 0) return {};
  m_constant.feed(points, {ucl, cl, lcl});
  return AttributeText(m_key, m_rules, m_constant, m_constantIndex);
}

QString AttributeRuleChecker::checkVariable(SeriesView points, double cl, SeriesView lowerLimits,
                                            SeriesView upperLimits) {
  if (points.empty() || m_variable.count() == 0) return {};
  if (!m_variable.feedPerPoint(points, cl, lowerLimits, upperLimits)) {
    // Limits shorter than the points: the zone rules cannot be judged, the trend rules still are.
    QString chart1;
    for (std::size_t j = 0; j < m_variableIndex.size(); ++j) {
      const RuleCode &rule = m_rules[std::size_t(m_variableIndex[j])];
      if (rule.rule < 3) continue;
      const int r = CheckRule(rule, points, {});
      if (r != RuleNotFired) AppendEntry(chart1, rule, r);
    }
    return Assemble(m_key, {}, chart1, {});
  }
  return AttributeText(m_key, m_rules, m_variable, m_variableIndex);
}

bool AnyChartRuleFires(const std::vector<RuleCode> &rules, SeriesView series, const ChartLimits &limits) {
  for (const RuleCode &rule : rules)
    if (rule.rule >= 1 && CheckRule(rule, series, limits) != RuleNotFired) return true;
  return false;
}

bool HasSpecViolation(const QString &result) { return result.contains(QLatin1String("R0")); }
bool HasChart1Violation(const QString &result) { return result.contains(QLatin1String("#1")); }
bool HasChart2Violation(const QString &result) { return result.contains(QLatin1String("#2")); }
