// The one interface every family's result offers the chart window, the reports and the command
// line: the same JSON as the family's own, the explanation, the result table with its column of
// workings, and the failure, for a success and a refusal of each family.
#include "compute/resultview.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <functional>

#include "aiaggrr.h"
#include "compute/arrowtargetresult.h"
#include "compute/attributeresult.h"
#include "compute/correlationresult.h"
#include "compute/graphresult.h"
#include "compute/grrresult.h"
#include "compute/paretoresult.h"
#include "compute/studyresult.h"
#include "compute/variablesjson.h"
#include "compute/variablesresult.h"
#include "languagefixture.h"
#include "publishedstudies.h"
#include "stats/cpklevels.h"

namespace {
constexpr double M = MissingValue;

AnalysisRequest Request(AnalysisKind kind, std::vector<double> values, int n) {
  AnalysisRequest r;
  r.kind = int(kind);
  r.values = std::move(values);
  r.subgroupSize = n;
  r.rules = DefaultRules(r.kind);
  return r;
}

AnalysisRequest Counts(AnalysisKind kind, std::vector<int> counts, std::vector<int> qtys) {
  AnalysisRequest r;
  r.kind = int(kind);
  r.counts = std::move(counts);
  r.quantities = std::move(qtys);
  r.rules = DefaultRules(r.kind);
  return r;
}

LinearityInput Linearity() {
  LinearityInput in;
  in.references = {2, 4, 6};
  in.measurements = {{2.7, 2.5, 2.4}, {5.1, 3.9, 4.2}, {5.8, 5.7, 5.9}};
  return in;
}

struct Case {
  const char *name;
  std::unique_ptr<ResultView> view;
  QJsonObject familyJson;  // what the family's own JSON function gives
  bool ok;
  bool explains;     // a success lists how its figures were obtained
  bool offersTable;  // the chart window offers the per-point table
  bool workings;     // the table has its column of workings
};
}  // namespace

