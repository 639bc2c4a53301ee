#include "compute/attributeresult.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

#include "app/jsonstream.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "app/vectorstate.h"
#include "compute/attributeexplain.h"
#include "compute/attributelocked.h"
#include "compute/completerows.h"
#include "compute/resulttext.h"
#include "stats/overdispersion.h"
#include "stats/rulecheck.h"
#include "stats/ruleresulttext.h"
#include "stats/seriesview.h"

namespace {
const QString Rate = QStringLiteral("0.0000");

AnalysisFailure CheckInputs(const AttributeResult &r) {
  using F = AnalysisFailure;
  const std::size_t k = r.counts.size();
  if (k == 0) return F::NoCounts;
  for (int c : r.counts)
    if (c < 0) return F::NegativeValue;
  if (r.perPointLimits()) {
    if (r.quantities.empty()) return F::NoQuantities;
    if (r.quantities.size() != k) return F::QtyCountMismatch;
    long long units = 0;
    for (std::size_t i = 0; i < k; ++i) {
      if (r.quantities[i] < 0) return F::NegativeValue;
      if (r.proportion() && r.counts[i] > r.quantities[i]) return F::RejectQtyTooBig;
      units += r.quantities[i];
    }
    if (units == 0) return F::NoInspectedUnits;
  } else if (r.is(AnalysisKind::NP)) {
    if (!IsValidInteger(r.sampleSize) || r.sampleSize < 1) return F::InvalidSampleSize;
    for (int c : r.counts)
      if (c > r.sampleSize) return F::RejectQtyTooBig;
  }
  return F::None;
}

AnalysisFailure ComputeLimits(AttributeResult &r) {
  const std::size_t k = r.counts.size();
  r.points.assign(k, MissingValue);
  r.ucl.assign(k, MissingValue);
  r.lcl.assign(k, MissingValue);
  long double sumCounts = 0, sumUnits = 0;
  if (r.perPointLimits()) {
    for (std::size_t i = 0; i < k; ++i) {
      if (r.quantities[i] == 0) continue;  // no rate: a gap
      sumCounts += r.counts[i];
      sumUnits += r.quantities[i];
      r.points[i] = double(r.counts[i]) / r.quantities[i];
    }
    const double bar = double(sumCounts / sumUnits);
    r.cl = bar;
    if (r.laney()) {
      r.sigmaZ = SigmaZ(r.points.data(), r.quantities.data(), k, bar, r.proportion());
      if (!IsValidValue(r.sigmaZ)) return AnalysisFailure::NoSigmaZ;
    }
    AttributeLimitsFromCentre(r, bar, r.laney() ? r.sigmaZ : 1.0);
    return AnalysisFailure::None;
  }
  for (std::size_t i = 0; i < k; ++i) {
    sumCounts += r.counts[i];
    r.points[i] = r.counts[i];
  }
  const double bar = double(sumCounts / k);
  r.cl = bar;
  double spread;
  if (r.is(AnalysisKind::NP)) {
    const double pbar = bar / r.sampleSize;  // mean of d(i)/n
    spread = 3 * std::sqrt(std::max(0.0, bar * (1 - pbar)));
  } else {
    spread = 3 * std::sqrt(bar);
  }
  std::fill(r.ucl.begin(), r.ucl.end(), bar + spread);
  std::fill(r.lcl.begin(), r.lcl.end(), std::max(0.0, bar - spread));
  return AnalysisFailure::None;
}

void ChooseFormats(AttributeResult &r) {
  // A count has no decimals; a rate of n units moves in steps of 1 / n, which the digits of the
  // largest n tell apart.
  int dataDecimals = 0;
  if (r.perPointLimits()) {
    int most = 1;
    for (std::size_t i = 0; i < r.points.size(); ++i)
      if (IsValidValue(r.points[i])) most = std::max(most, r.quantities[i]);
    dataDecimals = int(std::ceil(std::log10(double(most)) - 1e-9));
  }
  int decimals = dataDecimals + 1;
  double smallest = 0;
  for (const std::vector<double> *v : {&r.ucl, &r.lcl})
    for (double y : *v)
      if (IsValidValue(y) && y != 0 && (smallest == 0 || std::fabs(y) < smallest)) smallest = std::fabs(y);
  if (IsValidValue(r.cl) && r.cl != 0 && (smallest == 0 || std::fabs(r.cl) < smallest))
    smallest = std::fabs(r.cl);
  if (smallest > 0) decimals = std::max(decimals, 1 - int(std::floor(std::log10(smallest))));
  decimals = std::min(decimals, 9);
  r.valueFormat = DecimalPattern(dataDecimals);
  r.limitFormat = DecimalPattern(decimals);
}

void CheckRules(AttributeResult &r, const QString &ruleText) {
  const std::size_t k = r.points.size();
  r.rules = PointRules(qsizetype(k));
  AttributeRuleChecker checker(r.chartKey(), ruleText);
  if (!r.perPointLimits()) {
    const SeriesView points(r.points);
    for (std::size_t i = 0; i < k; ++i)
      r.rules.set(qsizetype(i),
                  checker.checkConstant(points.prefix(i + 1), r.constantLcl(), r.cl, r.constantUcl()));
    return;
  }
  // Rules run over the points that have a rate; a gap is skipped, not counted.
  std::vector<double> pts, lo, hi;
  std::vector<std::size_t> at;
  pts.reserve(k);
  lo.reserve(k);
  hi.reserve(k);
  at.reserve(k);
  for (std::size_t i = 0; i < k; ++i) {
    if (!IsValidValue(r.points[i])) continue;
    pts.push_back(r.points[i]);
    lo.push_back(r.lcl[i]);
    hi.push_back(r.ucl[i]);
    at.push_back(i);
  }
  const SeriesView p(pts), l(lo), u(hi);
  for (std::size_t j = 0; j < pts.size(); ++j)
    r.rules.set(qsizetype(at[j]),
                checker.checkVariable(p.prefix(j + 1), r.cl, l.prefix(j + 1), u.prefix(j + 1)));
}

// Limits and rules of every stage from its own samples; false with the failure when the stage
// column does not fit or a stage is too small for limits of its own.
bool ComputeStages(const AnalysisRequest &q, const std::vector<std::size_t> &keptRows, int dataRows,
                   AttributeResult &r) {
  if (q.locked.active()) {
    r.failure = AnalysisFailure::StageWithLocked;
    return false;
  }
  r.stageCut = CutStagesOfRows(q.stages, dataRows, keptRows);
  if (!r.stageCut.ok()) {
    r.failure = AnalysisFailure::StageColumn;
    return false;
  }
  const bool perPoint = r.perPointLimits();
  for (const StageSpan &span : r.stageCut.spans) {
    const std::size_t first = std::size_t(span.first), end = std::size_t(span.last) + 1;
    AttributeResult part;
    part.key = r.key;
    part.facts = r.facts;
    part.sampleSize = r.sampleSize;
    part.counts.assign(r.counts.begin() + first, r.counts.begin() + end);
    if (perPoint) part.quantities.assign(r.quantities.begin() + first, r.quantities.begin() + end);
    if (end - first < 2) {
      r.failure = AnalysisFailure::StageTooFewSubgroups;
      r.failedStage = int(&span - r.stageCut.spans.data());
      return false;
    }
    part.failure = CheckInputs(part);
    if (!part.ok()) {
      r.failure = part.failure;
      r.failedStage = int(&span - r.stageCut.spans.data());
      return false;
    }
    part.failure = ComputeLimits(part);
    if (!part.ok()) {
      r.failure = part.failure;
      r.failedStage = int(&span - r.stageCut.spans.data());
      return false;
    }
    CheckRules(part, q.rules);
    std::copy(part.ucl.begin(), part.ucl.end(), r.ucl.begin() + first);
    std::copy(part.lcl.begin(), part.lcl.end(), r.lcl.begin() + first);
    for (std::size_t i = first; i < end; ++i) r.rules.set(qsizetype(i), part.rules[qsizetype(i - first)]);
    r.stageCl.push_back(part.cl);
    if (r.laney()) r.stageSigmaZ.push_back(part.sigmaZ);
  }
  return true;
}

QJsonValue Number(double v) { return JsonNumberOrNull(v); }

QJsonArray Numbers(const std::vector<double> &v) {
  QJsonArray a;
  for (double x : v) a.append(Number(x));
  return a;
}
}  // namespace

