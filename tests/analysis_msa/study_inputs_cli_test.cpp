// Study inputs from outside as the command line meets them: CSV headers people write, CSVs and
// project files whose counts would size huge arrays, and study settings that are not usable.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>

#include "../common/clirun.h"
#include "msafixture.h"
#include "workbook/linescrambler.h"

namespace {
const QString Fixtures = QStringLiteral(VAROMET_SOURCE_DIR "/tests/data/studies/");

// A project file of one study sheet: its attribute line and data lines.
QString WriteStudyProject(const QTemporaryDir &dir, const QString &name, const QString &attributes,
                          const QStringList &data) {
  QByteArray bytes;
  for (const QString &line :
       QStringList{"FileType=VNX,FileVersion=1.0,DataGroupCount=1,ActiveIndex=0,SessionCount=0", attributes} +
           data)
    bytes += ScrambleLine(line.toUtf8()) + "\r\n";
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// The AIAG study in the long layout under another header, its columns in the header's order
// (a = appraiser, p = part, k = trial, v = value).
QString AiagGRRLongAs(const QString &header, const QString &order) {
  QString s = header + "\n";
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k)
      for (int p = 0; p < 10; ++p) {
        QStringList fields;
        for (QChar c : order)
          fields << (c == 'a'   ? QString(QChar('A' + t))
                     : c == 'p' ? QStringLiteral("P%1").arg(p + 1)
                     : c == 'k' ? QString::number(k + 1)
                                : QString::number(AiagGRR[t][k][p]));
        s += fields.join(',') + "\n";
      }
  return s;
}

// A 2 x 2 x 2 GRR sheet with the given multiplier and tolerance cells, and a 3 x 2 linearity sheet
// with the given process variation.
QString GRRSheet(const QTemporaryDir &dir, const QString &coefficient, const QString &tolerance = QString()) {
  QString attributes =
      "DataFormat=MSAForm,Caption=GRR,ColCount=2,RowCount=4,Actuals=3,Testers=2,SampleSize=2,"
      "TestTimes=2,GRRMethod=Xbar-R";
  attributes += ",\"GRRCoefficient=" + QString(coefficient).replace('"', "\"\"") + "\"";
  attributes += ",\"Tolerance=" + tolerance + "\"";
  return WriteStudyProject(dir, "grr.vnx", attributes, {"1.01,1.03", "2.02,2.00", "1.05,1.02", "2.04,2.01"});
}
QString LinearitySheet(const QTemporaryDir &dir, const QString &processVariation) {
  return WriteStudyProject(
      dir, "lin.vnx",
      "DataFormat=MSA_LBForm,Caption=Lin,ColCount=2,RowCount=3,Significancelevel=0.05,Actuals=3,"
      "SampleSize=3,TestTimes=2,XiValues=1|2|3,\"ProcessVariation=" +
          processVariation + "\"",
      {"1.1,0.9", "2.2,2.1", "2.9,3.2"});
}
}  // namespace

