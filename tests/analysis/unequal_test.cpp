// Subgroups of differing sizes: from a subgroup-ID column or with blanks kept in, each subgroup
// charted against limits from its own n.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <set>

#include "../common/clirun.h"
#include "analysis/analysisrequest.h"
#include "analysis/tchartv.h"
#include "analysisfixture.h"
#include "charts/chartseries.h"
#include "charts/tchartpage.h"
#include "compute/analysisrequest.h"
#include "compute/variablesexplain.h"
#include "compute/variablesresult.h"
#include "stats/rulecheck.h"

namespace {
// Montgomery, Introduction to Statistical Quality Control, the Xbar and s charts with variable
// sample size: the first 25 piston-ring samples with some readings missing (samples of 3 to 5).
// The same data: readings 9, 10, 30, 35, 45, 64, 65, 74, 75, 85, 99 and 100 (1-based) of the 125
// phase-I readings removed. Printed: x-double-bar = 74.001, pooled s = 0.0103, limits from it
// with A3, B3, B4 at n = 3, 4, 5.
const std::set<int> Removed{9, 10, 30, 35, 45, 64, 65, 74, 75, 85, 99, 100};
const std::vector<int> Sizes{5, 3, 5, 5, 5, 4, 4, 5, 4, 5, 5, 5, 3, 5, 3, 5, 4, 5, 5, 3, 5, 5, 5, 5, 5};

// The remaining readings with their sample numbers as IDs.
AnalysisRequest ByIdColumn(AnalysisKind kind, int sigmaMethod = 3) {
  AnalysisRequest q;
  q.kind = int(kind);
  q.subgroupSize = 5;
  q.sigmaMethod = sigmaMethod;
  const std::vector<double> all = PistonRingsPhase1();
  for (int i = 0; i < 125; ++i) {
    if (Removed.count(i + 1)) continue;
    q.values.push_back(all[std::size_t(i)]);
    q.subgroupIds << QString::number(i / 5 + 1);
  }
  return q;
}

// All 125 rows with the removed readings blank, subgroups of 5 kept in with what they hold.
AnalysisRequest ByBlanks(AnalysisKind kind, int sigmaMethod = 3) {
  AnalysisRequest q;
  q.kind = int(kind);
  q.subgroupSize = 5;
  q.sigmaMethod = sigmaMethod;
  q.keepIncomplete = true;
  q.values = PistonRingsPhase1();
  q.values.resize(125);
  for (int r : Removed) q.values[std::size_t(r - 1)] = MissingValue;
  return q;
}

int FirstOfSize(const VariablesResult &r, int n) {
  for (int i = 0; i < r.subgroupCount(); ++i)
    if (r.sizeOf(i) == n) return i;
  return -1;
}

// Computed independently (python, the published table constants) from the readings above.
constexpr double XBarBar = 74.0007522124, PooledS = 0.0101107128904;
struct PerSize {
  int n;
  double ucl1, lcl1, sUcl, sCl, rUcl, rCl;
};

// The limits of a subgroup of n charted with one sigma for every subgroup, from the published
// table's A, B6, c4, D2 and d2 (B5 and D1 are 0 up to n = 5).
PerSize OneSigmaLimits(int n, double sigma) {
  const struct {
    int n;
    double a, b6, c4, bigD2, d2;
  } table[] = {{3, 1.732, 2.276, 0.8862, 4.358, 1.693},
               {4, 1.5, 2.088, 0.9213, 4.698, 2.059},
               {5, 1.342, 1.964, 0.94, 4.918, 2.326}};
  for (const auto &t : table)
    if (t.n == n)
      return {n,
              XBarBar + t.a * sigma,
              XBarBar - t.a * sigma,
              t.b6 * sigma,
              t.c4 * sigma,
              t.bigD2 * sigma,
              t.d2 * sigma};
  ADD_FAILURE() << "no constants for n = " << n;
  return {};
}
}  // namespace

