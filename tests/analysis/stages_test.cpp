// Stages (phases): a stage column cuts a control chart into stages with their own limits and rules.
// Published figures: the orange-juice p chart (qcc vignette, trial samples 1-30) and its new-data
// phase (Montgomery's example, samples 31-54: 133 nonconforming of 1200 cans); the piston rings
// Xbar-R chart (qcc vignette, samples 1-25). The second piston-ring stage is checked against plain
// textbook arithmetic computed here.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>

#include "../common/clirun.h"
#include "analysis/analysisrequest.h"
#include "analysis/tcharta.h"
#include "analysis/tchartv.h"
#include "analysisfixture.h"
#include "charts/chartseries.h"
#include "charts/tchartpage.h"
#include "compute/attributeresult.h"
#include "compute/variablesjson.h"
#include "compute/variablesresult.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// One text column of a published data set under tests/data.
std::vector<QString> ReadTextColumn(const QString &file, const QString &column) {
  std::vector<QString> out;
  QFile f(QStringLiteral(VAROMET_TEST_DATA) + "/" + file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
  const int col = QString::fromUtf8(f.readLine()).trimmed().split(',').indexOf(column);
  while (!f.atEnd()) {
    const QStringList cells = QString::fromUtf8(f.readLine()).trimmed().split(',');
    if (col >= 0 && col < cells.size()) out.push_back(cells[col]);
  }
  return out;
}

std::vector<int> Ints(const std::vector<double> &v) { return std::vector<int>(v.begin(), v.end()); }

AnalysisRequest OrangeJuice(AnalysisKind kind) {
  AnalysisRequest q;
  q.kind = int(kind);
  q.counts = Ints(ReadReferenceColumn("qcc-orangejuice.csv", "D"));
  if (kind == AnalysisKind::P) q.quantities = Ints(ReadReferenceColumn("qcc-orangejuice.csv", "size"));
  q.sampleSize = 50;
  q.rules = DefaultRules(q.kind);
  q.stages = ReadTextColumn("qcc-orangejuice.csv", "trial");
  return q;
}

AnalysisRequest PistonRings() {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::XR);
  q.subgroupSize = 5;
  q.values = ReadReferenceColumn("qcc-pistonrings.csv", "diameter");
  q.rules = DefaultRules(q.kind);
  q.stages = ReadTextColumn("qcc-pistonrings.csv", "trial");
  return q;
}

std::vector<QString> Labels(std::initializer_list<const char *> l) {
  std::vector<QString> v;
  for (const char *s : l) v.push_back(QString::fromUtf8(s));
  return v;
}
}  // namespace

TEST(Stages, OrangeJuicePChartHasThePublishedLimitsOfEachPhase) {
  EnglishTexts english;
  const AttributeResult r = ComputeAttribute(OrangeJuice(AnalysisKind::P));
  ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
  ASSERT_EQ(r.stageCut.spans.size(), 2u);
  EXPECT_EQ(r.stageCut.spans[0].name, "TRUE");
  EXPECT_EQ(r.stageCut.spans[0].first, 0);
  EXPECT_EQ(r.stageCut.spans[0].last, 29);
  EXPECT_EQ(r.stageCut.spans[1].first, 30);
  EXPECT_EQ(r.stageCut.spans[1].last, 53);
  // Trial samples: qcc vignette, 7 significant digits.
  EXPECT_NEAR(r.stageCl[0], 0.2313333, 5e-8);
  for (int i = 0; i < 30; ++i) {
    EXPECT_NEAR(r.ucl[i], 0.4102391, 5e-8) << i;
    EXPECT_NEAR(r.lcl[i], 0.05242755, 5e-9) << i;
    EXPECT_NEAR(r.clAt(i), 0.2313333, 5e-8) << i;
  }
  // New data: 133 / 1200 = 0.110833; UCL 0.110833 + 3 sqrt(0.110833 * 0.889167 / 50) = 0.244021;
  // the lower limit is negative and held at 0 (Montgomery gives 0.1108, 0.2440, 0).
  EXPECT_NEAR(r.stageCl[1], 133.0 / 1200, 1e-12);
  for (int i = 30; i < 54; ++i) {
    EXPECT_NEAR(r.ucl[i], 0.2440207, 5e-7) << i;
    EXPECT_EQ(r.lcl[i], 0.0) << i;
  }
  // In the trial phase samples 15 and 23 are the only points outside the limits, as published.
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(r.rules[i].contains("R1-1-3"), i == 14 || i == 22) << "sample " << i + 1;
  // The table and the point information name the stage.
  const QVector<QStringList> table = AttributeResultTable(r);
  EXPECT_EQ(table[0].last(), "Stage");
  EXPECT_EQ(table[31].last(), "FALSE");
  EXPECT_EQ(table[31][5], "0.1108");
  EXPECT_TRUE(AttributePointInfo(r, 40).contains("Stage:FALSE"));
  // JSON: a stages array with the limits of each, and each sample's stage.
  const QJsonObject j = AttributeResultJson(r);
  const QJsonArray stages = j["stages"].toArray();
  ASSERT_EQ(stages.size(), 2);
  EXPECT_EQ(stages[1].toObject()["name"].toString(), "FALSE");
  EXPECT_EQ(stages[1].toObject()["first"].toInt(), 31);
  EXPECT_EQ(stages[1].toObject()["last"].toInt(), 54);
  EXPECT_NEAR(stages[0].toObject()["ucl"].toArray()[0].toDouble(), 0.4102391, 5e-8);
  EXPECT_EQ(j["stage"].toArray()[29].toInt(), 0);
  EXPECT_EQ(j["stage"].toArray()[30].toInt(), 1);
  EXPECT_NEAR(j["cl"].toArray()[53].toDouble(), 133.0 / 1200, 1e-12);
}

