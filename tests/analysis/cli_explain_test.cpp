// varomet-cli stats with a non-normal capability model and with the explanation of every figure.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../common/clirun.h"

namespace {
// The reference phase-I piston-ring data, found through the test-data folder macro.
const QString PhaseOne = QStringLiteral(VAROMET_TEST_DATA "/pistonrings-phase1.csv");

// Writes a one-column CSV headed "x", each value to 12 significant digits; gives an empty path if
// the file cannot be created.
QString WriteColumn(const QTemporaryDir &dir, const QString &name, const QList<double> &values) {
  const QString path = dir.filePath(name + ".csv");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write("x\n");
  for (double v : values) f.write(QByteArray::number(v, 'g', 12) + "\n");
  return path;
}

// The number after the last " = " of an explanation (before a bracketed note).
double ResultOf(const QString &text) {
  QString body = text;
  // Strips one trailing bracketed note, such as " (note)", so the final number is what follows the
  // last " = ".
  body.remove(QRegularExpression(QStringLiteral(" \\([^()]*\\)$")));
  const QString tail = body.section(QStringLiteral(" = "), -1);
  bool ok = false;
  const double v = tail.toDouble(&ok);
  // For "σ within = R̅ / d₂ = 0.02276 / 2.326 = 0.009785039" the result is 0.009785039; text that
  // is not a number gives NaN, which fails any EXPECT_NEAR.
  return ok ? v : qQNaN();
}
}  // namespace