// The pooled estimate charts every subgroup with the one sigma it reports, s_p: limits
// X-double-bar +- A(n) s_p, B6(n) s_p / c4(n) s_p / B5(n) s_p, D2(n) s_p / d2(n) s_p / D1(n) s_p.
// The book prints x-double-bar = 74.001 and s_p = 0.0103 for these readings (they pool to 0.010111:
// sum of (n - 1) s^2 = 0.008996 over 88 degrees of freedom). Its limits put s_p in place of S-bar
// at each size, i.e. sigma(n) = s_p / c4(n), a sigma that changes with n; here one sigma serves all.
TEST(UnequalSubgroups, MontgomeryVariableSampleSize) {
  EnglishTexts english;
  const PerSize expected[] = {OneSigmaLimits(3, PooledS), OneSigmaLimits(4, PooledS),
                              OneSigmaLimits(5, PooledS)};
  for (const bool byId : {true, false}) {
    SCOPED_TRACE(byId ? "subgroup-ID column" : "blanks kept in");
    for (AnalysisKind kind : {AnalysisKind::XS, AnalysisKind::XR}) {
      const AnalysisRequest q = byId ? ByIdColumn(kind) : ByBlanks(kind);
      const VariablesResult r = ComputeVariables(q);
      ASSERT_TRUE(r.ok()) << VariablesFailureText(r).toStdString();
      ASSERT_TRUE(r.unequal());
      EXPECT_EQ(r.stats.count, 113u);
      ASSERT_EQ(r.subgroupCount(), 25);
      EXPECT_EQ(r.leftOutCount(), 0);
      for (int i = 0; i < 25; ++i) EXPECT_EQ(r.sizeOf(i), Sizes[std::size_t(i)]) << "subgroup " << i + 1;
      EXPECT_EQ(std::round(r.stats.grandMean * 1000) / 1000, 74.001);
      EXPECT_NEAR(r.stats.grandMean, XBarBar, 1e-9);
      EXPECT_NEAR(r.stats.pooledSd, PooledS, 1e-12);
      EXPECT_NEAR(r.stats.sigmaWithin, PooledS, 1e-12);
      for (const PerSize &e : expected) {
        const int i = FirstOfSize(r, e.n);
        ASSERT_GE(i, 0);
        EXPECT_NEAR(r.steps.upper1[i], e.ucl1, 1e-9) << "n = " << e.n;
        EXPECT_NEAR(r.steps.lower1[i], e.lcl1, 1e-9) << "n = " << e.n;
        EXPECT_NEAR(r.steps.upper2[i], kind == AnalysisKind::XS ? e.sUcl : e.rUcl, 1e-12) << "n = " << e.n;
        EXPECT_NEAR(r.steps.centre2[i], kind == AnalysisKind::XS ? e.sCl : e.rCl, 1e-12) << "n = " << e.n;
        EXPECT_EQ(r.steps.lower2[i], 0.0);
      }
      EXPECT_NEAR(r.stats.pooledSd, 0.0103, 2e-4);  // the printed s_p, see above
      // One sigma: a subgroup's half-width times sqrt(n) is the same at every size, up to the
      // table's A(n) = 3 / sqrt(n) to three decimals (1.342 for 1.34164: 2.7e-4 relative).
      for (const PerSize &e : expected) {
        const int i = FirstOfSize(r, e.n);
        EXPECT_NEAR((r.steps.upper1[i] - XBarBar) * std::sqrt(double(e.n)) / 3, PooledS, 4e-4 * PooledS)
            << e.n;
      }
    }
  }
}

