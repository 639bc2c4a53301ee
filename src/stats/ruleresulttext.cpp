#include "stats/ruleresulttext.h"

#include <QStringList>

#include "app/language.h"

QString RuleDescription(const RuleCode &code) {
  // One point beyond the limits reads as one point, not as "1 consecutive point(s)".
  const QString single = code.rule == 1 && code.n == 1 ? LangText(QStringLiteral("R1Single")) : QString();
  QString text = single.isEmpty() ? LangText(code.id) : single;
  text.replace(QLatin1String("[n]"), QString::number(code.n));
  text.replace(QLatin1String("[m]"), QString::number(code.m));
  text.replace(QLatin1String("[k]"), QString::number(code.k));
  return text;
}

QString RuleDescription(const QString &code) { return RuleDescription(ParseRuleCode(code)); }

namespace {

bool IsAttributeKey(const QString &key) {
  return key == QLatin1String("P") || key == QLatin1String("NP") || key == QLatin1String("U") ||
         key == QLatin1String("C");
}

QString Bracketed(const QString &sideKey) {
  return LangText("LeftBracket") + LangText(sideKey) + LangText("RightBracket");
}

}  // namespace

QString RuleResultText(const QString &result) {
  const QStringList items = result.split(',');
  if (items.isEmpty() || result.isEmpty()) return {};
  const QString key = items[0];
  const QString chart = QLatin1Char(' ') + LangText("Chart");
  QString chart1Name, chart2Name;
  if (IsAttributeKey(key)) {
    chart1Name = key + chart;
  } else if (key == QLatin1String("R") || key == QLatin1String("S")) {
    // A lone range or standard-deviation chart is the only chart: its points are judged as
    // chart 1, and either part names it.
    chart1Name = key + chart;
    chart2Name = key + chart;
  } else {
    chart1Name = key.left(1) + chart;
    chart2Name = key.mid(1, 2) + chart;
  }

  const QString crlf = QStringLiteral("\r\n");
  QString out;
  for (int i = 1; i < items.size(); ++i) {
    const QString &item = items[i];
    if (item == QLatin1String("#1")) {
      out += crlf + crlf + chart1Name;
    } else if (item == QLatin1String("#2")) {
      out += crlf + crlf + chart2Name;
    } else if (item.startsWith('R')) {
      const QString code = item.section('!', 0, 0);
      const QString outcome = item.section('!', 1);
      const RuleCode rule = ParseRuleCode(code);
      out += crlf + LangText("RuleViolation") + QLatin1Char(' ') + rule.id + LangText("Colon") +
             QLatin1Char(' ') + RuleDescription(rule);
      const bool sided =
          rule.rule == 0 || rule.rule == 1 || rule.rule == 2 || rule.rule == 5 || rule.rule == 6;
      if (sided && outcome == QLatin1String("1"))
        out += Bracketed("Upside");
      else if (sided && outcome == QLatin1String("-1"))
        out += Bracketed("Underside");
      else if (rule.rule == 0 && outcome == QLatin1String("0"))
        out += Bracketed("BothSides");
    }
  }
  // A text that opens with a chart name would otherwise start with an empty line.
  while (out.startsWith(crlf)) out.remove(0, crlf.size());
  return out;
}
