#include "compute/paretoresult.h"

#include <QHash>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

#include "app/language.h"
#include "app/numbertext.h"
#include "compute/analysiskind.h"
#include "compute/completerows.h"
#include "compute/resulttext.h"

namespace {
bool Group(ParetoResult &r, const QStringList &names, const std::vector<int> &frequencies, double threshold) {
  // Groups in order of first appearance; a hash keeps the walk linear.
  QHash<QString, int> index;
  for (int i = 0; i < names.size(); ++i) {
    const int f = frequencies[std::size_t(i)];
    if (f < 0) {
      r.failure = AnalysisFailure::NegativeFrequency;
      return false;
    }
    r.total += f;
    auto it = index.constFind(names[i]);
    if (it == index.constEnd()) {
      index.insert(names[i], int(r.groups.size()));
      r.groups.push_back({names[i], f});
    } else {
      r.groups[std::size_t(*it)].total += f;
    }
  }
  if (r.groups.empty()) return true;
  if (r.total == 0) {
    r.groups.clear();
    r.failure = AnalysisFailure::AllFrequenciesZero;
    return false;
  }
  // Descending, ties in first-appearance order: what a bubble sort swapping only strictly
  // smaller left totals gives, without its quadratic time.
  std::stable_sort(r.groups.begin(), r.groups.end(),
                   [](const ParetoGroup &a, const ParetoGroup &b) { return a.total > b.total; });
  const double total = double(r.total);
  const std::size_t n = r.groups.size();
  std::size_t cut = n;
  long long cum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    cum += r.groups[i].total;
    if (double(cum * 100) / total >= threshold) {
      cut = i;
      break;
    }
  }
  if (cut + 2 < n) {  // at least two groups follow the cut
    ParetoGroup others;
    others.merged = true;
    for (std::size_t i = cut + 1; i < n; ++i) others.total += r.groups[i].total;
    r.groups.resize(cut + 1);
    r.groups.push_back(others);
  }
  cum = 0;
  for (ParetoGroup &g : r.groups) {
    cum += g.total;
    g.percent = double(g.total * 100) / total;
    g.cumTotal = cum;
    g.cumPercent = double(cum * 100) / total;
  }
  return true;
}
}  // namespace

void ParetoRequest::setRows(QStringList labels, std::vector<int> counts) {
  while (labels.size() < qsizetype(counts.size())) labels.append(QString());
  counts.resize(std::max(counts.size(), std::size_t(labels.size())), MissingInt);
  names = std::move(labels);
  frequencies = std::move(counts);
}

ParetoResult ComputePareto(const QString &key, QStringList names, std::vector<int> frequencies,
                           double thresholdPercent) {
  ParetoResult r;
  const KindFacts *facts = FindKindByDrawKey(key);
  if (!facts || facts->family != AnalysisFamily::Pareto) {
    r.failure = AnalysisFailure::UnknownKind;
    return r;
  }
  if (names.size() != qsizetype(frequencies.size())) {
    r.failure = AnalysisFailure::LabelsFrequenciesDiffer;
    return r;
  }
  // Rows read by position: a label without its frequency (or the reverse) is left out.
  r.leftOut = KeepCompletePairs(names, frequencies);
  Group(r, names, frequencies, thresholdPercent);
  return r;
}

QString ParetoGroupName(const ParetoGroup &group) { return group.merged ? LangText("Others") : group.name; }

QVector<QStringList> ParetoResultTable(const ParetoResult &r) {
  QVector<QStringList> t(5);
  t[0] << LangText("Items");
  t[1] << LangText("Frequencies");
  t[2] << LangText("Percent") + QStringLiteral("(%)");
  t[3] << LangText("FrequenciesAddUp");
  t[4] << LangText("PercentAddUp") + QStringLiteral("(%)");
  for (const ParetoGroup &g : r.groups) {
    t[0] << ParetoGroupName(g);
    t[1] << QString::number(g.total);
    t[2] << FormatFloat("0.00", g.percent);
    t[3] << QString::number(g.cumTotal);
    t[4] << FormatFloat("0.00", g.cumPercent);
  }
  AppendLeftOutRow(t, r.leftOut);
  return t;
}

QJsonObject ParetoResultJson(const ParetoResult &r) {
  const auto number = JsonNumberOrNull;
  QJsonArray groups;
  for (const ParetoGroup &g : r.groups)
    groups.append(QJsonObject{{"name", ParetoGroupName(g)},
                              {"total", double(g.total)},
                              {"percent", number(g.percent)},
                              {"cum_total", double(g.cumTotal)},
                              {"cum_percent", number(g.cumPercent)}});
  return {{"total", double(r.total)}, {"groups", groups}, {"left_out", r.leftOut}};
}
