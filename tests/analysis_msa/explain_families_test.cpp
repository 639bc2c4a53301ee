// --explain of every family: each explanation's working, evaluated here independently of the
// program, gives the figure it ends in, and that figure is the one the JSON reports.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>

#include "../common/clirun.h"
#include "../common/explaineval.h"
#include "msafixture.h"

namespace {
// Root of the test data files, taken from the compile-time macro VAROMET_TEST_DATA; every case
// below that reads a shipped CSV builds its path from this.
const QString Data = QStringLiteral(VAROMET_TEST_DATA);

// The JSON figure a key names: "EV", "cpk", "ucl.0" (element 0 of "ucl"), "var_comp.grr",
// "groups.2.cum_percent", "appraisers.1.vs_standard.fleiss_kappa"; null when there is none.
QJsonValue Figure(const QJsonObject &json, const QString &key) {
  // The whole key is tried first, so a top-level name holding dots or other signs, such as "R&R",
  // is found as it stands before any walking by dots.
  QJsonValue v = json.value(key);
  if (!v.isUndefined()) return v;
  // Walking starts from the whole object; each dot-separated part then selects an array element or
  // an object member.
  v = json;
  for (const QString &part : key.split('.')) {
    bool index = false;
    const int i = part.toInt(&index);
    // A numeric part indexes only into an array; on an object the same part is read as a member
    // name, so "ucl.0" gives json["ucl"][0] while "stages.0" works the same way only because
    // "stages" is an array.
    if (v.isArray() && index)
      v = v.toArray().at(i);
    else if (v.isObject())
      v = v.toObject().value(part);
    else
      return QJsonValue();
  }
  // The value may be undefined or not a number when the key names nothing in the JSON; the caller
  // compares only doubles, so such keys are skipped.
  return v;
}

// Counts kept per command: evaluated is the number of explanations whose working Split could read,
// matched is how many of those also named a numeric JSON figure.
struct Checked {
  int evaluated = 0, matched = 0;
};

// The explanations with arrays of per-point ones spread out: "ewma.points" [3] {"z"} as "ewma.z.3".
QJsonObject Flattened(const QJsonObject &e) {
  // Non-array entries are copied as they are; each array of per-point objects is replaced by one
  // flat entry per field and point.
  QJsonObject flat;
  for (auto it = e.begin(); it != e.end(); ++it) {
    if (!it.value().isArray()) {
      flat.insert(it.key(), it.value());
      continue;
    }
    // The family is the key up to its first dot, so "ewma.points" gives "ewma"; element 3 with
    // field "z" then becomes "ewma.z.3", which Figure resolves as json["ewma"]["z"][3].
    const QString family = it.key().section('.', 0, 0);
    const QJsonArray points = it.value().toArray();
    for (int i = 0; i < points.size(); ++i) {
      const QJsonObject p = points[i].toObject();
      for (auto f = p.begin(); f != p.end(); ++f)
        flat.insert(QStringLiteral("%1.%2.%3").arg(family, f.key()).arg(i), f.value());
    }
  }
  return flat;
}

// Each flattened explanation is split into its worked numbers and the result it states, the
// numbers are evaluated here, and the result must match both that evaluation and the JSON figure
// the key names.
Checked CheckExplanations(const QJsonObject &json, const std::string &name) {
  Checked c;
  // A missing "explain" member gives an empty object, which fails the check below rather than
  // passing with nothing evaluated.
  const QJsonObject e = Flattened(json["explain"].toObject());
  EXPECT_FALSE(e.isEmpty()) << name;
  for (auto it = e.begin(); it != e.end(); ++it) {
    const QString text = it.value().toString();
    const std::optional<ExplainEval::Parts> p = ExplainEval::Split(text);
    // Texts with no readable working, such as a bare "σ within = 0.01", are left out of both
    // counts.
    if (!p) continue;
    ++c.evaluated;
    const std::optional<double> worked = ExplainEval::Evaluate(p->numbers);
    // Inputs are shown to 7 significant digits.
    const double tol = 2e-6 * (std::fabs(p->result) + p->scale) + 1e-12;
    EXPECT_NEAR(*worked, p->result, tol)
        << name << " " << it.key().toStdString() << ": " << text.toStdString();
    // The flattened key is used as a JSON path, so per-point explanations are matched against the
    // matching array element.
    const QJsonValue figure = Figure(json, it.key());
    if (figure.isDouble()) {
      ++c.matched;
      // Against the reported figure the tolerance is relative only, 5e-7 of the figure, so the
      // stated result must agree to about six or seven significant digits.
      EXPECT_NEAR(figure.toDouble(), p->result, 5e-7 * std::fabs(figure.toDouble()) + 1e-12)
          << name << " " << it.key().toStdString();
    }
  }
  return c;
}
}  // namespace

