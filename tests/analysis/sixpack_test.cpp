// The capability sixpack from the command line: its figures are those of the separate kinds on the
// same data, and its page is written as a picture and as a report.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "../common/clirun.h"
#include "../common/englishtexts.h"

namespace {
const QString PhaseOne = QStringLiteral(VAROMET_TEST_DATA "/pistonrings-phase1.csv");

// The readings of the first column of a CSV file under its title line.
QList<double> Column(const QString &path) {
  QList<double> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
  f.readLine();
  while (!f.atEnd()) {
    const QByteArray line = f.readLine().trimmed();
    if (!line.isEmpty()) out << line.split(',').value(0).toDouble();
  }
  return out;
}
}  // namespace

// Subgroups of 5 (Xbar-R) and individuals (I-MR), both with specification limits: the control,
// capability and probability objects of the sixpack are, member for member, what stats --summary
// of XR (IMR), CpkChart and ProbPlot print for the same flags; the last subgroups are the file's
// last readings in order.
TEST(CliSixpack, FiguresAreThoseOfTheSeparateKinds) {
  const QList<double> readings = Column(PhaseOne);
  ASSERT_EQ(readings.size(), 125);
  for (const auto &[n, control] : {std::pair<const char *, const char *>{"5", "XR"}, {"1", "IMR"}}) {
    SCOPED_TRACE(n);
    const QStringList flags{"--n",   n,       "--usl",  "74.05",    "--lsl",
                            "73.95", "--csv", PhaseOne, "--column", "diameter"};
    const CliRun six = RunCli(QStringList{"stats", "--kind", "Sixpack"} + flags);
    ASSERT_EQ(six.exitCode, 0) << six.err.toStdString();
    const QJsonObject o = six.json();
    EXPECT_EQ(o["kind"].toString(), "Sixpack");
    const struct {
      const char *member, *kind;
    } views[] = {{"control", control}, {"capability", "CpkChart"}, {"probability", "ProbPlot"}};
    for (const auto &v : views) {
      const CliRun alone = RunCli(QStringList{"stats", "--kind", v.kind, "--summary"} + flags);
      ASSERT_EQ(alone.exitCode, 0) << v.kind << alone.err.toStdString();
      EXPECT_EQ(o[v.member].toObject(), alone.json()) << v.member;
    }
    EXPECT_GT(o["capability"].toObject()["cpk"].toDouble(), 0);
    const QJsonObject last = o["last_subgroups"].toObject();
    const int size = QString(n).toInt(), k = 125 / size;
    EXPECT_EQ(last["first"].toInt(), k - 24);
    const QJsonArray values = last["values"].toArray();
    ASSERT_EQ(values.size(), 25);
    for (int g = 0; g < 25; ++g)
      for (int j = 0; j < size; ++j)
        EXPECT_DOUBLE_EQ(values[g].toArray()[j].toDouble(), readings[(k - 25 + g) * size + j])
            << g << " " << j;
  }
}

// The page as a picture and as a PDF report; --explain adds the capability histogram's workings;
// too few readings are refused with the reason.
TEST(CliSixpack, PageAndReportAreWritten) {
  EnglishTexts english;
  QTemporaryDir dir;
  const QStringList flags{"--kind", "Sixpack", "--n",   "5",      "--usl",    "74.05",
                          "--lsl",  "73.95",   "--csv", PhaseOne, "--column", "diameter"};
  const QString png = dir.filePath("six.png"), pdf = dir.filePath("six.pdf");
  const CliRun chart = RunCli(QStringList{"chart", "--out", png} + flags);
  ASSERT_EQ(chart.exitCode, 0) << chart.err.toStdString();
  EXPECT_FALSE(QImage(png).isNull());
  const CliRun report = RunCli(QStringList{"report", "--out", pdf} + flags);
  ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
  EXPECT_GT(QFileInfo(pdf).size(), 1000);
  const CliRun explained = RunCli(QStringList{"stats", "--explain"} + flags);
  ASSERT_EQ(explained.exitCode, 0) << explained.err.toStdString();
  EXPECT_EQ(explained.json()["explain"],
            RunCli(QStringList{"stats", "--explain", "--summary", "--kind", "CpkChart", "--n", "5", "--usl",
                               "74.05", "--lsl", "73.95", "--csv", PhaseOne, "--column", "diameter"})
                .json()["explain"]);
  EXPECT_FALSE(explained.json()["explain"].toObject().isEmpty());

  const QString two = dir.filePath("two.csv");
  QFile f(two);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("d\n74.0\n74.1\n");
  f.close();
  const CliRun few =
      RunCli({"stats", "--kind", "Sixpack", "--n", "5", "--usl", "75", "--csv", two, "--column", "d"});
  EXPECT_EQ(few.exitCode, 1);
  EXPECT_FALSE(few.json()["error"].toString().isEmpty()) << few.out.toStdString();
}
