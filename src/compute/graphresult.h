#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

#include "compute/analysisfailure.h"

// The point, line and area graphs as asked for: one column's numbers in sheet order (blank cells
// skipped) and the decimals they are shown with.
struct ValueGraphRequest {
  std::vector<double> values;
  int decimals = 0;
};

// What they draw: the values labelled 1 ... n. No values: NoValues.
struct ValueGraphResult {
  AnalysisFailure failure = AnalysisFailure::None;
  std::vector<double> values;
  QString format = QStringLiteral("0");
  bool ok() const { return failure == AnalysisFailure::None; }
};

// `key`: "Point", "Line" or "Area".
ValueGraphResult ComputeValueGraph(const QString &key, ValueGraphRequest request);
// "Seq", "Value"; one row per value in the value format.
QVector<QStringList> ValueGraphResultTable(const ValueGraphResult &r);
// values.
QJsonObject ValueGraphResultJson(const ValueGraphResult &r);

// The bar and pie graphs as asked for: one column's non-empty texts.
struct TextGraphRequest {
  QStringList texts;
};

// What they draw: distinct texts (letter case ignored, the first spelling names the category) in
// order of first appearance with their counts and shares. No texts: NoValues.
struct TextGraphResult {
  AnalysisFailure failure = AnalysisFailure::None;
  QStringList categories;
  std::vector<int> counts;
  std::vector<double> percents;
  bool ok() const { return failure == AnalysisFailure::None; }
};

// The categories alone, whatever draws them.
TextGraphResult CountTextCategories(const QStringList &texts);
// `key`: "Bar" or "Pie".
TextGraphResult ComputeTextGraph(const QString &key, const TextGraphRequest &request);
// "Seq", "Items", "Quantity", "Percent"; percents as "0.##".
QVector<QStringList> TextGraphResultTable(const TextGraphResult &r);
// categories (text, count, percent).
QJsonObject TextGraphResultJson(const TextGraphResult &r);
