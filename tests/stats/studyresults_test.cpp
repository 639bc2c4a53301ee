// The studies computed by the computing library alone: a request in, a plain result out, and the
// result tables and JSON the study windows, the reports and the command line all show.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "aiaggrr.h"
#include "compute/grrresult.h"
#include "compute/studyresult.h"
#include "publishedstudies.h"

namespace {
GRRRequest Aiag(bool anova, double tolerance = MissingValue) {
  GRRRequest r;
  r.data = AiagGRRData();
  r.coefficient = 1;  // the one-sigma figures the manual prints
  r.useAnova = anova;
  r.tolerance = tolerance;
  r.decimals = 4;
  return r;
}

LinearityInput AiagLinearity(double processVariation = -999) {
  LinearityInput in;
  in.references = {2, 4, 6, 8, 10};
  in.measurements = {{2.7, 2.5, 2.4, 2.5, 2.7, 2.3, 2.5, 2.5, 2.4, 2.4, 2.6, 2.4},
                     {5.1, 3.9, 4.2, 5.0, 3.8, 3.9, 3.9, 3.9, 3.9, 4.0, 4.1, 3.8},
                     {5.8, 5.7, 5.9, 5.9, 6.0, 6.1, 6.0, 6.1, 6.4, 6.3, 6.0, 6.1},
                     {7.6, 7.7, 7.8, 7.7, 7.8, 7.8, 7.8, 7.7, 7.8, 7.5, 7.6, 7.7},
                     {9.1, 9.3, 9.5, 9.3, 9.4, 9.5, 9.5, 9.5, 9.6, 9.2, 9.3, 9.4}};
  in.processVariation = processVariation;
  return in;
}

double Number(const QJsonObject &o, const char *path) {
  QJsonValue v = o;
  for (const QString &part : QString::fromLatin1(path).split('.')) v = v.toObject()[part];
  return v.toDouble(-1e300);
}
}  // namespace

// The JSON carries the chosen method's figures (the manual's published ones), the ANOVA's %
// tolerance only with a tolerance, and a note when one operator leaves no reproducibility.
TEST(StudyResults, GRRJsonFollowsTheChosenMethod) {
  const GRRStudyResult range = ComputeGRRStudy(Aiag(false));
  ASSERT_TRUE(range.ok());
  const QJsonObject j = GRRResultJson(range);
  EXPECT_FALSE(j.contains("method"));
  const struct {
    const char *key;
    double value, within;
  } printed[] = {
      {"R__", 0.3417, 5e-5},        {"X_diff", 0.4447, 5e-5}, {"EV", 0.2019, 5e-4},  {"AV", 0.2297, 5e-4},
      {"R&R", 0.3058, 5e-4},        {"PV", 1.1046, 1e-3},     {"TV", 1.1461, 1e-3},  {"EVp", 17.6, 0.1},
      {"R&Rp", 26.7, 0.1},          {"PVp", 96.4, 0.1},       {"NDC", 5, 0},         {"testers", 3, 0},
      {"samples", 10, 0},           {"trials", 3, 0},         {"coefficient", 1, 0}, {"limits.r.lcl", 0, 0},
      {"limits.r.cl", 0.3417, 5e-5}};
  for (const auto &p : printed) EXPECT_NEAR(Number(j, p.key), p.value, p.within) << p.key;

  GRRRequest sixSigma = Aiag(true, 8);
  sixSigma.coefficient = 6;  // the manual's study variation
  const QJsonObject a = GRRResultJson(ComputeGRRStudy(sixSigma));
  EXPECT_EQ(Number(a, "coefficient"), 6);
  EXPECT_NEAR(Number(a, "study_var.grr"), 6 * 0.302373, 6 * 5e-6);
  EXPECT_EQ(a["method"].toString(), "anova");
  EXPECT_EQ(a["anova"].toArray().size(), 5);
  EXPECT_TRUE(a["pooled"].toBool());
  EXPECT_EQ(a["anova_pooled"].toArray().size(), 4);
  EXPECT_EQ(a["ndc"].toInt(), 4);
  EXPECT_NEAR(Number(a, "pct_study_var.grr"), 27.9, 0.05);
  EXPECT_NEAR(Number(a, "pct_contribution.part"), 92.2, 0.05);
  EXPECT_NEAR(Number(a, "pct_tolerance.grr"), 22.68, 0.005);
  EXPECT_EQ(Number(a, "tolerance"), 8);
  EXPECT_FALSE(a.contains("note"));
  const QJsonObject noTolerance = GRRResultJson(ComputeGRRStudy(Aiag(true)));
  EXPECT_FALSE(noTolerance.contains("tolerance"));
  EXPECT_FALSE(noTolerance.contains("pct_tolerance"));

  GRRRequest one = Aiag(true);
  one.data.resize(1);
  const GRRStudyResult single = ComputeGRRStudy(one);
  ASSERT_TRUE(single.anova.ok);
  EXPECT_TRUE(GRRResultJson(single).contains("note"));
  EXPECT_EQ(GRRResultJson(single)["testers"].toInt(), 1);

  // One trial per cell: no ANOVA (said why), the average-and-range figures still stand.
  GRRRequest once = Aiag(true);
  for (auto &tester : once.data)
    for (auto &sample : tester) sample.resize(1);
  const GRRStudyResult r1 = ComputeGRRStudy(once);
  EXPECT_FALSE(r1.anova.ok);
  EXPECT_FALSE(GRRAnovaFailureText(r1).isEmpty());
  EXPECT_TRUE(GRRAnovaFailureText(range).isEmpty());
}

