// EWMA and CUSUM charts and the capability confidence bounds through the variables analysis and
// varomet-cli, on published examples; the run-length command against published ARL figures.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "../common/clirun.h"
#include "analysis/analysisrequest.h"
#include "analysis/tchartv.h"
#include "analysis/variablesjson.h"
#include "analysisfixture.h"
#include "charts/chartseries.h"
#include "charts/tchartpage.h"

namespace {
// Montgomery, Introduction to Statistical Quality Control, CUSUM and EWMA examples: 30 values,
// the first 20 from N(10, 1), the last 10 from N(11, 1).
const std::vector<double> kMontgomery = {
    9.45, 7.99,  9.29,  11.66, 12.16, 10.18, 8.04, 11.46, 9.20,  10.34, 9.03,  11.47, 10.51, 9.40,  10.08,
    9.37, 10.62, 10.31, 8.52,  10.84, 10.90, 9.33, 12.29, 11.50, 10.60, 11.08, 10.38, 11.62, 11.31, 10.52};

struct TimeWeighted {
  TChartPage page;
  TChartV chart;
  explicit TimeWeighted(const std::vector<double> &values, int n = 1) {
    page.setSize({1200, 700});
    chart.input().values = values;
    chart.input().subgroupSize = n;
    chart.input().sigmaMethod = 1;
  }
};

QString WriteCsv(QTemporaryDir &dir, const std::vector<double> &values) {
  const QString path = dir.filePath("x.csv");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("x\n");
  for (double v : values) f.write(QByteArray::number(v) + "\n");
  return path;
}
}  // namespace

// Known mean 10 and sigma 1 (the target and the known sigma): the published C+(29) = 5.28 is the
// first signal; the points beyond H carry the rule text and a red star.
TEST(TimeWeightedChart, CusumOnTheChartPage) {
  EnglishTexts english;
  TimeWeighted d(kMontgomery);
  d.chart.input().target = 10;
  d.chart.input().processSigma = 1;
  d.chart.input().cusum = CusumSettings{0.5, 5, false};
  ASSERT_TRUE(d.chart.Draw(&d.page, "CUSUM", false, "CUSUM"));
  EXPECT_NEAR(d.chart.cusum().upperSum[28], 5.28, 5e-3);
  EXPECT_TRUE(d.chart.ruleResults()[27].isEmpty());
  EXPECT_EQ(d.chart.ruleResults()[28], "CUSUM,#1,H!1");
  ChartSeries *points = d.chart.series(TChartV::srPoints);
  ASSERT_TRUE(points);
  EXPECT_EQ(points->pointCount(), 30);
  EXPECT_NE(points->pointMarker(28), nullptr);
  EXPECT_EQ(points->pointMarker(27), nullptr);
  EXPECT_DOUBLE_EQ(d.chart.series(TChartV::srUCL)->y(0), 5.0);
  EXPECT_DOUBLE_EQ(d.chart.series(TChartV::srLCL)->y(0), -5.0);
  // The lower sums are drawn below zero: C-(2) = 1.56.
  EXPECT_NEAR(d.chart.series(TChartV::srPoints2)->y(1), -1.56, 5e-3);
  // Result table: four more columns; point information names the signal.
  const auto table = d.chart.GetResultTable();
  ASSERT_EQ(table.size(), 31);
  EXPECT_EQ(table[0].mid(7), (QStringList{"C+", "C-", "N+", "N-"}));
  EXPECT_EQ(table[29][9], "7");  // N+ at the signal
  EXPECT_TRUE(d.chart.pointInfo(28).contains(LangText("TwBeyondUpper")));
}

// lambda = 0.1, L = 2.7: published z(1) = 9.945, limits 10.27 / 9.73 at the first point and
// 10.62 / 9.38 in the steady state; the statistic first leaves the limits at point 29
// (recomputed independently: z = 10.6468 > 10.6187).
TEST(TimeWeightedChart, EwmaOnTheChartPageAndInJson) {
  EnglishTexts english;
  TimeWeighted d(kMontgomery);
  d.chart.input().target = 10;
  d.chart.input().processSigma = 1;
  d.chart.input().ewma = EwmaSettings{0.1, 2.7, false};
  ASSERT_TRUE(d.chart.Draw(&d.page, "EWMA", false, "EWMA"));
  ChartSeries *points = d.chart.series(TChartV::srPoints);
  EXPECT_NEAR(points->y(0), 9.945, 1e-9);
  EXPECT_NEAR(d.chart.series(TChartV::srUCL)->y(0), 10.27, 5e-3);
  EXPECT_NEAR(d.chart.series(TChartV::srLCL)->y(0), 9.73, 5e-3);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(!d.chart.ruleResults()[i].isEmpty(), i >= 28) << i;
  const QJsonObject j = VariablesResultJson(d.chart.result());
  const QJsonObject e = j["ewma"].toObject();
  EXPECT_NEAR(e["ucl_steady"].toDouble(), 10.62, 5e-3);
  EXPECT_NEAR(e["lcl_steady"].toDouble(), 9.38, 5e-3);
  EXPECT_EQ(e["signals"].toInt(), 2);
  const QJsonObject p29 = j["subgroups"].toArray()[28].toObject();
  EXPECT_NEAR(p29["ewma"].toDouble(), 10.6468, 1e-4);
  EXPECT_EQ(p29["rule"].toString(), "EWMA,#1,UCL!1");
  EXPECT_FALSE(d.page.footer().isEmpty());
}