TEST(ResultView, EveryFamilyAnswersThroughTheOneInterface) {
  const std::vector<double> xr = {10, 12, 11, 13, 9, 12, 11, 10, 12, 14, 11, 12, 10, 11, 13, 12};
  const VariablesResult v = ComputeVariables(Request(AnalysisKind::XR, xr, 2));
  const VariablesResult vBad = ComputeVariables(Request(AnalysisKind::XR, {1}, 2));
  const AttributeResult a = ComputeAttribute(Counts(AnalysisKind::P, {5, 7, 4, 6}, {50, 60, 50, 55}));
  const AttributeResult aBad = ComputeAttribute(Counts(AnalysisKind::P, {5}, {}));
  const ParetoResult p = ComputePareto("Pareto", {"a", "b", "a", "c"}, {3, 4, 2, 1}, 95);
  const ParetoResult pBad = ComputePareto("Pareto", {"a", "b"}, {0, 0}, 95);
  const CorrelationResult c = ComputeCorrelation("Correlation", {1, 2, 3, 4}, {2, 4, 5, 9}, "0", "0");
  const CorrelationResult cBad = ComputeCorrelation("Correlation", {1, M}, {M, 2}, "0", "0");
  const ValueGraphResult g = ComputeValueGraph("Line", {{1.5, 2, -0.25}, 2});
  const TextGraphResult t = ComputeTextGraph("Pie", {{"ok", "NG", "ok"}});
  const TextGraphResult tBad = ComputeTextGraph("Bar", {});
  ArrowTargetRequest at;
  at.xNames = {"x"};
  at.yNames = {"y"};
  at.x = {{1.5, 0, 0.3}};
  at.y = {{0, 2.5, -0.4}};
  at.x0 = at.y0 = 0;
  at.ring = 1;
  const ArrowTargetResult arrow = ComputeArrowTarget("ArrowTarget", at);
  GRRRequest grr;
  grr.data = AiagGRRData();
  const GRRStudyResult gr = ComputeGRRStudy(grr);
  const LinearityStudyResult lin = ComputeLinearityStudy(Linearity());
  Type1Request t1{PublishedType1, {}};
  t1.settings.reference = -4;
  t1.settings.tolerance = 15;
  const Type1StudyResult type1 = ComputeType1Study(t1);
  t1.settings.tolerance = M;
  const Type1StudyResult type1Bad = ComputeType1Study(t1);
  const AgreementRequest ag{BearingRatings, BearingStandard, {"No", "Yes"}, {"EG", "BL", "MH"}};
  const AgreementStudyResult agree = ComputeAgreementStudy(ag);

  Case cases[] = {
      {"XR", ViewOf(v), VariablesResultJson(v), true, true, true, true},
      {"XR refused", ViewOf(vBad), VariablesResultJson(vBad), false, false, false, false},
      {"P", ViewOf(a), AttributeResultJson(a), true, true, true, true},
      {"P refused", ViewOf(aBad), AttributeResultJson(aBad), false, false, false, false},
      {"Pareto", ViewOf(p, 95), ParetoResultJson(p), true, true, false, false},
      {"Pareto refused", ViewOf(pBad, 95), ParetoResultJson(pBad), false, false, false, false},
      {"Correlation", ViewOf(c, "X", "Y"), CorrelationResultJson(c), true, true, false, false},
      {"Correlation refused", ViewOf(cBad, "X", "Y"), CorrelationResultJson(cBad), false, false, false,
       false},
      {"Line", ViewOf(g), ValueGraphResultJson(g), true, false, false, false},
      {"Pie", ViewOf(t), TextGraphResultJson(t), true, false, false, false},
      {"Bar refused", ViewOf(tBad), TextGraphResultJson(tBad), false, false, false, false},
      {"ArrowTarget", ViewOf(arrow), ArrowTargetResultJson(arrow), true, false, false, false},
      {"GRR", ViewOf(gr), GRRResultJson(gr), true, true, false, false},
      {"Linearity", ViewOf(lin), LinearityResultJson(lin), true, true, false, false},
      {"Type1", ViewOf(type1), Type1ResultJson(type1), true, true, false, false},
      {"Type1 refused", ViewOf(type1Bad), Type1ResultJson(type1Bad), false, false, false, false},
      {"Agreement", ViewOf(agree, ag.ratings, ag.standard), AgreementResultJson(agree), true, true, false,
       false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const ResultView &view = *k.view;
    ASSERT_EQ(view.ok(), k.ok);
    EXPECT_EQ(view.json(), k.familyJson);
    EXPECT_EQ(view.failureText().isEmpty(), k.ok);
    EXPECT_EQ(view.failure() == AnalysisFailure::None, k.ok);
    EXPECT_EQ(view.offersTable(), k.offersTable);
    const QStringList lines = view.explanationLines();
    EXPECT_EQ(!lines.isEmpty(), k.explains);
    if (k.ok) {
      EXPECT_FALSE(view.resultTable().isEmpty());
    }
    const QVector<QStringList> workings = view.tableExplain();
    EXPECT_EQ(!workings.isEmpty(), k.workings);
    // A working per table row, never more rows of workings than of figures.
    if (k.workings) {
      EXPECT_LE(workings.size(), view.resultTable().size());
    }
  }
}

// The explanation lines name every figure of the explanation, as "figure: working" unless the
// family orders its own lines (the control charts, in the order their figures are computed).
TEST(ResultView, ExplanationLinesCarryEveryExplainedFigure) {
  const ParetoResult p = ComputePareto("Pareto", {"a", "b", "a", "c"}, {3, 4, 2, 1}, 95);
  const std::unique_ptr<ResultView> view = ViewOf(p, 95);
  const QJsonObject e = view->explainJson();
  const QStringList lines = view->explanationLines();
  ASSERT_EQ(lines.size(), e.size());
  int i = 0;
  for (auto it = e.begin(); it != e.end(); ++it, ++i)
    EXPECT_EQ(lines[i], it.key() + ": " + it.value().toString());

  // The GRR explains the method shown: the ANOVA's figures when it was chosen.
  GRRRequest grr;
  grr.data = AiagGRRData();
  const GRRStudyResult range = ComputeGRRStudy(grr);
  grr.useAnova = true;
  const GRRStudyResult anova = ComputeGRRStudy(grr);
  ASSERT_TRUE(anova.anovaShown());
  const QJsonObject byRange = ViewOf(range)->explainJson(), byAnova = ViewOf(anova)->explainJson();
  EXPECT_FALSE(byRange.isEmpty());
  EXPECT_NE(byRange, byAnova);
  bool anovaKey = false;
  for (auto it = byAnova.begin(); it != byAnova.end(); ++it)
    anovaKey = anovaKey || it.key().startsWith("anova.");
  EXPECT_TRUE(anovaKey);
}

// The capability verdict is a grading level in the result; its words are made when shown, so a
// language switch changes what the chart, the window and the JSON say without computing again.
// Levels the user defined keep the user's words in any language.
TEST(ResultView, VerdictFollowsALanguageSwitchWithoutRecomputing) {
  AnalysisRequest q = Request(AnalysisKind::CpkChart, {10, 12, 11, 13, 9, 12, 11, 10, 12, 14, 11, 12}, 2);
  q.usl = 20;
  q.lsl = 2;
  std::unique_ptr<ScopedLanguage> lang(
      new ScopedLanguage("CpkName=Capability\nColon=:\nCpkGood1=Good\nCpkGood2=Keep it\n"
                         "CpkExcellent1=Excellent\nCpkExcellent2=Inspect less\n"));
  const VariablesResult r = ComputeVariables(q, "CpkChart");
  ASSERT_TRUE(r.ok());
  ASSERT_GE(r.grade, 3);
  const QStringList english = CpkVerdictLines(r);
  ASSERT_EQ(english.size(), 2);
  EXPECT_FALSE(english[0].isEmpty());
  EXPECT_TRUE(english[1].startsWith("Capability: ")) << english[1].toStdString();

  lang.reset();  // the next language: its own words and its full-width colon
  lang.reset(
      new ScopedLanguage(QString::fromUtf8("CpkName=\u80fd\u529b\nColon=\uff1a\nCpkGood1=\u826f\n"
                                           "CpkGood2=\u4fdd\u6301\nCpkExcellent1=\u4f18\n"
                                           "CpkExcellent2=\u51cf\u68c0\n")));
  const QStringList chinese = CpkVerdictLines(r);
  ASSERT_EQ(chinese.size(), 2);
  EXPECT_NE(chinese, english);
  EXPECT_TRUE(chinese[1].startsWith(QString::fromUtf8("\u80fd\u529b\uff1a"))) << chinese[1].toStdString();
  const QJsonArray shown = ViewOf(r)->json()["verdict"].toArray();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[1].toString(), chinese[1]);
  EXPECT_EQ(ViewOf(r)->json()["grade"].toInt(), r.grade);

  CpkLevels own;
  own.SetCpkLevels(
      "Default=N,LevelCount=2,Limit0=0.5,Conclusion0=Bad,Action0=Stop,Conclusion1=Fine,Action1=Go");
  const VariablesResult mine = ComputeVariables(q, "CpkChart", own);
  ASSERT_EQ(mine.grade, 1);
  EXPECT_EQ(CpkVerdictLines(mine), (QStringList{"Go", QString::fromUtf8("\u80fd\u529b\uff1aFine")}));
}

