#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

#include "app/missingvalue.h"
#include "compute/analysisfailure.h"

// One correlation chart as asked for, by the settings dialog's item or by the command line's
// flags: the column names, X and Y read by row (MissingValue keeps a blank's place) and the
// decimals of each column.
struct CorrelationRequest {
  QString xName, yName;
  std::vector<double> x, y;
  int xDecimals = 2, yDecimals = 2;
};

// What the correlation chart computes: the least-squares line of Y on X over the pairs read by
// row (a row missing either half is left out as a pair), the correlation and the two means. No
// spread in X: no line, slope and intercept missing. No spread in Y only: a level line, R missing.
struct CorrelationResult {
  AnalysisFailure failure = AnalysisFailure::None;
  std::vector<double> x, y;  // the pairs kept
  int n = 0;
  int leftOut = 0;  // rows missing X or Y
  double xMean = MissingValue, yMean = MissingValue, r = MissingValue;
  double slope = MissingValue, intercept = MissingValue;
  QString xFormat = QStringLiteral("0.00"), yFormat = QStringLiteral("0.00");

  bool ok() const { return failure == AnalysisFailure::None; }
  double rSquared() const { return IsValidValue(r) ? r * r : MissingValue; }
  QString formula() const;
};

// X and Y by row; `key` must be the correlation chart's draw key. The formats show the means.
CorrelationResult ComputeCorrelation(const QString &key, std::vector<double> x, std::vector<double> y,
                                     const QString &xFormat, const QString &yFormat);
// "%.2f * x" followed by " + a", " - |a|" or nothing for a = 0; "N/A" without a line.
QString CorrelationFormula(double slope, double intercept);
// The statistics box: names and values (samples, formula, R-squared, the means, rows left out).
QStringList CorrelationStatisticsNames(const CorrelationResult &r);
QStringList CorrelationStatisticsValues(const CorrelationResult &r);
// "Seq", X name, Y name; one row per pair in the column formats, then the rows left out.
QVector<QStringList> CorrelationResultTable(const CorrelationResult &r, const QString &xName,
                                            const QString &yName);
// n, xmean, ymean, r, slope, intercept, rsq, formula, left_out.
QJsonObject CorrelationResultJson(const CorrelationResult &r);