// With every subgroup of one size the pooled estimate through the ID column is the pooled sigma
// within of equal subgroups (the same Cp), its limits X-double-bar +- A(n) sigma.
TEST(UnequalSubgroups, PooledEstimateOfEqualSizesIsThePooledSigmaWithin) {
  const std::vector<double> all = PistonRingsPhase1();
  AnalysisRequest q;
  q.kind = int(AnalysisKind::XS);
  q.values.assign(all.begin(), all.begin() + 125);
  q.subgroupSize = 5;
  q.sigmaMethod = 3;
  q.usl = 74.05;
  q.lsl = 73.95;
  const VariablesResult usual = ComputeVariables(q);
  for (int i = 0; i < 125; ++i) q.subgroupIds << QStringLiteral("g%1").arg(i / 5);
  const VariablesResult byId = ComputeVariables(q);
  ASSERT_TRUE(usual.ok() && byId.ok());
  ASSERT_TRUE(byId.unequal());
  // sqrt(mean of the 25 subgroup variances), computed here from the readings.
  double squares = 0;
  for (int g = 0; g < 25; ++g) {
    double m = 0, ss = 0;
    for (int j = 0; j < 5; ++j) m += all[std::size_t(5 * g + j)] / 5;
    for (int j = 0; j < 5; ++j) ss += std::pow(all[std::size_t(5 * g + j)] - m, 2);
    squares += ss;
  }
  const double pooled = std::sqrt(squares / 100);
  EXPECT_NEAR(usual.stats.sigmaWithin, pooled, 1e-12);
  EXPECT_NEAR(byId.stats.sigmaWithin, pooled, 1e-12);
  EXPECT_NEAR(byId.stats.within.cp, usual.stats.within.cp, 1e-9);
  for (int i = 0; i < 25; ++i) {
    EXPECT_NEAR(byId.steps.upper1[i], byId.stats.grandMean + 1.342 * pooled, 1e-12);
    EXPECT_NEAR(byId.steps.upper2[i], 1.964 * pooled, 1e-12);
    EXPECT_NEAR(byId.steps.centre2[i], 0.94 * pooled, 1e-12);
  }
}

// A subgroup of 2 among subgroups of 5: its limits are X-double-bar +- A(2) sigma with the same
// sigma as the others. Its mean lies beyond them: flagged by each of the three estimators, where
// a sigma of s_p / c4(2) (25 % larger) left it inside.
TEST(UnequalSubgroups, EveryEstimatorJudgesASmallSubgroupWithItsOwnSigma) {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::XR);
  q.rules = QStringLiteral("R1-1-3");
  const double fives[][5] = {{20.1, 19.8, 20.3, 19.9, 20.0}, {19.7, 20.2, 20.1, 19.9, 20.4},
                             {20.0, 20.3, 19.6, 20.1, 19.8}, {19.9, 20.0, 20.2, 19.7, 20.3},
                             {20.2, 19.9, 20.0, 20.4, 19.8}, {19.8, 20.1, 19.9, 20.0, 20.3}};
  for (int g = 0; g < 6; ++g)
    for (double x : fives[g]) {
      q.values.push_back(x);
      q.subgroupIds << QString::number(g);
    }
  for (double x : {20.62, 20.58}) {
    q.values.push_back(x);
    q.subgroupIds << QStringLiteral("small");
  }
  for (int method : {1, 2, 3}) {
    q.sigmaMethod = method;
    const VariablesResult r = ComputeVariables(q);
    ASSERT_TRUE(r.ok()) << method;
    const double sigma = r.stats.sigmaWithin;
    const double ucl = r.stats.grandMean + 2.121 * sigma;  // A(2) of the table
    EXPECT_NEAR(r.steps.upper1[6], ucl, 1e-12) << method;
    EXPECT_GT(r.mean[6], ucl) << method;
    EXPECT_TRUE(HasChart1Violation(r.rules[6])) << method << ": " << r.rules[6].toStdString();
    if (method == 3) {
      EXPECT_LT(r.mean[6], r.stats.grandMean + 2.121 * r.stats.pooledSd / 0.7979);  // inside s_p / c4(2)
    }
  }
}

TEST(UnequalSubgroups, WeightedEstimatorsMatchIndependentComputation) {
  // Burr's inverse-variance weights: f = d2^2 / d3^2 for R / d2, h = c4^2 / (1 - c4^2) for s / c4.
  const struct {
    int method;
    double sigma;
    PerSize n3;
  } cases[] = {
      {1,
       0.0100149570476,
       {3, 74.018098118, 73.9834063068, 0.0227940422404, 0.00887525493561, 0.0436451828136, 0.0169553222816}},
      {2,
       0.0101086530729,
       {3, 74.0182603995, 73.9832440253, 0.0230072943938, 0.00895828835317, 0.0440535100915,
        0.0171139496523}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.method);
    for (AnalysisKind kind : {AnalysisKind::XS, AnalysisKind::XR}) {
      const VariablesResult r = ComputeVariables(ByIdColumn(kind, c.method));
      ASSERT_TRUE(r.ok());
      EXPECT_NEAR(r.stats.sigmaWithin, c.sigma, 1e-12);
      const int i = FirstOfSize(r, 3);
      EXPECT_NEAR(r.steps.upper1[i], c.n3.ucl1, 1e-9);
      EXPECT_NEAR(r.steps.lower1[i], c.n3.lcl1, 1e-9);
      EXPECT_NEAR(r.steps.upper2[i], kind == AnalysisKind::XS ? c.n3.sUcl : c.n3.rUcl, 1e-12);
      EXPECT_NEAR(r.steps.centre2[i], kind == AnalysisKind::XS ? c.n3.sCl : c.n3.rCl, 1e-12);
    }
  }
}

