#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "../analysis_msa/msafixture.h"
#include "../common/clirun.h"

namespace {
QByteArray Head(const QString &path, int n) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}
}  // namespace

// The report command writes the GRR report, and the chart window's report of the other kinds,
// as .xlsx (a zip package) or .pdf; anything else, or a folder that is not there, is refused.
TEST(ReportCli, StudyAndChartReportsAsExcelAndPdf) {
  QTemporaryDir dir;
  const QString grr = WriteText(dir, "grr.csv", AiagGRRWide());
  const struct {
    QStringList args;
    const char *out, *magic;
  } cases[] = {
      {{"--kind", "GRR", "--csv", grr}, "grr.xlsx", "PK"},
      {{"--kind", "GRR", "--csv", grr}, "grr.pdf", "%PDF-"},
      {{"--kind", "Linearity", "--csv", WriteText(dir, "lin.csv", AiagLinWide())}, "lin.pdf", "%PDF-"},
      {{"--kind", "XR", "--n", "5", "--csv", VAROMET_TEST_DATA "/qcc-pistonrings.csv", "--column",
        "diameter"},
       "xr.xlsx",
       "PK"},
      {{"--kind", "P", "--csv", VAROMET_TEST_DATA "/qcc-orangejuice.csv", "--column", "D", "--qty-column",
        "size"},
       "p.pdf",
       "%PDF-"},
      {{"--kind", "Pareto", "--csv", VAROMET_TEST_DATA "/qcc-pareto-defects.csv", "--column", "1",
        "--freq-column", "2"},
       "pareto.xlsx",
       "PK"},
  };
  for (const auto &c : cases) {
    const QString out = dir.filePath(c.out);
    const CliRun r = RunCli(QStringList{"report"} + c.args + QStringList{"--out", out});
    EXPECT_EQ(r.exitCode, 0) << c.out << ": " << r.err.constData();
    EXPECT_TRUE(Head(out, 5).startsWith(c.magic)) << c.out;
  }
  const CliRun png = RunCli({"report", "--kind", "GRR", "--csv", grr, "--out", dir.filePath("r.png")});
  EXPECT_EQ(png.exitCode, 1);
  EXPECT_TRUE(png.err.contains(".xlsx")) << png.err.constData();
  const CliRun nowhere =
      RunCli({"report", "--kind", "GRR", "--csv", grr, "--out", dir.filePath("none/r.xlsx")});
  EXPECT_EQ(nowhere.exitCode, 1);
  EXPECT_FALSE(QFile::exists(dir.filePath("none/r.xlsx")));
}

// Report files are saved as the workbook formats are: a link's target is written and keeps its
// permissions, a new file follows the umask, a target that is no regular file is refused.
TEST(ReportCli, LinksAndPermissionsAsEveryOtherSave) {
  QTemporaryDir dir;
  const QString grr = WriteText(dir, "grr.csv", AiagGRRWide());
  for (const char *ext : {"xlsx", "pdf"}) {
    SCOPED_TRACE(ext);
    const QString real = dir.filePath(QStringLiteral("real.") + ext),
                  link = dir.filePath(QStringLiteral("link.") + ext);
    WriteText(dir, QStringLiteral("real.") + ext, "old");
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_TRUE(QFile::link(real, link));
    const CliRun r = RunCli({"report", "--kind", "GRR", "--csv", grr, "--out", link});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_GT(QFileInfo(real).size(), 3);
    const QFileDevice::Permissions ownerGroupOther(0x7077);
    EXPECT_EQ(QFile::permissions(real) & ownerGroupOther,
              QFileDevice::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const QString folderLink = dir.filePath(QStringLiteral("folder.") + ext);
    ASSERT_TRUE(QFile::link(dir.path(), folderLink));
    const CliRun refused = RunCli({"report", "--kind", "GRR", "--csv", grr, "--out", folderLink});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(QFileInfo(folderLink).isSymLink());
  }
}

// --explain adds the workings column to a control chart's report and touches nothing else;
// without it the report is as before (no such column).
TEST(ReportCli, ExplainAddsTheWorkingsColumnOnlyWhenAsked) {
  QTemporaryDir dir;
  const QStringList xr{"--kind",   "XR",      "--n", "5", "--csv", VAROMET_TEST_DATA "/qcc-pistonrings.csv",
                       "--column", "diameter"};
  const QStringList p{"--kind",   "P", "--csv",        VAROMET_TEST_DATA "/qcc-orangejuice.csv",
                      "--column", "D", "--qty-column", "size"};
  const QString script = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([[c for c in r] for r in ws.iter_rows(min_row=6, values_only=True)], default=str))
)");
  for (const QStringList &args : {xr, p}) {
    SCOPED_TRACE(args[1].toStdString());
    QJsonArray sheets[2];
    for (int explain = 0; explain < 2; ++explain) {
      const QString out = dir.filePath(QStringLiteral("%1-%2.xlsx").arg(args[1]).arg(explain));
      const CliRun r = RunCli(QStringList{"report"} + args + QStringList{"--out", out} +
                              (explain ? QStringList{"--explain"} : QStringList()));
      ASSERT_EQ(r.exitCode, 0) << r.err.constData();
      QProcess py;
      py.start("/usr/bin/python3", QStringList{"-c", script, out});
      py.waitForFinished(60000);
      ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();
      sheets[explain] = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    }
    const QJsonArray header0 = sheets[0][0].toArray(), header1 = sheets[1][0].toArray();
    int width = 0;  // the table's columns from column B
    while (1 + width < header0.size() && header0[1 + width].isString()) ++width;
    ASSERT_GT(width, 2);
    EXPECT_FALSE(QJsonDocument(sheets[0]).toJson().contains("How obtained"));
    EXPECT_EQ(header1[1 + width].toString(), "How obtained");
    for (int r = 1; r < 20; ++r) {
      const QJsonArray plain = sheets[0][r].toArray(), how = sheets[1][r].toArray();
      for (int c = 1; c <= width; ++c) EXPECT_EQ(plain[c], how[c]) << "row " << r << " col " << c;
      EXPECT_TRUE(how[1 + width].toString().contains(" = ")) << "row " << r;
    }
  }
}