// The tables show the chosen method in the study's decimals; an ANOVA that cannot be computed
// falls back to average and range; TV = 0 leaves the percentages "N/A", not 0 or a division.
TEST(StudyResults, GRRTablesShowTheChosenMethodInTheStudyDecimals) {
  const GRRStudyResult range = ComputeGRRStudy(Aiag(false));
  QVector<MSAResultTable> t = GRRResultTables(range);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0].caption, "GRRCaption1");
  static const QRegularExpression fourDecimals(QStringLiteral("^-?\\d+\\.\\d{4}$"));
  for (const QString &v : t[0].values) EXPECT_TRUE(fourDecimals.match(v).hasMatch()) << v.toStdString();
  EXPECT_NEAR(t[0].values[0].toDouble(), 0.3058, 5e-4);  // R&R
  EXPECT_TRUE(t[1].values[0].endsWith(" %"));
  EXPECT_EQ(t[1].values[4], "100 %");
  EXPECT_EQ(t[2].values, (QStringList{"3", "10", "3", "1", "5"}));
  EXPECT_EQ(GRRResultText(range, "NDC"), "5.0000");
  EXPECT_EQ(GRRResultText(range, "nothing"), "");

  const GRRStudyResult anova = ComputeGRRStudy(Aiag(true, 8));
  t = GRRResultTables(anova);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0].caption, "GRRMethodAnova");
  EXPECT_TRUE(t[2].values.contains("4"));  // its NDC, not the other method's 5
  EXPECT_TRUE(t[2].values.contains("8"));  // the tolerance
  EXPECT_TRUE(t[1].caption.contains("AnovaPctTolerance"));

  GRRRequest once = Aiag(true);
  for (auto &tester : once.data)
    for (auto &sample : tester) sample.resize(1);
  EXPECT_EQ(GRRResultTables(ComputeGRRStudy(once))[0].caption, "GRRCaption1");

  GRRRequest flat = Aiag(false);
  for (auto &tester : flat.data)
    for (auto &sample : tester)
      for (double &v : sample) v = 2.5;
  const GRRStudyResult zero = ComputeGRRStudy(flat);
  ASSERT_TRUE(zero.ok());
  t = GRRResultTables(zero);
  EXPECT_EQ(t[0].values[1], "0");  // EV
  EXPECT_EQ(t[1].values, (QStringList{"N/A", "N/A", "N/A", "N/A", "N/A"}));
  EXPECT_TRUE(GRRResultJson(zero)["EVp"].isNull());

  // The report's rows: a header, then each table's caption followed by its rows.
  const QVector<QStringList> rows = ResultTablesAsRows(GRRResultTables(range));
  ASSERT_EQ(rows.size(), 1 + 3 + 5 + 5 + 5);
  EXPECT_EQ(rows[1], (QStringList{"GRRCaption1", ""}));
  EXPECT_EQ(rows[2], (QStringList{"RnR", GRRResultTables(range)[0].values[0]}));
}