// A stage's failure keeps the stage and the cut in the result, and its words are made when shown:
// after a language switch the same result names the same row or stage in the new words.
TEST(ResultView, StageFailuresAreWordedWhenShown) {
  const std::vector<double> values = {10, 12, 11, 13, 9, 12, 11, 10, 12, 14, 11, 12, 5, 5};
  AnalysisRequest tooFew = Request(AnalysisKind::XR, values, 2);
  tooFew.stages = {"A", "", "", "", "", "", "", "", "", "", "", "", "B", ""};
  AnalysisRequest equal = Request(AnalysisKind::IMR, values, 1);
  equal.stages = tooFew.stages;
  AnalysisRequest blank = tooFew;
  blank.stages[0] = "";
  AnalysisRequest attribute = Counts(AnalysisKind::P, {5, 7, 4, 6, 3}, {50, 60, 50, 55, 40});
  attribute.stages = {"A", "", "", "", "B"};
  const VariablesResult v1 = ComputeVariables(tooFew), v2 = ComputeVariables(equal),
                        v3 = ComputeVariables(blank);
  const AttributeResult a1 = ComputeAttribute(attribute);
  const struct {
    const char *name;
    AnalysisFailure failure;
    std::unique_ptr<ResultView> view;
    const char *first, *second;
  } cases[] = {
      {"XR stage too small", v1.failure, ViewOf(v1), "few B 7-7", "zu wenig B 7-7"},
      {"IMR stage without spread", v2.failure, ViewOf(v2), "flat B", "flach B"},
      {"first stage blank", v3.failure, ViewOf(v3), "blank 1", "leer 1"},
      {"P stage too small", a1.failure, ViewOf(a1), "few B 5-5", "zu wenig B 5-5"},
  };
  std::unique_ptr<ScopedLanguage> lang(new ScopedLanguage(
      "StageTooFewSubgroups=few %1 %2-%3\nStageAllValuesEqual=flat %1\nStageFirstBlank=blank %1\n"));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(c.failure, AnalysisFailure::None);
    EXPECT_EQ(c.view->failureText(), c.first);
  }
  lang.reset();
  lang.reset(new ScopedLanguage(
      "StageTooFewSubgroups=zu wenig %1 %2-%3\nStageAllValuesEqual=flach %1\nStageFirstBlank=leer %1\n"));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.view->failureText(), c.second);
  }
}