// The headers people write: any case, any order, the usual synonyms, or names given by options;
// each gives the study of the canonical header.
TEST(StudyInputsCli, CommonCsvHeadersGiveTheSameStudy) {
  QTemporaryDir dir;
  const QJsonObject grr = RunCli({"grr", "--csv", WriteText(dir, "g.csv", AiagGRRLong())}).json();
  ASSERT_TRUE(grr.contains("EV"));
  QString wide = AiagGRRWide();
  wide.replace(0, wide.indexOf(','), "Operator");
  const struct {
    const char *name;
    QString text;
    QStringList options;
  } grrCases[] = {
      {"appraiser measurement", AiagGRRLongAs("appraiser,part,trial,measurement", "apkv"), {}},
      {"capitals", AiagGRRLongAs("Operator,Part,Trial,Measurement", "apkv"), {}},
      {"upper case, other order", AiagGRRLongAs("MEASUREMENT,TRIAL,OPERATOR,SAMPLE", "vkap"), {}},
      {"blanks and underscores", AiagGRRLongAs(" Part_ID , Appraiser ,Replicate,Reading", "pakv"), {}},
      {"wide with operator", wide, {}},
      {"named by options",
       AiagGRRLongAs("Who,What,Run,mm", "apkv"),
       {"--appraiser-column", "who", "--part-column", "What", "--trial-column", "Run", "--value-column",
        "MM"}},
  };
  for (const auto &c : grrCases) {
    SCOPED_TRACE(c.name);
    const CliRun r = RunCli(QStringList{"grr", "--csv", WriteText(dir, "h.csv", c.text)} + c.options);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.json(), grr);
  }

  QString lin = AiagLinLong();
  const QJsonObject linearity = RunCli({"linearity", "--csv", WriteText(dir, "l.csv", lin)}).json();
  ASSERT_TRUE(linearity.contains("slope"));
  lin.replace(0, lin.indexOf('\n'), "Reference Value,Trial,Measurement");
  const CliRun l = RunCli({"linearity", "--csv", WriteText(dir, "l2.csv", lin)});
  ASSERT_EQ(l.exitCode, 0) << l.err.constData();
  EXPECT_EQ(l.json(), linearity);

  QString agreement = "appraiser,part,trial,rating,standard\n";
  for (int a = 0; a < 2; ++a)
    for (int p = 0; p < 4; ++p)
      for (int t = 0; t < 2; ++t)
        agreement += QStringLiteral("%1,P%2,%3,%4,%5\n")
                         .arg(QChar('A' + a))
                         .arg(p + 1)
                         .arg(t + 1)
                         .arg((a + p * t) % 2 ? "pass" : "fail", p % 2 ? "pass" : "fail");
  const QJsonObject agreed = RunCli({"agreement", "--csv", WriteText(dir, "a.csv", agreement)}).json();
  ASSERT_TRUE(agreed.contains("appraisers"));
  QString renamed = agreement;
  renamed.replace(0, renamed.indexOf('\n'), "Operator,Part,Trial,Result,Standard");
  const CliRun a = RunCli({"agreement", "--csv", WriteText(dir, "a2.csv", renamed)});
  ASSERT_EQ(a.exitCode, 0) << a.err.constData();
  EXPECT_EQ(a.json(), agreed);
  renamed.replace(0, renamed.indexOf('\n'), "Inspector,Unit,Round,Verdict,Truth");
  const CliRun b =
      RunCli({"agreement", "--csv", WriteText(dir, "a3.csv", renamed), "--part-column", "unit",
              "--trial-column", "round", "--value-column", "verdict", "--standard-column", "truth"});
  ASSERT_EQ(b.exitCode, 0) << b.err.constData();
  EXPECT_EQ(b.json(), agreed);
}

// A header that fits no layout: the message names the accepted headers and the options; an option
// naming a header the file lacks is the same refusal.
TEST(StudyInputsCli, UnknownHeadersNameTheAcceptedOnes) {
  QTemporaryDir dir;
  const struct {
    QStringList args;
    QStringList mentions;
  } cases[] = {
      {{"grr", "--csv", WriteText(dir, "g.csv", "who,what,run,mm\nA,1,1,2\n")},
       {"operator", "measurement", "sample", "--appraiser-column", "--value-column"}},
      {{"grr", "--appraiser-column", "inspector", "--csv", WriteText(dir, "g2.csv", AiagGRRLong())},
       {"\"inspector\""}},
      {{"linearity", "--csv", WriteText(dir, "l.csv", "x,y\n1,2\n")}, {"reference", "--reference-column"}},
      {{"agreement", "--csv", WriteText(dir, "a.csv", "who,what,run,verdict\nA,1,1,ok\n")},
       {"rating", "operator", "standard", "--standard-column"}},
  };
  for (const auto &c : cases) {
    const CliRun r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    for (const QString &m : c.mentions)
      EXPECT_TRUE(r.err.contains(m.toUtf8())) << m.toStdString() << ": " << r.err.constData();
  }
}