int AttributeResult::quantityOf(int i) const {
  if (perPointLimits())
    return i >= 0 && std::size_t(i) < quantities.size() ? quantities[i] : int(MissingValue);
  return sampleSize;
}

QString AttributeResult::failureText() const {
  if (failure == AnalysisFailure::StageColumn && !stageCut.ok()) return StageProblemText(stageCut);
  if (const StageSpan *stage = stageCut.span(failedStage)) {
    if (failure == AnalysisFailure::StageTooFewSubgroups) return StageTooSmallText(*stage);
    return QStringLiteral("%1 (%2)").arg(FailureText(failure), stage->name);
  }
  return FailureText(failure);
}

int AttributeResult::stageAt(int i) const {
  if (!staged() || i < 0 || std::size_t(i) >= stageCut.stageOf.size()) return -1;
  return stageCut.stageOf[std::size_t(i)];
}

double AttributeResult::clAt(int i) const {
  const int s = stageAt(i);
  return s < 0 ? cl : stageCl[std::size_t(s)];
}

double AttributeResult::sigmaZAt(int i) const {
  const int s = stageAt(i);
  return s < 0 || std::size_t(s) >= stageSigmaZ.size() ? sigmaZ : stageSigmaZ[std::size_t(s)];
}

AttributeResult ComputeAttribute(const AnalysisRequest &request, const QString &key) {
  ClearVectorUpperState();
  AttributeResult r;
  r.key = key;
  r.sampleSize = request.sampleSize;
  r.facts = FindKindByDrawKey(key);
  if (!r.facts || r.facts->family != AnalysisFamily::Attribute) {
    r.facts = nullptr;
    r.failure = AnalysisFailure::UnknownKind;
    return r;
  }
  // Rows read by position: a count without its quantity (or a blank count) is left out.
  r.counts = request.counts;
  // The rows kept and the count column's length, for the stage of every sample.
  std::vector<std::size_t> keptRows;
  int dataRows = int(request.counts.size());
  if (!request.stages.empty() || !request.times.empty()) {
    while (dataRows > 0 && request.counts[std::size_t(dataRows) - 1] == MissingInt) --dataRows;
    const bool pairs = r.perPointLimits();
    const std::size_t rows =
        pairs ? std::min(request.counts.size(), request.quantities.size()) : request.counts.size();
    for (std::size_t i = 0; i < rows; ++i)
      if (request.counts[i] != MissingInt && (!pairs || request.quantities[i] != MissingInt))
        keptRows.push_back(i);
  }
  if (r.perPointLimits()) {
    r.quantities = request.quantities;
    r.leftOut = KeepCompletePairs(r.counts, r.quantities);
  } else {
    r.leftOut = KeepPresent(r.counts);
  }
  r.failure = CheckInputs(r);
  if (!r.ok()) return r;
  // Each sample takes the time of its own row.
  if (!request.times.empty()) {
    r.times.assign(keptRows.size(), MissingTime);
    for (std::size_t i = 0; i < keptRows.size(); ++i)
      if (keptRows[i] < request.times.size()) r.times[i] = request.times[keptRows[i]];
    r.timeStyle = LabelStyleOf(r.times);
  }
  r.failure = ComputeLimits(r);
  if (!r.ok()) return r;
  if (request.stages.empty()) {
    r.failure = ApplyAttributeLock(request.locked, r);
    if (!r.ok()) return r;
    CheckRules(r, request.rules);
  } else {
    // Staged charts check their rules stage by stage.
    CheckRules(r, QString());
    if (!ComputeStages(request, keptRows, dataRows, r)) return r;
  }
  ChooseFormats(r);
  if (r.capabilityKind() &&
      !ComputeAttributeCapability(r.counts, r.quantities, r.proportion(), request.confidenceLevel,
                                  request.opportunities, r.capability))
    r.failure = AnalysisFailure::NoInspectedUnits;
  return r;
}

