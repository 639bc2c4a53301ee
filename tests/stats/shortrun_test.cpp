// Z-MR charts of short runs. No printed example with its figures was at hand, so the fixture below
// (four part numbers interleaved, part D with a single reading) was computed independently in
// plain Python (double precision) from the definitions: per part its readings in row order, the
// moving ranges of consecutive readings of that part, sigma = MR-bar / 1.128 by part or pooled over
// every part's moving ranges, z = (x - centre) / sigma with the part's mean or target as centre.
#include "stats/shortrun.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <functional>

#include "../common/englishtexts.h"
#include "compute/variablesexplain.h"
#include "compute/variablesjson.h"
#include "compute/variablesresult.h"

namespace {
const QStringList kParts = {"A", "A", "B", "A", "B", "C", "C", "B", "A", "C", "B", "C", "A", "B", "A", "D"};
const std::vector<double> kReadings = {10.2, 9.9,  25.4, 10.1, 24.8, 50.6, 49.5, 25.1,
                                       10.4, 50.2, 24.6, 49.9, 9.8,  25.3, 11.9, 75.3};
// Each part's nominal on its rows (a blank below the first is the same target).
const std::vector<double> kTargets = {10,           MissingValue, 25,           MissingValue,
                                      MissingValue, 50,           MissingValue, MissingValue,
                                      MissingValue, MissingValue, MissingValue, MissingValue,
                                      MissingValue, MissingValue, 10,           75};
constexpr double kPooledSigma = 0.5688534278959815;  // 12 moving ranges, MR-bar 0.641666666666667

AnalysisRequest ShortRunRequest(int byTarget, int pooled) {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::ZMR);
  q.subgroupSize = 1;
  q.values = kReadings;
  q.parts = kParts;
  q.partTargets = kTargets;
  q.zByTarget = byTarget;
  q.zPooled = pooled;
  q.rules = QStringLiteral("R1-1-3");
  return q;
}
}  // namespace

TEST(ShortRun, PartFiguresAndZValuesOfEveryChoice) {
  const struct {
    int byTarget, pooled;
    double z0, z1, z14, z15;  // rows 1, 2, 15 (A at 11.9) and 16 (D, its only reading)
    int pooledInstead;
  } cases[] = {
      {0, 0, -0.2954285714285748, -0.7788571428571447, 2.4439999999999995, 0.0, 1},
      {0, 1, -0.3222857142857176, -0.8496623376623388, 2.6661818181818147, 0.0, 0},
      {1, 0, 0.3222857142857133, -0.16114285714285664, 3.0617142857142876, 0.5273766233766181, 1},
      {1, 1, 0.3515844155844141, -0.17579220779220706, 3.340051948051946, 0.5273766233766181, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "by target " << c.byTarget << ", pooled " << c.pooled);
    const ShortRun s = StandardiseShortRun(kReadings, kParts, kTargets, {c.byTarget == 1, c.pooled == 1});
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s.parts.size(), 4u);
    EXPECT_EQ(s.parts[0].name, "A");
    EXPECT_EQ(s.parts[0].count, 6u);
    EXPECT_NEAR(s.parts[0].mean, 10.383333333333335, 1e-12);
    EXPECT_NEAR(s.parts[0].mrBar, 0.7, 1e-12);
    EXPECT_NEAR(s.parts[1].mrBar, 0.525, 1e-12);
    EXPECT_EQ(s.parts[3].count, 1u);
    EXPECT_FALSE(IsValidValue(s.parts[3].mrBar));
    EXPECT_EQ(s.pooledRanges, 12u);
    EXPECT_NEAR(s.pooledSigma, kPooledSigma, 1e-12);
    EXPECT_EQ(s.pooledInstead, c.pooledInstead);
    EXPECT_EQ(s.parts[3].sigma, kPooledSigma);
    EXPECT_NEAR(s.z[0], c.z0, 1e-9);
    EXPECT_NEAR(s.z[1], c.z1, 1e-9);
    EXPECT_NEAR(s.z[14], c.z14, 1e-9);
    EXPECT_NEAR(s.z[15], c.z15, 1e-9);
  }
}