// Linearity: the manual's example through the JSON and the tables; the process-variation shares
// only when one is given; no fit, no tables.
TEST(StudyResults, LinearityJsonAndTables) {
  LinearityStudyResult r = ComputeLinearityStudy(AiagLinearity());
  ASSERT_TRUE(r.ok());
  QJsonObject j = LinearityResultJson(r);
  EXPECT_NEAR(Number(j, "slope"), -0.131667, 5e-6);
  EXPECT_NEAR(Number(j, "intercept"), 0.736667, 5e-6);
  EXPECT_NEAR(Number(j, "rsq"), 0.714, 5e-4);
  EXPECT_EQ(j["n"].toInt(), 60);
  EXPECT_EQ(Number(j, "alpha"), 0.05);
  const double bias[5] = {0.491667, 0.125, 0.025, -0.291667, -0.616667};
  QJsonArray perRef = j["bias_per_reference"].toArray();
  ASSERT_EQ(perRef.size(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(perRef[i].toObject()["reference"].toDouble(), 2 + 2 * i);
    EXPECT_NEAR(perRef[i].toObject()["mean_bias"].toDouble(), bias[i], 5e-7);
    EXPECT_FALSE(perRef[i].toObject().contains("pct_bias"));
  }
  for (const char *key : {"process_variation", "pct_linearity", "pct_bias"})
    EXPECT_TRUE(j[key].isNull()) << key;
  QVector<MSAResultTable> t = LinearityResultTables(r);
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0].values[5], "71.4%");
  EXPECT_EQ(t[1].names.mid(2), (QStringList{"2", "4", "6", "8", "10"}));
  EXPECT_EQ(t[1].values[2], "0.49167");

  r = ComputeLinearityStudy(AiagLinearity(14.1941));
  j = LinearityResultJson(r);
  EXPECT_NEAR(Number(j, "pct_linearity"), 13.2, 0.05);
  EXPECT_NEAR(Number(j, "process_variation"), 14.1941, 1e-12);
  EXPECT_NEAR(j["bias_per_reference"].toArray()[4].toObject()["pct_bias"].toDouble(), 4.3, 0.05);
  t = LinearityResultTables(r);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[2].values[0], "13.2%");

  LinearityInput same = AiagLinearity();
  same.references.assign(5, 6.0);
  r = ComputeLinearityStudy(same);
  EXPECT_EQ(r.failure(), AnalysisFailure::LinearityReferencesEqual);
  EXPECT_TRUE(LinearityResultTables(r).isEmpty());
}

// Type-1: the published fifty-reading example through the JSON and the table; fewer readings than
// recommended are flagged; a study without a tolerance has no table and says why.
TEST(StudyResults, Type1JsonAndTable) {
  Type1Request request{PublishedType1, {}};
  request.settings.reference = -4;
  request.settings.tolerance = 15;
  const Type1StudyResult r = ComputeType1Study(request);
  ASSERT_TRUE(r.ok());
  const QJsonObject j = Type1ResultJson(r);
  const struct {
    const char *key;
    double value, within;
  } printed[] = {{"n", 50, 0},
                 {"mean", -3.946, 5e-12},
                 {"bias", 0.054, 1e-12},
                 {"cg", 1.19, 5e-3},
                 {"cgk", 1.15, 5e-3},
                 {"p", 0.367744, 1e-6},
                 {"pct_repeatability", 16.8, 0.05},
                 {"pct_repeatability_bias", 17.43, 5e-3},
                 {"lower", -5.5, 1e-12},
                 {"upper", -2.5, 1e-12},
                 {"reference", -4, 0},
                 {"tolerance", 15, 0},
                 {"percent", 20, 0},
                 {"spread", 6, 0}};
  for (const auto &p : printed) EXPECT_NEAR(Number(j, p.key), p.value, p.within) << p.key;
  EXPECT_FALSE(j["few_readings"].toBool());
  const QVector<MSAResultTable> t = Type1ResultTables(r);
  ASSERT_EQ(t.size(), 1);
  EXPECT_EQ(t[0].values[0], "50");
  EXPECT_EQ(t[0].values[1], "-4");
  EXPECT_EQ(t[0].values[7], "1.19");
  EXPECT_EQ(t[0].values[8], "1.15");
  EXPECT_TRUE(t[0].values[9].endsWith(" %"));

  request.readings.resize(10);
  EXPECT_TRUE(Type1ResultJson(ComputeType1Study(request))["few_readings"].toBool());
  request.settings.tolerance = MissingValue;
  const Type1StudyResult bad = ComputeType1Study(request);
  EXPECT_FALSE(bad.ok());
  EXPECT_TRUE(Type1ResultTables(bad).isEmpty());
  EXPECT_EQ(bad.failure(), AnalysisFailure::Type1NoTolerance);
  EXPECT_EQ(FailureText(bad.failure()), "Type1NoTolerance");
}

