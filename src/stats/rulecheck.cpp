#include "stats/rulecheck.h"

#include <charconv>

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

// Rule texts are assembled as UTF-16 units in reused buffers and become a QString once: many
// points fire on long series, and no entry makes a temporary string.
void AppendUnits(std::u16string &to, const QString &text) {
  to.append(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
}

void AppendEntry(std::u16string &group, const QString &code, int result) {
  char number[16];
  const char *end = std::to_chars(number, number + sizeof number, result).ptr;
  group.push_back(u',');
  AppendUnits(group, code);
  group.push_back(u'!');
  for (const char *c = number; c != end; ++c) group.push_back(char16_t(*c));
}

// The key, the specification entries, then "#1" and "#2" with their entries; empty when nothing
// fired.
void AssembleUnits(std::u16string &out, const QString &key, const std::u16string &r0,
                   const std::u16string &chart1, const std::u16string &chart2) {
  out.clear();
  if (r0.empty() && chart1.empty() && chart2.empty()) return;
  AppendUnits(out, key);
  out += r0;
  if (!chart1.empty()) {
    out += u",#1";
    out += chart1;
  }
  if (!chart2.empty()) {
    out += u",#2";
    out += chart2;
  }
}

QString ToQString(const std::u16string &units) {
  return QString(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size()));
}

QString Assemble(const QString &key, const std::u16string &r0, const std::u16string &chart1,
                 const std::u16string &chart2) {
  std::u16string out;
  AssembleUnits(out, key, r0, chart1, chart2);
  return ToQString(out);
}

// A bound on the texts a checker remembers: past it, further texts are made each time.
constexpr std::size_t MaxSharedTexts = 4096;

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

void RuleTextBuffer::clear() {
  results.clear();
  r0.clear();
  chart1.clear();
  chart2.clear();
}

const QString *RuleTextBuffer::known() const {
  const auto found = m_made.find(results);
  return found == m_made.end() ? nullptr : &found->second;
}

QString RuleTextBuffer::make(const QString &key) {
  const QString made = assemble(key);
  if (m_made.size() < MaxSharedTexts) m_made.emplace(results, made);
  return made;
}

QString RuleTextBuffer::assemble(const QString &key) {
  AssembleUnits(m_assembled, key, r0, chart1, chart2);
  return ToQString(m_assembled);
}