QString AttributeResult::chartKey() const {
  if (is(AnalysisKind::BinomialCapability)) return QStringLiteral("P");
  if (is(AnalysisKind::PoissonCapability)) return QStringLiteral("U");
  return key;
}

QJsonObject AttributeCapabilityJson(const AttributeResult &r) {
  const AttributeCapability &c = r.capability;
  if (c.binomial)
    return {{"model", "binomial"},
            {"confidence_level", c.level},
            {"defectives", double(c.defects)},
            {"inspected", double(c.units)},
            {"pct_defective", JsonNumberOrNull(IsValidValue(c.rate) ? 100 * c.rate : MissingValue)},
            {"pct_defective_lower", JsonNumberOrNull(IsValidValue(c.lower) ? 100 * c.lower : MissingValue)},
            {"pct_defective_upper", JsonNumberOrNull(IsValidValue(c.upper) ? 100 * c.upper : MissingValue)},
            {"ppm_defective", JsonNumberOrNull(c.ppm)},
            {"ppm_lower", JsonNumberOrNull(c.ppmLower)},
            {"ppm_upper", JsonNumberOrNull(c.ppmUpper)},
            {"process_z", JsonNumberOrNull(c.z)},
            {"process_z_lower", JsonNumberOrNull(c.zLower)},
            {"process_z_upper", JsonNumberOrNull(c.zUpper)}};
  return {{"model", "poisson"},
          {"confidence_level", c.level},
          {"defects", double(c.defects)},
          {"units", double(c.units)},
          {"dpu", JsonNumberOrNull(c.rate)},
          {"dpu_lower", JsonNumberOrNull(c.lower)},
          {"dpu_upper", JsonNumberOrNull(c.upper)},
          {"opportunities", JsonNumberOrNull(c.opportunities)},
          {"dpmo", JsonNumberOrNull(c.dpmo)},
          {"dpmo_lower", JsonNumberOrNull(c.dpmoLower)},
          {"dpmo_upper", JsonNumberOrNull(c.dpmoUpper)}};
}

