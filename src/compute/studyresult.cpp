#include "compute/studyresult.h"

#include <QJsonArray>

#include "app/language.h"
#include "app/numbertext.h"
#include "compute/resulttext.h"

namespace {
QString Num(double v, int decimals) {
  return IsValidValue(v) ? QString::number(v, 'f', decimals) : QStringLiteral("N/A");
}
QString F5(double v) { return IsValidValue(v) ? QString::asprintf("%.5f", v) : QStringLiteral("N/A"); }
QString Pct1(double v) { return IsValidValue(v) ? QString::asprintf("%.1f%%", v) : QStringLiteral("N/A"); }
QString Ref(double v) { return QString::asprintf("%.0f", v); }

QString Share(const AgreementShare &a) {
  if (!IsValidValue(a.percent)) return QStringLiteral("N/A");
  return QStringLiteral("%1 / %2 = %3 % (%4 - %5)")
      .arg(a.matched)
      .arg(a.inspected)
      .arg(a.percent, 0, 'f', 1)
      .arg(a.lower, 0, 'f', 1)
      .arg(a.upper, 0, 'f', 1);
}
QString Kappa(double k) { return Num(k, 3); }

QJsonObject ShareJson(const AgreementShare &s) {
  QJsonArray byCategory;
  for (double k : s.kappaByCategory) byCategory.append(JsonNumberOrNull(k));
  return {{"matched", s.matched},
          {"inspected", s.inspected},
          {"percent", JsonNumberOrNull(s.percent)},
          {"ci_lower", JsonNumberOrNull(s.lower)},
          {"ci_upper", JsonNumberOrNull(s.upper)},
          {"fleiss_kappa", JsonNumberOrNull(s.kappa)},
          {"fleiss_kappa_by_category", byCategory}};
}
}  // namespace

LinearityStudyResult ComputeLinearityStudy(const LinearityInput &input, int decimals) {
  LinearityStudyResult r;
  r.input = input;
  r.decimals = decimals;
  r.result = ComputeLinearity(input);
  return r;
}

QVector<MSAResultTable> LinearityResultTables(const LinearityStudyResult &study) {
  const LinearityResult &r = study.result;
  QVector<MSAResultTable> tables;
  if (!r.ok()) return tables;
  tables.append(
      {LangText("LBLinearityCaption"),
       {LangText("LBConstantCoef"), LangText("LBSlopeCoef"), LangText("LBConstantSE"), LangText("LBSlopeSE"),
        QStringLiteral("S"), QStringLiteral("R-Sq")},
       {F5(r.intercept), F5(r.slope), F5(r.seIntercept), F5(r.seSlope), F5(r.s), Pct1(r.rSquared * 100)}});
  MSAResultTable bias{LangText("LBBiasCaption"), {LangText("LBReference")}, {LangText("LBBias")}};
  bias.names << LangText("LBAverage");
  bias.values << F5(r.yBar);
  for (int i = 0; i < r.samples; ++i) {
    bias.names << Ref(study.input.references[i]);
    bias.values << F5(r.meanBias[i]);
  }
  tables.append(bias);
  if (r.hasProcessVariation) {
    MSAResultTable pct{LangText("LBPercentCaption"),
                       {LangText("LBLinearity"), LangText("LBBias")},
                       {Pct1(r.pctLinearity), Pct1(r.pctBias)}};
    for (int i = 0; i < r.samples; ++i) {
      pct.names << Ref(study.input.references[i]);
      pct.values << Pct1(r.pctBiasPerPart[i]);
    }
    tables.append(pct);
  }
  return tables;
}

