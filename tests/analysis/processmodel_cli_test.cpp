#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cmath>

#include "../common/clirun.h"
#include "../common/englishtexts.h"
#include "../common/testoutput.h"
#include "analysis/tchartv.h"
#include "app/language.h"
#include "charts/tchartpage.h"
#include "compute/variablesresult.h"

namespace {
// 30 subgroups of 5 whose means climb by 0.1 a subgroup, with a fixed scatter about them.
std::vector<double> Trend() {
  const double scatter[5] = {-0.8, 0.3, 1.1, -0.4, -0.2};
  std::vector<double> x;
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 5; ++j) x.push_back(10 + 0.1 * i + scatter[(i + j) % 5] * (1 + 0.1 * (i % 3)));
  return x;
}

QString TrendCsv(const QTemporaryDir &dir) {
  QString text = "value\n";
  for (double v : Trend()) text += QString::number(v, 'g', 17) + "\n";
  const QString path = dir.filePath("trend.csv");
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
  return path;
}
}  // namespace

// The command line classifies, takes an override and refuses an unknown model; without the flag
// the capability JSON carries no process model.
TEST(ProcessModelCli, ClassifiesOverridesAndRefuses) {
  QTemporaryDir dir;
  const QString csv = TrendCsv(dir);
  const QStringList base = {"stats", "--kind", "CpkChart", "--csv", csv,     "--column", "value",
                            "--n",   "5",      "--usl",    "16",    "--lsl", "6",        "--summary"};
  const CliRun plain = RunCli(base);
  ASSERT_EQ(plain.exitCode, 0) << plain.err.constData();
  EXPECT_FALSE(plain.json().contains("process_model"));

  const CliRun automatic = RunCli(base + QStringList{"--process-model", "auto"});
  ASSERT_EQ(automatic.exitCode, 0) << automatic.err.constData();
  const QJsonObject m = automatic.json()["process_model"].toObject();
  EXPECT_EQ(m["model"].toString(), "C3");
  EXPECT_EQ(m["method"].toString(), "resulting");
  EXPECT_FALSE(m["overridden"].toBool());
  EXPECT_LT(m["tests"]["trend_p"].toDouble(), 0.01);
  // The index from the points the JSON gives.
  const double lower = m["lower"].toDouble(), median = m["median"].toDouble(), upper = m["upper"].toDouble();
  EXPECT_NEAR(m["cp"].toDouble(), 10 / (upper - lower), 1e-12);
  EXPECT_NEAR(m["cpk"].toDouble(),
              std::min((16 - median) / (upper - median), (median - 6) / (median - lower)), 1e-12);

  const CliRun chosen = RunCli(base + QStringList{"--process-model", "a1"});
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err.constData();
  const QJsonObject a1 = chosen.json()["process_model"].toObject();
  EXPECT_EQ(a1["model"].toString(), "A1");
  EXPECT_EQ(a1["classified"].toString(), "C3");
  EXPECT_TRUE(a1["overridden"].toBool());
  EXPECT_EQ(a1["method"].toString(), "normal");
  EXPECT_NEAR(a1["cp"].toDouble(), 10 / (6 * a1["sigma"].toDouble()), 1e-12);

  for (const char *bad : {"E", "C5", "1"}) {
    const CliRun run = RunCli(base + QStringList{"--process-model", bad});
    EXPECT_EQ(run.exitCode, 1) << bad;
    EXPECT_TRUE(run.err.contains("--process-model must be none, auto, A1")) << run.err.constData();
    EXPECT_TRUE(run.out.isEmpty());
  }
}

// The result table and the histogram's footer name model and method in the language in use.
TEST(ProcessModelCli, TableAndFooterNameModelAndMethod) {
  EnglishTexts english;
  AnalysisRequest q;
  q.kind = int(AnalysisKind::CpkChart);
  q.values = Trend();
  q.subgroupSize = 5;
  q.usl = 16;
  q.lsl = 6;
  q.processModel = 1;
  const VariablesResult r = ComputeVariables(q);
  ASSERT_TRUE(r.ok());
  const QString footer = CapabilityModelFooter(r);
  EXPECT_TRUE(footer.contains(LangText("PMClassified").arg("C3"))) << footer.toStdString();
  EXPECT_TRUE(footer.contains(LangText("PMMethodResulting"))) << footer.toStdString();
  bool named = false;
  for (const QStringList &row : VariablesResultTable(r))
    named =
        named || (row.value(0) == LangText("PMModel") && row.value(1) == LangText("PMClassified").arg("C3"));
  EXPECT_TRUE(named);
  // Subgroups of differing sizes get a reason, not a model.
  q.subgroupIds.clear();
  for (int i = 0; i < 150; ++i) q.subgroupIds << QString::number(i < 7 ? 0 : 1 + (i - 7) / 5);
  const VariablesResult unequal = ComputeVariables(q);
  ASSERT_TRUE(unequal.ok()) << unequal.failureText().toStdString();
  EXPECT_TRUE(CapabilityModelFooter(unequal).contains(LangText("PMFailUnequal")));
}

// The histogram names model and method under the chart, in English and in Chinese (pictures for
// the guide when VAROMET_PICTURES is set).
TEST(ProcessModelCli, HistogramFooterInBothLanguages) {
  for (const char *language : {"English", "ChineseGB"}) {
    LoadLanguageStrings(QStringLiteral(VAROMET_SOURCE_DIR "/resources/%1.lng").arg(language));
    TChartPage page;
    page.setSize({1000, 700});
    TChartV c;
    c.input().values = Trend();
    c.input().subgroupSize = 5;
    c.input().usl = 16;
    c.input().lsl = 6;
    c.input().processModel = 1;
    ASSERT_TRUE(c.Draw(&page, "CpkChart", false, LangText("PMCaption")));
    const QString footer = page.footer();
    EXPECT_TRUE(footer.contains(LangText("PMClassified").arg("C3"))) << footer.toStdString();
    EXPECT_TRUE(footer.contains(LangText("PMIndices").section('%', 0, 0))) << footer.toStdString();
    const QString name =
        QLatin1String(language) == QLatin1String("English") ? "process-model.png" : "process-model-zh.png";
    EXPECT_TRUE(page.exportTo(TestOutputFile(name), {1000, 700}));
  }
  ClearLanguageStrings();
}