// The published phase-I piston-ring limits, each with its formula, constants and inputs; every
// explanation ends in the figure the JSON reports.
TEST(CliExplain, PistonRingLimitsShowTheirWorking) {
  const CliRun r = RunCli({"stats", "--kind", "XR", "--n", "5", "--sigma", "1", "--lsl", "73.95", "--usl",
                           "74.05", "--csv", PhaseOne, "--column", "diameter", "--summary", "--explain"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject j = r.json();
  const QJsonObject e = j["explain"].toObject();
  // The strings compare exactly, symbols included: a double combining overline on X, a subscript 2
  // on A, and the middle dot and multiplication sign.
  EXPECT_EQ(e["XR.ucl1"].toString(),
            QString::fromUtf8(
                "UCL = X\u0305\u0305 + A\u2082\u00b7R\u0305 = 74.00118 + 0.577 \u00d7 0.02276 = 74.01431"));
  EXPECT_EQ(e["XR.ucl2"].toString(),
            QString::fromUtf8("UCL = D\u2084\u00b7R\u0305 = 2.114 \u00d7 0.02276 = 0.04811464"));
  EXPECT_EQ(e["sigma_within"].toString(),
            QString::fromUtf8("\u03c3 within = R\u0305 / d\u2082 = 0.02276 / 2.326 = 0.009785039"));
  EXPECT_TRUE(e["cp"].toString().startsWith(
      QString::fromUtf8("Cp = (USL \u2212 LSL) / 6\u03c3w = (74.05 \u2212 73.95)")));
  // Pairs each explanation key with the figure the JSON reports for it, so every explanation must
  // end in that same number.
  const struct {
    const char *key;
    double figure;
  } figures[] = {{"xbarbar", j["xbarbar"].toDouble()},
                 {"rbar", j["rbar"].toDouble()},
                 {"sbar", j["sbar"].toDouble()},
                 {"sigma_overall", j["sigma_overall"].toDouble()},
                 {"XR.lcl1", j["limits"].toObject()["XR"].toObject()["lcl1"].toDouble()},
                 {"XS.ucl1", j["limits"].toObject()["XS"].toObject()["ucl1"].toDouble()},
                 {"cp", j["cp"].toDouble()},
                 {"cpk", j["cpk"].toDouble()},
                 {"pp", j["pp"].toDouble()},
                 {"ppk", j["ppk"].toDouble()},
                 {"ca", j["ca"].toDouble()},
                 {"ad", j["ad"].toDouble()}};
  for (const auto &f : figures) {
    ASSERT_TRUE(e.contains(f.key)) << f.key;
    // The tolerance is one part in a million of the figure, plus 1e-12 so that a figure of zero
    // still has a margin.
    EXPECT_NEAR(ResultOf(e[f.key].toString()), f.figure, std::abs(f.figure) * 1e-6 + 1e-12) << f.key;
  }
  // Without --explain nothing is added.
  const CliRun plain =
      RunCli({"stats", "--kind", "XR", "--n", "5", "--csv", PhaseOne, "--column", "diameter", "--summary"});
  // The same stats call without --explain must not add an explain object.
  EXPECT_FALSE(plain.json().contains("explain"));
}

// The published Box-Cox example through the command line: lambda, the transformed limits and the
// fit of every model.
TEST(CliCapabilityModel, BoxCoxLambdaAndFits) {
  QTemporaryDir dir;
  // Ten positive, right-skewed values for the Box-Cox fit.
  const QString csv = WriteColumn(dir, "bc", {1.5, 2.3, 3.1, 4.8, 5.5, 6.7, 8.2, 9.0, 10.1, 12.4});
  const CliRun r = RunCli({"stats", "--kind", "CpkChart", "--n", "1", "--lsl", "1", "--usl", "16", "--csv",
                           csv, "--column", "x", "--summary", "--capability-method", "boxcox", "--explain"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject j = r.json();
  const QJsonObject m = j["capability_model"].toObject();
  EXPECT_EQ(m["method"].toString(), "boxcox");
  EXPECT_NEAR(m["lambda"].toDouble(), 0.5495, 5e-5);
  const double l = m["lambda"].toDouble();
  // The transformed USL must be the Box-Cox image (16^λ − 1) / λ with the reported lambda.
  EXPECT_NEAR(m["transformed"].toObject()["usl"].toDouble(), (std::pow(16.0, l) - 1) / l, 1e-9);
  EXPECT_EQ(m["fits"].toArray().size(), 5);
  // The indices reported are the model's, and the explanation says so.
  const QJsonObject t = m["transformed"].toObject();
  // Pp is recomputed from the transformed limits and sigma, so the reported index is the model's
  // and not the raw data's.
  EXPECT_NEAR(j["pp"].toDouble(), (t["usl"].toDouble() - t["lsl"].toDouble()) / (6 * t["sigma"].toDouble()),
              1e-9);
  EXPECT_TRUE(j["explain"].toObject()["pp"].toString().contains("T(USL)"));
  // Rounded lambda.
  const CliRun rounded = RunCli({"stats", "--kind", "CpkChart", "--n", "1", "--csv", csv, "--column", "x",
                                 "--summary", "--capability-method", "boxcox", "--round-lambda"});
  ASSERT_EQ(rounded.exitCode, 0);
  // With --round-lambda the fitted lambda of about 0.5495 is reported as 0.5.
  EXPECT_EQ(rounded.json()["capability_model"].toObject()["lambda"].toDouble(), 0.5);
}

// Values at or below zero for a model that needs positive data, and an unknown model: a clear
// message and a failing exit, never numbers from another model.
TEST(CliCapabilityModel, BadInputIsRefused) {
  QTemporaryDir dir;
  const QString negative = WriteColumn(dir, "neg", {-1, -2, -3, -4, -5, -6});
  const QString withZero = WriteColumn(dir, "zero", {1, 2, 0, 4, 5, 6});
  // Negative values, and values with one zero, are each run against a model that needs data above
  // zero; gamma is not an accepted method at all.
  const struct {
    QString csv;
    const char *method;
    const char *message;
  } cases[] = {
      {negative, "boxcox", "above zero"},
      {negative, "lognormal", "above zero"},
      {withZero, "boxcox", "above zero"},
      {withZero, "weibull", "above zero"},
      {negative, "gamma", "--capability-method must be"},
  };
  for (const auto &c : cases) {
    const CliRun r = RunCli({"stats", "--kind", "CpkChart", "--n", "1", "--csv", c.csv, "--column", "x",
                             "--capability-method", c.method});
    EXPECT_EQ(r.exitCode, 1) << c.method;
    // A refused run prints nothing on standard output, so no figures from another model can reach
    // a reader.
    EXPECT_TRUE(r.out.isEmpty()) << c.method;
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.message)) << c.method << " " << r.err.toStdString();
  }
  // Johnson curves take values of any sign.
  QList<double> skewedNegative;
  // Sixty values from −1 down to −35.81 (i = 59), more spread out the further they fall, all below
  // zero.
  for (int i = 0; i < 60; ++i) skewedNegative << -(1 + i * i / 100.0);
  const CliRun j =
      RunCli({"stats", "--kind", "CpkChart", "--n", "1", "--csv", WriteColumn(dir, "skewneg", skewedNegative),
              "--column", "x", "--capability-method", "johnson", "--summary"});
  ASSERT_EQ(j.exitCode, 0) << j.err.toStdString();
  EXPECT_EQ(j.json()["capability_model"].toObject()["method"].toString(), "johnson");
}

// The self-test fails loudly: a figure off its published value, a figure the JSON lacks, or no
// reference sets at all.
TEST(CliSelftest, ReportsDisagreementsAndMissingSets) {
  QTemporaryDir dir;
  // The self-test reads its data from the folder given by --data, so the reference CSV is copied
  // beside the manifest and found through the {dir} placeholder.
  QFile::copy(QStringLiteral(VAROMET_BIN_DIR "/selftest/pcmanufact.csv"), dir.filePath("pcmanufact.csv"));
  QFile manifest(dir.filePath("cases.json"));
  ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
  // Three figures: a centre line expected to match, a UCL given a deliberately different published
  // value, and a path that is not in the output.
  manifest.write(R"({"cases": [{"name": "u chart", "source": "test",
    "args": ["stats", "--kind", "U", "--column", "x", "--qty-column", "size", "--csv", "{dir}/pcmanufact.csv"],
    "figures": [{"name": "centre", "path": "cl", "published": 1.93, "tolerance": 5e-7},
                {"name": "wrong UCL", "path": "ucl.0", "published": 3.8, "tolerance": 5e-7},
                {"name": "absent", "path": "no.such", "published": 1, "tolerance": 1}]}]})");
  manifest.close();
  const CliRun r = RunCli({"selftest", "--data", dir.path()});
  // Any disagreeing or missing figure makes the self-test exit with 1.
  EXPECT_EQ(r.exitCode, 1);
  const QString out = QString::fromUtf8(r.out);
  EXPECT_TRUE(out.contains(QRegularExpression("ok +centre"))) << r.out.constData();
  EXPECT_TRUE(out.contains(QRegularExpression("FAILED +wrong UCL")));
  EXPECT_TRUE(out.contains(QRegularExpression("FAILED +absent +missing")));
  // The wrong figure and the missing one both count as disagreements, in the one set.
  EXPECT_TRUE(out.contains("2 figures in 1 sets disagree"));
  QTemporaryDir empty;
  const CliRun none = RunCli({"selftest", "--data", empty.path()});
  // A folder with no reference sets ends with exit code 2, set apart from the disagreement code 1.
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_TRUE(none.err.contains("cannot read the reference sets"));
}
