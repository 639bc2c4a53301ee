#include "stats/rulecode.h"

#include <QStringList>

namespace {

int ParameterAt(const QStringList &parts, int index) {
  if (index >= parts.size()) return 0;
  bool ok = false;
  const int v = parts[index].trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

RuleCode ParseRuleCode(const QString &code) {
  RuleCode rc;
  rc.code = code.trimmed();
  const QStringList parts = rc.code.split('-');
  rc.id = parts.value(0).trimmed();
  if (rc.id.size() == 2 && rc.id[0].toUpper() == 'R' && rc.id[1] >= '0' && rc.id[1] <= '8')
    rc.rule = rc.id[1].unicode() - '0';
  rc.n = ParameterAt(parts, 1);
  rc.m = ParameterAt(parts, 2);
  rc.k = ParameterAt(parts, 3);
  return rc;
}

std::vector<RuleCode> ParseRuleList(const QString &ruleText) {
  std::vector<RuleCode> out;
  for (const QString &item : ruleText.split(',')) {
    if (!item.trimmed().isEmpty()) out.push_back(ParseRuleCode(item));
  }
  return out;
}
