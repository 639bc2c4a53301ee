/*
 * Runs the command-line program for the measurement-system studies: GRR by ranges and by ANOVA,
 * linearity, type-1, attribute agreement and type-3. Each test writes CSV text into a
 * QTemporaryDir with WriteText, runs the program through RunCli and reads the JSON it prints. Good
 * input is checked against published or hand-computed figures, and the long and wide layouts of
 * one study must give identical JSON. Bad input must give exit code 1, a message on standard error
 * naming the place or reason, and nothing on standard output. Charts and reports are checked only
 * for an image wider than 100 pixels or a file that begins with the PDF signature.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

#include "../common/clirun.h"
#include "msafixture.h"

// Published figures of the AIAG examples: see msafixture.h and tests/stats/msastudy_test.cpp.
TEST(MSACli, GRRLongAndWideCsvGiveThePublishedStudy) {
  QTemporaryDir dir;
  const QString lng = WriteText(dir, "long.csv", AiagGRRLong()),
                wide = WriteText(dir, "wide.csv", AiagGRRWide());
  // With coefficient 1 the range-method figures are plain standard deviations; the default run at
  // the end scales EV by 5.15.
  const CliRun a = RunCli({"grr", "--coefficient", "1", "--csv", lng});
  ASSERT_EQ(a.exitCode, 0) << a.err.constData();
  const QJsonObject o = a.json();
  // The JSON keys R__, X_diff and Rp are used as the program names them.
  EXPECT_NEAR(o["R__"].toDouble(), 0.3417, 5e-5);
  EXPECT_NEAR(o["X_diff"].toDouble(), 0.4447, 5e-5);
  EXPECT_NEAR(o["Rp"].toDouble(), 3.511, 5e-4);
  EXPECT_NEAR(o["EV"].toDouble(), 0.2019, 5e-4);
  EXPECT_NEAR(o["AV"].toDouble(), 0.2297, 5e-4);
  EXPECT_NEAR(o["R&R"].toDouble(), 0.3058, 5e-4);
  EXPECT_NEAR(o["R&Rp"].toDouble(), 26.7, 0.1);
  EXPECT_NEAR(o["PVp"].toDouble(), 96.4, 0.1);
  EXPECT_EQ(o["NDC"].toInt(), 5);
  EXPECT_EQ(o["testers"].toInt(), 3);
  EXPECT_EQ(o["samples"].toInt(), 10);
  EXPECT_TRUE(o["limits"].toObject()["xbar"].toObject().contains("ucl"));
  // These figures are only required to be numbers.
  for (const char *key : {"EVp", "AVp", "EVp2", "AVp2", "R&Rp2", "PVp2", "PV", "TV"})
    EXPECT_TRUE(o[key].isDouble()) << key;

  const CliRun b = RunCli({"grr", "--coefficient", "1", "--csv", wide});
  ASSERT_EQ(b.exitCode, 0) << b.err.constData();
  // The wide layout must produce an object equal in every member, not only in the figures checked
  // above.
  EXPECT_EQ(b.json(), o);
  // Default coefficient 5.15.
  EXPECT_NEAR(RunCli({"grr", "--csv", wide}).json()["EV"].toDouble(), 5.15 * o["EV"].toDouble(), 1e-9);
}

// The ANOVA figures of the same AIAG example (msafixture.h): the table with interaction, pooled
// because the interaction's p is 0.974, and the components printed in the manual.
TEST(MSACli, GRRAnovaGivesThePublishedTableAndPercentages) {
  QTemporaryDir dir;
  // The manual's study variation is 6 sigma.
  const CliRun a = RunCli({"grr", "--method", "anova", "--coefficient", "6", "--tolerance", "8", "--csv",
                           WriteText(dir, "l.csv", AiagGRRLong())});
  ASSERT_EQ(a.exitCode, 0) << a.err.constData();
  const QJsonObject o = a.json();
  // The table with interaction has five rows; row 1 is the operator and row 2 the interaction.
  const QJsonArray rows = o["anova"].toArray();
  ASSERT_EQ(rows.size(), 5);
  const QJsonObject op = rows[1].toObject(), inter = rows[2].toObject();
  EXPECT_EQ(op["source"].toString(), "operator");
  EXPECT_EQ(op["df"].toInt(), 2);
  EXPECT_NEAR(op["SS"].toDouble(), 3.1673, 5e-5);
  EXPECT_NEAR(op["F"].toDouble(), 79.41, 5e-3);
  EXPECT_NEAR(inter["F"].toDouble(), 0.434, 5e-4);
  EXPECT_NEAR(inter["p"].toDouble(), 0.974, 5e-4);
  EXPECT_TRUE(o["pooled"].toBool());
  // Pooling drops the interaction row, leaving four rows.
  EXPECT_EQ(o["anova_pooled"].toArray().size(), 4);
  EXPECT_NEAR(o["var_comp"]["repeatability"].toDouble(), 0.039973, 5e-7);
  EXPECT_NEAR(o["var_comp"]["operator"].toDouble(), 0.051455, 5e-7);
  EXPECT_NEAR(o["pct_contribution"]["grr"].toDouble(), 7.8, 0.05);
  EXPECT_NEAR(o["pct_study_var"]["grr"].toDouble(), 27.9, 0.05);
  EXPECT_NEAR(o["pct_study_var"]["part"].toDouble(), 96.0, 0.05);
  EXPECT_NEAR(o["pct_tolerance"]["grr"].toDouble(), 22.68, 0.005);
  // The ANOVA method gives ndc 4, where the range method on the same data gave NDC 5.
  EXPECT_EQ(o["ndc"].toInt(), 4);
  for (const char *k :
       {"repeatability", "reproducibility", "operator", "interaction", "grr", "part", "total"})
    EXPECT_TRUE(o["pct_contribution"][k].isDouble()) << k;
  // The coefficient in effect is echoed in the JSON.
  EXPECT_EQ(o["coefficient"].toDouble(), 6);
  // No tolerance, no % tolerance.
  EXPECT_FALSE(RunCli({"grr", "--method", "anova", "--csv", WriteText(dir, "l.csv", AiagGRRLong())})
                   .json()
                   .contains("pct_tolerance"));
  // Without --coefficient the study's multiplier is 5.15 for both methods: 5.15 times the printed
  // sigma of GRR (0.302373) and of the parts (1.042327), over the tolerance of 8.
  const CliRun k = RunCli({"grr", "--method", "anova", "--tolerance", "8", "--explain", "--csv",
                           WriteText(dir, "l.csv", AiagGRRLong())});
  ASSERT_EQ(k.exitCode, 0) << k.err.constData();
  const QJsonObject ko = k.json();
  EXPECT_EQ(ko["coefficient"].toDouble(), 5.15);
  // 5.15 × 0.302373 ≈ 1.5572; the allowed error is half a unit in the sixth printed decimal of
  // sigma, multiplied by 5.15.
  EXPECT_NEAR(ko["study_var"]["grr"].toDouble(), 5.15 * 0.302373, 5.15 * 5e-6);
  EXPECT_NEAR(ko["study_var"]["part"].toDouble(), 5.15 * 1.042327, 5.15 * 5e-7);
  // 100 × 1.5572 / 8 ≈ 19.47 % of the tolerance.
  EXPECT_NEAR(ko["pct_tolerance"]["grr"].toDouble(), 100 * 5.15 * 0.302373 / 8, 100 * 5.15 * 5e-6 / 8);
  // The same 27.9 as with coefficient 6, since a common multiplier in study variations cancels in
  // their ratio.
  EXPECT_NEAR(ko["pct_study_var"]["grr"].toDouble(), 27.9, 0.05);
  // The explanation is stored under the flat key "study_var.grr" and must begin with the
  // multiplier it uses.
  const QString line = ko["explain"]["study_var.grr"].toString();
  EXPECT_TRUE(line.startsWith(QStringLiteral("5.15\u03c3 = 5.15 \u00d7 "))) << line.toStdString();
}

TEST(MSACli, LinearityLongAndWideCsv) {
  QTemporaryDir dir;
  const QString wide = WriteText(dir, "wide.csv", AiagLinWide()),
                lng = WriteText(dir, "long.csv", AiagLinLong());
  // The process variation 14.1941 is what the percentages are taken against.
  const CliRun a = RunCli({"linearity", "--process-variation", "14.1941", "--csv", wide});
  ASSERT_EQ(a.exitCode, 0) << a.err.constData();
  const QJsonObject o = a.json();
  EXPECT_NEAR(o["slope"].toDouble(), -0.131667, 5e-6);
  EXPECT_NEAR(o["intercept"].toDouble(), 0.736667, 5e-6);
  EXPECT_NEAR(o["se_slope"].toDouble(), 0.01093, 5e-6);
  EXPECT_NEAR(o["se_intercept"].toDouble(), 0.07252, 5e-6);
  EXPECT_NEAR(o["s"].toDouble(), 0.23954, 5e-6);
  EXPECT_NEAR(o["t_crit"].toDouble(), 2.0017, 1e-4);
  EXPECT_NEAR(o["rsq"].toDouble(), 0.714, 5e-4);
  EXPECT_NEAR(o["mean_bias"].toDouble(), -0.053333, 5e-7);
  // The expected percentages agree with 100 × |slope| ≈ 13.17 and 100 × 0.053333 / 14.1941 ≈ 0.38,
  // within the tolerance of 0.05.
  EXPECT_NEAR(o["pct_linearity"].toDouble(), 13.2, 0.05);
  EXPECT_NEAR(o["pct_bias"].toDouble(), 0.4, 0.05);
  // One entry per reference level, the first at reference 2.
  const QJsonArray refs = o["bias_per_reference"].toArray();
  ASSERT_EQ(refs.size(), 5);
  EXPECT_EQ(refs[0].toObject()["reference"].toDouble(), 2);
  EXPECT_NEAR(refs[4].toObject()["mean_bias"].toDouble(), -0.616667, 5e-7);

  const CliRun b = RunCli({"linearity", "--csv", lng, "--process-variation", "14.1941"});
  ASSERT_EQ(b.exitCode, 0) << b.err.constData();
  // The long layout, with the options in another order, must give JSON equal in every member.
  EXPECT_EQ(b.json(), o);
  // Without a process variation the percentages are null.
  EXPECT_TRUE(RunCli({"linearity", "--csv", wide}).json()["pct_bias"].isNull());
}

// Numeric options take exponent notation as well as plain decimals; what is no finite number is
// refused.
TEST(MSACli, NumericOptionsTakeExponentNotation) {
  QTemporaryDir dir;
  const QString wide = WriteText(dir, "wide.csv", AiagLinWide());
  const CliRun plain =
      RunCli({"linearity", "--alpha", "0.001", "--process-variation", "14.1941", "--csv", wide});
  // The plain decimal run is the baseline every exponent spelling must reproduce.
  ASSERT_EQ(plain.exitCode, 0) << plain.err.constData();
  // The critical t at 0.1 % lies far above the 2.0017 of the 5 % default.
  EXPECT_GT(plain.json()["t_crit"].toDouble(), 3.0);
  // Lower- and upper-case exponents, a leading plus sign and surrounding spaces must all read as
  // 0.001, and 1.41941e1 as 14.1941, so the JSON equals the plain run's.
  for (const QStringList &alpha : {QStringList{"--alpha", "1e-3"}, QStringList{"--alpha", "1E-3"},
                                   QStringList{"--alpha", " 0.1e-2 "}, QStringList{"--alpha", "+10e-4"}}) {
    const CliRun r = RunCli(QStringList{"linearity"} + alpha +
                            QStringList{"--process-variation", "1.41941e1", "--csv", wide});
    ASSERT_EQ(r.exitCode, 0) << alpha.join(' ').toStdString() << ": " << r.err.constData();
    EXPECT_EQ(r.json(), plain.json()) << alpha.join(' ').toStdString();
  }
  // Refused spellings: an exponent with no digits, no mantissa, trailing text, infinity, NaN,
  // hexadecimal, and a value beyond the range of a double.
  for (const char *bad : {"1e", "e-3", "1e-3x", "inf", "nan", "0x10", "1e999"}) {
    const CliRun r = RunCli({"linearity", "--alpha", bad, "--csv", wide});
    EXPECT_EQ(r.exitCode, 1) << bad;
    EXPECT_TRUE(r.err.contains("--alpha must be a number")) << bad << ": " << r.err.constData();
  }
}

TEST(MSACli, BadInputIsRefusedWithItsPlace) {
  QTemporaryDir dir;
  QString lng = AiagGRRLong();
  // Deleting one row of the long layout leaves tester B, sample P4, trial 2 without a reading.
  lng.remove(QRegularExpression("\nB,P4,2,[^\n]*"));
  QString wide = AiagGRRWide();
  // Blanking the cell after the trial number of row C,3 leaves sample P1 empty, the first sample
  // column of the wide layout.
  wide.replace(QRegularExpression("\nC,3,-0.15,"), "\nC,3,,");
  const struct {
    QString name, text;
    QStringList extra;
    QString message;
  } cases[] = {
      {"missing.csv", lng, {}, "tester B, sample P4, trial 2"},
      {"gap.csv", wide, {}, "tester C, sample P1, trial 3"},
      {"twice.csv", AiagGRRLong() + "A,P1,1,0.3\n", {}, "tester A, sample P1, trial 1 is given twice"},
      {"text.csv", "tester,sample,trial,value\nA,1,1,abc\n", {}, "\"abc\" is not a number"},
      {"header.csv", "a,b\n1,2\n", {}, "header"},
      {"toolarge.csv",
       "tester,trial,1\nA,1,1\nB,1,2\nC,1,1\nD,1,2\nE,1,3\nF,1,3\nG,1,3\nH,1,3\nI,1,3\nJ,1,3\nK,1,3\n"
       "L,1,3\nM,1,3\nN,1,3\nO,1,3\nP,1,3\n",
       {},
       "1 to 15"},
      {"k.csv", AiagGRRLong(), {"--coefficient", "x"}, "--coefficient must be a number"},
      {"m.csv", AiagGRRLong(), {"--method", "median"}, "--method must be anova or range"},
      {"tol.csv",
       AiagGRRLong(),
       {"--method", "anova", "--tolerance", "0"},
       "--tolerance must be greater than 0"},
      {"one.csv",
       "tester,trial,P1,P2\nA,1,1.0,2.0\nB,1,1.1,2.1\n",
       {"--method", "anova"},
       "at least two trials"},
  };
  // Every bad input must fail with its message and write nothing to standard output.
  for (const auto &c : cases) {
    const CliRun r = RunCli(QStringList{"grr", "--csv", WriteText(dir, c.name, c.text)} + c.extra);
    EXPECT_EQ(r.exitCode, 1) << c.name.toStdString();
    EXPECT_TRUE(r.err.contains(c.message.toUtf8())) << c.name.toStdString() << ": " << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty());
  }
  // Linearity refusals: all references equal, fewer than three readings, an alpha outside 0 to 1,
  // and a long layout with reference 4 missing its second trial.
  const struct {
    QString text;
    QStringList extra;
    QString message;
  } lin[] = {
      {"reference,1,2\n5,5.1,5.2\n5,4.9,5.0\n", {}, "must not all be equal"},
      {"reference,1\n1,1.1\n2,2.1\n", {}, "at least three"},
      {AiagLinWide(), {"--alpha", "1.5"}, "between 0 and 1"},
      {"reference,trial,value\n2,1,2.1\n2,2,2.2\n4,1,4.1\n", {}, "missing reading: reference 4, trial 2"},
  };
  for (const auto &c : lin) {
    const CliRun r = RunCli(QStringList{"linearity", "--csv", WriteText(dir, "lin.csv", c.text)} + c.extra);
    EXPECT_EQ(r.exitCode, 1) << c.text.toStdString();
    EXPECT_TRUE(r.err.contains(c.message.toUtf8())) << r.err.constData();
  }
}

// The type-1 study from a one-column CSV (figures of tests/stats/type1study_test.cpp); fewer than
// 25 readings still compute, with a warning; bad input says where.
TEST(MSACli, Type1StudyAndItsBadInput) {
  QTemporaryDir dir;
  // Twenty-five readings; the first ten form the short study that must still compute.
  const double x[25] = {10.002, 10.004, 9.998,  10.001, 10.003, 10.000, 10.002, 10.005, 9.999,
                        10.001, 10.003, 10.002, 10.000, 10.004, 10.001, 9.997,  10.002, 10.003,
                        10.001, 10.000, 10.002, 10.004, 10.001, 9.999,  10.003};
  QString all = "value\n", few = "value\n";
  for (int i = 0; i < 25; ++i) {
    all += QString::number(x[i], 'f', 3) + "\n";
    if (i < 10) few += QString::number(x[i], 'f', 3) + "\n";
  }
  const QString csv = WriteText(dir, "t1.csv", all);
  const CliRun a = RunCli({"type1", "--reference", "10", "--tolerance", "0.1", "--csv", csv});
  ASSERT_EQ(a.exitCode, 0) << a.err.constData();
  const QJsonObject o = a.json();
  EXPECT_EQ(o["n"].toInt(), 25);
  EXPECT_NEAR(o["cg"].toDouble(), 1.6822, 5e-5);
  EXPECT_NEAR(o["cgk"].toDouble(), 1.4332, 5e-5);
  EXPECT_NEAR(o["t"].toDouble(), 3.7344, 5e-5);
  EXPECT_NEAR(o["p"].toDouble(), 0.00103, 5e-6);
  EXPECT_NEAR(o["upper"].toDouble(), 10.01, 1e-12);
  // The full study gives no warning and writes nothing to standard error.
  EXPECT_FALSE(o["few_readings"].toBool());
  EXPECT_TRUE(a.err.isEmpty());

  const CliRun f =
      RunCli({"type1", "--reference", "10", "--tolerance", "0.1", "--csv", WriteText(dir, "f.csv", few)});
  // Ten readings still give exit code 0; the shortfall only sets few_readings and prints a
  // warning.
  ASSERT_EQ(f.exitCode, 0);
  EXPECT_TRUE(f.json()["few_readings"].toBool());
  EXPECT_TRUE(f.err.contains("at least 25")) << f.err.constData();

  const struct {
    QStringList args;
    QString message;
  } bad[] = {
      {{"--reference", "10", "--csv", csv}, "--tolerance T are required"},
      {{"--reference", "10", "--tolerance", "-1", "--csv", csv}, "tolerance greater than 0"},
      {{"--reference", "10", "--tolerance", "0.1", "--percent", "0", "--csv", csv}, "between 0 and 100"},
      {{"--reference", "10", "--tolerance", "0.1", "--column", "4", "--csv", csv}, "no column \"4\""},
      {{"--reference", "10", "--tolerance", "0.1", "--csv", WriteText(dir, "b.csv", "value\n1\nx\n")},
       "row 3: \"x\""},
      {{"--reference", "10", "--tolerance", "0.1", "--csv", WriteText(dir, "o.csv", "value\n1\n")},
       "at least two"},
      // A plain decimal beyond the range of numbers is no number, never the missing value.
      {{"--reference", "10", "--tolerance", "1" + QString(400, '0'), "--csv", csv},
       "--tolerance must be a number"},
      {{"--reference", QString(401, '9'), "--tolerance", "0.1", "--csv", csv},
       "--reference must be a number"},
  };
  // Long decimals read as the numbers they are; one too large for a calculation says so.
  const CliRun wide =
      RunCli({"type1", "--reference", "10", "--tolerance", "99999999999999999", "--csv", csv});
  EXPECT_EQ(wide.exitCode, 1);
  EXPECT_TRUE(wide.err.contains("--tolerance must lie between -999999998 and 999999998"))
      << wide.err.constData();
  // Digits beyond double precision round to the same doubles as 10 and 0.1, so cg must be
  // identical, not only near.
  const CliRun exact = RunCli({"type1", "--reference", "10.0000000000000000001", "--tolerance",
                               "0.10000000000000000001", "--csv", csv});
  ASSERT_EQ(exact.exitCode, 0) << exact.err.constData();
  EXPECT_EQ(exact.json()["cg"].toDouble(), o["cg"].toDouble());
  // The run chart and the report from the same options.
  const QString png = dir.filePath("t1.png"), pdf = dir.filePath("t1.pdf");
  // Chart and report take the same type-1 options as the study.
  const CliRun chart = RunCli(
      {"chart", "--kind", "Type1", "--reference", "10", "--tolerance", "0.1", "--csv", csv, "--out", png});
  ASSERT_EQ(chart.exitCode, 0) << chart.err.constData();
  QImage picture(png);
  EXPECT_GT(picture.width(), 100);
  const CliRun report = RunCli(
      {"report", "--kind", "Type1", "--reference", "10", "--tolerance", "0.1", "--csv", csv, "--out", pdf});
  ASSERT_EQ(report.exitCode, 0) << report.err.constData();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(5), QByteArray("%PDF-"));
  // The chart is refused without a tolerance, as the study is.
  EXPECT_EQ(RunCli({"chart", "--kind", "Type1", "--reference", "10", "--csv", csv, "--out", png}).exitCode,
            1);

  // Each bad argument list fails with its message and prints nothing to standard output.
  for (const auto &c : bad) {
    const CliRun r = RunCli(QStringList{"type1"} + c.args);
    EXPECT_EQ(r.exitCode, 1) << c.message.toStdString();
    EXPECT_TRUE(r.err.contains(c.message.toUtf8())) << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty());
  }
}

// Attribute agreement from the long layout: two appraisers, four parts, two trials against a
// standard (the study of tests/stats/attributeagreement_test.cpp); ratings outside the declared
// categories name their row.
TEST(MSACli, AgreementFromLongCsv) {
  QTemporaryDir dir;
  // r[appraiser][part][trial] indexes names, 0 for pass and 1 for fail; standard holds the right
  // answer per part.
  const int r[2][4][2] = {{{0, 0}, {0, 1}, {1, 1}, {1, 1}}, {{0, 0}, {0, 0}, {1, 1}, {0, 0}}};
  const char *names[2] = {"pass", "fail"};
  const int standard[4] = {0, 0, 1, 1};
  QString text = "appraiser,part,trial,rating,standard\n";
  for (int a = 0; a < 2; ++a)
    for (int t = 0; t < 2; ++t)
      for (int p = 0; p < 4; ++p)
        text += QStringLiteral("%1,P%2,%3,%4,%5\n")
                    .arg(QChar('A' + a))
                    .arg(p + 1)
                    .arg(t + 1)
                    .arg(names[r[a][p][t]], names[standard[p]]);
  const QString csv = WriteText(dir, "agree.csv", text);
  const CliRun run = RunCli({"agreement", "--categories", "pass,fail", "--csv", csv});
  ASSERT_EQ(run.exitCode, 0) << run.err.constData();
  const QJsonObject o = run.json();
  const QJsonArray apps = o["appraisers"].toArray();
  ASSERT_EQ(apps.size(), 2);
  // Appraiser A agrees with themselves on P1 (pass, pass), P3 and P4 (fail, fail) but not on P2
  // (pass, fail), hence 3.
  EXPECT_EQ(apps[0].toObject()["within"].toObject()["matched"].toInt(), 3);
  // Appraiser B matches the standard on P1, P2 and P3 but rates P4 pass against a fail, hence 3.
  EXPECT_EQ(apps[1].toObject()["vs_standard"].toObject()["matched"].toInt(), 3);
  EXPECT_NEAR(apps[1].toObject()["cohen_kappa_vs_standard"].toDouble(), 0.5, 1e-12);
  // All four ratings agree only on P1 and P3, hence 2.
  EXPECT_EQ(o["between_appraisers"].toObject()["matched"].toInt(), 2);
  EXPECT_EQ(o["all_vs_standard"].toObject()["inspected"].toInt(), 4);
  // Fleiss' kappa against the standard, overall and per category (two categories: the same figure).
  const QJsonObject vs = apps[1].toObject()["vs_standard"].toObject();
  EXPECT_NEAR(vs["fleiss_kappa"].toDouble(), 0.466667, 5e-6);
  ASSERT_EQ(vs["fleiss_kappa_by_category"].toArray().size(), 2);
  EXPECT_NEAR(vs["fleiss_kappa_by_category"].toArray()[1].toDouble(), vs["fleiss_kappa"].toDouble(), 1e-12);
  // 3 of 4: exact 95 % interval 19.41 - 99.37 %.
  EXPECT_NEAR(apps[0].toObject()["within"].toObject()["ci_lower"].toDouble(), 19.41, 0.005);
  EXPECT_NEAR(apps[0].toObject()["within"].toObject()["ci_upper"].toDouble(), 99.37, 0.005);

  const QString png = dir.filePath("agree.png");
  const CliRun chart = RunCli({"chart", "--kind", "Agreement", "--csv", csv, "--out", png});
  ASSERT_EQ(chart.exitCode, 0) << chart.err.constData();
  EXPECT_GT(QImage(png).width(), 100);
  const QString pdf = dir.filePath("agree.pdf");
  ASSERT_EQ(RunCli({"report", "--kind", "Agreement", "--csv", csv, "--out", pdf}).exitCode, 0);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(5), QByteArray("%PDF-"));

  QString bad = text;
  // Appraiser A's second rating of P2 becomes a word outside --categories, and the message must
  // quote it.
  bad.replace("A,P2,2,fail", "A,P2,2,maybe");
  const CliRun b =
      RunCli({"agreement", "--categories", "pass,fail", "--csv", WriteText(dir, "bad.csv", bad)});
  EXPECT_EQ(b.exitCode, 1);
  EXPECT_TRUE(b.err.contains("\"maybe\" is not one of the categories")) << b.err.constData();
  EXPECT_TRUE(b.out.isEmpty());
  QString missing = text;
  // Removing this row leaves appraiser B without a second rating of P4; this run passes no
  // --categories.
  missing.remove("B,P4,2,pass,fail\n");
  EXPECT_TRUE(RunCli({"agreement", "--csv", WriteText(dir, "m.csv", missing)})
                  .err.contains("missing rating: appraiser B, part P4, trial 2"));
}

// The type-3 study from a part column and a column per repeat: the hand-computed example of
// tests/stats/type3study_test.cpp (MS 18 and 2, %GRR of the tolerance 600 sqrt(2) / 20, ndc 2);
// the same from a GRR table of one appraiser; the chart and the report; bad input says why.
TEST(MSACli, Type3StudyFromPartsAndRepeats) {
  QTemporaryDir dir;
  // Three parts rated twice: each pair differs by 2, so the repeatability MS is 2, and the part
  // means 2, 5 and 8 give a part MS of 2 × 9 = 18.
  const QString csv = WriteText(dir, "t3.csv", "Part,r1,r2\nA,1,3\nB,4,6\nC,7,9\n");
  const CliRun a = RunCli({"type3", "--tolerance", "20", "--explain", "--csv", csv});
  ASSERT_EQ(a.exitCode, 0) << a.err.constData();
  const QJsonObject o = a.json();
  EXPECT_EQ(o["study"].toString(), "type3");
  // The type-3 study uses 6 as its default coefficient, not the 5.15 of GRR.
  EXPECT_EQ(o["coefficient"].toDouble(), 6);
  EXPECT_EQ(o["samples"].toInt(), 3);
  EXPECT_EQ(o["trials"].toInt(), 2);
  EXPECT_NEAR(o["anova"].toArray()[0].toObject()["MS"].toDouble(), 18, 1e-12);
  // 6 × √2 over the tolerance 20, times 100, about 42.43 %.
  EXPECT_NEAR(o["pct_tolerance"].toObject()["grr"].toDouble(), 600 * std::sqrt(2.0) / 20, 1e-9);
  // √0.2 is √(2 / (2 + 8)), with the part component (18 − 2) / 2 = 8, about 44.72 %.
  EXPECT_NEAR(o["pct_study_var"].toObject()["grr"].toDouble(), 100 * std::sqrt(0.2), 1e-9);
  EXPECT_EQ(o["ndc"].toInt(), 2);
  EXPECT_FALSE(o["explain"].toObject().isEmpty());

  // The same readings as a GRR table with the single appraiser A must give the same percentages of
  // tolerance.
  const QString oneAppraiser = WriteText(dir, "a.csv", "appraiser,trial,P1,P2,P3\nA,1,1,4,7\nA,2,3,6,9\n");
  const CliRun b = RunCli({"type3", "--tolerance", "20", "--csv", oneAppraiser});
  ASSERT_EQ(b.exitCode, 0) << b.err.constData();
  EXPECT_EQ(b.json()["pct_tolerance"], o["pct_tolerance"]);

  const QString png = dir.filePath("t3.png"), pdf = dir.filePath("t3.pdf");
  const CliRun chart = RunCli({"chart", "--kind", "Type3", "--csv", csv, "--out", png});
  ASSERT_EQ(chart.exitCode, 0) << chart.err.constData();
  EXPECT_GT(QImage(png).width(), 100);
  // The report accepts the kind in lower case.
  const CliRun report = RunCli({"report", "--kind", "type3", "--csv", csv, "--out", pdf});
  ASSERT_EQ(report.exitCode, 0) << report.err.constData();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(5), QByteArray("%PDF-"));

  // A header of part and sixteen repeat columns r1 to r16, one over the limit of 15.
  QString manyRepeats = "part";
  for (int k = 0; k < 16; ++k) manyRepeats += QStringLiteral(",r%1").arg(k + 1);
  const struct {
    QString text;
    QStringList extra;
    QString message;
  } bad[] = {
      {"", {}, "header"},
      {"part,r1,r2\n", {}, "no readings"},
      {"x,r1,r2\nA,1,2\n", {}, "header"},
      {"part,r1,r2\nA,1,2\nA,3,4\n", {}, "part \"A\" is given twice"},
      {"part,r1,r2\nA,1,2\nB,3,\n", {}, "part \"B\" has no reading under \"r2\""},
      {"part,r1,r2\nA,1,x\n", {}, "\"x\" is not a number"},
      {manyRepeats + "\nA\n", {}, "at most 15 repeats"},
      {"part,r1\nA,1\nB,2\n", {}, "at least two trials"},
      {"part,r1,r2\nA,1,2\n", {}, "at least two parts"},
      {AiagGRRWide(), {}, "no appraisers"},
      {"part,r1,r2\nA,1,2\nB,3,4\n", {"--tolerance", "-1"}, "--tolerance must be greater than 0"},
      {"part,r1,r2\nA,1,2\nB,3,4\n", {"--coefficient", "0"}, "--coefficient must be greater than 0"},
  };
  // Each bad input fails with its message and writes nothing to standard output.
  for (const auto &c : bad) {
    const CliRun r = RunCli(QStringList{"type3", "--csv", WriteText(dir, "bad.csv", c.text)} + c.extra);
    EXPECT_EQ(r.exitCode, 1) << c.message.toStdString();
    EXPECT_TRUE(r.err.contains(c.message.toUtf8())) << c.message.toStdString() << ": " << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty());
  }
}