// Each case pairs a working, written with the signs the explanations use (×, √, −, ², |…|, max,
// round, exponent notation), with the value C++ computes for it.
TEST(ExplainEval, ReadsTheWorkingBack) {
  const struct {
    const char *text;
    double value;
  } cases[] = {{"3 \u00d7 \u221a(0.25 \u00d7 0.75 / 50)", 3 * std::sqrt(0.25 * 0.75 / 50)},
               {"max(0, 1 \u2212 3 \u00d7 \u221a1)", 0},
               {"\u221amax(0, (2 \u00d7 3)\u00b2 \u2212 4\u00b2 / (2 \u00d7 4))", std::sqrt(36 - 2.0)},
               {"100 \u00d7 |(\u22120.5)| / 2", 25},
               {"round(1.41 \u00d7 3 / 1)", 4},
               {"1.5e-05 + 2", 2.000015}};
  // Every case must be read and must evaluate to within 1e-12 of the C++ value.
  for (const auto &c : cases) {
    const auto v = ExplainEval::Evaluate(QString::fromUtf8(c.text));
    ASSERT_TRUE(v) << c.text;
    EXPECT_NEAR(*v, c.value, 1e-12) << c.text;
  }
  // A working that calls Φ cannot be evaluated, so Evaluate returns nothing and such an
  // explanation is never counted.
  EXPECT_FALSE(ExplainEval::Evaluate(QStringLiteral("\u03a6(1.2)")));
  // A statement with no arithmetic working is not split at all.
  EXPECT_FALSE(ExplainEval::Split(QStringLiteral("\u03c3 within = 0.01")));
  // A note may hold brackets of its own.
  const auto noted =
      ExplainEval::Split(QString::fromUtf8("UCL = a + b = 1 + 2 = 3 (n = 5; \u03c3(5) = 2 / 1 = 2)"));
  // From "UCL = a + b = 1 + 2 = 3 (…)" the numeric step "1 + 2" is taken as the working and 3 as
  // the result, while the symbolic step and the bracketed note, even with its own "=" signs, are
  // left out.
  ASSERT_TRUE(noted);
  EXPECT_EQ(noted->numbers, QStringLiteral("1 + 2"));
  EXPECT_EQ(noted->result, 3);
}