QString AttributeRateCaption(const AttributeResult &r) {
  if (r.proportion()) return LangText("RejectRate");
  if (r.is(AnalysisKind::NP)) return LangText("RejectQty");
  if (r.perPointLimits()) return LangText("DefectRate");
  return LangText("DefectQty");
}

QString AttributeCountCaption(const AttributeResult &r) {
  return LangText(r.proportion() || r.is(AnalysisKind::NP) ? "RejectQty" : "DefectQty");
}

QVector<QStringList> AttributeResultTable(const AttributeResult &r) {
  QVector<QStringList> table;
  const int k = r.k();
  if (k == 0) return table;
  table.reserve(k + 1);
  table << QStringList{LangText("Seq"),         AttributeCountCaption(r), LangText("InspectionQty"),
                       AttributeRateCaption(r), LangText("UCL"),          LangText("CL"),
                       LangText("LCL")};
  if (r.staged()) table.back() << LangText("StageName");
  // With a time column each row names its sample's time beside its number.
  if (r.timed()) table.back().insert(1, LangText("TimeValue"));
  const bool perPoint = r.perPointLimits();
  for (int i = 0; i < k; ++i) {
    table << QStringList{
        QString::number(i + 1),      QString::number(r.counts[i]),
        IntOrNA(r.quantityOf(i)),    FormatValue(perPoint ? Rate : QStringLiteral("0"), r.points[i]),
        FormatValue(Rate, r.ucl[i]), FormatValue(Rate, r.clAt(i)),
        FormatValue(Rate, r.lcl[i])};
    if (r.staged()) table.back() << r.stageCut.spans[std::size_t(r.stageAt(i))].name;
    if (r.timed()) table.back().insert(1, r.timeText(i));
  }
  AppendLeftOutRow(table, r.leftOut);
  const QVector<AttributeCapabilityFigure> figures = AttributeCapabilityFigures(r);
  if (!figures.isEmpty()) {
    const int width = int(table[0].size());
    auto padded = [width](QStringList row) {
      while (row.size() < width) row << QString();
      return row;
    };
    table << padded({});
    table << padded({LangText("ConfidenceLevel"), ShortestText(100 * r.capability.level) + "%",
                     LangText("LowerBound"), LangText("UpperBound")});
    for (const AttributeCapabilityFigure &f : figures) table << padded({f.name, f.value, f.lower, f.upper});
  }
  return table;
}