// Subgroups of 5: the sigma of a point is sigma within / sqrt(5); without a target the centre is
// the grand mean. A lambda outside (0, 1] draws nothing and says why.
TEST(TimeWeightedChart, SubgroupSigmaAndBadSettings) {
  EnglishTexts english;
  TimeWeighted d(PistonRingsPhase1(), 5);
  ASSERT_TRUE(d.chart.Draw(&d.page, "EWMA", false, "EWMA"));
  EXPECT_NEAR(d.chart.timeWeightedSigma(), 0.009785039 / std::sqrt(5.0), 5e-9);
  EXPECT_NEAR(d.chart.timeWeightedCentre(), 74.00118, 5e-6);
  for (double lambda : {0.0, 1.2, -0.5}) {
    TimeWeighted bad(kMontgomery);
    bad.chart.input().ewma.lambda = lambda;
    EXPECT_FALSE(bad.chart.Draw(&bad.page, "EWMA", false, "EWMA")) << lambda;
    EXPECT_EQ(bad.chart.failure(), AnalysisFailure::EwmaLambdaRange);
    EXPECT_EQ(bad.chart.failureText(), LangText("EwmaLambdaRange"));
    EXPECT_EQ(bad.page.panelCount(), 0);
  }
  TimeWeighted badH(kMontgomery);
  badH.chart.input().cusum.h = 0;
  EXPECT_FALSE(badH.chart.Draw(&badH.page, "CUSUM", false, "CUSUM"));
  EXPECT_EQ(badH.chart.failureText(), LangText("CusumHRange"));
}

// The capability figures carry their bounds in the panel, the result table and the JSON: the
// published piston-ring 95 % bounds of Cpk (1.448, 1.878; Bissell with N = 125) and Cp's chi-square
// bounds with the degrees of freedom of R-bar / d2, nu = 25 x 2.326^2 / (2 x 0.864^2) = 90.594524:
// 1.455507 .. 1.950631 (independent computation in Python). The package that printed the Cpk
// bounds takes N - 1 = 124 for Cp too (1.491, 1.915): asked for, that is what comes out.
TEST(CapabilityBoundsShown, PanelTableAndJson) {
  EnglishTexts english;
  TChartV c;
  c.input().values = PistonRingsPhase1();
  c.input().subgroupSize = 5;
  c.input().sigmaMethod = 1;
  c.input().usl = 74.05;
  c.input().lsl = 73.95;
  ASSERT_TRUE(c.Draw(nullptr, "CpkChart", false, "x"));
  const ResultBox &within = c.panelBlocks()[3];
  ASSERT_EQ(within.names.size(), 6);
  EXPECT_EQ(within.names[4], "Cpk 95% CI");
  EXPECT_EQ(within.values[4], "[1.45, 1.88]");
  EXPECT_EQ(within.values[5], "[1.46, 1.95]");
  const auto table = c.GetResultTable();
  ASSERT_EQ(table.size(), 1 + 25 + 6);
  EXPECT_EQ(table[27][2], LangText("LowerBound"));
  EXPECT_EQ(table[28].mid(0, 4), (QStringList{"Cp", "", "1.456", "1.951"}));
  EXPECT_EQ(table[29].mid(0, 4), (QStringList{"Cpk", "", "1.448", "1.878"}));
  for (const QStringList &row : table) EXPECT_EQ(row.size(), table[0].size());
  const QJsonObject j = VariablesResultJson(c.result());
  EXPECT_NEAR(j["cp_bounds"].toArray()[0].toDouble(), 1.455507, 5e-6);
  EXPECT_NEAR(j["cp_bounds"].toArray()[1].toDouble(), 1.950631, 5e-6);
  EXPECT_NEAR(j["cp_bounds_df"].toDouble(), 90.594524, 5e-6);
  EXPECT_EQ(j["pp_bounds_df"].toDouble(), 124);
  EXPECT_NEAR(j["cpk_bounds"].toArray()[1].toDouble(), 1.878, 5.1e-4);
  {
    AnalysisRequest q = c.request();
    q.cpBoundsTotalFreedom = true;
    TChartV n1;
    ApplyRequest(n1, q);
    ASSERT_TRUE(n1.Draw(nullptr, "CpkChart", false, "x"));
    const QJsonObject k = VariablesResultJson(n1.result());
    EXPECT_NEAR(k["cp_bounds"].toArray()[0].toDouble(), 1.491, 5.1e-4);
    EXPECT_NEAR(k["cp_bounds"].toArray()[1].toDouble(), 1.915, 5.1e-4);
    EXPECT_EQ(k["cp_bounds_df"].toDouble(), 124);
  }
  EXPECT_DOUBLE_EQ(j["confidence_level"].toDouble(), 0.95);
  // Without specification limits there is nothing to bound.
  c.input().usl = c.input().lsl = MissingValue;
  ASSERT_TRUE(c.Draw(nullptr, "CpkChart", false, "x"));
  EXPECT_TRUE(VariablesResultJson(c.result())["cp_bounds"].toArray()[0].isNull());
  EXPECT_EQ(c.GetResultTable().size(), 26);
}