TEST(UnequalSubgroups, EqualSizesGiveTheUsualLimits) {
  // Every subgroup of 5 through the ID column: S-bar / c4 and R-bar / d2 reduce to the usual
  // A3 S-bar and A2 R-bar limits (up to the rounding of the table constants).
  const std::vector<double> all = PistonRingsPhase1();
  AnalysisRequest q;
  q.values.assign(all.begin(), all.begin() + 125);
  q.subgroupSize = 5;
  const struct {
    AnalysisKind kind;
    int method;
  } cases[] = {{AnalysisKind::XS, 2}, {AnalysisKind::XR, 1}};
  for (const auto &c : cases) {
    q.kind = int(c.kind);
    q.sigmaMethod = c.method;
    q.subgroupIds.clear();
    const VariablesResult usual = ComputeVariables(q);
    for (int i = 0; i < 125; ++i) q.subgroupIds << QStringLiteral("g%1").arg(i / 5);
    const VariablesResult r = ComputeVariables(q);
    ASSERT_TRUE(usual.ok() && r.ok());
    const ControlLimitSet &set = usual.stats.limitsFor(usual.key);
    EXPECT_NEAR(r.stats.sigmaWithin, usual.stats.sigmaWithin, 1e-12);
    for (int i = 0; i < 25; ++i) {
      EXPECT_NEAR(r.steps.upper1[i], set.chart1.upper, 2e-5);
      EXPECT_NEAR(r.steps.lower1[i], set.chart1.lower, 2e-5);
      EXPECT_NEAR(r.steps.upper2[i], set.chart2.upper, 5e-5);
      EXPECT_NEAR(r.steps.centre2[i], set.chart2.centre, 1e-12);
    }
  }
}

TEST(UnequalSubgroups, BadInputIsRefusedOrLeftOutWithACount) {
  EnglishTexts english;
  AnalysisRequest q = ByIdColumn(AnalysisKind::XS);
  q.subgroupIds[2] = QStringLiteral("  ");
  VariablesResult r = ComputeVariables(q);
  EXPECT_EQ(r.failure, AnalysisFailure::SubgroupIdBlank);
  EXPECT_TRUE(VariablesFailureText(r).contains(QStringLiteral("row 3")))
      << VariablesFailureText(r).toStdString();

  q = ByIdColumn(AnalysisKind::XS);
  q.subgroupIds.removeLast();
  EXPECT_EQ(ComputeVariables(q).failure, AnalysisFailure::SubgroupIdLength);

  for (AnalysisKind kind : {AnalysisKind::IMR, AnalysisKind::EWMA, AnalysisKind::RunChart}) {
    q = ByIdColumn(kind);
    EXPECT_EQ(ComputeVariables(q).failure, AnalysisFailure::UnequalNotSupported) << int(kind);
  }
  q = ByIdColumn(AnalysisKind::XR);
  q.locked.source = LockedLimits::Source::Subgroups;
  q.locked.first = 1;
  q.locked.last = 10;
  EXPECT_EQ(ComputeVariables(q).failure, AnalysisFailure::UnequalNotSupported);

  // A subgroup left with one reading has no range: it keeps its place, out of every figure.
  for (AnalysisKind kind : {AnalysisKind::XR, AnalysisKind::S}) {
    q = ByBlanks(kind);
    for (int row : {5, 6}) q.values[std::size_t(row)] = MissingValue;  // sample 2 keeps one reading
    r = ComputeVariables(q);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.subgroupCount(), 25);
    EXPECT_EQ(r.leftOutCount(), 1);
    EXPECT_TRUE(r.isLeftOut(1));
    EXPECT_EQ(r.sizeOf(1), 1);
    EXPECT_EQ(r.stats.count, 110u);
    EXPECT_FALSE(IsValidValue(r.steps.upper1[1]));
    EXPECT_TRUE(VariablesPointInfo(r, 1).contains(LangText("SubgroupTooSmall")));
  }
  // Without the option a subgroup with a blank is left out whole, as before.
  q = ByBlanks(AnalysisKind::XS);
  q.keepIncomplete = false;
  r = ComputeVariables(q);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.unequal());
  EXPECT_EQ(r.leftOutCount(), 8);  // the twelve blanks fall in eight subgroups
}

