// Z-MR (short runs) and I-MR-R/S (between/within) from the command line, as scripts use them:
// the statistics with their choices in the JSON, the explanation, a picture and the refusals. The
// figures are those of the statistics tests (computed independently, see shortrun_test.cpp and
// betweenwithin_test.cpp).
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "../common/clirun.h"
#include "../common/englishtexts.h"

namespace {
const QString PhaseOne = QStringLiteral(VAROMET_TEST_DATA "/pistonrings-phase1.csv");

double Num(const QJsonObject &o, const char *path) {
  QJsonValue v = o;
  for (const QString &part : QString(path).split('.')) v = v.toObject()[part];
  return v.isDouble() ? v.toDouble() : qQNaN();
}

// The short-run fixture of the statistics test: parts A-D interleaved, D read once.
QString WriteShortRun(const QTemporaryDir &dir) {
  const QString path = dir.filePath("shortrun.csv");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write(
      "part,x,target\nA,10.2,10\nA,9.9,10\nB,25.4,25\nA,10.1,10\nB,24.8,25\nC,50.6,50\nC,49.5,50\nB,25.1,25\n"
      "A,10.4,10\nC,50.2,50\nB,24.6,25\nC,49.9,50\nA,9.8,10\nB,25.3,25\nA,11.9,10\nD,75.3,75\n");
  return path;
}
}  // namespace

TEST(CliFamilies, ShortRunZmr) {
  EnglishTexts english;
  QTemporaryDir dir;
  const QString csv = WriteShortRun(dir);
  const QStringList base{"--kind", "ZMR", "--csv", csv, "--column", "x", "--part-column", "part"};
  CliRun r = RunCli(QStringList{"stats"} + base +
                    QStringList{"--target-column", "target", "--z-by-target", "1", "--explain"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject o = r.json();
  EXPECT_EQ(o["kind"].toString(), "ZMR");
  EXPECT_EQ(Num(o, "limits.IMR.ucl1"), 3.0);
  EXPECT_NEAR(Num(o, "limits.IMR.ucl2"), 3.685176, 1e-9);
  EXPECT_EQ(o["short_run"].toObject()["centre"].toString(), "target");
  EXPECT_EQ(o["short_run"].toObject()["parts_pooled_instead"].toInt(), 1);
  QJsonArray points = o["subgroups"].toArray();
  ASSERT_EQ(points.size(), 16);
  EXPECT_NEAR(points[14].toObject()["mean"].toDouble(), 3.0617142857142876, 1e-9);
  EXPECT_EQ(points[14].toObject()["part"].toString(), "A");
  EXPECT_FALSE(points[14].toObject()["rule"].toString().isEmpty());
  EXPECT_FALSE(o["explain"].toObject()["short_run.pooled_sigma"].toString().isEmpty());

  // Pooled sigma and each part's mean: nothing signals.
  r = RunCli(QStringList{"stats"} + base + QStringList{"--z-pooled", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  o = r.json();
  EXPECT_NEAR(Num(o, "short_run.pooled_sigma"), 0.5688534278959815, 1e-12);
  points = o["subgroups"].toArray();
  EXPECT_NEAR(points[14].toObject()["mean"].toDouble(), 2.6661818181818147, 1e-9);

  const QString out = dir.filePath("zmr.png");
  r = RunCli(QStringList{"chart"} + base + QStringList{"--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QImage(out).isNull());

  const struct {
    QStringList args;
    const char *says;
  } bad[] = {
      {{"stats", "--kind", "ZMR", "--csv", csv, "--column", "x"}, "part column"},
      {QStringList{"stats"} + base + QStringList{"--z-by-target", "1"}, "no target"},
      {{"stats", "--kind", "IMR", "--csv", csv, "--column", "x", "--part-column", "part"}, "--kind ZMR"},
      {QStringList{"stats"} + base + QStringList{"--target-column", "nowhere"}, "no target column"},
      {QStringList{"stats"} + base + QStringList{"--z-pooled", "2"}, "--z-pooled"},
      {QStringList{"stats"} + base + QStringList{"--n", "3"}, "--n 1"},
  };
  for (const auto &b : bad) {
    r = RunCli(b.args);
    EXPECT_EQ(r.exitCode, 1) << b.args.join(' ').toStdString();
    EXPECT_TRUE((r.err + r.out).contains(b.says)) << (r.err + r.out).toStdString();
  }
}

TEST(CliFamilies, BetweenWithinImrr) {
  QTemporaryDir dir;
  const QStringList base{"--kind", "IMRR", "--n", "5", "--csv", PhaseOne, "--column", "diameter"};
  CliRun r = RunCli(QStringList{"stats"} + base + QStringList{"--explain"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject o = r.json();
  EXPECT_EQ(o["kind"].toString(), "IMRR");
  EXPECT_NEAR(Num(o, "between_within.xbarbar"), 74.00118, 5e-6);
  EXPECT_NEAR(Num(o, "between_within.sigma_between"), 0.003494177970868109, 1e-12);
  EXPECT_NEAR(Num(o, "between_within.sigma_total"), 0.010390200282780784, 1e-12);
  EXPECT_NEAR(Num(o, "limits.IMR.ucl1"), 74.01797201666668, 1e-9);
  const QJsonArray points = o["subgroups"].toArray();
  ASSERT_EQ(points.size(), 25);
  EXPECT_TRUE(points[0].toObject()["mr_means"].isNull());
  EXPECT_NEAR(points[1].toObject()["mr_means"].toDouble(), 0.0096, 1e-9);
  EXPECT_EQ(points[1].toObject()["rule_within"].toString(), "");
  EXPECT_FALSE(o["explain"].toObject()["between_within.sigma_total"].toString().isEmpty());

  r = RunCli(QStringList{"stats"} + base + QStringList{"--within-sd", "1", "--summary"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.json()["between_within"].toObject()["within_chart"].toString(), "S");

  const QString out = dir.filePath("imrr.png");
  r = RunCli(QStringList{"chart"} + base + QStringList{"--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QImage(out).isNull());

  for (const QStringList &args :
       {QStringList{"stats", "--kind", "IMRR", "--n", "1", "--csv", PhaseOne, "--column", "diameter"},
        QStringList{"stats"} + base + QStringList{"--lock-subgroups", "1-10"},
        QStringList{"stats"} + base + QStringList{"--within-sd", "3"}}) {
    r = RunCli(args);
    EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty() && r.out.isEmpty());
  }
}
