#include "compute/correlationresult.h"

#include <algorithm>
#include <cmath>

#include "app/language.h"
#include "app/numbertext.h"
#include "compute/analysiskind.h"
#include "compute/completerows.h"
#include "compute/resulttext.h"

namespace {
QJsonValue Number(double v) { return JsonNumberOrNull(v); }

void Fit(CorrelationResult &c) {
  const std::size_t n = c.x.size();
  c.n = int(n);
  // Means and sums of squares about them (two passes: no cancellation for large offsets).
  long double sx = 0, sy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sx += c.x[i];
    sy += c.y[i];
  }
  const double xm = double(sx / n), ym = double(sy / n);
  long double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const long double dx = c.x[i] - xm, dy = c.y[i] - ym;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  c.xMean = xm;
  c.yMean = ym;
  if (sxx > 0 && std::isfinite(double(sxx))) {
    c.slope = double(sxy / sxx);
    c.intercept = ym - c.slope * xm;
    if (syy > 0 && std::isfinite(double(syy))) c.r = double(sxy / std::sqrt(sxx * syy));
    if (IsValidValue(c.r)) c.r = std::clamp(c.r, -1.0, 1.0);
  }
  if (!IsValidValue(c.slope) || !IsValidValue(c.intercept) || !std::isfinite(c.slope) ||
      !std::isfinite(c.intercept))
    c.slope = c.intercept = MissingValue;
  if (!std::isfinite(c.r)) c.r = MissingValue;
}
}  // namespace

QString CorrelationFormula(double slope, double intercept) {
  if (!IsValidValue(slope) || !IsValidValue(intercept)) return QStringLiteral("N/A");
  QString suffix;
  if (intercept > 0)
    suffix = QStringLiteral(" + ") + QString::asprintf("%.2f", intercept);
  else if (intercept < 0)
    suffix = QStringLiteral(" - ") + QString::asprintf("%.2f", std::fabs(intercept));
  return QString::asprintf("%.2f * x", slope) + suffix;
}

QString CorrelationResult::formula() const { return ok() ? CorrelationFormula(slope, intercept) : QString(); }

CorrelationResult ComputeCorrelation(const QString &key, std::vector<double> x, std::vector<double> y,
                                     const QString &xFormat, const QString &yFormat) {
  CorrelationResult c;
  c.xFormat = xFormat;
  c.yFormat = yFormat;
  const KindFacts *facts = FindKindByDrawKey(key);
  if (!facts || facts->family != AnalysisFamily::Correlation)
    c.failure = AnalysisFailure::UnknownKind;
  else if (x.empty())
    c.failure = AnalysisFailure::NoValues;
  else if (y.size() < x.size())
    c.failure = AnalysisFailure::YShorterThanX;
  if (!c.ok()) return c;
  // Rows read by position: a row missing X or Y is left out as a pair; Y values past the last X
  // are left out of everything.
  c.leftOut = KeepCompletePairs(x, y);
  if (x.empty()) {
    c.failure = AnalysisFailure::NoValues;
    return c;
  }
  y.resize(x.size());
  c.x = std::move(x);
  c.y = std::move(y);
  Fit(c);
  return c;
}

QStringList CorrelationStatisticsNames(const CorrelationResult &r) {
  QStringList names{LangText("Samples"), LangText("RegressionFormula"), LangText("Rsq"),
                    LangText("MeanValue") + QStringLiteral("(X)"),
                    LangText("MeanValue") + QStringLiteral("(Y)")};
  if (r.leftOut > 0) names << LangText("LeftOutRows");
  return names;
}

QStringList CorrelationStatisticsValues(const CorrelationResult &r) {
  if (!r.ok()) return {};
  QStringList values{QString::number(r.n), r.formula(), FormatValue("0.0000", r.rSquared()),
                     FormatValue(r.xFormat, r.xMean), FormatValue(r.yFormat, r.yMean)};
  if (r.leftOut > 0) values << QString::number(r.leftOut);
  return values;
}

QVector<QStringList> CorrelationResultTable(const CorrelationResult &r, const QString &xName,
                                            const QString &yName) {
  QVector<QStringList> t;
  if (r.n == 0) return t;
  t.reserve(r.n + 1);
  t << QStringList{LangText("Seq"), xName, yName};
  for (int i = 0; i < r.n; ++i)
    t << QStringList{QString::number(i + 1), FormatValue(r.xFormat, r.x[std::size_t(i)]),
                     FormatValue(r.yFormat, r.y[std::size_t(i)])};
  AppendLeftOutRow(t, r.leftOut);
  return t;
}

QJsonObject CorrelationResultJson(const CorrelationResult &r) {
  return {{"n", r.n},
          {"xmean", Number(r.xMean)},
          {"ymean", Number(r.yMean)},
          {"r", Number(r.r)},
          {"slope", Number(r.slope)},
          {"intercept", Number(r.intercept)},
          {"rsq", Number(r.rSquared())},
          {"formula", r.formula()},
          {"left_out", r.leftOut}};
}