// A refused option of the report command says what is wrong and shows the report command's own
// usage, not the chart command's.
TEST(ReportCli, RefusalsNameTheReportCommand) {
  QTemporaryDir dir;
  const QStringList xr{"--kind",   "XR",      "--csv", VAROMET_TEST_DATA "/qcc-pistonrings.csv",
                       "--column", "diameter"};
  for (const char *n : {"0", "-3", "x"}) {
    const CliRun r =
        RunCli(QStringList{"report", "--n", n} + xr + QStringList{"--out", dir.filePath("r.xlsx")});
    EXPECT_EQ(r.exitCode, 1) << n;
    EXPECT_TRUE(r.err.contains("--n must be a whole number of at least 1")) << r.err.constData();
    EXPECT_TRUE(r.err.contains("usage: varomet-cli report")) << r.err.constData();
    EXPECT_FALSE(r.err.contains("varomet-cli chart")) << r.err.constData();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("r.xlsx")));
  }
  const CliRun chart =
      RunCli(QStringList{"chart", "--n", "0"} + xr + QStringList{"--out", dir.filePath("c.png")});
  EXPECT_EQ(chart.exitCode, 1);
  EXPECT_TRUE(chart.err.contains("usage: varomet-cli chart")) << chart.err.constData();
}

// A limit too large for a calculation is refused by name, not left out as if it were not given.
TEST(ReportCli, LimitsBeyondTheRangeOfCalculationsAreRefused) {
  const QStringList xr{"--kind",   "XR",      "--n", "5", "--csv", VAROMET_TEST_DATA "/qcc-pistonrings.csv",
                       "--column", "diameter"};
  const struct {
    QStringList args;
    const char *said;
  } cases[] = {
      {{"--usl", "99999999999999999", "--lsl", "73.9"}, "--usl must lie between"},
      {{"--usl", "74.1", "--lsl", "-999999999"}, "--lsl must lie between"},
      {{"--usl", "1" + QString(400, '0')}, "is not a number"},
  };
  for (const auto &c : cases) {
    const CliRun r = RunCli(QStringList{"stats"} + xr + c.args);
    EXPECT_EQ(r.exitCode, 1) << c.said;
    EXPECT_TRUE(r.err.contains(c.said)) << r.err.constData();
  }
  const CliRun ok = RunCli(QStringList{"stats"} + xr + QStringList{"--usl", "74.1", "--lsl", "73.9"});
  ASSERT_EQ(ok.exitCode, 0) << ok.err.constData();
  EXPECT_NEAR(ok.json()["cp"].toDouble(), 3.341, 1e-3);  // both limits taken
}