TEST(UnequalSubgroups, RulesJudgeEachPointAgainstItsOwnLimits) {
  // Sizes alternate 2 and 8; every mean is pushed out by the same amounts, so some means lie
  // between the narrow limits of n = 8 and the wide ones of n = 2.
  AnalysisRequest q;
  q.kind = int(AnalysisKind::XR);
  q.rules = QStringLiteral("R1-1-3");
  const double shifts[] = {0, 0.9, -0.5, 1.4, 0.2, -1.1, 0.6, 1.9, -0.2, 0.4, -1.6, 0.1};
  for (int g = 0; g < 24; ++g) {
    const int n = g % 2 ? 8 : 2;
    for (int j = 0; j < n; ++j) {
      q.values.push_back(10 + shifts[g % 12] + ((j * 7 + g * 3) % 5 - 2) * 0.3);
      q.subgroupIds << QString::number(g);
    }
  }
  const VariablesResult r = ComputeVariables(q);
  ASSERT_TRUE(r.ok());
  int between = 0, flagged = 0;
  double wide = 0, narrow = 0;
  for (int i = 0; i < r.subgroupCount(); ++i) (r.sizeOf(i) == 2 ? wide : narrow) = r.steps.upper1[i];
  ASSERT_GT(wide, narrow);
  for (int i = 0; i < r.subgroupCount(); ++i) {
    const bool beyond = r.mean[i] > r.steps.upper1[i] || r.mean[i] < r.steps.lower1[i];
    EXPECT_EQ(HasChart1Violation(r.rules[i]), beyond)
        << "subgroup " << i + 1 << ": " << r.rules[i].toStdString();
    if (r.mean[i] > narrow && r.mean[i] < wide) ++between;
    flagged += beyond;
  }
  EXPECT_GT(between, 0);  // the case that tells step limits from one flat pair
  EXPECT_GT(flagged, 0);
}

TEST(UnequalSubgroups, TableAndPointInformationCarryNAndLimits) {
  EnglishTexts english;
  const VariablesResult r = ComputeVariables(ByIdColumn(AnalysisKind::XS));
  ASSERT_TRUE(r.ok());
  const QVector<QStringList> table = VariablesResultTable(r);
  ASSERT_EQ(table.size(), 26);
  const QStringList &header = table[0];
  const int nCol = int(header.indexOf(QStringLiteral("n"))),
            uclCol = int(header.indexOf(QStringLiteral("UCL")));
  ASSERT_GE(nCol, 0);
  ASSERT_GE(uclCol, 0);
  EXPECT_EQ(header.indexOf(QStringLiteral("%1 5").arg(LangText("Sample"))), 5);
  // Sample 2 holds three readings: two empty sample cells, n = 3, its own UCL.
  const QStringList &row = table[2];
  ASSERT_EQ(row.size(), header.size());
  EXPECT_EQ(row[3], QStringLiteral("74.001"));
  EXPECT_TRUE(row[4].isEmpty() && row[5].isEmpty());
  EXPECT_EQ(row[nCol], QStringLiteral("3"));
  // X-double-bar + A(3) s_p = 74.00075 + 1.732 x 0.0101107 = 74.01826; B6(3) s_p = 0.02301.
  const PerSize three = OneSigmaLimits(3, PooledS);
  EXPECT_EQ(row[uclCol], QString::number(three.ucl1, 'f', 4));
  EXPECT_EQ(row[uclCol], QStringLiteral("74.0183"));
  const QString info = VariablesPointInfo(r, 1);
  EXPECT_TRUE(info.contains(QStringLiteral("n") + LangText("Colon") + QStringLiteral("3")))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("UCL") + LangText("Colon") + QStringLiteral("74.0183")))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("UCL2") + LangText("Colon") + QStringLiteral("0.0230")))
      << info.toStdString();
}

