#pragma once
#include <QString>
#include <string>
#include <unordered_map>
#include <vector>

#include "stats/chartlimits.h"
#include "stats/rulecode.h"
#include "stats/rulestream.h"
#include "stats/seriesview.h"

// Rule results of one chart point, as text: empty when nothing fired, else the chart key, the
// specification entries, then "#1" and the chart-1 entries, then "#2" and the chart-2 entries,
// each entry "code!result" (for example "XR,R0!-1,#1,R1-1-3!1,#2,R3-6!1").

// Variables charts: judges subgroup i given the series of its first i points (views, never
// copies). chartKey is "XR", "XS", "IMR", "X", "R" or "S" ("ZMR" as "IMR"). Chart 1 takes the
// subgroup means with the chart-1 limits, R0 the raw values of the subgroup. Chart 2 takes R1-R4
// only, on the ranges
// ("XS" and "S": the standard deviations) with the chart-2 limits; for "IMR" the moving ranges
// from the second point on, so the first point gets no chart-2 check. The single "X" chart has
// no chart 2 and gets no chart-2 entries.
QString CheckVariablesRules(const QString &chartKey, const std::vector<RuleCode> &rules,
                            SeriesView subgroupValues, const ChartLimits &chart2Limits,
                            const ChartLimits &chart1Limits, double lsl, double usl, SeriesView chart2Sd,
                            SeriesView chart2Range, SeriesView chart1Points);
// The same with the rule list as text (parsed once and reused while the text stays the same).
QString CheckVariablesRules(const QString &chartKey, const QString &ruleText, SeriesView subgroupValues,
                            const ChartLimits &chart2Limits, const ChartLimits &chart1Limits, double lsl,
                            double usl, SeriesView chart2Sd, SeriesView chart2Range, SeriesView chart1Points);

// Attribute charts: R1-R4 on the first i points; other rules of the list are ignored.
// Per-point limits (lowerLimits and upperLimits as long as points):
QString CheckAttributeRulesVariable(const QString &chartKey, const QString &ruleText, SeriesView points,
                                    double cl, SeriesView lowerLimits, SeriesView upperLimits);
// Constant limits:
QString CheckAttributeRulesConstant(const QString &chartKey, const QString &ruleText, SeriesView points,
                                    double lcl, double cl, double ucl);

// The results of the point a checker judges, its entries, and the texts it made before: a long
// series repeats a few combinations of results many times, and each text is made once and shared
// (up to a bounded number of texts).
class RuleTextBuffer {
 public:
  std::string results;  // one code per rule judged, in order: the text follows from them
  std::u16string r0, chart1, chart2;
  void clear();
  // The text made before for the same results, or null.
  const QString *known() const;
  // The text of the entries, remembered under the results.
  QString make(const QString &key);
  // The text of the entries, not remembered.
  QString assemble(const QString &key);

 private:
  std::u16string m_assembled;
  std::unordered_map<std::string, QString> m_made;
};

// The same results for every point of a series in turn, each point at a cost that does not grow
// with the rule windows (running counts). Call check() for subgroups 0, 1, 2, ... with the views
// CheckVariablesRules takes; a call that does not continue the series of the call before (other
// data or limits, or not a longer prefix of it) starts again from its first point.
class VariablesRuleChecker {
 public:
  VariablesRuleChecker(const QString &chartKey, const std::vector<RuleCode> &rules);
  QString check(SeriesView subgroupValues, const ChartLimits &chart2Limits, const ChartLimits &chart1Limits,
                double lsl, double usl, SeriesView chart2Sd, SeriesView chart2Range, SeriesView chart1Points);

 private:
  QString m_key;
  std::vector<RuleCode> m_rules;
  bool m_imr, m_bySd, m_hasChart2;
  RuleSeries m_chart1, m_chart2;
  std::vector<int> m_chart2Index;  // rule list position of each chart-2 rule
  RuleTextBuffer m_text;
};

// Attribute charts point by point, as CheckAttributeRulesConstant / CheckAttributeRulesVariable
// judge each prefix; the same continuation rule as VariablesRuleChecker.
class AttributeRuleChecker {
 public:
  AttributeRuleChecker(const QString &chartKey, const QString &ruleText);
  QString checkConstant(SeriesView points, double lcl, double cl, double ucl);
  QString checkVariable(SeriesView points, double cl, SeriesView lowerLimits, SeriesView upperLimits);

 private:
  QString m_key;
  std::vector<RuleCode> m_rules;
  RuleSeries m_constant, m_variable;
  std::vector<int> m_constantIndex, m_variableIndex;
  RuleTextBuffer m_text;
};

// Whether any of R1-R8 of `rules` fires at the last point of `series` with the given limits
// (R0 and unknown rules are not judged here): the chart-1 test without any result text.
bool AnyChartRuleFires(const std::vector<RuleCode> &rules, SeriesView series, const ChartLimits &limits);

bool HasSpecViolation(const QString &result);    // contains "R0"
bool HasChart1Violation(const QString &result);  // contains "#1"
bool HasChart2Violation(const QString &result);  // contains "#2"