TEST(Stages, OrangeJuiceNpChartHasThePublishedTrialLimits) {
  const AttributeResult r = ComputeAttribute(OrangeJuice(AnalysisKind::NP));
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r.stageCl[0], 11.56667, 5e-6);
  EXPECT_NEAR(r.ucl[0], 20.51196, 5e-6);
  EXPECT_NEAR(r.lcl[0], 2.621377, 5e-7);
  // New data: np = 50 * 0.110833 = 5.541667; UCL 5.541667 + 3 sqrt(5.541667 * 0.889167) = 12.201035.
  EXPECT_NEAR(r.stageCl[1], 5.5416667, 5e-7);
  EXPECT_NEAR(r.ucl[40], 5.5416667 + 3 * std::sqrt(5.5416667 * (1 - 0.1108333)), 1e-6);
  EXPECT_EQ(r.lcl[40], 0.0);
  const QJsonObject j = AttributeResultJson(r);
  EXPECT_NEAR(j["stages"].toArray()[0].toObject()["ucl"].toDouble(), 20.51196, 5e-6);
}

TEST(Stages, PistonRingsXbarRHasItsOwnLimitsPerPhase) {
  EnglishTexts english;
  const AnalysisRequest q = PistonRings();
  const VariablesResult r = ComputeVariables(q);
  ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
  ASSERT_EQ(r.stageStats.size(), 2u);
  // Samples 1-25: qcc vignette 74.00118 / 74.0143 / 73.98805, R-bar 0.02276, R UCL 0.04812533.
  // The chart uses the table constants A2(5) = 0.577 (exact 0.5768) and D4(5) = 2.114, as the
  // unstaged chart does: the published limits hold to the rounding of A2.
  const double a2Rounding = std::fabs(0.577 - 3 / (2.326 * std::sqrt(5.0))) * 0.02276;
  const ControlLimitSet &one = r.limitsAt(0);
  EXPECT_NEAR(one.chart1.centre, 74.00118, 5e-6);
  EXPECT_NEAR(one.chart1.upper, 74.0143, 5e-5 + a2Rounding);
  EXPECT_NEAR(one.chart1.lower, 73.98805, 5e-6 + a2Rounding);
  EXPECT_NEAR(one.chart2.centre, 0.02276, 5e-6);
  EXPECT_NEAR(one.chart2.upper, 0.04811, 5e-6);
  // Samples 26-40 against plain arithmetic of their own subgroups (A2 = 0.577, D4 = 2.114).
  std::vector<std::vector<double>> groups;
  for (int g = 25; g < 40; ++g) groups.emplace_back(q.values.begin() + g * 5, q.values.begin() + g * 5 + 5);
  const PlainXbarR plain = PlainXbarROf(groups);
  const double a2 = 0.577;
  const ControlLimitSet &two = r.limitsAt(39);
  EXPECT_NEAR(two.chart1.centre, plain.xbarbar, 1e-9);
  EXPECT_NEAR(two.chart1.centre, 74.0076533, 5e-7);
  EXPECT_NEAR(two.chart1.upper, plain.xbarbar + a2 * plain.rbar, 1e-6);
  EXPECT_NEAR(two.chart1.lower, plain.xbarbar - a2 * plain.rbar, 1e-6);
  EXPECT_NEAR(two.chart2.centre, 0.0245333, 5e-7);
  EXPECT_NEAR(two.chart2.upper, 2.114 * plain.rbar, 1e-4);
  // The capability figures stay those of all 40 subgroups.
  AnalysisRequest whole = q;
  whole.stages.clear();
  const VariablesResult all = ComputeVariables(whole);
  EXPECT_EQ(r.stats.sigmaWithin, all.stats.sigmaWithin);
  EXPECT_EQ(r.stats.within.cpk, all.stats.within.cpk);
  // Against the trial limits samples 37-39 fall above the UCL; against the new phase's own limits
  // (74.02181 / 73.99350, worked out by hand) only sample 39 (mean 74.0234) is above and sample 28
  // (73.9922) below.
  for (int i = 25; i < 40; ++i) {
    EXPECT_EQ(r.rules[i].contains("#1,R1-1-3!1"), i == 38) << "sample " << i + 1;
    EXPECT_EQ(r.rules[i].contains("#1,R1-1-3!-1"), i == 27) << "sample " << i + 1;
  }
  // Table, point information and JSON carry the stage.
  const QVector<QStringList> table = VariablesResultTable(r);
  EXPECT_EQ(table[0][table[0].size() - 4], "Stage");
  EXPECT_EQ(table[40][table[0].size() - 4], "FALSE");
  EXPECT_TRUE(VariablesPointInfo(r, 30).contains("Stage: FALSE"));
  const QJsonObject j = VariablesResultJson(r);
  const QJsonArray stages = j["stages"].toArray();
  ASSERT_EQ(stages.size(), 2);
  EXPECT_EQ(stages[0].toObject()["last"].toInt(), 25);
  EXPECT_EQ(stages[1].toObject()["first"].toInt(), 26);
  EXPECT_NEAR(stages[0].toObject()["limits"].toObject()["ucl1"].toDouble(), 74.0143, 5e-5);
  EXPECT_EQ(j["subgroups"].toArray()[25].toObject()["stage"].toInt(), 1);
}

