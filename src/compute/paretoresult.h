#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

#include "compute/analysisfailure.h"

// One Pareto chart as asked for, by the settings dialog's item or by the command line's flags:
// labels and frequencies read by row (an empty label or MissingInt keeps a blank's place) and
// the cumulative percentage after which the tail is merged.
struct ParetoRequest {
  QStringList names;
  std::vector<int> frequencies;
  double thresholdPercent = 95;
  // Both columns read by row: the longer column's extra rows lack their other half, so they are
  // left out with the blank rows.
  void setRows(QStringList labels, std::vector<int> counts);
};

struct ParetoGroup {
  QString name;  // empty for the merged tail, named when shown (ParetoGroupName)
  long long total = 0;
  double percent = 0;
  long long cumTotal = 0;
  double cumPercent = 0;
  bool merged = false;  // the tail after the threshold
};
// The group's label in the current language: "Others" for the merged tail.
QString ParetoGroupName(const ParetoGroup &group);

// What the Pareto chart computes: rows of names with frequencies (paired by row; a row missing
// either is left out) grouped by exact name, sorted by total (ties keep their first-appearance
// order), the tail after the group that reaches the threshold merged into "Others" when at least
// two groups follow it, with percentages and running sums.
struct ParetoResult {
  AnalysisFailure failure = AnalysisFailure::None;
  std::vector<ParetoGroup> groups;
  long long total = 0;
  int leftOut = 0;  // rows missing a label or its frequency
  bool ok() const { return failure == AnalysisFailure::None; }
};

ParetoResult ComputePareto(const QString &key, QStringList names, std::vector<int> frequencies,
                           double thresholdPercent);
inline ParetoResult ComputePareto(const QString &key, const ParetoRequest &request) {
  return ComputePareto(key, request.names, request.frequencies, request.thresholdPercent);
}
// Transposed: rows "Items", "Frequencies", "Percent(%)", "FrequenciesAddUp", "PercentAddUp(%)";
// column j + 1 holds group j; then the rows left out.
QVector<QStringList> ParetoResultTable(const ParetoResult &r);
// total, groups (name, total, percent, cum_total, cum_percent), left_out.
QJsonObject ParetoResultJson(const ParetoResult &r);