TEST(ShortRun, ChartJudgesTheZValuesAgainstFixedLimits) {
  EnglishTexts english;
  const VariablesResult r = ComputeVariables(ShortRunRequest(1, 0));
  ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
  const ControlLimitSet &l = r.stats.limitsFor(r.key);
  EXPECT_EQ(l.chart1.upper, 3.0);
  EXPECT_EQ(l.chart1.centre, 0.0);
  EXPECT_EQ(l.chart1.lower, -3.0);
  EXPECT_NEAR(l.chart2.centre, 1.128, 1e-12);
  EXPECT_NEAR(l.chart2.upper, 3.685176, 1e-9);  // D4 * d2: the MR of values of sigma 1
  EXPECT_EQ(l.chart2.lower, 0.0);
  // Only part A's sixth reading (11.9 against a target of 10) lies beyond +3.
  for (int i = 0; i < r.subgroupCount(); ++i)
    EXPECT_EQ(r.rules[i].isEmpty(), i != 14) << i << " " << r.rules[i].toStdString();
  EXPECT_TRUE(r.rules[14].startsWith("ZMR,#1,R1-1-3!1"));
  EXPECT_NEAR(r.range[1], 0.4834285714, 1e-9);  // |z2 - z1|
  // The chart names the choices; the JSON carries every part and each point's part.
  EXPECT_EQ(
      FamilySettingsNote(r),
      "z = (x − centre) / σ; centre: each part's target; σ: each part's MR̄ / 1.128; 4 parts, 1 with the "
      "pooled σ");
  const QJsonObject j = VariablesResultJson(r);
  const QJsonObject sr = j["short_run"].toObject();
  EXPECT_EQ(sr["centre"].toString(), "target");
  EXPECT_EQ(sr["sigma"].toString(), "by_part");
  EXPECT_NEAR(sr["pooled_sigma"].toDouble(), kPooledSigma, 1e-12);
  const QJsonArray parts = sr["parts"].toArray();
  ASSERT_EQ(parts.size(), 4);
  EXPECT_EQ(parts[3].toObject()["pooled_instead"].toBool(), true);
  EXPECT_EQ(parts[2].toObject()["target"].toDouble(), 50.0);
  const QJsonObject p14 = j["subgroups"].toArray()[14].toObject();
  EXPECT_EQ(p14["part"].toString(), "A");
  EXPECT_NEAR(p14["mean"].toDouble(), 3.0617142857142876, 1e-9);
  // The explanation gives the fixed limits and each point's standardisation.
  const QJsonObject e = VariablesExplainJson(r);
  EXPECT_TRUE(e["IMR.ucl2"].toString().startsWith("UCL = D₄·d₂ = 3.267 × 1.128"))
      << e["IMR.ucl2"].toString().toStdString();
  const QStringList how = ExplainSubgroup(r, 14);
  EXPECT_TRUE(how.contains("z = (x − T) / σ = (11.9 − 10) / 0.6205674 = 3.061714"))
      << how.join('\n').toStdString();
}

TEST(ShortRun, BadInputIsRefusedWithItsRowOrPart) {
  EnglishTexts english;
  const struct {
    const char *name;
    std::function<void(AnalysisRequest &)> change;
    AnalysisFailure failure;
    const char *text;
  } cases[] = {
      {"no part column", [](AnalysisRequest &q) { q.parts.clear(); }, AnalysisFailure::ShortRunNoParts,
       "part column"},
      {"blank part", [](AnalysisRequest &q) { q.parts[4] = QStringLiteral("  "); },
       AnalysisFailure::ShortRunBlankPart, "Row 5 holds"},
      {"no target", [](AnalysisRequest &q) { q.partTargets[15] = MissingValue; },
       AnalysisFailure::ShortRunNoTarget, "Part \"D\""},
      {"two targets", [](AnalysisRequest &q) { q.partTargets[3] = 10.5; },
       AnalysisFailure::ShortRunTargetDiffers, "Row 4 gives part \"A\""},
      {"no spread", [](AnalysisRequest &q) { q.values = std::vector<double>(16, 5.0); },
       AnalysisFailure::ShortRunNoSigma, "No sigma"},
      {"stages", [](AnalysisRequest &q) { q.stages.assign(16, QStringLiteral("1")); },
       AnalysisFailure::FixedLimitsOptions, "neither stages"},
      {"locked",
       [](AnalysisRequest &q) { LockedLimits::FromText(QStringLiteral("subgroups 1-5"), q.locked); },
       AnalysisFailure::FixedLimitsOptions, "locked limits"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisRequest q = ShortRunRequest(1, 0);
    c.change(q);
    const VariablesResult r = ComputeVariables(q);
    EXPECT_EQ(r.failure, c.failure);
    EXPECT_TRUE(r.failureText().contains(QString::fromUtf8(c.text))) << r.failureText().toStdString();
  }
  // A blank reading keeps its place; its part may be blank too.
  AnalysisRequest q = ShortRunRequest(0, 1);
  q.values[4] = MissingValue;
  q.parts[4].clear();
  const VariablesResult r = ComputeVariables(q);
  ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
  EXPECT_TRUE(r.isLeftOut(4));
  EXPECT_EQ(r.subgroupCount(), 16);
}