// A sheet row that is a subgroup carries one stage label: the same piston rings with one label per
// subgroup (typed once at the start of each stage) give the limits and rules of one label per
// reading; a label below the last subgroup or a blank first one is refused, naming the row.
TEST(Stages, OneLabelPerSubgroupGivesTheLimitsOfOnePerReading) {
  EnglishTexts english;
  const AnalysisRequest perReading = PistonRings();
  const VariablesResult expected = ComputeVariables(perReading);
  ASSERT_TRUE(expected.ok());
  AnalysisRequest q = perReading;
  q.stagePerSubgroup = true;
  q.stages.assign(40, QString());
  q.stages[0] = "TRUE";
  q.stages[25] = "FALSE";
  const VariablesResult r = ComputeVariables(q);
  ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
  ASSERT_EQ(r.stageCut.spans.size(), 2u);
  EXPECT_EQ(r.stageCut.spans[0].last, 24);
  EXPECT_EQ(r.stageCut.spans[1].first, 25);
  EXPECT_EQ(r.stageCut.spans[1].last, 39);
  for (int i : {0, 24, 25, 39}) {
    EXPECT_EQ(r.limitsAt(i).chart1.upper, expected.limitsAt(i).chart1.upper) << i;
    EXPECT_EQ(r.limitsAt(i).chart1.centre, expected.limitsAt(i).chart1.centre) << i;
    EXPECT_EQ(r.limitsAt(i).chart2.upper, expected.limitsAt(i).chart2.upper) << i;
  }
  EXPECT_EQ(r.rules, expected.rules);

  struct Case {
    const char *what;
    std::vector<QString> labels;
    const char *text;
  } cases[] = {
      {"label below the last subgroup", std::vector<QString>(41, "a"),
       "labels down to data row 41 but the data end at row 40"},
      {"blank first row", Labels({"", "a"}), "Data row 1 of the stage column is blank"},
  };
  for (const Case &c : cases) {
    q.stages = c.labels;
    const VariablesResult bad = ComputeVariables(q);
    EXPECT_EQ(bad.failure, AnalysisFailure::StageColumn) << c.what;
    EXPECT_TRUE(bad.failureText().contains(c.text)) << c.what << ": " << bad.failureText().toStdString();
  }
}

