#include "acquisition/stationrules.h"

#include <algorithm>

#include "app/missingvalue.h"
#include "stats/rulecheck.h"
#include "stats/seriesview.h"

namespace {
// The values a rule looks back on: the longest run of the usual rules (R7: 15 points), or a longer
// one a list asks for, and one before it; bounded, as a rule list is typed by users.
constexpr std::size_t kMinWindow = 16, kMaxWindow = 1001;
}  // namespace

void StationRuleWatch::setCharacteristic(const QString &name, const QString &ruleSet, int subgroupSize,
                                         double ucl, double center, double lcl,
                                         const std::vector<double> &recent, qint64 lastTime) {
  m_tracks.erase(name);
  if (subgroupSize != 1 || !IsValidValue(ucl) || !IsValidValue(center) || !IsValidValue(lcl) ||
      !(lcl < center && center < ucl))
    return;
  Track t;
  for (const RuleCode &r : ParseRuleList(ruleSet))
    if (r.rule >= 2 && r.rule <= 8) t.rules.push_back(r);
  if (t.rules.empty()) return;
  t.window = kMinWindow;
  for (const RuleCode &r : t.rules) t.window = std::max(t.window, std::size_t(std::max(0, r.n)) + 1);
  t.window = std::min(t.window, kMaxWindow);
  t.limits = {ucl, center, lcl};
  t.lastTime = lastTime;
  for (std::size_t i = recent.size() > t.window ? recent.size() - t.window : 0; i < recent.size(); ++i)
    t.recent.push_back(recent[i]);
  // Whether each rule fires at the last value held: a run that started before is not new.
  const std::vector<double> held(t.recent.begin(), t.recent.end());
  for (const RuleCode &r : t.rules)
    t.firing.push_back(!held.empty() && AnyChartRuleFires({r}, held, t.limits));
  m_tracks.emplace(name, std::move(t));
}

QStringList StationRuleWatch::add(const QString &characteristic, qint64 time, double value) {
  const auto it = m_tracks.find(characteristic);
  if (it == m_tracks.end() || !IsValidValue(value) || time <= it->second.lastTime) return {};
  Track &t = it->second;
  t.lastTime = time;
  t.recent.push_back(value);
  if (t.recent.size() > t.window) t.recent.pop_front();
  const std::vector<double> window(t.recent.begin(), t.recent.end());
  QStringList started;
  for (std::size_t r = 0; r < t.rules.size(); ++r) {
    const bool fires = AnyChartRuleFires({t.rules[r]}, window, t.limits);
    if (fires && !t.firing[r]) started << t.rules[r].id;
    t.firing[r] = fires;
  }
  return started;
}
