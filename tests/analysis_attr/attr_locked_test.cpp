// Locked limits of the attribute charts: held from a range of samples, from a typed centre line or
// typed limits; later samples judged against them; the bad locks each refused with their reason.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

#include "../common/explaineval.h"
#include "../common/testoutput.h"
#include "analysis/tcharta.h"
#include "app/language.h"
#include "attrfixture.h"
#include "charts/tchartpage.h"
#include "compute/attributeexplain.h"
#include "compute/attributeresult.h"

namespace {
const QString Juice = QStringLiteral(VAROMET_TEST_DATA "/qcc-orangejuice.csv");

// Orange-juice cans: D nonconforming of `size` per sample, 54 samples (sample,D,size,trial).
AnalysisRequest JuiceRequest(AnalysisKind kind, const QString &lock) {
  AnalysisRequest q;
  q.kind = int(kind);
  q.rules = DefaultRules(q.kind);
  QFile f(Juice);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  f.readLine();
  while (!f.atEnd()) {
    const QStringList cells = QString::fromUtf8(f.readLine()).trimmed().split(',');
    if (cells.size() < 3) continue;
    q.counts.push_back(cells[1].toInt());
    if (kind == AnalysisKind::P || kind == AnalysisKind::U) q.quantities.push_back(cells[2].toInt());
  }
  if (kind == AnalysisKind::NP || kind == AnalysisKind::C) q.sampleSize = 50;
  if (!lock.isEmpty()) {
    EXPECT_TRUE(LockedLimits::FromText(lock, q.locked)) << lock.toStdString();
  }
  return q;
}

double Tail(const QString &text) {
  QString body = text;
  body.remove(QRegularExpression(QStringLiteral(" \\([^()]*\\)$")));
  return body.section(QStringLiteral(" = "), -1).toDouble();
}
}  // namespace

// Montgomery's orange-juice p and np charts (qcc vignette, trial samples 1-30): the published
// trial limits held while samples 31-54 are judged against them.
TEST(AttributeLock, OrangeJuiceTrialLimitsJudgeTheLaterSamples) {
  const struct {
    AnalysisKind kind;
    double cl, ucl, lcl, tol;
  } cases[] = {{AnalysisKind::P, 0.2313333, 0.4102391, 0.05242755, 5e-8},
               {AnalysisKind::NP, 11.56667, 20.51196, 2.621377, 5e-6}};
  for (const auto &c : cases) {
    const AttributeResult r = ComputeAttribute(JuiceRequest(c.kind, "subgroups 1-30"));
    ASSERT_TRUE(r.ok()) << FailureText(r.failure).toStdString();
    ASSERT_EQ(r.k(), 54);
    EXPECT_NEAR(r.cl, c.cl, c.tol);
    for (int i : {0, 29, 30, 53}) {
      EXPECT_NEAR(r.ucl[std::size_t(i)], c.ucl, c.tol) << i;
      EXPECT_NEAR(r.lcl[std::size_t(i)], c.lcl, c.tol) << i;
    }
    // Against the trial limits sample 41 (1 can of 50) falls below the lower limit; the samples
    // after the process change sit low, so a run below the centre line shows too.
    EXPECT_TRUE(r.rules[40].contains("#1")) << r.rules[40].toStdString();
    int below = 0;
    for (int i = 30; i < 54; ++i) below += r.points[std::size_t(i)] < r.cl;
    EXPECT_GE(below, 20);
    // Limits of all 54 samples would be lower: the lock is what gives the published figures.
    const AttributeResult all = ComputeAttribute(JuiceRequest(c.kind, QString()));
    EXPECT_LT(all.cl, r.cl - 1e-3);
    EXPECT_FALSE(all.rules[40].contains("#1"));
    // The explanation names the range and sums exactly the trial samples.
    const QJsonObject e = AttributeExplainJson(r);
    EXPECT_TRUE(e["cl"].toString().contains(QString::fromUtf8("347 / ")) &&
                e["cl"].toString().contains("1\u201330"))
        << e["cl"].toString().toStdString();
    EXPECT_NEAR(Tail(e["cl"].toString()), r.cl, std::abs(r.cl) * 1e-6);
    const QString uclKey = c.kind == AnalysisKind::P ? "ucl.0" : "ucl";
    EXPECT_NEAR(Tail(e[uclKey].toString()), c.ucl, c.tol * 2) << e[uclKey].toString().toStdString();
  }
}