TEST(UnequalSubgroups, CapabilityUsesTheChosenSigmaWithin) {
  AnalysisRequest q = ByIdColumn(AnalysisKind::CpkChart);
  q.usl = 74.05;
  q.lsl = 73.95;
  const VariablesResult r = ComputeVariables(q);
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(r.stats.within.cp, 0.1 / (6 * PooledS), 1e-9);
  EXPECT_NEAR(r.stats.within.cpu, (74.05 - XBarBar) / (3 * PooledS), 1e-9);
  // Cp's bounds take s_p's 88 degrees of freedom (113 readings in 25 subgroups), not N - 1 = 112.
  EXPECT_EQ(r.withinFreedom, 88);
  EXPECT_EQ(r.overallFreedom, 112);
}

TEST(UnequalSubgroups, CommandLine) {
  QTemporaryDir dir;
  const QString csv = dir.filePath("rings.csv"), blanks = dir.filePath("blanks.csv");
  {
    const AnalysisRequest q = ByIdColumn(AnalysisKind::XS);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QTextStream out(&f);
    out << "sample,diameter\n";
    for (std::size_t i = 0; i < q.values.size(); ++i)
      out << q.subgroupIds[int(i)] << ',' << QString::number(q.values[i], 'f', 3) << '\n';
    const AnalysisRequest b = ByBlanks(AnalysisKind::XS);
    QFile g(blanks);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    QTextStream out2(&g);
    out2 << "diameter\n";
    for (double v : b.values) out2 << (IsValidValue(v) ? QString::number(v, 'f', 3) : QString()) << '\n';
  }
  const QStringList byId{"stats", "--kind", "XS", "--csv", csv, "--column", "diameter", "--subgroup-column",
                         "sample"};
  const QStringList byBlanks{"stats", "--kind", "XS",       "--n", "5", "--keep-incomplete",
                             "--csv", blanks,   "--column", "1"};
  for (const QStringList &args : {byId, byBlanks}) {
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject j = run.json();
    EXPECT_EQ(j["sigma_estimator"].toString(), QStringLiteral("pooled"));
    EXPECT_NEAR(j["pooled_sd"].toDouble(), PooledS, 1e-12);
    EXPECT_NEAR(j["limits_by_n"]["4"]["ucl1"].toDouble(), OneSigmaLimits(4, PooledS).ucl1, 1e-9);
    const QJsonArray groups = j["subgroups"].toArray();
    ASSERT_EQ(groups.size(), 25);
    const QJsonObject second = groups[1].toObject();
    const PerSize three = OneSigmaLimits(3, PooledS);
    EXPECT_EQ(second["n"].toInt(), 3);
    EXPECT_NEAR(second["ucl"].toDouble(), three.ucl1, 1e-9);
    EXPECT_NEAR(second["lcl"].toDouble(), three.lcl1, 1e-9);
    EXPECT_NEAR(second["ucl2"].toDouble(), three.sUcl, 1e-12);
  }
  CliRun run = RunCli(QStringList(byId) << "--sigma-estimator"
                                        << "sbar");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_NEAR(run.json()["sigma_within"].toDouble(), 0.0101086530729, 1e-12);

  // Bad input: an estimator that does not exist, a blank ID (the row is named).
  run = RunCli(QStringList(byId) << "--sigma-estimator"
                                 << "median");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("--sigma-estimator")) << run.err.toStdString();
  {
    QFile f(dir.filePath("gap.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("id,x\n1,5\n1,6\n,7\n2,8\n2,9\n");
  }
  run = RunCli({"stats", "--kind", "XR", "--csv", dir.filePath("gap.csv"), "--column", "x",
                "--subgroup-column", "id"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.json()["error"].toString().contains("row 3")) << run.out.toStdString();
}

TEST(UnequalSubgroups, ChartDrawsEachSubgroupsLimitsAsSteps) {
  EnglishTexts english;
  TChartPage page;
  page.setSize(QSizeF(1200, 800));
  TChartV chart;
  ApplyRequest(chart, ByIdColumn(AnalysisKind::XS));
  ASSERT_TRUE(chart.Draw(&page, QStringLiteral("XS"), false, QStringLiteral("Xbar-S")));
  const VariablesResult &r = chart.result();
  // Each subgroup's limit stands over its own point: both ends of its step carry it.
  const struct {
    TChartV::SeriesRole role;
    const std::vector<double> &limits;
  } lines[] = {
      {TChartV::srUCL, r.steps.upper1}, {TChartV::srLCL, r.steps.lower1}, {TChartV::srUCL2, r.steps.upper2}};
  for (const auto &line : lines) {
    const ChartSeries *s = chart.series(line.role);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->ys().size(), 2 * r.subgroupCount());
    for (int i = 0; i < r.subgroupCount(); ++i) {
      EXPECT_DOUBLE_EQ(s->ys()[2 * i], line.limits[std::size_t(i)]);
      EXPECT_DOUBLE_EQ(s->ys()[2 * i + 1], line.limits[std::size_t(i)]);
    }
  }
  // The S chart's centre is c4(n) s_p, a step per size; the means' centre the grand mean.
  ASSERT_NE(chart.series(TChartV::srCL2), nullptr);
  ASSERT_EQ(chart.series(TChartV::srCL2)->ys().size(), 2 * r.subgroupCount());
  for (int i = 0; i < r.subgroupCount(); ++i)
    EXPECT_NEAR(chart.series(TChartV::srCL2)->ys()[2 * i], OneSigmaLimits(r.sizeOf(i), PooledS).sCl, 1e-12);
  EXPECT_NEAR(chart.series(TChartV::srCL)->ys()[0], XBarBar, 1e-9);
}

TEST(UnequalSubgroups, ExplanationsUseEachSubgroupsOwnN) {
  const VariablesResult r = ComputeVariables(ByIdColumn(AnalysisKind::XS));
  ASSERT_TRUE(r.ok());
  // The n-weighted grand mean: the sum of all 113 readings over 113.
  const QString xbb = ExplainFigure(r, QStringLiteral("xbarbar"));
  EXPECT_TRUE(xbb.contains(QStringLiteral("/ 113"))) << xbb.toStdString();
  const QString sigma = ExplainFigure(r, QStringLiteral("sigma_within"));
  EXPECT_TRUE(sigma.contains(QStringLiteral("s\u209a"))) << sigma.toStdString();
  EXPECT_TRUE(sigma.contains(QStringLiteral("one \u03c3 for every subgroup"))) << sigma.toStdString();
  // Sample 2 (n = 3) is judged against A(3) and B6(3) with sigma(3) = sigma within = s_p; worked
  // back from the printed factors, each line gives the limit it names.
  const QStringList lines = ExplainSubgroup(r, 1);
  const QString ucl = lines.filter(QStringLiteral("UCL = X")).value(0);
  ASSERT_FALSE(ucl.isEmpty()) << lines.join('\n').toStdString();
  EXPECT_TRUE(ucl.contains(QStringLiteral("A(3)"))) << ucl.toStdString();
  const QString sigma3 = QString::number(PooledS, 'g', 7);
  EXPECT_TRUE(ucl.contains(QStringLiteral("1.732 \u00d7 ") + sigma3)) << ucl.toStdString();
  EXPECT_TRUE(ucl.contains(
      QStringLiteral("= %1 (n = 3").arg(QString::number(OneSigmaLimits(3, PooledS).ucl1, 'g', 7))))
      << ucl.toStdString();
  const QString ucl2 = lines.filter(QStringLiteral("B\u2086(3)")).value(0);
  EXPECT_TRUE(ucl2.contains(QStringLiteral("2.276 \u00d7 ") + sigma3)) << lines.join('\n').toStdString();
  // A subgroup of five is judged against A(5).
  EXPECT_TRUE(ExplainSubgroup(r, 0).filter(QStringLiteral("A(5)")).size() >= 2);
}