TEST(Stages, RulesRestartAtEachStage) {
  // Individuals swinging about 10, then 5 points at 11 ending stage A and 4 more starting stage
  // B: a run of 9 above the centre line that crosses the boundary.
  const double swing[] = {-1.2, 0.8, -0.3, 1.1, -0.9, 0.4, -1.4, 0.6,
                          -0.2, 1.3, -0.7, 0.9, -1.1, 0.3, -0.5, 1.0};
  AnalysisRequest q;
  q.kind = int(AnalysisKind::IMR);
  q.subgroupSize = 1;
  q.rules = QStringLiteral("R2-9");
  std::vector<QString> stages;
  for (double d : swing) q.values.push_back(10 + d);
  for (int i = 0; i < 5; ++i) q.values.push_back(11);
  stages.assign(q.values.size(), "A");
  for (int i = 0; i < 4; ++i) q.values.push_back(11);
  for (double d : swing) q.values.push_back(10 + d);
  stages.resize(q.values.size(), "B");
  const VariablesResult whole = ComputeVariables(q);
  ASSERT_TRUE(whole.ok());
  EXPECT_TRUE(whole.rules[23].contains("#1,R2-9!1")) << "the run is flagged when nothing cuts it";
  q.stages = stages;
  const VariablesResult r = ComputeVariables(q);
  ASSERT_TRUE(r.ok());
  for (int i = 0; i < r.subgroupCount(); ++i)
    EXPECT_TRUE(r.rules[i].isEmpty()) << i << r.rules[i].toStdString();
  // The moving range restarts too: the first individual of stage B has none.
  EXPECT_EQ(r.range[21], MissingValue);
  EXPECT_NE(whole.range[21], MissingValue);
}

TEST(Stages, BlankCellsContinueAndReturningLabelsStartNewStages) {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::XR);
  q.subgroupSize = 2;
  q.rules = DefaultRules(q.kind);
  q.values = {1, 2, 2, 3, 3, 5, 4, 4, 6, 7, 7, 9, 1, 2, 2, 1};
  q.stages = Labels({"a", "", "", "", "b", "b", "", "", "a", "", "", "", "a", "", "", ""});
  const VariablesResult r = ComputeVariables(q);
  ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
  ASSERT_EQ(r.stageCut.spans.size(), 3u);
  EXPECT_EQ(r.stageCut.spans[0].name, "a");
  EXPECT_EQ(r.stageCut.spans[1].name, "b");
  EXPECT_EQ(r.stageCut.spans[2].name, "a");  // a name that comes back is a stage of its own
  EXPECT_EQ(r.stageCut.spans[2].first, 4);
  EXPECT_EQ(r.stageCut.spans[2].last, 7);
  EXPECT_NEAR(r.limitsAt(0).chart1.centre, (1.5 + 2.5) / 2, 1e-12);
  EXPECT_NEAR(r.limitsAt(2).chart1.centre, (4 + 4) / 2.0, 1e-12);
}