// Every family, a table of cases: the command, the least number of explanations it must work
// out, and the keys that must be among them.
TEST(ExplainFamilies, EveryWorkingGivesItsFigure) {
  // The directory and the CSV files written into it are removed when it goes out of scope at the
  // end of the test.
  QTemporaryDir dir;
  const QString rings = Data + "/pistonrings-phase1.csv", juice = Data + "/qcc-orangejuice.csv",
                circuit = Data + "/qcc-circuit.csv";
  const QString grr = WriteText(dir, "grr.csv", AiagGRRLong()),
                lin = WriteText(dir, "lin.csv", AiagLinWide());
  // Twelve readings around the reference 10, written with three decimals, for the type-1 case.
  const double t1[12] = {10.002, 10.004, 9.998, 10.001, 10.003, 10.000,
                         10.002, 10.005, 9.999, 10.001, 10.003, 10.002};
  QString type1 = "value\n";
  for (double v : t1) type1 += QString::number(v, 'f', 3) + "\n";
  const QString t1csv = WriteText(dir, "t1.csv", type1);
  // ratings[appraiser][part][trial], 0 or 1, against the standard of each part; the same study as
  // in msa_cli_test.cpp, written here with numeric ratings.
  const int ratings[2][4][2] = {{{0, 0}, {0, 1}, {1, 1}, {1, 1}}, {{0, 0}, {0, 0}, {1, 1}, {0, 0}}};
  const int standard[4] = {0, 0, 1, 1};
  QString agree = "appraiser,part,trial,rating,standard\n";
  // Rows are written appraiser by appraiser, then trial, then part, so every appraiser, part and
  // trial appears exactly once.
  for (int a = 0; a < 2; ++a)
    for (int t = 0; t < 2; ++t)
      for (int p = 0; p < 4; ++p)
        agree += QStringLiteral("%1,P%2,%3,%4,%5\n")
                     .arg(QChar('A' + a))
                     .arg(p + 1)
                     .arg(t + 1)
                     .arg(ratings[a][p][t])
                     .arg(standard[p]);
  const QString agreeCsv = WriteText(dir, "agree.csv", agree);
  const QString xy = WriteText(dir, "xy.csv", "x,y\n1,2.1\n2,3.9\n3,6.2\n4,7.8\n5,10.1\n6,12.2\n");
  // Shared tail of the control-chart cases: the phase-1 piston ring diameters read as a summary.
  const QStringList ringsArgs{"--csv", rings, "--column", "diameter", "--summary"};

  // Each case gives the command line without --explain, the least number of explanations that must
  // be evaluated, and keys that must be among the flattened explanations.
  const struct {
    QStringList args;
    int least;
    QStringList keys;
  } cases[] = {
      {QStringList{"stats", "--kind", "XR", "--n", "5", "--lsl", "73.95", "--usl", "74.05"} + ringsArgs,
       25,
       {"XR.ucl1", "cp", "cpk", "cp_bounds.lower", "cpk_bounds.upper", "pp_bounds.upper"}},
      {QStringList{"stats", "--kind", "XR", "--n", "5", "--subgroup-column", "sample"} + ringsArgs,
       10,
       {"XR.ucl1", "XR.lcl2", "XR.n5.ucl1", "XR.n5.ucl2"}},
      {QStringList{"stats", "--kind", "XS", "--n", "5", "--subgroup-column", "sample", "--sigma-estimator",
                   "sbar"} +
           ringsArgs,
       10,
       {"XS.ucl1", "XS.n5.lcl1"}},
      // Each stage's own limits, as drawn.
      {{"stats", "--kind", "XR", "--n", "5", "--csv", Data + "/qcc-pistonrings.csv", "--column", "diameter",
        "--stage-column", "trial", "--summary"},
       20,
       {"stages.0.limits.ucl1", "stages.1.limits.lcl1", "stages.1.limits.ucl2"}},
      {QStringList{"stats", "--kind", "EWMA", "--n", "5", "--lambda", "0.2", "--L", "3"} + ringsArgs,
       60,
       {"ewma.ucl_steady", "ewma.z.0", "ewma.ucl.0", "ewma.lcl.24"}},
      {QStringList{"stats", "--kind", "EWMA", "--n", "5", "--fir"} + ringsArgs, 60, {"ewma.ucl.3"}},
      {QStringList{"stats", "--kind", "CUSUM", "--n", "5", "--k", "0.5", "--h", "5"} + ringsArgs,
       40,
       {"cusum.K", "cusum.H", "cusum.c_plus.0", "cusum.c_minus.24"}},
      {{"stats", "--kind", "P", "--csv", juice, "--column", "D", "--qty-column", "size", "--lock-subgroups",
        "1-30"},
       3,
       {"cl", "ucl.0", "lcl.0"}},
      {{"stats", "--kind", "NP", "--csv", juice, "--column", "D", "--sample-size", "50"},
       3,
       {"cl", "ucl", "lcl"}},
      {{"stats", "--kind", "U", "--csv", circuit, "--column", "x", "--qty-column", "size"}, 3, {"ucl.0"}},
      {{"stats", "--kind", "Pareto", "--csv", Data + "/qcc-pareto-defects.csv", "--column", "category",
        "--freq-column", "count"},
       6,
       {"groups.0.percent", "groups.1.cum_percent"}},
      {{"stats", "--kind", "Correlation", "--csv", xy, "--column", "x", "--y-column", "y"},
       6,
       {"r", "slope", "intercept", "rsq"}},
      {{"grr", "--csv", grr}, 20, {"EV", "AV", "R&R", "PV", "TV", "R&Rp", "PVp2", "NDC", "K1"}},
      {{"grr", "--method", "anova", "--tolerance", "8", "--csv", grr},
       30,
       {"var_comp.operator", "var_comp.part", "std_dev.grr", "pct_study_var.grr", "pct_tolerance.grr", "ndc",
        "anova.operator.F", "anova_pooled.repeatability.MS"}},
      {{"linearity", "--process-variation", "14.1941", "--csv", lin},
       8,
       {"slope", "intercept", "s", "se_slope", "rsq", "pct_linearity", "pct_bias"}},
      {{"type1", "--reference", "10", "--tolerance", "0.1", "--csv", t1csv}, 8, {"cg", "cgk", "t", "bias"}},
      {{"agreement", "--csv", agreeCsv},
       6,
       {"between_appraisers.fleiss_kappa", "appraisers.0.within.percent",
        "appraisers.1.vs_standard.fleiss_kappa"}},
  };
  for (const auto &c : cases) {
    // The first three arguments, such as "stats --kind XR", label every failure message of the
    // case.
    const std::string name = c.args.mid(0, 3).join(' ').toStdString();
    // The flag is added here, so each command line above must also run without it.
    const CliRun r = RunCli(c.args + QStringList{"--explain"});
    ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err.constData();
    const QJsonObject json = r.json();
    const Checked checked = CheckExplanations(json, name);
    // A lower bound rather than an exact count, so explanations added later do not break the case.
    EXPECT_GE(checked.evaluated, c.least) << name;
    const QJsonObject e = Flattened(json["explain"].toObject());
    for (const QString &key : c.keys) {
      EXPECT_TRUE(e.contains(key)) << name << " " << key.toStdString();
      // A listed key must hold a working that Split can read, not only be present.
      EXPECT_TRUE(ExplainEval::Split(e[key].toString())) << name << " " << e[key].toString().toStdString();
    }
  }
}