namespace {
QString Fixed(double v, int decimals) {
  return IsValidValue(v) && std::isfinite(v) ? QString::number(v, 'f', decimals) : QStringLiteral("N/A");
}
// Four significant digits, without an exponent for ordinary sizes.
QString Significant(double v) {
  if (!IsValidValue(v) || !std::isfinite(v)) return QStringLiteral("N/A");
  if (v == 0) return QStringLiteral("0");
  const int decimals = std::clamp(3 - int(std::floor(std::log10(std::fabs(v)))), 0, 9);
  return QString::number(v, 'f', decimals);
}
}  // namespace

QVector<AttributeCapabilityFigure> AttributeCapabilityFigures(const AttributeResult &r) {
  if (!r.capabilityKind() || !r.ok()) return {};
  const AttributeCapability &c = r.capability;
  if (c.binomial)
    return {{LangText("CapDefectives"), QString::number(c.defects), {}, {}},
            {LangText("CapInspected"), QString::number(c.units), {}, {}},
            {LangText("CapPctDefective"), Fixed(100 * c.rate, 4), Fixed(100 * c.lower, 4),
             Fixed(100 * c.upper, 4)},
            {LangText("CapPPM"), Significant(c.ppm), Significant(c.ppmLower), Significant(c.ppmUpper)},
            {LangText("CapProcessZ"), Fixed(c.z, 4), Fixed(c.zLower, 4), Fixed(c.zUpper, 4)}};
  QVector<AttributeCapabilityFigure> out{
      {LangText("CapDefects"), QString::number(c.defects), {}, {}},
      {LangText("CapUnits"), QString::number(c.units), {}, {}},
      {LangText("CapDPU"), Significant(c.rate), Significant(c.lower), Significant(c.upper)}};
  if (IsValidValue(c.dpmo)) {
    out.append({LangText("CapOpportunities"), ShortestText(c.opportunities), {}, {}});
    out.append(
        {LangText("CapDPMO"), Significant(c.dpmo), Significant(c.dpmoLower), Significant(c.dpmoUpper)});
  }
  return out;
}