// Agreement: the published pass/fail study through the JSON and the tables; without a standard
// nothing about a standard appears; more than two categories add the kappas per category.
TEST(StudyResults, AgreementJsonAndTables) {
  AgreementRequest request{BearingRatings, BearingStandard, {"No", "Yes"}, {"EG", "BL", "MH"}};
  AgreementStudyResult r = ComputeAgreementStudy(request);
  ASSERT_TRUE(r.ok());
  QJsonObject j = AgreementResultJson(r);
  EXPECT_EQ(j["categories"].toArray().size(), 2);
  const QJsonArray apps = j["appraisers"].toArray();
  ASSERT_EQ(apps.size(), 3);
  EXPECT_EQ(apps[2].toObject()["appraiser"].toString(), "MH");
  EXPECT_EQ(Number(apps[2].toObject(), "within.matched"), 12);
  EXPECT_EQ(Number(apps[2].toObject(), "vs_standard.matched"), 9);
  EXPECT_NEAR(Number(apps[2].toObject(), "cohen_kappa_vs_standard"), 0.264151, 5e-7);
  EXPECT_NEAR(Number(j, "between_appraisers.ci_lower"), 32.287, 5e-4);
  EXPECT_NEAR(Number(j, "between_appraisers.fleiss_kappa"), 0.641667, 5e-7);
  EXPECT_EQ(Number(j, "all_vs_standard.matched"), 7);
  EXPECT_NEAR(Number(j, "all_vs_standard.fleiss_kappa"), 0.439720, 5e-7);
  QVector<MSAResultTable> t = AgreementResultTables(r);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0].names, (QStringList{"EG", "BL", "MH"}));
  EXPECT_TRUE(t[1].values[0].startsWith("12 / 15 = 80.0 % (51.9 - 95.7)")) << t[1].values[0].toStdString();

  request.standard.clear();
  r = ComputeAgreementStudy(request);
  ASSERT_TRUE(r.ok());
  j = AgreementResultJson(r);
  EXPECT_FALSE(j.contains("all_vs_standard"));
  EXPECT_FALSE(j["appraisers"].toArray()[0].toObject().contains("vs_standard"));
  EXPECT_EQ(AgreementResultTables(r).size(), 2);

  // A third category: every "Yes" of the third appraiser's last trial becomes "Maybe".
  request.categories << "Maybe";
  for (auto &part : request.ratings[2])
    if (part[2] == 1) part[2] = 2;
  r = ComputeAgreementStudy(request);
  ASSERT_TRUE(r.ok());
  t = AgreementResultTables(r);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[2].caption, "AgreementKappaByCategory");
  EXPECT_TRUE(t[2].values[0].contains("Maybe"));
  j = AgreementResultJson(r);
  EXPECT_EQ(j["categories"].toArray().size(), 3);
  EXPECT_EQ(j["between_appraisers"].toObject()["fleiss_kappa_by_category"].toArray().size(), 3);

  request.ratings[1].pop_back();  // unbalanced
  EXPECT_FALSE(ComputeAgreementStudy(request).ok());
  EXPECT_TRUE(AgreementResultTables(ComputeAgreementStudy(request)).isEmpty());
}

// A fine gauge (readings in thousandths): the ANOVA mean squares of the chart's table read as
// fixed numbers with their digits, never with an exponent.
TEST(StudyResults, GRRAnovaTableShowsSmallMeanSquaresWithoutExponent) {
  GRRRequest fine = Aiag(true);
  for (auto &tester : fine.data)
    for (auto &sample : tester)
      for (double &v : sample) v = 5 + v / 1000;
  const QVector<MSAResultTable> t = GRRResultTables(ComputeGRRStudy(fine));
  ASSERT_FALSE(t.isEmpty());
  ASSERT_EQ(t[0].caption, "GRRMethodAnova");
  static const QRegularExpression ms(QStringLiteral("MS (\\S+)"));
  int seen = 0;
  for (const QString &v : t[0].values) {
    const QRegularExpressionMatch m = ms.match(v);
    if (!m.hasMatch()) continue;
    ++seen;
    EXPECT_FALSE(m.captured(1).contains('e')) << v.toStdString();
    EXPECT_GT(m.captured(1).toDouble(), 0) << v.toStdString();
  }
  EXPECT_GE(seen, 2);
}
