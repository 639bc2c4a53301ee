#include "compute/hotellingresult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/jsonstream.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "app/vectorstate.h"

namespace {
QJsonValue Number(double v) { return IsValidValue(v) && std::isfinite(v) ? QJsonValue(v) : QJsonValue(); }
QString F(double v) { return FormatValue(QStringLiteral("0.0000"), v); }

AnalysisFailure FailureOf(HotellingResult::Failure f) {
  switch (f) {
    case HotellingResult::Failure::None:
      return AnalysisFailure::None;
    case HotellingResult::Failure::Variables:
    case HotellingResult::Failure::Lengths:
      return AnalysisFailure::T2Variables;
    case HotellingResult::Failure::TooFewSubgroups:
      return AnalysisFailure::T2TooFew;
    case HotellingResult::Failure::Singular:
      return AnalysisFailure::T2Singular;
  }
  return AnalysisFailure::T2Variables;
}

std::vector<std::vector<double>> Rows(const std::vector<std::vector<double>> &columns, std::size_t first,
                                      std::size_t last) {
  std::vector<std::vector<double>> out;
  for (const std::vector<double> &c : columns)
    out.emplace_back(c.begin() + std::ptrdiff_t(std::min(first, c.size())),
                     c.begin() + std::ptrdiff_t(std::min(last, c.size())));
  return out;
}
}  // namespace

std::vector<double> HotellingChartResult::meanAt(int i) const {
  const std::size_t p = std::size_t(this->p());
  if (i < 0 || (std::size_t(i) + 1) * p > means.size()) return {};
  return std::vector<double>(means.begin() + std::ptrdiff_t(std::size_t(i) * p),
                             means.begin() + std::ptrdiff_t((std::size_t(i) + 1) * p));
}

HotellingChartResult ComputeHotellingChart(const MultivariateRequest &q) {
  ClearVectorUpperState();
  HotellingChartResult r;
  if (q.kind >= 0) r.kind = q.kind;
  r.names = q.names;
  const int n = q.subgroupSize;
  const int p = int(q.columns.size());
  if (r.genVar() && p >= 2 && !(n > p)) {
    r.failure = AnalysisFailure::GenVarSubgroupSize;
    return r;
  }
  if (q.locked()) {
    // The reference from the locked subgroups, every position judged against it.
    const std::size_t rows = q.columns.empty() ? 0 : q.columns.front().size();
    const std::size_t k = n > 0 ? rows / std::size_t(n) : 0;
    if (q.lockFirst < 1 || q.lockLast < q.lockFirst || std::size_t(q.lockLast) > k) {
      r.failure = AnalysisFailure::LockRangeOutside;
      return r;
    }
    const HotellingResult ref =
        ComputeHotelling(Rows(q.columns, std::size_t(q.lockFirst - 1) * std::size_t(n),
                              std::size_t(q.lockLast) * std::size_t(n)),
                         n, q.alpha);
    if (!ref.ok()) {
      r.failure = FailureOf(ref.failure);
      return r;
    }
    r.stats = ComputeHotellingAgainst(q.columns, ref.reference, q.alpha);
    r.stats.detS.clear();
    if (r.genVar()) {
      // Every subgroup's |S| against the centre and limits of the locked ones.
      r.stats.detS = GeneralizedVariances(q.columns, n);
      r.stats.b1 = ref.b1;
      r.stats.b2 = ref.b2;
      r.stats.detCentre = ref.detCentre;
      r.stats.detUcl = ref.detUcl;
      r.stats.detLcl = ref.detLcl;
    }
    r.lockFirst = q.lockFirst;
    r.lockLast = q.lockLast;
  } else {
    r.stats = ComputeHotelling(q.columns, n, q.alpha);
  }
  if ((r.failure = FailureOf(r.stats.failure)) != AnalysisFailure::None) return r;
  const std::size_t k = r.stats.t2.size();
  r.means.assign(k * std::size_t(p), MissingValue);
  r.signal.assign(k, 0);
  const double ucl = r.ucl();
  for (std::size_t g = 0; g < k; ++g) {
    if (!IsValidValue(r.stats.t2[g])) continue;
    for (std::size_t j = 0; j < std::size_t(p); ++j) {
      double sum = 0;
      for (int row = 0; row < n; ++row) sum += q.columns[j][g * std::size_t(n) + std::size_t(row)];
      r.means[g * std::size_t(p) + j] = sum / n;
    }
    if (!r.genVar()) {
      r.signal[g] = r.stats.t2[g] > ucl ? 1 : 0;
    } else if (g < r.stats.detS.size() && IsValidValue(r.stats.detS[g])) {
      const double d = r.stats.detS[g];
      r.signal[g] = d > r.stats.detUcl || (r.stats.detLcl > 0 && d < r.stats.detLcl) ? 1 : 0;
    }
  }
  return r;
}

