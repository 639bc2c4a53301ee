#include "compute/variablesjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

#include "app/jsonstream.h"
#include "compute/familycharts.h"
#include "compute/probabilityresult.h"
#include "compute/variablesexplain.h"
#include "compute/variablesresult.h"

namespace {
QJsonValue Number(double v) {
  return std::isfinite(v) && IsValidValue(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonArray Pair(const PPMPair &p) { return {Number(p.below), Number(p.above)}; }

QJsonArray Bounds(const IndexBounds &b) { return {Number(b.lower), Number(b.upper)}; }

int SignalCount(const std::vector<int> &signal) {
  return int(std::count_if(signal.begin(), signal.end(), [](int s) { return s != 0; }));
}

QJsonObject Limits(const ControlLimitSet &s) {
  return {{"ucl1", Number(s.chart1.upper)}, {"cl1", Number(s.chart1.centre)},
          {"lcl1", Number(s.chart1.lower)}, {"ucl2", Number(s.chart2.upper)},
          {"cl2", Number(s.chart2.centre)}, {"lcl2", Number(s.chart2.lower)}};
}
}  // namespace

QJsonObject VariablesSummaryJson(const VariablesResult &c) {
  const VariablesStatistics &s = c.stats;
  QJsonObject o{
      {"kind", c.key},
      {"N", qint64(s.count)},
      {"k", c.subgroupCount()},
      {"n", s.subgroupSize},
      {"mean", Number(s.mean)},
      {"max", Number(s.maximum)},
      {"min", Number(s.minimum)},
      {"xbarbar", Number(s.grandMean)},
      {"rbar", Number(s.rBar)},
      {"sbar", Number(s.sBar)},
      {"sigma_within", Number(s.sigmaWithin)},
      {"sigma_overall", Number(s.sigmaOverall)},
      {"limits", QJsonObject{{"XR", Limits(s.xr)}, {"XS", Limits(s.xs)}, {"IMR", Limits(s.imr)}}},
      {"cpk", Number(s.within.cpk)},
      {"cp", Number(s.within.cp)},
      {"cpl", Number(s.within.cpl)},
      {"cpu", Number(s.within.cpu)},
      {"ppk", Number(s.overall.cpk)},
      {"pp", Number(s.overall.cp)},
      {"ppl", Number(s.overall.cpl)},
      {"ppu", Number(s.overall.cpu)},
      {"ca", Number(s.ca)},
      {"cpm", Number(c.usesNonNormal() ? MissingValue
                                       : CapabilityCpm(c.lsl, c.usl, c.target, s.grandMean, s.sigmaWithin))},
      {"ad", Number(s.normality.a2)},
      {"ad_p", Number(s.normality.pValue)},
      {"ppm_observed", Pair(s.observedPPM)},
      {"ppm_within", Pair(s.expectedWithinPPM)},
      {"ppm_overall", Pair(s.expectedOverallPPM)},
      {"left_out", c.leftOutCount()},
      {"limits_locked", c.locked.active() ? QJsonValue(c.locked.toText()) : QJsonValue(QJsonValue::Null)}};
  if (c.unequal()) {
    // Subgroups of differing sizes: the estimator and the limits at every size that occurs.
    o.insert("sizes_vary", true);
    o.insert("sigma_estimator", SigmaEstimatorName(c.sigmaMethod));
    o.insert("pooled_sd", Number(s.pooledSd));
    QJsonObject bySize;
    for (std::size_t j = 0; j < s.sizes.size(); ++j) {
      const QString n = QString::number(s.sizes[j]);
      if (bySize.contains(n)) continue;
      const std::size_t pos = c.complete.positions[j];
      bySize.insert(n, QJsonObject{{"ucl1", Number(c.steps.upper1[pos])},
                                   {"lcl1", Number(c.steps.lower1[pos])},
                                   {"ucl2", Number(c.steps.upper2[pos])},
                                   {"cl2", Number(c.steps.centre2[pos])},
                                   {"lcl2", Number(c.steps.lower2[pos])}});
    }
    o.insert("limits_by_n", bySize);
  }
  o.insert("confidence_level", c.confidenceLevel);
  o.insert("cp_bounds", Bounds(c.withinBounds.cp));
  o.insert("cpk_bounds", Bounds(c.withinBounds.cpk));
  o.insert("pp_bounds", Bounds(c.overallBounds.cp));
  o.insert("cp_bounds_df", Number(c.withinFreedom));
  o.insert("pp_bounds_df", Number(c.overallFreedom));
  o.insert("ppk_bounds", Bounds(c.overallBounds.cpk));
  if (c.staged()) {
    // Each stage's own limits of the chart pair the key draws, and its own sigma within.
    QJsonArray stages;
    for (std::size_t i = 0; i < c.stageStats.size(); ++i) {
      const VariablesStatistics &st = c.stageStats[i];
      QJsonObject stage = StageSpanJson(c.stageCut.spans[i]);
      for (auto [name, value] : std::initializer_list<std::pair<const char *, QJsonValue>>{
               {"k", qint64(st.subgroups)},
               {"xbarbar", Number(st.grandMean)},
               {"rbar", Number(st.rBar)},
               {"sbar", Number(st.sBar)},
               {"sigma_within", Number(st.sigmaWithin)},
               {"limits", Limits(st.limitsFor(c.key))}})
        stage.insert(QString::fromLatin1(name), value);
      stages.append(stage);
    }
    o.insert("stages", stages);
  }
  if (c.is(AnalysisKind::EWMA))
    o.insert("ewma", QJsonObject{{"lambda", c.ewmaSettings.lambda},
                                 {"L", c.ewmaSettings.width},
                                 {"fast_start", c.ewmaSettings.fastStart},
                                 {"centre", Number(c.twCentre)},
                                 {"sigma", Number(c.twSigma)},
                                 {"ucl_steady", Number(c.ewma.steadyUpper)},
                                 {"lcl_steady", Number(c.ewma.steadyLower)},
                                 {"signals", SignalCount(c.ewma.signal)}});
  if (c.is(AnalysisKind::CUSUM))
    o.insert("cusum", QJsonObject{{"k", c.cusumSettings.k},
                                  {"h", c.cusumSettings.h},
                                  {"fast_start", c.cusumSettings.fastStart},
                                  {"centre", Number(c.twCentre)},
                                  {"sigma", Number(c.twSigma)},
                                  {"K", Number(c.cusum.reference)},
                                  {"H", Number(c.cusum.decision)},
                                  {"signals", SignalCount(c.cusum.signal)}});
  if (const LineChartKind *line = c.ok() ? c.lineKind() : nullptr) {
    QJsonObject settings{{"centre", Number(c.twCentre)},
                         {"sigma", Number(c.twSigma)},
                         {"signals", SignalCount(c.line.signal)}};
    for (const auto &[name, value] : c.line.settings) settings.insert(QLatin1String(name), value);
    o.insert(QLatin1String(line->jsonKey), settings);
  }
  if (c.is(AnalysisKind::RunChart) && c.ok()) o.insert("runs_tests", RunsTestsJson(c.runs));
  AddFamilyJson(o, c);
  if (c.is(AnalysisKind::CpkChart)) {
    const QJsonObject h = CapabilityHistogramJson(c);
    for (auto it = h.begin(); it != h.end(); ++it) o.insert(it.key(), it.value());
  }
  if (c.is(AnalysisKind::ProbPlot) && c.prob.ok()) {
    o.insert("probability", ProbabilityPlotJson(c));
    return o;
  }
  const QJsonObject model = CapabilityModelJson(c);
  if (!model.isEmpty()) o.insert("capability_model", model);
  if (c.processModelAsked) o.insert("process_model", ProcessModelJson(c));
  return o;
}

QJsonObject ProcessModelJson(const VariablesResult &c) {
  const ProcessModelCapability &m = c.processModel;
  if (c.processModelUnequal) return {{"error", "the process model needs subgroups of one size"}};
  if (!m.ok())
    return {{"error", m.failure == ProcessModelCapability::Failure::NoSpread
                          ? "all readings are equal"
                          : "the process model needs at least 8 readings in 3 subgroups"}};
  const ProcessModelTests &t = m.tests;
  QJsonObject o{{"model", ProcessModelName(m.model)},
                {"classified", ProcessModelName(m.classified)},
                {"overridden", m.overridden},
                {"method", ProcessModelMethodName(m.method)},
                {"flagged", m.flagged},
                {"lower", Number(m.lower)},
                {"median", Number(m.median)},
                {"upper", Number(m.upper)},
                {"cp", Number(m.indices.cp)},
                {"cpk", Number(m.indices.cpk)},
                {"cpl", Number(m.indices.cpl)},
                {"cpu", Number(m.indices.cpu)}};
  if (m.method == ProcessModelMethod::FittedModel) {
    o.insert("fitted", CapabilityMethodName(m.fitted));
    o.insert("fit_p", Number(m.fitP));
  }
  if (IsValidValue(m.sigma)) o.insert("sigma", Number(m.sigma));
  o.insert("tests", QJsonObject{{"alpha", t.alpha},
                                {"subgroups", t.subgroups},
                                {"n", t.n},
                                {"location_f", Number(t.locationF)},
                                {"location_p", Number(t.locationP)},
                                {"spread_f", Number(t.spreadF)},
                                {"spread_p", Number(t.spreadP)},
                                {"trend_slope", Number(t.slope)},
                                {"trend_t", Number(t.trendT)},
                                {"trend_p", Number(t.trendP)},
                                {"about_trend_f", Number(t.aboutTrendF)},
                                {"about_trend_p", Number(t.aboutTrendP)},
                                {"within_normal_p", Number(t.within.pValue)},
                                {"means_normal_p", Number(t.means.pValue)},
                                {"all_normal_p", Number(t.all.pValue)}});
  return o;
}

QJsonObject CapabilityModelJson(const VariablesResult &c) {
  QJsonObject o;
  if (c.fits.empty() && c.capMethod == CapabilityMethod::Normal) return o;
  const NonNormalCapability &m = c.nonNormal;
  o.insert("method", QString::fromLatin1(
                         CapabilityMethodName(c.usesNonNormal() ? c.capMethod : CapabilityMethod::Normal)));
  if (c.usesNonNormal()) {
    switch (c.capMethod) {
      case CapabilityMethod::BoxCox:
        o.insert("lambda", Number(m.boxCox.lambda));
        o.insert("lambda_mle", Number(m.boxCox.lambdaMle));
        o.insert("rounded", m.boxCox.rounded);
        o.insert("lambda_at_bound", m.boxCox.atBound);
        if (m.boxCox.atBound) o.insert("note", BoxCoxBoundText(c));
        break;
      case CapabilityMethod::Johnson:
        o.insert("family", QString::fromLatin1(JohnsonFamilyName(m.johnson.family)));
        o.insert("gamma", Number(m.johnson.gamma));
        o.insert("eta", Number(m.johnson.eta));
        o.insert("epsilon", Number(m.johnson.epsilon));
        o.insert("lambda", Number(m.johnson.lambda));
        o.insert("z", Number(m.johnson.zChosen));
        break;
      case CapabilityMethod::Lognormal:
        o.insert("mu", Number(m.lognormal.mu));
        o.insert("sigma", Number(m.lognormal.sigma));
        break;
      case CapabilityMethod::Weibull:
        o.insert("shape", Number(m.weibull.shape));
        o.insert("scale", Number(m.weibull.scale));
        break;
      case CapabilityMethod::Normal:
        break;
    }
    if (c.capMethod == CapabilityMethod::BoxCox || c.capMethod == CapabilityMethod::Johnson)
      o.insert("transformed", QJsonObject{{"lsl", Number(m.tLsl)},
                                          {"usl", Number(m.tUsl)},
                                          {"mean", Number(m.tMean)},
                                          {"sigma", Number(m.tSigma)}});
    o.insert("lower", Number(m.lower));
    o.insert("median", Number(m.median));
    o.insert("upper", Number(m.upper));
  } else if (c.capMethod != CapabilityMethod::Normal) {
    o.insert("asked", QString::fromLatin1(CapabilityMethodName(c.capMethod)));
    o.insert("error", NonNormalFailureMessage(c));
  }
  QJsonArray fits;
  for (const ModelFit &f : c.fits) {
    QJsonObject fit{{"model", QString::fromLatin1(CapabilityMethodName(f.method))}, {"fitted", f.ok}};
    if (f.ok) {
      fit.insert("ad", Number(f.quality.a2));
      fit.insert("ad_p", Number(f.quality.pValue));
      if (f.quality.pBound != 0) fit.insert("ad_p_bound", f.quality.pBound < 0 ? "below" : "above");
    }
    fits.append(fit);
  }
  o.insert("fits", fits);
  return o;
}

QString NonNormalFailureMessage(const VariablesResult &c) {
  const QString name = QString::fromLatin1(CapabilityMethodName(c.capMethod));
  switch (c.nonNormal.failure) {
    case NonNormalCapability::Failure::None:
      return QString();
    case NonNormalCapability::Failure::NotPositive:
      return QStringLiteral("the %1 capability model needs every value above zero").arg(name);
    case NonNormalCapability::Failure::TooFewValues:
      return QStringLiteral("the %1 capability model needs at least three values").arg(name);
    case NonNormalCapability::Failure::NoFit:
      break;
  }
  return QStringLiteral("the %1 capability model cannot be fitted to these values").arg(name);
}

void WriteVariablesResult(JsonStream &out, const VariablesResult &c, bool summary, bool explain,
                          const std::vector<QString> &notes) {
  QJsonObject figures = VariablesSummaryJson(c);
  if (explain) figures.insert("explain", VariablesExplainJson(c));
  if (summary) return out.object(figures, nullptr, {});
  // The probability plot's points: the readings ascending at their plotting positions.
  if (c.is(AnalysisKind::ProbPlot))
    return out.object(figures, "points", [&c](JsonStream &s) {
      s.beginArray();
      for (std::size_t i = 0; i < c.prob.count(); ++i) {
        s.beginObject();
        s.member("x", c.prob.sorted[i]);
        s.member("p", c.prob.position(i));
        s.endObject();
      }
      s.endArray();
    });
  out.object(figures, "subgroups", [&c, &notes](JsonStream &stream) {
    const PointRules &rules = c.rules;
    const LineChartKind *line = c.ok() ? c.lineKind() : nullptr;
    // Formatted by two threads: only reads of the result below.
    stream.array(size_t(std::max(0, c.subgroupCount())), [&c, &notes, &rules, line](JsonStream &s, size_t j) {
      const int i = int(j);
      s.beginObject();
      if (c.timed()) {
        const QString time = c.timeText(i);
        if (time.isEmpty())
          s.key("time").null();
        else
          s.member("time", time);
      }
      s.member("mean", c.mean[size_t(i)]);
      s.member("range", c.range[size_t(i)]);
      if (c.isLeftOut(i))
        s.key("rule").null();
      else
        s.member("rule", i < rules.size() ? rules[i] : QString());
      s.member("sd", c.sd[size_t(i)]);
      if (c.staged()) s.key("stage").value(c.stageAt(i));
      if (c.unequal()) {
        s.key("n").value(c.sizes[j]);
        s.member("ucl", c.steps.upper1[j]);
        s.member("lcl", c.steps.lower1[j]);
        s.member("ucl2", c.steps.upper2[j]);
        s.member("cl2", c.steps.centre2[j]);
        s.member("lcl2", c.steps.lower2[j]);
      }
      if (line && j < c.line.value.size()) {
        s.member(line->jsonKey, c.line.value[j]);
        s.member("ucl", c.line.upper[j]);
        s.member("lcl", c.line.lower[j]);
      }
      if (c.is(AnalysisKind::EWMA) && j < c.ewma.z.size()) {
        s.member("ewma", c.ewma.z[j]);
        s.member("ucl", c.ewma.upper[j]);
        s.member("lcl", c.ewma.lower[j]);
      }
      if (c.is(AnalysisKind::CUSUM) && j < c.cusum.upperSum.size()) {
        s.member("c_plus", c.cusum.upperSum[j]);
        s.member("c_minus", c.cusum.lowerSum[j]);
      }
      WriteFamilyPoint(s, c, i);
      if (j < notes.size() && !notes[j].isEmpty()) s.member("note", notes[j]);
      s.endObject();
    });
  });
}

QJsonObject VariablesResultJson(const VariablesResult &c) {
  JsonStream out;
  WriteVariablesResult(out, c, false);
  return QJsonDocument::fromJson(QByteArray::fromStdString(out.text())).object();
}

QJsonObject CapabilityHistogramJson(const VariablesResult &c) {
  const HistogramClasses &h = c.hist;
  QJsonArray bins;
  for (const HistogramBin &b : h.bins)
    bins.append(QJsonObject{{"lower", b.lower}, {"upper", b.upper}, {"mid", b.mid}, {"count", b.count}});
  QJsonArray verdict;
  for (const QString &line : CpkVerdictLines(c)) verdict.append(line);
  return {{"classes", h.classCount},
          {"class_width", Number(h.width)},
          {"bins", bins},
          {"curve_scale", Number(c.curveScale)},
          {"grade", c.grade},
          {"verdict", verdict}};
}

QJsonObject RunsTestsJson(const RunsTests &t) {
  return {{"points", t.points},
          {"median", Number(t.median)},
          {"above", t.above},
          {"below", t.below},
          {"runs_about_median", t.medianRuns},
          {"expected_runs_about_median", Number(t.expectedMedianRuns)},
          {"longest_run_about_median", t.longestMedianRun},
          {"z_median", Number(t.zMedian)},
          {"p_clustering", Number(t.pClustering)},
          {"p_mixtures", Number(t.pMixtures)},
          {"runs_up_down", t.upDownRuns},
          {"expected_runs_up_down", Number(t.expectedUpDownRuns)},
          {"longest_run_up_down", t.longestUpDownRun},
          {"z_up_down", Number(t.zUpDown)},
          {"p_trends", Number(t.pTrends)},
          {"p_oscillation", Number(t.pOscillation)}};
}

QJsonObject VariablesFailureJson(const VariablesResult &c) { return {{"error", VariablesFailureText(c)}}; }
