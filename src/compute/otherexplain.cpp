#include "compute/otherexplain.h"

#include <cmath>

#include "compute/correlationresult.h"
#include "compute/explaintext.h"
#include "compute/paretoresult.h"

QJsonObject ParetoExplainJson(const ParetoResult &r, double threshold) {
  QJsonObject o;
  if (!r.ok() || r.groups.empty()) return o;
  const QString total = QString::number(r.total);
  long long before = 0;
  for (std::size_t i = 0; i < r.groups.size(); ++i) {
    const ParetoGroup &g = r.groups[i];
    const QString key = QStringLiteral("groups.%1.").arg(i);
    ExplainAdd(
        o, key + "percent", g.percent,
        QStringLiteral("%1 = 100 \u00d7 %2 / %3").arg(QStringLiteral("%"), QString::number(g.total), total));
    ExplainAdd(o, key + "cum_percent", g.cumPercent,
               QStringLiteral("cumulative % = 100 \u00d7 (%1 + %2) / %3")
                   .arg(QString::number(before), QString::number(g.total), total));
    before = g.cumTotal;
  }
  // The last group may stand for the merged tail: the running share reached the threshold at the
  // group before it.
  const ParetoGroup &last = r.groups.back();
  if (r.groups.size() >= 2 && last.merged) {
    const ParetoGroup &cut = r.groups[r.groups.size() - 2];
    o.insert("others",
             QStringLiteral("groups after \"%1\", where the cumulative share reached %2 % (threshold %3 %), "
                            "merged: %4 in all")
                 .arg(cut.name, ExplainR(cut.cumPercent), ExplainR(threshold), QString::number(last.total)));
  }
  return o;
}

QJsonObject CorrelationExplainJson(const CorrelationResult &c) {
  QJsonObject o;
  if (!c.ok() || c.n == 0) return o;
  const double n = c.n;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < c.x.size(); ++i) {
    sx += c.x[i];
    sy += c.y[i];
  }
  for (std::size_t i = 0; i < c.x.size(); ++i) {
    const double dx = c.x[i] - c.xMean, dy = c.y[i] - c.yMean;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  ExplainAdd(o, "xmean", c.xMean,
             QStringLiteral("x\u0305 = \u03a3x / n = %1 / %2").arg(ExplainN(sx), ExplainR(n)));
  ExplainAdd(o, "ymean", c.yMean,
             QStringLiteral("y\u0305 = \u03a3y / n = %1 / %2").arg(ExplainN(sy), ExplainR(n)));
  ExplainAdd(o, "slope", c.slope,
             QStringLiteral("b = Sxy / Sxx = \u03a3(x \u2212 x\u0305)(y \u2212 y\u0305) / \u03a3(x \u2212 "
                            "x\u0305)\u00b2 = %1 / %2")
                 .arg(ExplainN(sxy), ExplainR(sxx)));
  ExplainAdd(o, "intercept", c.intercept,
             QStringLiteral("a = y\u0305 \u2212 b \u00d7 x\u0305 = %1 \u2212 %2 \u00d7 %3")
                 .arg(ExplainN(c.yMean), ExplainN(c.slope), ExplainN(c.xMean)));
  ExplainAdd(o, "r", c.r,
             QStringLiteral("r = Sxy / \u221a(Sxx \u00d7 Syy) = %1 / \u221a(%2 \u00d7 %3)")
                 .arg(ExplainN(sxy), ExplainR(sxx), ExplainR(syy)));
  ExplainAdd(o, "rsq", c.rSquared(),
             ExplainSquares(QStringLiteral("R\u00b2 = r\u00b2 = %1^2").arg(ExplainN(c.r))));
  return o;
}