// A typed centre line forms the limits as the chart does; typed limits are held as given.
TEST(AttributeLock, TypedCentreAndTypedLimits) {
  EnglishTexts english;
  AttributeResult r = ComputeAttribute(JuiceRequest(AnalysisKind::P, "centre 0.2313333333333333"));
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r.ucl[0], 0.4102391, 5e-8);
  EXPECT_EQ(r.locked.toText().left(7), QStringLiteral("centre "));
  r = ComputeAttribute(JuiceRequest(AnalysisKind::C, "centre 4"));
  ASSERT_TRUE(r.ok());
  EXPECT_DOUBLE_EQ(r.constantUcl(), 10);  // 4 + 3 * 2
  EXPECT_DOUBLE_EQ(r.constantLcl(), 0);
  r = ComputeAttribute(JuiceRequest(AnalysisKind::U, "limits 0.5 0.25 0.05"));
  ASSERT_TRUE(r.ok());
  EXPECT_DOUBLE_EQ(r.cl, 0.25);
  for (std::size_t i = 0; i < r.ucl.size(); ++i) {
    EXPECT_DOUBLE_EQ(r.ucl[i], 0.5);
    EXPECT_DOUBLE_EQ(r.lcl[i], 0.05);
  }
  EXPECT_TRUE(AttributeExplainJson(r)["ucl.0"].toString().contains("entered"));
  EXPECT_EQ(AttributeLimitsNote(r), LangText("LimitsEntered"));
  // Sample 41's rate of 0.02 is below the typed 0.05.
  EXPECT_TRUE(r.rules[40].contains("#1"));
}

TEST(AttributeLock, BadLocksSayWhy) {
  using F = AnalysisFailure;
  const struct {
    AnalysisKind kind;
    const char *lock;
    F failure;
  } cases[] = {
      {AnalysisKind::P, "subgroups 0-30", F::LockRangeOutside},
      {AnalysisKind::P, "subgroups 30-55", F::LockRangeOutside},
      {AnalysisKind::P, "subgroups 20-10", F::LockRangeOutside},
      {AnalysisKind::C, "subgroups 7-7", F::LockTooFewSubgroups},
      {AnalysisKind::P, "centre 1", F::LockCentreOutside},
      {AnalysisKind::P, "centre 0", F::LockCentreOutside},
      {AnalysisKind::NP, "centre 50", F::LockCentreOutside},
      {AnalysisKind::U, "centre -2", F::LockCentreOutside},
      {AnalysisKind::C, "mean-sigma 4 2", F::LockCentreOutside},
      {AnalysisKind::C, "limits 3 4 5", F::LockLimitsOutOfOrder},
      {AnalysisKind::P, "limits 0.4 0.5 0.1", F::LockLimitsOutOfOrder},
  };
  for (const auto &c : cases) {
    const AttributeResult r = ComputeAttribute(JuiceRequest(c.kind, QString::fromLatin1(c.lock)));
    EXPECT_EQ(r.failure, c.failure) << c.lock;
    EXPECT_FALSE(FailureText(r.failure).isEmpty()) << c.lock;
  }
}