// Every row names a new appraiser, part and trial: the counts are refused, or the readings found
// missing, before any array of counts cubed is made (it used to ask for 10^9 cells and abort).
TEST(StudyInputsCli, CsvCountsAreCheckedBeforeTheArraysAreMade) {
  QTemporaryDir dir;
  QString grr15 = "appraiser,part,trial,value\n", lin = "reference,trial,value\n",
          agree = "appraiser,part,trial,rating\n";
  for (int i = 0; i < 15; ++i) grr15 += QStringLiteral("A%1,P%1,T%1,1.%1\n").arg(i);
  for (int i = 0; i < 1000; ++i) lin += QStringLiteral("%1,T%1,%1.1\n").arg(i);
  for (int i = 0; i < 100; ++i) agree += QStringLiteral("A%1,P%1,T%1,%2\n").arg(i).arg(i % 2 ? "Yes" : "No");
  const struct {
    QStringList args;
    const char *message;
  } cases[] = {
      {{"grr", "--csv", Fixtures + "grr-new-labels-1000.csv"}, "1 to 15"},
      {{"grr", "--method", "anova", "--csv", Fixtures + "grr-new-labels-1000.csv"}, "1 to 15"},
      {{"chart", "--kind", "GRR", "--out", dir.filePath("g.png"), "--csv",
        Fixtures + "grr-new-labels-1000.csv"},
       "1 to 15"},
      {{"agreement", "--csv", Fixtures + "agreement-new-labels-1000.csv"}, "up to 100 appraisers"},
      {{"grr", "--csv", WriteText(dir, "g15.csv", grr15)}, "missing reading: tester A0, sample P0, trial T1"},
      {{"linearity", "--csv", WriteText(dir, "lin.csv", lin)}, "missing reading: reference 0, trial T1"},
      {{"agreement", "--csv", WriteText(dir, "a.csv", agree)},
       "missing rating: appraiser A0, part P0, trial T1"},
  };
  for (const auto &c : cases) {
    const CliRun r = RunCliWithin1GB(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty());
  }
  EXPECT_FALSE(QFile::exists(dir.filePath("g.png")));
}

// Study sheets whose counts would lay out or read 10^9 cells are refused when the file is read,
// by every command that reads it, with the counts asked for and the counts the study takes.
TEST(StudyInputsCli, ProjectStudySheetsWithHugeCountsAreRefused) {
  const struct {
    const char *file, *said;
  } cases[] = {{"grr-counts-1000.vnx", "takes at most 15, 15 and 15"},
               {"agreement-counts-10000.vnx", "takes at most 100, 1000 and 100"}};
  for (const auto &[file, said] : cases) {
    const QString path = Fixtures + file;
    for (const QStringList &args :
         {QStringList{"info", path}, QStringList{"grr", "--project", path, "--sheet", "S"},
          QStringList{"agreement", "--project", path, "--sheet", "S"}}) {
      const CliRun r = RunCliWithin1GB(args);
      EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
      EXPECT_TRUE(r.err.contains("cannot read")) << r.err.constData();
      EXPECT_TRUE(r.err.contains(said)) << r.err.constData();
    }
  }
}