TEST(Stages, BadStageColumnsGetAClearMessage) {
  EnglishTexts english;
  auto xr = [](std::vector<QString> stages, int n = 2) {
    AnalysisRequest q;
    q.kind = int(AnalysisKind::XR);
    q.subgroupSize = n;
    q.rules = DefaultRules(q.kind);
    q.values = {1, 2, 2, 3, 3, 5, 4, 4, 6, 7, 7, 9};
    q.stages = std::move(stages);
    return q;
  };
  LockedLimits locked;
  locked.source = LockedLimits::Source::Subgroups;
  locked.first = 1;
  locked.last = 2;
  struct Case {
    const char *what;
    AnalysisRequest q;
    AnalysisFailure failure;
    const char *text;
  } cases[] = {
      {"blank first row", xr(Labels({"", "a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b"})),
       AnalysisFailure::StageColumn, "Data row 1 of the stage column is blank"},
      {"longer column", xr(Labels({"a", "a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b", "c"})),
       AnalysisFailure::StageColumn, "labels down to data row 13 but the data end at row 12"},
      {"stage changes inside a subgroup",
       xr(Labels({"a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b", "b"})), AnalysisFailure::StageColumn,
       "Data row 6 of the stage column starts a new stage inside a subgroup"},
      {"stage of one subgroup", xr(Labels({"a", "a", "a", "a", "b", "b", "c", "c", "c", "c", "c", "c"})),
       AnalysisFailure::StageTooFewSubgroups, "stage \"b\" (subgroups 3-3) has fewer"},
  };
  for (const Case &c : cases) {
    const VariablesResult r = ComputeVariables(c.q);
    EXPECT_EQ(r.failure, c.failure) << c.what;
    EXPECT_TRUE(r.failureText().contains(c.text)) << c.what << ": " << r.failureText().toStdString();
  }
  // A column that ends early ends in blanks: its last stage runs on to the end of the data.
  const VariablesResult shorter = ComputeVariables(xr(Labels({"a", "a", "a", "a", "b", "b"})));
  ASSERT_TRUE(shorter.ok()) << shorter.failureText().toStdString();
  ASSERT_EQ(shorter.stageCut.spans.size(), 2u);
  EXPECT_EQ(shorter.stageCut.spans[1].first, 2);
  EXPECT_EQ(shorter.stageCut.spans[1].last, 5);
  AnalysisRequest both = xr(Labels({"a", "a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b"}));
  both.locked = locked;
  EXPECT_EQ(ComputeVariables(both).failure, AnalysisFailure::StageWithLocked);
  AnalysisRequest ewma = both;
  ewma.locked = LockedLimits();
  ewma.kind = int(AnalysisKind::EWMA);
  EXPECT_EQ(ComputeVariables(ewma).failure, AnalysisFailure::StageKindNotStaged);
  // The capability histogram ignores the stage column: its figures are those of all the data.
  ewma.kind = int(AnalysisKind::CpkChart);
  EXPECT_TRUE(ComputeVariables(ewma).ok());

  // Attribute charts: a stage of one sample, and a blank count row that keeps the stages in place.
  AnalysisRequest p = OrangeJuice(AnalysisKind::P);
  p.stages[53] = "late";
  AttributeResult a = ComputeAttribute(p);
  EXPECT_EQ(a.failure, AnalysisFailure::StageTooFewSubgroups);
  EXPECT_TRUE(a.failureText().contains("stage \"late\" (subgroups 54-54)")) << a.failureText().toStdString();
  p = OrangeJuice(AnalysisKind::P);
  p.counts[2] = MissingInt;  // row 3 left out: sample 30 is now the 29th point, still in stage 1
  a = ComputeAttribute(p);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.leftOut, 1);
  EXPECT_EQ(a.stageCut.spans[0].last, 28);
  EXPECT_NEAR(a.stageCl[1], 133.0 / 1200, 1e-12);
  p.locked = locked;
  EXPECT_EQ(ComputeAttribute(p).failure, AnalysisFailure::StageWithLocked);
}