QString AttributePointInfo(const AttributeResult &r, int i) {
  if (i < 0 || i >= r.k()) return QString();
  const QString colon = LangText("Colon");
  QStringList lines;
  lines << QStringLiteral("%1 %2").arg(LangText("DataSeq")).arg(i + 1) << QString();
  if (r.timed()) lines << LangText("TimeValue") + colon + r.timeText(i) << QString();
  if (r.staged())
    lines << LangText("StageName") + colon + r.stageCut.spans[std::size_t(r.stageAt(i))].name << QString();
  if (r.perPointLimits()) {
    const bool p = r.proportion();
    lines << LangText(p ? "RejectRate" : "DefectRate") + colon + FormatValue(r.limitFormat, r.points[i])
          << LangText(p ? "RejectQty" : "DefectQty") + colon + QString::number(r.counts[i])
          << LangText("InspectionQty") + colon + QString::number(r.quantities[i]);
    if (r.laney() && IsValidValue(r.points[i])) {
      const double z = (r.points[i] - r.clAt(i)) / ModelSigma(r.clAt(i), r.quantities[i], p);
      lines << LangText("LaneyZScore") + colon + FormatValue(QStringLiteral("0.000"), z)
            << LangText("LaneySigmaZ") + colon + FormatValue(QStringLiteral("0.0000"), r.sigmaZAt(i));
    }
  } else {
    // NP and C: the second line is the constant quantity every sample was inspected in.
    lines << LangText(r.is(AnalysisKind::NP) ? "RejectQty" : "DefectQty") + colon +
                 QString::number(r.counts[i])
          << LangText("InspectionQty") + colon + IntOrNA(r.sampleSize);
  }
  if (i < r.rules.size() && HasChart1Violation(r.rules[i]))
    lines << QString() << LangText("ViolationInfo") + colon << RuleResultText(r.rules[i]);
  const QStringList how = ExplainAttributeSample(r, i);
  if (!how.isEmpty()) lines << QString() << LangText("ExplainHow") + colon << how;
  AppendLeftOutLine(lines, r.leftOut);
  return lines.join(QStringLiteral("\r\n"));
}

QString AttributeReadout(const AttributeResult &r, int i) {
  if (i < 0 || i >= r.k()) return QString();
  // A timed chart labels its axis with times: the read-out names the sample's number and time.
  const QString time = r.timeText(i);
  const QString prefix = time.isEmpty() ? QString() : QStringLiteral("%1 [%2]  ").arg(i + 1).arg(time);
  if (r.perPointLimits())
    return prefix + QStringLiteral("%1 ( %2 / %3 )")
                        .arg(FormatValue(r.limitFormat, r.points[i]))
                        .arg(r.counts[i])
                        .arg(r.quantities[i]);
  return prefix + QStringLiteral("%1 ( %2 / %3 )")
                      .arg(FormatValue("0", r.points[i]))
                      .arg(r.counts[i])
                      .arg(IntOrNA(r.sampleSize));
}

namespace {
QJsonObject AttributeFiguresJson(const AttributeResult &r);
}  // namespace

QJsonObject AttributeResultJson(const AttributeResult &r) {
  if (!r.ok()) return {{"error", r.failureText()}};
  QJsonObject o = AttributeFiguresJson(r);
  if (r.capabilityKind()) {
    o.insert("capability", AttributeCapabilityJson(r));
    o.insert("cumulative", Numbers(r.capability.cumulative));
  }
  // With a time column: each sample's time, beside its rule result in "rules".
  if (r.timed()) {
    QJsonArray times;
    for (int i = 0; i < r.k(); ++i) {
      const QString t = r.timeText(i);
      times.append(t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t));
    }
    o.insert("times", times);
  }
  return o;
}