// The settings of a study sheet are checked when the study runs, as the dialog and the options check
// them: a multiplier or tolerance that is not a number > 0, a process variation <= 0.
TEST(StudyInputsCli, StudySheetSettingsMustBeUsable) {
  QTemporaryDir dir;
  const QString digits400 = QString(400, '9');
  const struct {
    QString coefficient, tolerance;
    const char *mentions;  // empty: the study runs
  } grr[] = {
      {"6,0", "", "Sigma multiplier"},
      {"0", "", "Sigma multiplier"},
      {"-5.15", "", "Sigma multiplier"},
      {digits400, "", "Sigma multiplier"},
      {"", "", "Sigma multiplier"},
      {"abc", "", "Sigma multiplier"},
      {"5.15", "-1", "Tolerance"},
      {"5.15", "x", "Tolerance"},
      {"5.15", "", nullptr},
      {"6", "0.5", nullptr},
  };
  for (const auto &c : grr) {
    SCOPED_TRACE(c.coefficient.left(10).toStdString() + " / " + c.tolerance.toStdString());
    const CliRun r =
        RunCli({"grr", "--project", GRRSheet(dir, c.coefficient, c.tolerance), "--sheet", "GRR"});
    if (!c.mentions) {
      ASSERT_EQ(r.exitCode, 0) << r.err.constData();
      EXPECT_EQ(r.json()["coefficient"].toDouble(), c.coefficient.toDouble());
      continue;
    }
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("Invalid data on sheet \"GRR\"")) << r.err.constData();
    EXPECT_TRUE(r.err.contains(c.mentions)) << r.err.constData();
  }
  const CliRun comma = RunCli({"grr", "--project", Fixtures + "grr-coefficient-comma.vnx", "--sheet", "GRR"});
  EXPECT_EQ(comma.exitCode, 1);
  EXPECT_TRUE(comma.err.contains("Sigma multiplier")) << comma.err.constData();
  for (const QString &k : {QString("0"), QString("-5.15"), digits400, QString("abc")}) {
    const CliRun r = RunCli({"grr", "--coefficient", k, "--csv", WriteText(dir, "g.csv", AiagGRRLong())});
    EXPECT_EQ(r.exitCode, 1) << k.left(10).toStdString();
    EXPECT_TRUE(r.err.contains("--coefficient")) << r.err.constData();
  }

  // Process variation: a number in the file must be > 0; empty, a text that is no number, or the
  // file's own marker -999 is "not given".
  for (const QString &pv : {QString("-5"), QString("0"), QString("-999.5"), digits400}) {
    const CliRun r = RunCli({"linearity", "--project", LinearitySheet(dir, pv), "--sheet", "Lin"});
    EXPECT_EQ(r.exitCode, 1) << pv.left(10).toStdString();
    EXPECT_TRUE(r.err.contains("Process variation")) << r.err.constData();
  }
  const CliRun fixture = RunCli(
      {"linearity", "--project", Fixtures + "linearity-process-variation-negative.vnx", "--sheet", "Lin"});
  EXPECT_EQ(fixture.exitCode, 1);
  EXPECT_TRUE(fixture.err.contains("Process variation")) << fixture.err.constData();
  for (const char *pv : {"", "-999", "abc"}) {
    const CliRun none = RunCli({"linearity", "--project", LinearitySheet(dir, pv), "--sheet", "Lin"});
    ASSERT_EQ(none.exitCode, 0) << none.err.constData();
    EXPECT_TRUE(none.json()["pct_bias"].isNull());
  }
  const CliRun given = RunCli({"linearity", "--project", LinearitySheet(dir, "4"), "--sheet", "Lin"});
  ASSERT_EQ(given.exitCode, 0) << given.err.constData();
  // Mean bias of (0.1, -0.1, 0.2, 0.1, -0.1, 0.2) is 1/15; as a share of 4: 1.6667 %.
  EXPECT_NEAR(given.json()["pct_bias"].toDouble(), 100.0 / 15 / 4, 1e-9);
  for (const char *pv : {"-1", "0", "-999"}) {
    const CliRun r =
        RunCli({"linearity", "--process-variation", pv, "--csv", WriteText(dir, "l.csv", AiagLinWide())});
    EXPECT_EQ(r.exitCode, 1) << pv;
    EXPECT_TRUE(r.err.contains("--process-variation must be greater than 0")) << r.err.constData();
  }
}