namespace {
// The members of `small` and the streamed ones (each written by its writer) in sorted order, as
// QJsonDocument lays out an object.
using Writer = std::function<void(JsonStream &)>;
void WriteObject(JsonStream &out, const QJsonObject &small,
                 const std::vector<std::pair<QString, Writer>> &streamed) {
  QStringList keys = small.keys();
  for (const auto &s : streamed) keys << s.first;
  keys.sort();
  out.beginObject();
  for (const QString &name : keys) {
    const QByteArray utf8 = name.toUtf8();
    out.key(utf8.constData());
    const auto it =
        std::find_if(streamed.begin(), streamed.end(), [&](const auto &s) { return s.first == name; });
    if (it != streamed.end())
      it->second(out);
    else
      out.value(small.value(name));
  }
  out.endObject();
}

void Numbers(JsonStream &out, const std::vector<double> &v) {
  out.beginArray();
  for (double x : v) out.value(x);
  out.endArray();
}
}  // namespace

void WriteHotellingChart(JsonStream &out, const HotellingChartResult &r, bool points,
                         const QJsonObject &explain) {
  const HotellingReference &ref = r.stats.reference;
  const HotellingResult &st = r.stats;
  int signalCount = 0;
  for (int s : r.signal) signalCount += s;
  QJsonObject o{{"kind", QString::fromLatin1(KindFactsOf(r.kind).cliName)},
                {"p", r.p()},
                {"n", ref.n},
                {"m", ref.m},
                {"phase", r.locked() ? 2 : 1},
                {"signals", signalCount}};
  if (!explain.isEmpty()) o.insert("explain", explain);
  if (r.locked())
    o.insert("limits_locked", QStringLiteral("subgroups %1-%2").arg(r.lockFirst).arg(r.lockLast));
  QJsonArray names;
  for (const QString &name : r.names) names.append(name);
  o.insert("variables", names);
  std::vector<std::pair<QString, Writer>> streamed;
  if (r.genVar()) {
    o.insert("b1", Number(st.b1));
    o.insert("b2", Number(st.b2));
    o.insert("centre", Number(st.detCentre));
    o.insert("ucl", Number(st.detUcl));
    o.insert("lcl", Number(st.detLcl));
    if (points)
      streamed.emplace_back(QStringLiteral("points"), [&r](JsonStream &s) {
        s.beginArray();
        for (std::size_t i = 0; i < r.signal.size(); ++i) {
          s.beginObject();
          s.member("det_s", i < r.stats.detS.size() ? r.stats.detS[i] : MissingValue);
          s.key("signal").value(r.signal[i] != 0);
          s.endObject();
        }
        s.endArray();
      });
    return WriteObject(out, o, streamed);
  }
  o.insert("alpha", st.alpha);
  o.insert("ucl", Number(r.ucl()));
  o.insert("ucl_phase1", Number(st.uclPhase1));
  o.insert("ucl_phase2", Number(st.uclPhase2));
  QJsonArray mean, cov;
  for (double v : ref.mean) mean.append(Number(v));
  for (double v : ref.cov) cov.append(Number(v));
  o.insert("mean", mean);
  o.insert("covariance", cov);
  if (points)
    streamed.emplace_back(QStringLiteral("points"), [&r, &ref](JsonStream &s) {
      s.beginArray();
      for (std::size_t i = 0; i < r.stats.t2.size(); ++i) {
        s.beginObject();
        s.key("signal").value(r.signal[i] != 0);
        s.member("t2", r.stats.t2[i]);
        if (r.signal[i]) {
          // The decomposition of a signalling point: which variable moved, alone or against the others.
          const HotellingTerms terms = DecomposeT2(ref, r.meanAt(int(i)));
          QJsonObject byName;
          for (int j = 0; j < r.p(); ++j)
            byName.insert(r.names[j],
                          QJsonObject{{"unconditional", Number(terms.unconditional[std::size_t(j)])},
                                      {"conditional", Number(terms.conditional[std::size_t(j)])}});
          s.key("terms").value(QJsonValue(byName));
        }
        s.endObject();
      }
      s.endArray();
    });
  if (!st.detS.empty()) {
    const QJsonObject det{{"b1", Number(st.b1)},
                          {"b2", Number(st.b2)},
                          {"centre", Number(st.detCentre)},
                          {"ucl", Number(st.detUcl)},
                          {"lcl", Number(st.detLcl)}};
    streamed.emplace_back(QStringLiteral("generalized_variance"), [det, &st, points](JsonStream &s) {
      std::vector<std::pair<QString, Writer>> list;
      if (points) list.emplace_back(QStringLiteral("det_s"), [&st](JsonStream &t) { Numbers(t, st.detS); });
      WriteObject(s, det, list);
    });
  }
  WriteObject(out, o, streamed);
}

QJsonObject HotellingChartJson(const HotellingChartResult &r) {
  JsonStream out;
  WriteHotellingChart(out, r);
  out.flush();
  return QJsonDocument::fromJson(QByteArray::fromStdString(out.text())).object();
}