namespace {
QJsonObject AttributeFiguresJson(const AttributeResult &r) {
  QJsonArray rules;
  for (const QString &t : r.rules) rules.append(t);
  if (r.staged()) {
    QJsonArray cls, stages;
    for (int i = 0; i < r.k(); ++i) cls.append(Number(r.clAt(i)));
    const bool perPoint = r.perPointLimits();
    for (std::size_t s = 0; s < r.stageCut.spans.size(); ++s) {
      const StageSpan &span = r.stageCut.spans[s];
      QJsonObject stage = StageSpanJson(span);
      stage.insert("cl", Number(r.stageCl[s]));
      if (r.laney() && s < r.stageSigmaZ.size()) stage.insert("sigma_z", Number(r.stageSigmaZ[s]));
      // P and U: limits per sample of the stage; NP and C: one pair.
      const auto first = r.ucl.begin() + span.first, end = r.ucl.begin() + span.last + 1;
      const auto lfirst = r.lcl.begin() + span.first, lend = r.lcl.begin() + span.last + 1;
      stage.insert("ucl", perPoint ? QJsonValue(Numbers(std::vector<double>(first, end)))
                                   : Number(r.ucl[std::size_t(span.first)]));
      stage.insert("lcl", perPoint ? QJsonValue(Numbers(std::vector<double>(lfirst, lend)))
                                   : Number(r.lcl[std::size_t(span.first)]));
      stages.append(stage);
    }
    return {{"key", r.key},
            {"k", r.k()},
            {"points", Numbers(r.points)},
            {"cl", cls},
            {"ucl", Numbers(r.ucl)},
            {"lcl", Numbers(r.lcl)},
            {"rules", rules},
            {"left_out", r.leftOut},
            {"limits_locked", QJsonValue(QJsonValue::Null)},
            {"stage", StageIndexJson(r.stageCut)},
            {"stages", stages}};
  }
  const bool perPoint = r.perPointLimits();
  QJsonObject o{
      {"key", r.key},
      {"k", r.k()},
      {"points", Numbers(r.points)},
      {"cl", Number(r.cl)},
      {"ucl", perPoint ? QJsonValue(Numbers(r.ucl)) : Number(r.constantUcl())},
      {"lcl", perPoint ? QJsonValue(Numbers(r.lcl)) : Number(r.constantLcl())},
      {"rules", rules},
      {"left_out", r.leftOut},
      {"limits_locked", r.locked.active() ? QJsonValue(r.locked.toText()) : QJsonValue(QJsonValue::Null)}};
  if (r.laney()) o.insert("sigma_z", Number(r.sigmaZ));
  return o;
}
}  // namespace

QString AttributeLimitsNote(const AttributeResult &r) {
  if (!r.locked.active()) return QString();
  if (r.locked.source == LockedLimits::Source::Subgroups)
    return LangText("LimitsLockedOn").arg(r.locked.first).arg(r.locked.last);
  return LangText("LimitsEntered");
}

void WriteAttributeResult(JsonStream &out, const AttributeResult &r, const QJsonObject &extra) {
  // Staged or timed documents carry per-sample objects of their own: written whole.
  if (!r.ok() || r.staged() || r.timed()) {
    QJsonObject o = AttributeResultJson(r);
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return out.value(QJsonValue(o));
  }
  // The small members as a document, the long arrays streamed in their sorted places.
  const bool perPoint = r.perPointLimits();
  QJsonObject small{
      {"key", r.key},
      {"k", r.k()},
      {"cl", Number(r.cl)},
      {"left_out", r.leftOut},
      {"limits_locked", r.locked.active() ? QJsonValue(r.locked.toText()) : QJsonValue(QJsonValue::Null)}};
  if (!perPoint) {
    small.insert("ucl", Number(r.constantUcl()));
    small.insert("lcl", Number(r.constantLcl()));
  }
  if (r.laney()) small.insert("sigma_z", Number(r.sigmaZ));
  if (r.capabilityKind()) small.insert("capability", AttributeCapabilityJson(r));
  for (auto it = extra.begin(); it != extra.end(); ++it) small.insert(it.key(), it.value());
  auto numbers = [&out](const std::vector<double> &v) {
    out.array(v.size(), [&v](JsonStream &s, size_t i) { s.value(v[i]); });
  };
  QStringList keys = small.keys();
  keys << QStringLiteral("points") << QStringLiteral("rules");
  if (perPoint) keys << QStringLiteral("ucl") << QStringLiteral("lcl");
  if (r.capabilityKind()) keys << QStringLiteral("cumulative");
  keys.sort();
  out.beginObject();
  for (const QString &name : keys) {
    const QByteArray utf8 = name.toUtf8();
    out.key(utf8.constData());
    if (name == QLatin1String("points")) {
      numbers(r.points);
    } else if (name == QLatin1String("ucl") && perPoint) {
      numbers(r.ucl);
    } else if (name == QLatin1String("lcl") && perPoint) {
      numbers(r.lcl);
    } else if (name == QLatin1String("cumulative")) {
      numbers(r.capability.cumulative);
    } else if (name == QLatin1String("rules")) {
      out.beginArray();
      for (const QString &t : r.rules) out.value(t);
      out.endArray();
    } else {
      out.value(small.value(name));
    }
  }
  out.endObject();
}