QJsonObject LinearityResultJson(const LinearityStudyResult &study) {
  const LinearityResult &r = study.result;
  QJsonArray perRef;
  for (int i = 0; i < r.samples; ++i) {
    QJsonObject e{{"reference", study.input.references[i]}, {"mean_bias", JsonNumberOrNull(r.meanBias[i])}};
    if (r.hasProcessVariation) e.insert("pct_bias", JsonNumberOrNull(r.pctBiasPerPart[i]));
    perRef.append(e);
  }
  const bool pv = r.hasProcessVariation;
  return {{"samples", r.samples},
          {"trials", r.trials},
          {"n", r.n},
          {"alpha", study.input.alpha},
          {"slope", JsonNumberOrNull(r.slope)},
          {"intercept", JsonNumberOrNull(r.intercept)},
          {"se_slope", JsonNumberOrNull(r.seSlope)},
          {"se_intercept", JsonNumberOrNull(r.seIntercept)},
          {"s", JsonNumberOrNull(r.s)},
          {"t_crit", JsonNumberOrNull(r.tCrit)},
          {"rsq", JsonNumberOrNull(r.rSquared)},
          {"mean_bias", JsonNumberOrNull(r.yBar)},
          {"bias_per_reference", perRef},
          {"process_variation", pv ? JsonNumberOrNull(study.input.processVariation) : QJsonValue()},
          {"pct_linearity", pv ? JsonNumberOrNull(r.pctLinearity) : QJsonValue()},
          {"pct_bias", pv ? JsonNumberOrNull(r.pctBias) : QJsonValue()}};
}

Type1StudyResult ComputeType1Study(const Type1Request &request) {
  Type1StudyResult r;
  r.readings = request.readings;
  r.settings = request.settings;
  r.result = ComputeType1(r.readings, r.settings);
  return r;
}

MSAResultTable Type1ResultTable(const Type1Settings &st, const Type1Result &r) {
  return {LangText("Type1Results"),
          {"n", LangText("Type1Reference"), LangText("MeanValue"), "s", LangText("Type1Bias"), "t", "p", "Cg",
           "Cgk", LangText("Type1PctRep"), LangText("Type1PctRepBias")},
          {QString::number(r.n), ShortestText(st.reference), Num(r.mean, 5), Num(r.sd, 6), Num(r.bias, 6),
           Num(r.t, 3), Num(r.p, 4), Num(r.cg, 2), Num(r.cgk, 2), Num(r.pctRepeatability, 2) + " %",
           Num(r.pctRepeatabilityBias, 2) + " %"}};
}

QVector<MSAResultTable> Type1ResultTables(const Type1StudyResult &r) {
  if (!r.ok()) return {};
  return {Type1ResultTable(r.settings, r.result)};
}

QJsonObject Type1ResultJson(const Type1StudyResult &study) {
  const Type1Result &r = study.result;
  const Type1Settings &st = study.settings;
  return {{"n", r.n},
          {"reference", st.reference},
          {"tolerance", st.tolerance},
          {"percent", st.percent},
          {"spread", st.spread},
          {"mean", JsonNumberOrNull(r.mean)},
          {"sd", JsonNumberOrNull(r.sd)},
          {"bias", JsonNumberOrNull(r.bias)},
          {"t", JsonNumberOrNull(r.t)},
          {"p", JsonNumberOrNull(r.p)},
          {"cg", JsonNumberOrNull(r.cg)},
          {"cgk", JsonNumberOrNull(r.cgk)},
          {"pct_repeatability", JsonNumberOrNull(r.pctRepeatability)},
          {"pct_repeatability_bias", JsonNumberOrNull(r.pctRepeatabilityBias)},
          {"lower", JsonNumberOrNull(r.lower)},
          {"upper", JsonNumberOrNull(r.upper)},
          {"few_readings", r.fewReadings}};
}

AgreementStudyResult ComputeAgreementStudy(const AgreementRequest &request) {
  AgreementStudyResult r;
  r.categories = request.categories;
  r.appraisers = request.appraisers;
  r.result = ComputeAgreement(request.ratings, request.standard, int(request.categories.size()));
  return r;
}