QVector<QStringList> HotellingChartTable(const HotellingChartResult &r) {
  QVector<QStringList> table;
  if (!r.ok()) return table;
  if (r.genVar()) {
    // Per subgroup its |S| against the centre and limits, and each variable's mean.
    const QString e = QStringLiteral("0.000000E+00");
    QStringList header{LangText("Seq"), QStringLiteral("|S|"), QStringLiteral("UCL"), QStringLiteral("CL"),
                       QStringLiteral("LCL")};
    header << r.names;
    table << header;
    for (std::size_t i = 0; i < r.stats.detS.size(); ++i) {
      QStringList row{QString::number(i + 1), FormatValue(e, r.stats.detS[i]), FormatValue(e, r.stats.detUcl),
                      FormatValue(e, r.stats.detCentre), FormatValue(e, r.stats.detLcl)};
      const std::vector<double> x = r.meanAt(int(i));
      for (int j = 0; j < r.p(); ++j) row << F(x.empty() ? MissingValue : x[std::size_t(j)]);
      table << row;
    }
    return table;
  }
  QStringList header{LangText("Seq"), QStringLiteral("T²"), QStringLiteral("UCL")};
  for (const QString &name : r.names) header << name << LangText("T2Conditional").arg(name);
  if (!r.stats.detS.empty()) header << QStringLiteral("|S|");
  table << header;
  for (std::size_t i = 0; i < r.stats.t2.size(); ++i) {
    QStringList row{QString::number(i + 1), F(r.stats.t2[i]), F(r.ucl())};
    const std::vector<double> x = r.meanAt(int(i));
    const HotellingTerms terms =
        IsValidValue(r.stats.t2[i]) ? DecomposeT2(r.stats.reference, x) : HotellingTerms();
    for (int j = 0; j < r.p(); ++j)
      row << F(x.empty() ? MissingValue : x[std::size_t(j)])
          << F(terms.conditional.empty() ? MissingValue : terms.conditional[std::size_t(j)]);
    if (!r.stats.detS.empty()) row << FormatValue(QStringLiteral("0.000000E+00"), r.stats.detS[i]);
    table << row;
  }
  return table;
}

QString HotellingReadout(const HotellingChartResult &r, int i) {
  if (i < 0 || std::size_t(i) >= r.stats.t2.size()) return QString();
  if (r.genVar()) {
    const QString e = QStringLiteral("0.0000E+00");
    const double d = std::size_t(i) < r.stats.detS.size() ? r.stats.detS[std::size_t(i)] : MissingValue;
    return QStringLiteral("|S| = %1 ( UCL = %2 , LCL = %3 )")
        .arg(FormatValue(e, d), FormatValue(e, r.stats.detUcl), FormatValue(e, r.stats.detLcl));
  }
  return QStringLiteral("T² = %1 ( UCL = %2 )").arg(F(r.stats.t2[std::size_t(i)]), F(r.ucl()));
}

QString HotellingPointInfo(const HotellingChartResult &r, int i) {
  if (i < 0 || std::size_t(i) >= r.stats.t2.size() || !IsValidValue(r.stats.t2[std::size_t(i)]))
    return QString();
  const QString colon = LangText("Colon");
  if (r.genVar()) {
    // The subgroup's |S| against its limits and each variable's mean.
    const QString e = QStringLiteral("0.000000E+00");
    QStringList lines{LangText("DataSeq") + colon + " " + QString::number(i + 1),
                      QStringLiteral("|S|") + colon + FormatValue(e, r.stats.detS[std::size_t(i)]),
                      QStringLiteral("UCL") + colon + FormatValue(e, r.stats.detUcl),
                      QStringLiteral("CL") + colon + FormatValue(e, r.stats.detCentre),
                      QStringLiteral("LCL") + colon + FormatValue(e, r.stats.detLcl),
                      QString()};
    const std::vector<double> x = r.meanAt(i);
    for (int j = 0; j < r.p(); ++j) lines << r.names[j] + colon + F(x[std::size_t(j)]);
    return lines.join(QStringLiteral("\r\n"));
  }
  QStringList lines{LangText("DataSeq") + colon + " " + QString::number(i + 1),
                    QStringLiteral("T²") + colon + F(r.stats.t2[std::size_t(i)]),
                    QStringLiteral("UCL") + colon + F(r.ucl()), QString(), LangText("T2Terms") + colon};
  const std::vector<double> x = r.meanAt(i);
  const HotellingTerms terms = DecomposeT2(r.stats.reference, x);
  int largest = 0;
  for (int j = 0; j < r.p(); ++j) {
    lines << LangText("T2TermLine")
                 .arg(r.names[j], F(x[std::size_t(j)]), F(terms.unconditional[std::size_t(j)]),
                      F(terms.conditional[std::size_t(j)]));
    if (terms.conditional[std::size_t(j)] > terms.conditional[std::size_t(largest)]) largest = j;
  }
  if (r.signal[std::size_t(i)]) lines << QString() << LangText("T2Largest").arg(r.names[largest]);
  return lines.join(QStringLiteral("\r\n"));
}