// The command line locks as the dialog does and says so in the JSON; bad flags change nothing.
TEST(AttributeLock, CommandLine) {
  CliRun r = RunCli({"stats", "--kind", "P", "--csv", Juice, "--column", "D", "--qty-column", "size",
                     "--lock-subgroups", "1-30"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject j = r.json();
  EXPECT_EQ(j["limits_locked"].toString(), QStringLiteral("subgroups 1-30"));
  EXPECT_NEAR(j["ucl"].toArray()[53].toDouble(), 0.4102391, 5e-8);
  r = RunCli({"stats", "--kind", "C", "--csv", Juice, "--column", "D", "--lock-centre", "4"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_DOUBLE_EQ(r.json()["ucl"].toDouble(), 10);
  EXPECT_TRUE(
      RunCli({"stats", "--kind", "C", "--csv", Juice, "--column", "D"}).json()["limits_locked"].isNull());
  const QStringList bad[] = {
      {"--lock-subgroups", "1-60"},      {"--lock-subgroups", "x"},
      {"--lock-centre", "abc"},          {"--lock-limits", "1,2"},
      {"--lock-limits", "9,8,10,1,2,3"}, {"--lock-centre", "4", "--lock-subgroups", "1-5"},
  };
  for (const QStringList &extra : bad) {
    const CliRun b = RunCli(QStringList{"stats", "--kind", "C", "--csv", Juice, "--column", "D"} + extra);
    EXPECT_EQ(b.exitCode, 1) << extra.join(' ').toStdString();
    EXPECT_FALSE(b.out.contains("\"ucl\"")) << extra.join(' ').toStdString();
  }
}

// The chart says the limits are held and where judging starts.
TEST(AttributeLock, ChartSaysLimitsAreLocked) {
  EnglishTexts english;
  TChartA chart;
  chart.setRequest(JuiceRequest(AnalysisKind::P, "subgroups 1-30"));
  TChartPage page;
  page.setSize(QSizeF(1000, 600));
  ASSERT_TRUE(chart.Draw(&page, "P", false, QStringLiteral("P - orange juice")));
  const QString note = AttributeLimitsNote(chart.result());
  EXPECT_EQ(note, LangText("LimitsLockedOn").arg(1).arg(30));
  EXPECT_EQ(note, QString::fromUtf8("Limits locked on subgroups 1–30"));
  const QImage img = page.renderImage(QSize(1000, 600));
  EXPECT_GT(InkShare(img), 0.01);
  EXPECT_TRUE(img.save(TestOutputFile(QStringLiteral("pchart-locked.png"))));
}

// A staged p chart explains each stage's centre line from that stage's own samples, and each
// sample's limits from its stage's centre line; the working gives the figure it claims.
TEST(AttributeExplain, StagesExplainTheirOwnCentreLines) {
  AnalysisRequest q = JuiceRequest(AnalysisKind::P, QString());
  for (int i = 0; i < 54; ++i) q.stages.push_back(i < 30 ? QStringLiteral("trial") : QStringLiteral("new"));
  const AttributeResult r = ComputeAttribute(q);
  ASSERT_TRUE(r.ok()) << r.failureText().toStdString();
  ASSERT_TRUE(r.staged());
  const QJsonObject e = AttributeExplainJson(r);
  ASSERT_TRUE(e.contains("cl.0") && e.contains("cl.30")) << QJsonDocument(e).toJson().toStdString();
  EXPECT_TRUE(e["cl.0"].toString().contains("347 / 1500")) << e["cl.0"].toString().toStdString();
  EXPECT_NEAR(Tail(e["cl.0"].toString()), 0.2313333, 5e-8);
  EXPECT_NEAR(Tail(e["ucl.0"].toString()), 0.4102391, 5e-8);
  EXPECT_NEAR(Tail(e["cl.30"].toString()), r.clAt(30), 1e-7);
  const QVector<QStringList> cells = AttributeTableExplain(r);
  for (int i : {0, 29, 30, 53}) {
    for (int c : {4, 5, 6}) {
      const auto p = ExplainEval::Split(cells[i + 1][c]);
      ASSERT_TRUE(p) << i << " " << c << " " << cells[i + 1][c].toStdString();
      EXPECT_NEAR(*ExplainEval::Evaluate(p->numbers), p->result, 2e-6 * (std::abs(p->result) + p->scale));
    }
    EXPECT_NEAR(ExplainEval::Split(cells[i + 1][4])->result, r.ucl[std::size_t(i)], 1e-6);
  }
}
