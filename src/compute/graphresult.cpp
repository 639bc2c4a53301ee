/*
 * Turns a column's values or texts into the point/line/area or bar/pie graph results, their result
 * tables and their JSON. Each compute function first checks that the draw key belongs to the
 * matching graph family. A wrong key gives UnknownKind, which is reported ahead of NoValues. The
 * text graphs group texts without regard to letter case: the first spelling names a category, and
 * each share is its count over all texts.
 */
#include "compute/graphresult.h"

#include <QHash>
#include <QJsonArray>

#include "app/language.h"
#include "app/numbertext.h"
#include "compute/analysiskind.h"
#include "compute/resulttext.h"

namespace {
// Unknown draw keys give no facts and so fail the test.
bool IsFamily(const QString &key, AnalysisFamily family) {
  const KindFacts *facts = FindKindByDrawKey(key);
  return facts && facts->family == family;
}
}  // namespace

ValueGraphResult ComputeValueGraph(const QString &key, ValueGraphRequest request) {
  ValueGraphResult r;
  r.format = DecimalPattern(request.decimals);
  // The values are moved into the result even on failure, so the table and JSON still show them.
  if (!IsFamily(key, AnalysisFamily::ValueGraph))
    r.failure = AnalysisFailure::UnknownKind;
  else if (request.values.empty())
    r.failure = AnalysisFailure::NoValues;
  r.values = std::move(request.values);
  return r;
}

QVector<QStringList> ValueGraphResultTable(const ValueGraphResult &r) {
  QVector<QStringList> t;
  // No values give an empty table, header included.
  if (r.values.empty()) return t;
  t.reserve(int(r.values.size()) + 1);
  t << QStringList{LangText("Seq"), LangText("Value")};
  for (std::size_t i = 0; i < r.values.size(); ++i)
    t << QStringList{QString::number(i + 1), FormatValue(r.format, r.values[i])};
  return t;
}

QJsonObject ValueGraphResultJson(const ValueGraphResult &r) {
  QJsonArray a;
  for (double v : r.values) a.append(JsonNumberOrNull(v));
  return {{"values", a}};
}

// Grouping by toCaseFolded: "Ok", "ok" and "Bad" give categories "Ok" (2, 66.67 %) and "Bad" (1,
// 33.33 %).
TextGraphResult CountTextCategories(const QStringList &texts) {
  TextGraphResult r;
  // Case-folded keys keep the look-up linear.
  QHash<QString, int> index;
  for (const QString &t : texts) {
    const QString folded = t.toCaseFolded();
    auto it = index.constFind(folded);
    if (it == index.constEnd()) {
      index.insert(folded, int(r.categories.size()));
      r.categories << t;
      r.counts.push_back(1);
    } else {
      ++r.counts[std::size_t(*it)];
    }
  }
  // With no texts there are no counts, so this never divides by zero.
  for (int c : r.counts) r.percents.push_back(c * 100.0 / texts.size());
  return r;
}

TextGraphResult ComputeTextGraph(const QString &key, const TextGraphRequest &request) {
  TextGraphResult r = CountTextCategories(request.texts);
  if (!IsFamily(key, AnalysisFamily::TextGraph))
    r.failure = AnalysisFailure::UnknownKind;
  else if (r.categories.isEmpty())
    r.failure = AnalysisFailure::NoValues;
  return r;
}

QVector<QStringList> TextGraphResultTable(const TextGraphResult &r) {
  QVector<QStringList> t;
  if (r.categories.isEmpty()) return t;
  t << QStringList{LangText("Seq"), LangText("Items"), LangText("Quantity"), LangText("Percent")};
  for (int i = 0; i < r.categories.size(); ++i)
    t << QStringList{QString::number(i + 1), r.categories[i], QString::number(r.counts[std::size_t(i)]),
                     FormatFloat("0.##", r.percents[std::size_t(i)])};
  return t;
}

QJsonObject TextGraphResultJson(const TextGraphResult &r) {
  QJsonArray cats;
  for (int i = 0; i < r.categories.size(); ++i)
    cats.append(QJsonObject{{"text", r.categories[i]},
                            {"count", r.counts[std::size_t(i)]},
                            {"percent", JsonNumberOrNull(r.percents[std::size_t(i)])}});
  return {{"categories", cats}};
}
