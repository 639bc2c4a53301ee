// Pareto, correlation, arrow-target and basic graphs through varomet-cli: published figures,
// refusals, and a picture for every kind.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include "otherfixture.h"

namespace {
// Writes the text as UTF-8 and returns the path. It returns an empty string if the file cannot be
// opened. The QFile destructor closes the file before the CLI reads it.
QString WriteCsv(const QTemporaryDir &dir, const QString &name, const QString &text) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write(text.toUtf8());
  return path;
}
// The directory comes from the VAROMET_TEST_DATA macro, joined at compile time.
const QString Defects = QStringLiteral(VAROMET_TEST_DATA "/qcc-pareto-defects.csv");
}  // namespace

TEST(OtherCli, ParetoDefectsPublished) {
  // The vignette's table: contact num. 94 (31.33 %), price code 80 (58.00 %), supplier code 66
  // (80.00 %), part num. 33 (91.00 %), schedule date 27 (100.00 %); percentages printed with 2
  // decimals. At the default 95 % nothing follows the cut at the last group.
  CliRun r = RunCli(
      {"stats", "--kind", "Pareto", "--csv", Defects, "--column", "category", "--freq-column", "count"});
  // On failure the CLI's stderr is printed with the assertion.
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject j = r.json();
  // 300 = 94 + 80 + 66 + 33 + 27.
  EXPECT_EQ(j["total"].toInt(), 300);
  struct Row {
    const char *name;
    int total, cum;
    double percent, cumPercent;
  };
  // Each row holds the name, the total, the running total, the percent of 300 and the running
  // percent, e.g. 80 / 300 = 26.67.
  const Row published[] = {{"contact num.", 94, 94, 31.33, 31.33},
                           {"price code", 80, 174, 26.67, 58.0},
                           {"supplier code", 66, 240, 22.0, 80.0},
                           {"part num.", 33, 273, 11.0, 91.0},
                           {"schedule date", 27, 300, 9.0, 100.0}};
  QJsonArray groups = j["groups"].toArray();
  // At the default threshold all five groups stay separate; no "Others" group appears.
  ASSERT_EQ(groups.size(), 5);
  for (int i = 0; i < 5; ++i) {
    const QJsonObject g = groups[i].toObject();
    EXPECT_EQ(g["name"].toString(), published[i].name);
    EXPECT_EQ(g["total"].toInt(), published[i].total);
    EXPECT_EQ(g["cum_total"].toInt(), published[i].cum);
    // A tolerance of 0.005 accepts any value that rounds to the published two decimals.
    EXPECT_NEAR(g["percent"].toDouble(), published[i].percent, 0.005);
    EXPECT_NEAR(g["cum_percent"].toDouble(), published[i].cumPercent, 0.005);
  }
  // At 80 % the cut falls on "supplier code" and the last two merge.
  r = RunCli({"stats", "--kind", "Pareto", "--csv", Defects, "--column", "category", "--freq-column", "count",
              "--threshold", "80"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  groups = r.json()["groups"].toArray();
  ASSERT_EQ(groups.size(), 4);
  EXPECT_EQ(groups[3].toObject()["name"].toString(), "Others");
  EXPECT_EQ(groups[3].toObject()["total"].toInt(), 60);
}

TEST(OtherCli, CorrelationArrowTargetAndGraphsJson) {
  QTemporaryDir dir;
  // y is 2x + 1, flat is constant, and the last result cell is empty.
  const QString csv = WriteCsv(dir, "d.csv",
                               "x,y,flat,result\n"
                               "1,3,5,ok\n"
                               "2,5,5,OK\n"
                               "3,7,5,ng\n"
                               "4,9,5,\n");
  CliRun r = RunCli({"stats", "--kind", "Correlation", "--csv", csv, "--column", "x", "--y-column", "y"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject j = r.json();
  // QJsonObject keys come back sorted, so this pins the exact set of keys written.
  EXPECT_EQ(j.keys(),
            QStringList({"formula", "intercept", "left_out", "n", "r", "rsq", "slope", "xmean", "ymean"}));
  EXPECT_EQ(j["formula"].toString(), "2.00 * x + 1.00");
  EXPECT_DOUBLE_EQ(j["rsq"].toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(j["xmean"].toDouble(), 2.5);
  // No spread in Y: R is null, not NaN.
  r = RunCli({"stats", "--kind", "Correlation", "--csv", csv, "--column", "x", "--y-column", "flat"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.json()["r"].isNull());
  EXPECT_TRUE(r.json()["rsq"].isNull());

  // Centre (2.5, 6), ring 1: the hits lie sqrt(1.5^2 + 3^2) = 3.35 (twice) and sqrt(0.5^2 + 1^2)
  // = 1.12 (twice) from it, rounded 3 and 1; the farthest reach is 3, so three rings.
  r = RunCli({"stats", "--kind", "ArrowTarget", "--csv", csv, "--column", "x", "--y-column", "y", "--x0",
              "2.5", "--y0", "6", "--ring", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  j = r.json();
  EXPECT_EQ(j.keys(), QStringList({"count", "inside", "left_out", "max_distance", "outside", "ring",
                                   "ring_count", "x0", "y0"}));
  EXPECT_DOUBLE_EQ(j["max_distance"].toDouble(), 3);
  EXPECT_EQ(j["ring_count"].toInt(), 3);
  EXPECT_EQ(j["count"].toInt(), 4);
  // The counts are per ring index and cumulative. None of the four hits has rounded distance 0,
  // and the two at rounded 1 count from index 1 on. The two at rounded 3 lie past the last index,
  // 2, and so count as outside.
  EXPECT_EQ(j["inside"].toArray(), QJsonArray({0, 2, 2}));
  EXPECT_EQ(j["outside"].toInt(), 2);
  // Defaults as the settings dialog proposes them: means 2.5 and 6 (no decimals: "3" and "6"),
  // ring max(4 - 2.5, 9 - 6) / 3 = 1.
  r = RunCli({"stats", "--kind", "ArrowTarget", "--csv", csv, "--column", "x", "--y-column", "y"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The rounded proposals are reported, not the raw means: 2.5 becomes 3.
  EXPECT_DOUBLE_EQ(r.json()["x0"].toDouble(), 3);
  EXPECT_DOUBLE_EQ(r.json()["y0"].toDouble(), 6);
  EXPECT_DOUBLE_EQ(r.json()["ring"].toDouble(), 1);

  r = RunCli({"stats", "--kind", "Line", "--csv", csv, "--column", "y"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Values come back in sheet order.
  EXPECT_EQ(r.json()["values"].toArray(), QJsonArray({3, 5, 7, 9}));
  // On the result column "ok" and "OK" merge and the empty cell is left out. The counts are 2 and
  // 1 out of 3.
  r = RunCli({"stats", "--kind", "Bar", "--csv", csv, "--column", "result"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray cats = r.json()["categories"].toArray();
  ASSERT_EQ(cats.size(), 2);
  EXPECT_EQ(cats[0].toObject()["text"].toString(), "ok");
  EXPECT_EQ(cats[0].toObject()["count"].toInt(), 2);
  EXPECT_NEAR(cats[0].toObject()["percent"].toDouble(), 66.67, 0.005);
  EXPECT_NEAR(cats[1].toObject()["percent"].toDouble(), 33.33, 0.005);
}

TEST(OtherCli, RefusalsAreClearMessages) {
  QTemporaryDir dir;
  // Both frequencies are 0, so the Pareto stats are refused.
  const QString csv = WriteCsv(dir, "z.csv", "name,freq,x,y\nA,0,1,1\nB,0,2,2\n");
  CliRun r = RunCli({"stats", "--kind", "Pareto", "--csv", csv, "--column", "name", "--freq-column", "freq"});
  // Stats refusals exit with 1 and put a non-empty "error" into the JSON output.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(r.json()["error"].toString().isEmpty());
  // Ring 0 refuses the chart command too, and no PNG file is left behind.
  r = RunCli({"chart", "--kind", "ArrowTarget", "--csv", csv, "--column", "x", "--y-column", "y", "--ring",
              "0", "--out", dir.filePath("a.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(r.json()["error"].toString().isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("a.png")));
  r = RunCli({"stats", "--kind", "Correlation", "--csv", csv, "--column", "x"});
  EXPECT_EQ(r.exitCode, 1);
  // A missing required option is reported on stderr and names the option.
  EXPECT_TRUE(r.err.contains("--y-column")) << r.err.toStdString();
  r = RunCli({"stats", "--kind", "Pie", "--csv", csv, "--column", "nope"});
  EXPECT_EQ(r.exitCode, 1);
  // An unknown column title is reported on stderr as well.
  EXPECT_TRUE(r.err.contains("no column")) << r.err.toStdString();
}

TEST(OtherCli, EveryKindRendersAPicture) {
  QTemporaryDir dir;
  const QString csv = WriteCsv(dir, "g.csv",
                               "label,freq,x,y,x2,y2,t\n"
                               "A,12,10.1,20.3,9.8,20.1,ok\n"
                               "B,7,9.7,19.6,10.4,19.9,ng\n"
                               "C,3,10.4,20.2,10.0,20.6,ok\n"
                               "A,5,9.9,19.8,9.5,19.7,OK\n"
                               "D,1,10.2,20.0,10.3,20.2,rework\n");
  // ArrowTarget gets two --column / --y-column pairs, so its picture holds two items.
  const QList<QStringList> kinds = {
      {"--kind", "Pareto", "--column", "label", "--freq-column", "freq"},
      {"--kind", "Correlation", "--column", "x", "--y-column", "y"},
      {"--kind", "ArrowTarget", "--column", "x", "--y-column", "y", "--column", "x2", "--y-column", "y2"},
      {"--kind", "Point", "--column", "x"},
      {"--kind", "Line", "--column", "x"},
      {"--kind", "Area", "--column", "x"},
      {"--kind", "Bar", "--column", "t"},
      {"--kind", "Pie", "--column", "t"}};
  for (const QStringList &k : kinds) {
    const QString out = dir.filePath(k[1] + ".png");
    const CliRun r =
        RunCli(QStringList{"chart", "--csv", csv, "--out", out, "--width", "800", "--height", "500"} + k);
    ASSERT_EQ(r.exitCode, 0) << k[1].toStdString() << ": " << r.err.toStdString() << r.out.toStdString();
    const QImage img(out);
    ASSERT_FALSE(img.isNull()) << k[1].toStdString();
    // The picture must have exactly the requested width and height.
    EXPECT_EQ(img.size(), QSize(800, 500));
    // The data are drawn, not only a title and a frame.
    EXPECT_GT(ColouredPixels(img), 150) << k[1].toStdString();
  }
}