TEST(StagesCli, StageColumnOfACsvFileAndOfAProjectSheet) {
  const QString juice = QStringLiteral(VAROMET_TEST_DATA "/qcc-orangejuice.csv");
  CliRun r = RunCli({"stats", "--kind", "P", "--csv", juice, "--column", "D", "--qty-column", "size",
                     "--stage-column", "trial"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonArray stages = r.json()["stages"].toArray();
  ASSERT_EQ(stages.size(), 2);
  EXPECT_NEAR(stages[0].toObject()["cl"].toDouble(), 0.2313333, 5e-8);
  EXPECT_NEAR(stages[0].toObject()["lcl"].toArray()[0].toDouble(), 0.05242755, 5e-9);
  EXPECT_NEAR(stages[1].toObject()["ucl"].toArray()[0].toDouble(), 0.2440207, 5e-7);
  // The stage column by its number (4 = trial) gives the same.
  const CliRun byNumber = RunCli({"stats", "--kind", "P", "--csv", juice, "--column", "D", "--qty-column",
                                  "size", "--stage-column", "4"});
  EXPECT_EQ(byNumber.out, r.out);

  // A project sheet: piston rings with the phase typed once at the start of each stage.
  QTemporaryDir dir;
  const QString path = dir.filePath("rings.vnx");
  {
    Workbook book;
    Sheet *s = AddMultiTitleSheet(book);
    s->setCaption("Rings");
    s->setText(0, 0, "Diameter");
    s->setText(1, 0, "Phase");
    const std::vector<double> d = ReadReferenceColumn("qcc-pistonrings.csv", "diameter");
    for (int i = 0; i < 200; ++i) s->setText(0, 4 + i, QString::number(d[std::size_t(i)], 'f', 3));
    s->setText(1, 4, "Trial");
    s->setText(1, 4 + 125, "New");
    ASSERT_TRUE(SaveProject(book, path));
  }
  r = RunCli({"stats", "--kind", "XR", "--n", "5", "--project", path, "--sheet", "Rings", "--column",
              "Diameter", "--stage-column", "Phase", "--summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  stages = r.json()["stages"].toArray();
  ASSERT_EQ(stages.size(), 2);
  EXPECT_EQ(stages[0].toObject()["name"].toString(), "Trial");
  EXPECT_EQ(stages[1].toObject()["first"].toInt(), 26);
  EXPECT_NEAR(stages[0].toObject()["xbarbar"].toDouble(), 74.00118, 5e-6);
  EXPECT_NEAR(stages[1].toObject()["xbarbar"].toDouble(), 74.0076533, 5e-7);

  // Bad stage columns: a clear message on the error stream or in the JSON, exit status 1.
  const struct {
    QStringList args;
    const char *text;
  } bad[] = {
      {{"--stage-column", "Missing"}, "no stage column \"Missing\""},
      {{"--stage-column", "Diameter"}, "names the data column itself"},
      {{"--stage-column", "A"}, "names the data column itself"},
  };
  for (const auto &b : bad) {
    const CliRun e = RunCli(QStringList{"stats", "--kind", "XR", "--n", "5", "--project", path, "--sheet",
                                        "Rings", "--column", "Diameter"} +
                            b.args);
    EXPECT_EQ(e.exitCode, 1) << b.text;
    EXPECT_TRUE(e.err.contains(b.text) || e.out.contains(b.text)) << b.text << ": " << e.err.toStdString();
  }
  // Stages with a subgroup-ID column are refused on the error stream like every other option that
  // does not fit, with nothing on the output.
  const CliRun withIds = RunCli({"stats", "--kind", "XR", "--project", path, "--sheet", "Rings", "--column",
                                 "Diameter", "--stage-column", "Phase", "--subgroup-column", "Phase"});
  EXPECT_EQ(withIds.exitCode, 1);
  EXPECT_TRUE(withIds.out.isEmpty()) << withIds.out.toStdString();
  EXPECT_TRUE(withIds.err.contains("--stage-column and --subgroup-column cannot be combined"))
      << withIds.err.toStdString();
  const CliRun small = RunCli({"stats", "--kind", "P", "--csv", juice, "--column", "D", "--qty-column",
                               "size", "--stage-column", "sample"});
  EXPECT_EQ(small.exitCode, 1);
  EXPECT_TRUE(small.json()["error"].toString().contains("at least two subgroups")) << small.out.toStdString();
}

// Drawn: each stage's limits are a segment of their own over its points, a divider stands between
// the stages and each stage's name above them.
TEST(StagesDrawing, LimitsAreSegmentsPerStageWithADivider) {
  EnglishTexts english;
  TChartV chart;
  ApplyRequest(chart, PistonRings());
  TChartPage page;
  page.setSize({1200, 800});
  ASSERT_TRUE(chart.Draw(&page, "XR", false, "Rings"));
  page.ensureLayout();
  const ChartSeries *ucl = chart.series(TChartV::srUCL);
  ASSERT_TRUE(ucl);
  // Stage 1 from x = 0 to 24.5, a break, stage 2 from 24.5 to 39.
  ASSERT_EQ(ucl->xs().size(), 6);
  EXPECT_EQ(ucl->xs()[0], 0.0);
  EXPECT_EQ(ucl->xs()[1], 24.5);
  EXPECT_EQ(ucl->ys()[2], MissingValue);
  EXPECT_EQ(ucl->xs()[3], 24.5);
  EXPECT_EQ(ucl->xs()[4], 39.0);
  EXPECT_NEAR(ucl->ys()[0], chart.result().limitsAt(0).chart1.upper, 1e-12);
  EXPECT_NEAR(ucl->ys()[4], chart.result().limitsAt(39).chart1.upper, 1e-12);
  int dividers = 0;
  for (ChartSeries *series : page.seriesOf(0))
    if (series->xs().size() == 2 && series->xs()[0] == 24.5 && series->xs()[1] == 24.5) ++dividers;
  EXPECT_EQ(dividers, 1);

  TChartA p;
  p.setRequest(OrangeJuice(AnalysisKind::P));
  ASSERT_TRUE(p.Draw(&page, "P", false, "Juice"));
  const ChartSeries *cl = p.series(TChartA::srCL);
  ASSERT_TRUE(cl);
  ASSERT_EQ(cl->xs().size(), 6);
  EXPECT_NEAR(cl->ys()[0], 0.2313333, 5e-8);
  EXPECT_NEAR(cl->ys()[4], 133.0 / 1200, 1e-12);
}