// The command line: the published CUSUM signal, the level option, bad parameters refused.
TEST(TimeWeightedCli, StatsAndBadInput) {
  QTemporaryDir dir;
  const QString csv = WriteCsv(dir, kMontgomery);
  CliRun r = RunCli({"stats", "--kind", "CUSUM", "--n", "1", "--target", "10", "--process-sigma", "1",
                     "--csv", csv, "--column", "x"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray groups = r.json()["subgroups"].toArray();
  ASSERT_EQ(groups.size(), 30);
  EXPECT_NEAR(groups[28].toObject()["c_plus"].toDouble(), 5.28, 5e-3);
  EXPECT_EQ(r.json()["cusum"].toObject()["signals"].toInt(), 2);
  r = RunCli({"stats", "--kind", "EWMA", "--n", "1", "--lambda", "0.1", "--L", "2.7", "--fir", "--target",
              "10", "--process-sigma", "1", "--csv", csv, "--column", "x", "--summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.json()["ewma"].toObject()["fast_start"].toBool());
  struct {
    const char *option, *value;
  } bad[] = {
      {"--lambda", "0"}, {"--lambda", "1.5"}, {"--h", "0"}, {"--level", "100"}, {"--process-sigma", "-1"}};
  for (const auto &b : bad) {
    r = RunCli({"stats", "--kind", "EWMA", "--n", "1", b.option, b.value, "--csv", csv, "--column", "x"});
    EXPECT_EQ(r.exitCode, 1) << b.option << " " << b.value;
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(b.option)) << r.err.toStdString();
  }
}

// varomet-cli arl: the single 3-sigma rule exactly (370.4), the Western Electric set by
// simulation near its published 91.75 (Champ and Woodall 1987), bad requests refused.
TEST(ArlCli, PublishedFiguresAndBadRequests) {
  CliRun r = RunCli({"arl", "--rules", "R0,R1-1-3", "--n", "5", "--shift", "0,1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonArray arl = r.json()["arl"].toArray();
  ASSERT_EQ(arl.size(), 2);
  EXPECT_NEAR(arl[0].toObject()["arl"].toDouble(), 370.4, 0.05);
  EXPECT_EQ(arl[0].toObject()["method"].toString(), "exact");
  EXPECT_NEAR(arl[1].toObject()["arl"].toDouble(), 4.4953, 1e-4);
  r = RunCli({"arl", "--rules", "R1-1-3,R5-3-2-2,R6-5-4-1,R2-8", "--n", "1", "--shift", "0"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject we = r.json()["arl"].toArray()[0].toObject();
  EXPECT_EQ(we["method"].toString(), "simulation");
  EXPECT_EQ(we["points"].toInt(), 1000000);
  EXPECT_NEAR(we["arl"].toDouble(), 91.75, 4 * we["standard_error"].toDouble());
  const QStringList bad[] = {{"arl"},
                             {"arl", "--rules", "R9"},
                             {"arl", "--rules", "R1-1-3", "--n", "0"},
                             {"arl", "--rules", "R1-1-3", "--points", "1000000000"},
                             {"arl", "--rules", "R1-1-3", "--shift", "x"},
                             {"arl", "--rules", "R2-2000000000"},
                             {"arl", "--rules", "R1-1-3,R5-2147483647-2-2"}};
  for (const QStringList &args : bad) {
    r = RunCliWithin1GB(args);
    EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty());
  }
  // A window no simulated run could fill is refused by name, before anything is sized by it.
  EnglishTexts english;
  r = RunCli({"arl", "--rules", "R2-2000000000", "--points", "1000000"});
  EXPECT_TRUE(QString::fromUtf8(r.err).contains(LangText("ArlRuleWindow"))) << r.err.toStdString();
}