// The Pareto chart's merged tail is a flag in the result, named when shown: a language switch
// renames it, and a label of the user's that reads like it is not taken for it.
TEST(ResultView, MergedParetoTailIsNamedWhenShown) {
  std::unique_ptr<ScopedLanguage> lang(new ScopedLanguage("Others=Others\n"));
  const ParetoResult merged = ComputePareto("Pareto", {"a", "b", "c", "d"}, {50, 30, 10, 10}, 80);
  ASSERT_EQ(merged.groups.size(), 3u);
  EXPECT_TRUE(merged.groups.back().merged);
  EXPECT_EQ(ParetoGroupName(merged.groups.back()), "Others");
  EXPECT_TRUE(ViewOf(merged, 80)->explainJson().contains("others"));
  const ParetoResult own = ComputePareto("Pareto", {"a", "Others"}, {50, 30}, 80);
  ASSERT_EQ(own.groups.size(), 2u);
  EXPECT_FALSE(own.groups.back().merged);
  EXPECT_FALSE(ViewOf(own, 80)->explainJson().contains("others"));

  lang.reset();
  lang.reset(new ScopedLanguage("Others=Sonstige\n"));
  EXPECT_EQ(ParetoGroupName(merged.groups.back()), "Sonstige");
  EXPECT_EQ(ParetoGroupName(own.groups.back()), "Others");
  const QJsonObject json = ViewOf(merged, 80)->json();
  EXPECT_EQ(json["groups"].toArray()[2].toObject()["name"].toString(), "Sonstige");
  EXPECT_EQ(ViewOf(merged, 80)->resultTable()[0].last(), "Sonstige");
  EXPECT_TRUE(ViewOf(merged, 80)->explainJson().contains("others"));
}