// Without specification limits there is no PPM or Ca to work out, and no missing-value marker may
// stand in for a limit in a working.
TEST(ExplainFamilies, NoWorkingForALimitNotGiven) {
  // Each case runs an X̄-R study with no limit, only the upper, or only the lower limit, and lists
  // explanations that must and must not appear.
  const QStringList ringsArgs{"--csv", Data + "/pistonrings-phase1.csv", "--column", "diameter", "--summary"};
  const struct {
    QStringList limits;
    QStringList present, absent;
  } cases[] = {
      {{}, {}, {"ca", "ppm_overall.below", "ppm_overall.above", "ppm_within.below", "ppm_observed.above"}},
      {{"--usl", "74.05"},
       {"ppm_overall.above", "ppm_within.above"},
       {"ca", "ppm_overall.below", "ppm_within.below"}},
      {{"--lsl", "73.95"}, {"ppm_overall.below", "ppm_observed.below"}, {"ca", "ppm_overall.above"}},
  };
  for (const auto &c : cases) {
    const CliRun r =
        RunCli(QStringList{"stats", "--kind", "XR", "--n", "5", "--explain"} + c.limits + ringsArgs);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject e = Flattened(r.json()["explain"].toObject());
    for (const QString &k : c.present)
      EXPECT_TRUE(e.contains(k)) << c.limits.join(' ').toStdString() << " " << k.toStdString();
    for (const QString &k : c.absent)
      EXPECT_FALSE(e.contains(k)) << c.limits.join(' ').toStdString() << " " << k.toStdString();
    // No explanation text may contain the digit run 999999999 in any case.
    for (auto it = e.begin(); it != e.end(); ++it)
      EXPECT_FALSE(it.value().toString().contains("999999999")) << it.key().toStdString();
  }
}

// The published figures, read from the explanation's own end: the AIAG GRR example's EV and ndc
// (msafixture.h) and the linearity example's slope.
TEST(ExplainFamilies, PublishedStudyFiguresEndTheirExplanations) {
  // The coefficient is 1 here, as in msa_cli_test.cpp, so EV is compared with the published 0.2019
  // and not with 5.15 times it.
  QTemporaryDir dir;
  const QJsonObject g =
      RunCli({"grr", "--coefficient", "1", "--csv", WriteText(dir, "g.csv", AiagGRRLong()), "--explain"})
          .json()["explain"]
          .toObject();
  // The published figure is read from the result that ends the EV explanation, not from the JSON.
  EXPECT_NEAR(ExplainEval::Split(g["EV"].toString())->result, 0.2019, 5e-4);
  // NDC is a whole number, so its explanation must end in exactly " = 5".
  EXPECT_TRUE(g["NDC"].toString().endsWith(" = 5")) << g["NDC"].toString().toStdString();
  const QJsonObject l = RunCli({"linearity", "--process-variation", "14.1941", "--csv",
                                WriteText(dir, "l.csv", AiagLinWide()), "--explain"})
                            .json()["explain"]
                            .toObject();
  // The published linearity slope, to the six decimals printed.
  EXPECT_NEAR(ExplainEval::Split(l["slope"].toString())->result, -0.131667, 5e-6);
  // Without the flag nothing is added.
  EXPECT_FALSE(RunCli({"grr", "--csv", WriteText(dir, "g2.csv", AiagGRRLong())}).json().contains("explain"));
}