QVector<MSAResultTable> AgreementResultTables(const AgreementResult &r, const QStringList &appraisers,
                                              const QStringList &categories) {
  QVector<MSAResultTable> tables;
  if (!r.ok) return tables;
  MSAResultTable within{LangText("AgreementWithin"), {}, {}};
  for (int i = 0; i < appraisers.size() && i < int(r.withinAppraiser.size()); ++i) {
    within.names << appraisers[i];
    within.values << Share(r.withinAppraiser[i]) + "  Fleiss " + Kappa(r.withinAppraiser[i].kappa);
  }
  tables << within;
  if (r.hasStandard) {
    MSAResultTable vs{LangText("AgreementVsStandard"), {}, {}};
    for (int i = 0; i < appraisers.size() && i < int(r.vsStandard.size()); ++i) {
      vs.names << appraisers[i];
      vs.values << Share(r.vsStandard[i]) + "  Fleiss " + Kappa(r.vsStandard[i].kappa) + "  Cohen " +
                       Kappa(r.cohenVsStandard[i]);
    }
    tables << vs;
  }
  MSAResultTable all{LangText("AgreementAll"),
                     {LangText("AgreementBetween")},
                     {Share(r.betweenAppraisers) + "  Fleiss " + Kappa(r.betweenAppraisers.kappa)}};
  if (r.hasStandard) {
    all.names << LangText("AgreementAllVsStandard");
    all.values << Share(r.allVsStandard) + "  Fleiss " + Kappa(r.allVsStandard.kappa);
  }
  tables << all;
  // Two categories have one kappa each way; more get one per category.
  if (categories.size() > 2) {
    MSAResultTable byCategory{LangText("AgreementKappaByCategory"), {}, {}};
    auto row = [&](const QString &name, const AgreementShare &s) {
      QStringList parts;
      for (int j = 0; j < categories.size() && j < int(s.kappaByCategory.size()); ++j)
        parts << categories[j] + " " + Kappa(s.kappaByCategory[j]);
      byCategory.names << name;
      byCategory.values << parts.join("  ");
    };
    for (int i = 0; i < appraisers.size() && i < int(r.withinAppraiser.size()); ++i)
      if (!r.withinAppraiser[i].kappaByCategory.empty())
        row(appraisers[i] + " - " + LangText("AgreementWithin"), r.withinAppraiser[i]);
    if (r.hasStandard)
      for (int i = 0; i < appraisers.size() && i < int(r.vsStandard.size()); ++i)
        row(appraisers[i] + " - " + LangText("AgreementVsStandard"), r.vsStandard[i]);
    row(LangText("AgreementBetween"), r.betweenAppraisers);
    if (r.hasStandard) row(LangText("AgreementAllVsStandard"), r.allVsStandard);
    tables << byCategory;
  }
  return tables;
}

QVector<MSAResultTable> AgreementResultTables(const AgreementStudyResult &r) {
  return AgreementResultTables(r.result, r.appraisers, r.categories);
}

QJsonObject AgreementResultJson(const AgreementStudyResult &study) {
  const AgreementResult &r = study.result;
  QJsonArray per;
  for (int i = 0; i < int(study.appraisers.size()) && i < int(r.withinAppraiser.size()); ++i) {
    QJsonObject o{{"appraiser", study.appraisers[i]}, {"within", ShareJson(r.withinAppraiser[i])}};
    if (r.hasStandard) {
      o.insert("vs_standard", ShareJson(r.vsStandard[i]));
      o.insert("cohen_kappa_vs_standard", JsonNumberOrNull(r.cohenVsStandard[i]));
    }
    per.append(o);
  }
  QJsonObject o{{"categories", QJsonArray::fromStringList(study.categories)},
                {"appraisers", per},
                {"between_appraisers", ShareJson(r.betweenAppraisers)}};
  if (r.hasStandard) o.insert("all_vs_standard", ShareJson(r.allVsStandard));
  return o;
}