QString CheckVariablesRules(const QString &chartKey, const std::vector<RuleCode> &rules,
                            SeriesView subgroupValues, const ChartLimits &chart2Limits,
                            const ChartLimits &chart1Limits, double lsl, double usl, SeriesView chart2Sd,
                            SeriesView chart2Range, SeriesView chart1Points) {
  if (rules.empty()) return {};
  const bool isImr = chartKey == QLatin1String("IMR") || chartKey == QLatin1String("ZMR");
  const bool bySd = chartKey == QLatin1String("XS") || chartKey == QLatin1String("S");
  const bool hasChart2 = chartKey != QLatin1String("X");
  // The first moving range does not exist; the moving-range series starts at the second point.
  const SeriesView chart2Series = bySd ? chart2Sd : isImr ? chart2Range.from(1) : chart2Range;

  std::u16string r0, chart1, chart2;
  for (const RuleCode &rule : rules) {
    if (rule.rule == 0) {
      const int r = CheckSpecification(subgroupValues, lsl, usl);
      if (r != RuleNotFired) AppendEntry(r0, rule.code, r);
      continue;
    }
    if (rule.rule < 1) continue;
    if (!chart1Points.empty()) {
      const int r = CheckRule(rule, chart1Points, chart1Limits);
      if (r != RuleNotFired) AppendEntry(chart1, rule.code, r);
    }
  }
  if (hasChart2 && !chart2Series.empty()) {
    for (const RuleCode &rule : rules) {
      if (rule.rule < 1 || rule.rule > 4) continue;
      const int r = CheckRule(rule, chart2Series, chart2Limits);
      if (r != RuleNotFired) AppendEntry(chart2, rule.code, r);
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
  std::u16string chart1;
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
    if (r != RuleNotFired) AppendEntry(chart1, rule.code, r);
  }
  return Assemble(chartKey, {}, chart1, {});
}

QString CheckAttributeRulesConstant(const QString &chartKey, const QString &ruleText, SeriesView points,
                                    double lcl, double cl, double ucl) {
  if (points.empty()) return {};
  std::u16string chart1;
  for (const RuleCode &rule : CachedRuleList(ruleText)) {
    if (rule.rule < 1 || rule.rule > 4) continue;
    const int r = CheckRule(rule, points, {ucl, cl, lcl});
    if (r != RuleNotFired) AppendEntry(chart1, rule.code, r);
  }
  return Assemble(chartKey, {}, chart1, {});
}

VariablesRuleChecker::VariablesRuleChecker(const QString &chartKey, const std::vector<RuleCode> &rules)
    : m_key(chartKey), m_rules(rules) {
  m_imr = chartKey == QLatin1String("IMR") || chartKey == QLatin1String("ZMR");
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
  // The results first: a combination met before has its text already.
  m_text.clear();
  std::string &results = m_text.results;
  bool fired = false;
  std::size_t next1 = 0;
  for (const RuleCode &rule : m_rules) {
    if (rule.rule < 0) continue;
    int r = RuleNotFired;
    if (rule.rule == 0)
      r = CheckSpecification(subgroupValues, lsl, usl);
    else if (const std::size_t at = next1++; judged1)
      r = m_chart1.result(at);
    fired = fired || r != RuleNotFired;
    results.push_back(char(r));
  }
  for (std::size_t j = 0; judged2 && j < m_chart2Index.size(); ++j) {
    fired = fired || m_chart2.result(j) != RuleNotFired;
    results.push_back(char(m_chart2.result(j)));
  }
  if (!fired) return {};
  if (const QString *text = m_text.known()) return *text;
  std::size_t at = 0;
  for (const RuleCode &rule : m_rules) {
    if (rule.rule < 0) continue;
    const int r = results[at++];
    if (r != RuleNotFired) AppendEntry(rule.rule == 0 ? m_text.r0 : m_text.chart1, rule.code, r);
  }
  for (std::size_t j = 0; at < results.size(); ++j, ++at)
    if (results[at] != RuleNotFired)
      AppendEntry(m_text.chart2, m_rules[std::size_t(m_chart2Index[j])].code, results[at]);
  return m_text.make(m_key);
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
                      const std::vector<int> &index, RuleTextBuffer &text) {
  text.clear();
  bool fired = false;
  for (std::size_t j = 0; j < index.size(); ++j) {
    fired = fired || series.result(j) != RuleNotFired;
    text.results.push_back(char(series.result(j)));
  }
  if (!fired) return {};
  if (const QString *known = text.known()) return *known;
  for (std::size_t j = 0; j < index.size(); ++j) {
    const int r = series.result(j);
    if (r != RuleNotFired) AppendEntry(text.chart1, rules[std::size_t(index[j])].code, r);
  }
  return text.make(key);
}
}  // namespace

QString AttributeRuleChecker::checkConstant(SeriesView points, double lcl, double cl, double ucl) {
  if (points.empty() || m_constant.count() == 0) return {};
  m_constant.feed(points, {ucl, cl, lcl});
  return AttributeText(m_key, m_rules, m_constant, m_constantIndex, m_text);
}

QString AttributeRuleChecker::checkVariable(SeriesView points, double cl, SeriesView lowerLimits,
                                            SeriesView upperLimits) {
  if (points.empty() || m_variable.count() == 0) return {};
  if (!m_variable.feedPerPoint(points, cl, lowerLimits, upperLimits)) {
    // Limits shorter than the points: the zone rules cannot be judged, the trend rules still are.
    m_text.clear();
    for (std::size_t j = 0; j < m_variableIndex.size(); ++j) {
      const RuleCode &rule = m_rules[std::size_t(m_variableIndex[j])];
      if (rule.rule < 3) continue;
      const int r = CheckRule(rule, points, {});
      if (r != RuleNotFired) AppendEntry(m_text.chart1, rule.code, r);
    }
    return m_text.assemble(m_key);
  }
  return AttributeText(m_key, m_rules, m_variable, m_variableIndex, m_text);
}

bool AnyChartRuleFires(const std::vector<RuleCode> &rules, SeriesView series, const ChartLimits &limits) {
  for (const RuleCode &rule : rules)
    if (rule.rule >= 1 && CheckRule(rule, series, limits) != RuleNotFired) return true;
  return false;
}

bool HasSpecViolation(const QString &result) { return result.contains(QLatin1String("R0")); }
bool HasChart1Violation(const QString &result) { return result.contains(QLatin1String("#1")); }
bool HasChart2Violation(const QString &result) { return result.contains(QLatin1String("#2")); }
