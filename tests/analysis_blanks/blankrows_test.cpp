// Blank cells keep their row: subgroups and pairs are formed by row position, the rows that miss a
// reading are left out and counted. Each case runs through the chart window's builder and through
// varomet-cli on the same data.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

#include "../analysis/analysisfixture.h"
#include "../common/clirun.h"
#include "analysis/builders.h"
#include "analysis/builders_attribute.h"
#include "analysis/builders_other.h"
#include "analysis/tarrowtarget.h"
#include "analysis/tcharta.h"
#include "analysis/tchartg.h"
#include "analysis/tchartn.h"
#include "analysis/tchartv.h"
#include "analysis/tcorrelation.h"
#include "analysis/tpareto.h"
#include "analysis/variablesjson.h"
#include "app/messages.h"
#include "compute/analysisfailure.h"
#include "compute/attributeresult.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
struct Column {
  QString title;
  QStringList cells;  // "" is a blank cell
};

class BlankRows : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  Sheet *SheetOf(const QList<Column> &cols) {
    Sheet *sheet = AddSingleTitleSheet(book);
    for (int c = 0; c < cols.size(); ++c) {
      sheet->setText(c, 0, cols[c].title);
      for (int r = 0; r < cols[c].cells.size(); ++r) sheet->setText(c, r + 1, cols[c].cells[r]);
    }
    return sheet;
  }
  QString CsvOf(const QList<Column> &cols) {
    const QString path = dir.filePath(QStringLiteral("data%1.csv").arg(++files));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&f);
    int rows = 0;
    QStringList titles;
    for (const Column &c : cols) {
      titles << c.title;
      rows = std::max(rows, int(c.cells.size()));
    }
    out << titles.join(',') << '\n';
    for (int r = 0; r < rows; ++r) {
      QStringList line;
      for (const Column &c : cols) line << c.cells.value(r);
      out << line.join(',') << '\n';
    }
    return path;
  }
  AnalysisItems Items(int kind, Sheet *sheet, const QVector<AnalysisItems::Cell> &row) {
    AnalysisItems items;
    items.kind = kind;
    items.caption = "Chart";
    items.book = &book;
    items.sheet = sheet;
    items.rows = {row};
    return items;
  }
  QJsonObject Cli(QStringList args) {
    const CliRun r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.json();
  }

  EnglishTexts english;
  QTemporaryDir dir;
  int files = 0;
  Workbook book;
  TChartPage *page = nullptr;  // computing alone
};

QStringList Texts(const std::vector<double> &v) {
  QStringList out;
  for (double x : v) out << QString::number(x, 'g', 10);
  return out;
}
}  // namespace

// The piston-ring phase-I column with two blanks: 25 subgroups by row, the two holding a blank
// left out, every other subgroup formed from its own five readings.
TEST_F(BlankRows, SingleColumnKeepsSubgroupsInPlace) {
  const std::vector<double> values = PistonRingsPhase1();
  ASSERT_EQ(values.size(), 125u);
  QStringList cells = Texts(values);
  cells[3] = QString();   // subgroup 1
  cells[61] = QString();  // subgroup 13
  std::vector<std::vector<double>> kept;
  const auto groups = Split(values, 5);
  for (int g = 0; g < 25; ++g)
    if (g != 0 && g != 12) kept.push_back(groups[std::size_t(g)]);
  const PlainXbarR plain = PlainXbarROf(kept);

  Sheet *sheet = SheetOf({{"diameter", cells}});
  TChartV chart;
  const BuildResult r =
      BuildVariablesItem(Items(4, sheet, {{}, {"diameter", 0}, {"5"}, {"R0,R1-1-3"}}), 2, chart, page);
  ASSERT_TRUE(r.drawn);
  EXPECT_EQ(chart.subgroupCount(), 25);
  EXPECT_EQ(chart.leftOutCount(), 2);
  EXPECT_EQ(chart.usedValueCount(), 115);
  EXPECT_TRUE(chart.isLeftOut(0));
  EXPECT_TRUE(chart.isLeftOut(12));
  EXPECT_NEAR(chart.statistics().grandMean, plain.xbarbar, 1e-9);
  EXPECT_NEAR(chart.statistics().rBar, plain.rbar, 1e-9);
  EXPECT_TRUE(chart.pointInfo(1).contains(LangText("LeftOutSubgroups")));

  const QJsonObject j = Cli(
      {"stats", "--kind", "XR", "--n", "5", "--csv", CsvOf({{"diameter", cells}}), "--column", "diameter"});
  EXPECT_EQ(j["N"].toInt(), 115);
  EXPECT_EQ(j["k"].toInt(), 25);
  EXPECT_EQ(j["left_out"].toInt(), 2);
  EXPECT_NEAR(j["xbarbar"].toDouble(), plain.xbarbar, 1e-9);
  EXPECT_NEAR(j["rbar"].toDouble(), plain.rbar, 1e-9);
  EXPECT_TRUE(j["subgroups"].toArray()[0].toObject()["mean"].isNull());
}

// Paired readings: a row missing either half is left out as a pair, the rest stay paired by row.
TEST_F(BlankRows, PairsAreFormedByRow) {
  struct Case {
    const char *name;
    int kind;
    QList<Column> cols;
    QVector<AnalysisItems::Cell> row;
    QStringList cliArgs;
    std::function<int(const AnalysisItems &)> build;  // the analysis' left-out count
    std::function<void(const QJsonObject &)> checkJson;
  };
  std::function<void(const TChartA &)> checkP = [](const TChartA &c) {
    ASSERT_EQ(c.k(), 2);
    EXPECT_DOUBLE_EQ(c.points()[0], 0.1);
    EXPECT_DOUBLE_EQ(c.points()[1], 0.1);
    EXPECT_DOUBLE_EQ(c.cl(), 0.1);
  };
  const QList<Case> cases = {
      {"P chart: rejects {5, _, 20, 7}, inspected {50, 100, _, 70}",
       10,
       {{"rej", {"5", "", "20", "7"}}, {"insp", {"50", "100", "", "70"}}},
       {{}, {"rej", 0}, {"insp", 1}, {"R1-1-3"}},
       {"--kind", "P", "--column", "rej", "--qty-column", "insp"},
       [&](const AnalysisItems &items) {
         TChartA c;
         EXPECT_TRUE(BuildAttributeItem(items, 2, c, page).drawn);
         checkP(c);
         EXPECT_TRUE(c.pointInfo(0).contains(LangText("LeftOutRows")));
         EXPECT_EQ(BuildResultTable(c).last(), (QStringList{LangText("LeftOutRows"), "2"}));
         return c.leftOutCount();
       },
       [](const QJsonObject &j) {
         EXPECT_EQ(j["k"].toInt(), 2);
         EXPECT_DOUBLE_EQ(j["cl"].toDouble(), 0.1);
         EXPECT_DOUBLE_EQ(j["points"].toArray()[1].toDouble(), 0.1);
       }},
      {"correlation: y = 2x with a blank on each side",
       3,
       {{"x", {"1", "", "3", "4", "5", "6"}}, {"y", {"2", "4", "", "8", "10", "12"}}},
       {{}, {"x", 0}, {"y", 1}, {}},
       {"--kind", "Correlation", "--column", "x", "--y-column", "y"},
       [&](const AnalysisItems &items) {
         TCorrelation c;
         EXPECT_TRUE(BuildCorrelationItem(items, 2, c, page).drawn);
         EXPECT_EQ(c.n(), 4);
         EXPECT_NEAR(c.slope(), 2, 1e-12);
         EXPECT_NEAR(c.intercept(), 0, 1e-12);
         EXPECT_NEAR(c.R, 1, 1e-12);
         EXPECT_TRUE(c.statisticsNames().contains(LangText("LeftOutRows")));
         return c.leftOutCount();
       },
       [](const QJsonObject &j) {
         EXPECT_EQ(j["n"].toInt(), 4);
         EXPECT_NEAR(j["slope"].toDouble(), 2, 1e-12);
         EXPECT_NEAR(j["xmean"].toDouble(), 4, 1e-12);
       }},
      {"Pareto: a blank label and a blank frequency",
       2,
       {{"defect", {"A", "B", "", "C", "A"}}, {"count", {"5", "3", "4", "", "2"}}},
       {{}, {"defect", 0}, {"count", 1}, {"95"}},
       {"--kind", "Pareto", "--column", "defect", "--freq-column", "count"},
       [&](const AnalysisItems &items) {
         TPareto c;
         EXPECT_TRUE(BuildParetoItem(items, 2, c, page).drawn);
         EXPECT_EQ(c.FrequencyTotal, 10);
         EXPECT_EQ(c.groups().size(), 2u);
         EXPECT_EQ(c.groups().front().name, "A");
         EXPECT_EQ(c.groups().front().total, 7);
         return c.leftOutCount();
       },
       [](const QJsonObject &j) {
         EXPECT_EQ(j["total"].toInt(), 10);
         EXPECT_EQ(j["groups"].toArray().size(), 2);
       }},
      {"arrow target: a hit missing Y and one missing X",
       20,
       {{"x", {"0", "1", "", "0.5"}}, {"y", {"0.5", "", "3", "0"}}},
       {{}, {"x", 0}, {"y", 1}, {"0"}, {"0"}, {"1"}},
       {"--kind", "ArrowTarget", "--column", "x", "--y-column", "y", "--x0", "0", "--y0", "0", "--ring", "1"},
       [&](const AnalysisItems &items) {
         TArrowTarget c;
         EXPECT_TRUE(BuildArrowTargetItem(items, 2, c, page).drawn);
         EXPECT_EQ(c.PointCounts().front(), 2);  // skipping blanks would pair x = 1 with y = 3
         return c.leftOutCount();
       },
       [](const QJsonObject &j) { EXPECT_EQ(j["count"].toInt(), 2); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Sheet *sheet = SheetOf(c.cols);
    EXPECT_EQ(c.build(Items(c.kind, sheet, c.row)), 2);
    QStringList args = QStringList{"stats", "--csv", CsvOf(c.cols)} + c.cliArgs;
    const QJsonObject j = Cli(args);
    EXPECT_EQ(j["left_out"].toInt(), 2);
    c.checkJson(j);
  }
}

// Blanks that leave nothing to analyse, and a bad cell, say so and name the row. A refused
// analysis answers with the JSON key "error" holding the failure's text with its figures.
TEST_F(BlankRows, NothingLeftOrBadCellSaysSo) {
  struct Case {
    const char *name;
    QList<Column> cols;
    QStringList args;
    QString expect;           // in the JSON refusal or on standard error
    AnalysisFailure failure;  // None: a reading error on standard error
  };
  const QList<Case> cases = {
      {"only blank cells",
       {{"v", {"", "", ""}}, {"w", {"1", "2", "3"}}},
       {"--kind", "XR", "--n", "2", "--column", "v"},
       LangText("TooFewReadings").arg(2),
       AnalysisFailure::TooFewSubgroups},
      // Five readings (the trailing blank ends the column): two subgroups of two, each with a blank.
      {"every subgroup incomplete",
       {{"v", {"1", "", "3", "", "5", ""}}},
       {"--kind", "XR", "--n", "2", "--column", "v"},
       LangText("EverySubgroupHasBlank").arg(2).arg(2),
       AnalysisFailure::TooFewSubgroups},
      // Subgroup IDs that never repeat: one reading a subgroup, not a blank among them.
      {"unique subgroup IDs",
       {{"v", {"1", "2", "3"}}, {"id", {"a", "b", "c"}}},
       {"--kind", "XR", "--column", "v", "--subgroup-column", "id"},
       LangText("EverySubgroupOneReading").arg(3),
       AnalysisFailure::TooFewSubgroups},
      {"individuals, one reading",
       {{"v", {"", "", "4"}}},
       {"--kind", "IMR", "--n", "1", "--column", "v"},
       QString(),
       AnalysisFailure::TooFewIndividuals},
      {"P chart without quantities",
       {{"rej", {"1", "2"}}, {"insp", {"", ""}}, {"pad", {"1", "1"}}},
       {"--kind", "P", "--column", "rej", "--qty-column", "insp"},
       LangText("NoQuantities"),
       AnalysisFailure::NoQuantities},
      {"a malformed number names its row",
       {{"v", {"1", "2", "x3", "4"}}},
       {"--kind", "IMR", "--n", "1", "--column", "v"},
       "(row 4)",
       AnalysisFailure::None},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = RunCli(QStringList{"stats", "--csv", CsvOf(c.cols)} + c.args);
    EXPECT_NE(r.exitCode, 0);
    const QString said = QString::fromUtf8(r.out + r.err);
    EXPECT_TRUE(said.contains(c.expect)) << said.toStdString();
    if (c.failure != AnalysisFailure::None) {
      EXPECT_TRUE(r.json()["error"].toString().startsWith(FailureText(c.failure))) << said.toStdString();
    }
  }
}

// A malformed number read through the sheet (a stage column makes the command read the file as a
// sheet) is named once: by the file's name and the line it stands on, never by another row or a
// blank sheet name.
TEST_F(BlankRows, MalformedNumberBesideAStageColumnNamesOneRowAndTheFile) {
  const QString csv = CsvOf({{"v", {"1", "2", "x3", "4", "5", "6"}}, {"s", {"A", "A", "A", "B", "B", "B"}}});
  for (const QStringList &extra : {QStringList{"--stage-column", "s"}, QStringList{}}) {
    SCOPED_TRACE(extra.join(' ').toStdString());
    const CliRun r =
        RunCli(QStringList{"stats", "--kind", "IMR", "--n", "1", "--csv", csv, "--column", "v"} + extra);
    EXPECT_NE(r.exitCode, 0);
    const QString said = QString::fromUtf8(r.err);
    EXPECT_TRUE(said.contains("(row 4)")) << said.toStdString();
    EXPECT_FALSE(said.contains("row 3")) << said.toStdString();
    EXPECT_FALSE(said.contains(LangText("BadCellAt").arg(QString(), "A", "4", "x3"))) << said.toStdString();
    if (!extra.isEmpty()) {
      EXPECT_TRUE(said.contains(LangText("BadCellAt").arg(QFileInfo(csv).fileName(), "A", "4", "x3")))
          << said.toStdString();
    }
  }
}

// The same inputs through the chart window's builders: nothing is drawn and the message says why,
// naming the cell where one is at fault.
TEST_F(BlankRows, NothingLeftOrBadCellSaysSoInTheChartWindow) {
  ScopedMessageRecorder messages;
  struct Case {
    const char *name;
    QList<Column> cols;
    int kind;
    QVector<AnalysisItems::Cell> row;
    QString expect;  // in the message shown
  };
  const QList<Case> cases = {
      {"only blank cells",
       {{"v", {"", "", ""}}, {"w", {"1", "2", "3"}}},
       int(AnalysisKind::XR),
       {{}, {"v", 0}, {"2"}},
       FailureText(AnalysisFailure::TooFewSubgroups)},
      {"every subgroup incomplete",
       {{"v", {"1", "", "3", "", "5", ""}}},
       int(AnalysisKind::XR),
       {{}, {"v", 0}, {"2"}},
       FailureText(AnalysisFailure::TooFewSubgroups)},
      {"individuals with one reading",
       {{"v", {"", "", "4"}}},
       int(AnalysisKind::IMR),
       {{}, {"v", 0}, {"1"}},
       FailureText(AnalysisFailure::TooFewIndividuals)},
      {"P chart without quantities",
       {{"rej", {"1", "2"}}, {"insp", {"", ""}}, {"pad", {"1", "1"}}},
       int(AnalysisKind::P),
       {{}, {"rej", 0}, {"insp", 1}, {"R1-1-3"}},
       FailureText(AnalysisFailure::NoQuantities)},
      {"a malformed number names its cell",
       {{"v", {"1", "2", "x3", "4"}}},
       int(AnalysisKind::IMR),
       {{}, {"v", 0}, {"1"}},
       QStringLiteral("column A, row 3: \"x3\"")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.expect.isEmpty());
    messages.recorder.infos.clear();
    Sheet *sheet = SheetOf(c.cols);
    const AnalysisItems items = Items(c.kind, sheet, c.row);
    BuildResult r;
    if (FamilyOf(c.kind) == AnalysisFamily::Attribute) {
      TChartA chart;
      r = BuildAttributeItem(items, 2, chart, page);
    } else {
      TChartV chart;
      r = BuildVariablesItem(items, 2, chart, page);
    }
    EXPECT_FALSE(r.drawn);
    ASSERT_EQ(messages.recorder.infos.size(), 1);
    EXPECT_TRUE(messages.recorder.infos[0].contains(c.expect)) << messages.recorder.infos[0].toStdString();
  }
}

// The readers other callers use keep skipping blanks; the analyses' readers keep rows.
TEST_F(BlankRows, ReadersByRowAndSkipping) {
  Sheet *sheet = SheetOf({{"v", {"1", "", "3", "", ""}}, {"t", {"a", "", "b"}}});
  std::vector<double> skipped, byRow;
  ASSERT_TRUE(ReadColumnNumbers(*sheet, 0, "-0+", skipped));
  ASSERT_TRUE(ReadColumnNumbersByRow(*sheet, 0, "-0+", byRow));
  EXPECT_EQ(skipped, (std::vector<double>{1, 3}));
  EXPECT_EQ(byRow, (std::vector<double>{1, MissingValue, 3}));  // trailing blanks end the column
  EXPECT_EQ(ReadColumnTextsByRow(*sheet, 1), (QStringList{"a", "", "b"}));
  std::vector<int> ints;
  int bad = -1;
  sheet->setText(0, 4, "2.5");
  EXPECT_FALSE(ReadColumnIntegersByRow(*sheet, 0, "0+", ints, &bad));
  EXPECT_EQ(bad, 4);
}

// The chart window's path (a dialog item read from the sheet) and varomet-cli on the same
// readings give the same JSON: blanks, limits or rules, default rules and sigma choice included.
TEST_F(BlankRows, DialogAndCommandLineGiveTheSameJson) {
  QStringList cells = Texts(PistonRingsPhase1());
  cells[3] = QString();
  cells[61] = QString();
  Sheet *sheet = SheetOf({{"diameter", cells}});
  const QString csv = CsvOf({{"diameter", cells}});
  struct Case {
    AnalysisKind kind;
    const char *n;
  } cases[] = {{AnalysisKind::XR, "5"},       {AnalysisKind::XS, "4"},       {AnalysisKind::IMR, "1"},
               {AnalysisKind::RunChart, "5"}, {AnalysisKind::RunChart, "1"}, {AnalysisKind::CpkChart, "5"}};
  for (const Case &c : cases) {
    const KindFacts &facts = KindFactsOf(c.kind);
    SCOPED_TRACE(std::string(facts.cliName) + " n=" + c.n);
    // The dialog types limits for the run chart and histogram, a rule list for control charts.
    const QString rules = QStringLiteral("R0,R1-1-3,R2-9,R5-3-2-2");
    QVector<AnalysisItems::Cell> row{{}, {"diameter", 0}, {c.n}};
    QStringList args{"stats", "--kind", facts.cliName, "--n", c.n, "--csv", csv, "--column", "diameter"};
    if (facts.specLimits) {
      row << AnalysisItems::Cell{"74.0"} << AnalysisItems::Cell{"74.05"} << AnalysisItems::Cell{"73.95"};
      args << "--target"
           << "74.0"
           << "--usl"
           << "74.05"
           << "--lsl"
           << "73.95";
    } else {
      row << AnalysisItems::Cell{rules};
      args << "--rules" << rules;
    }
    TChartV chart;
    const BuildResult r = BuildVariablesItem(Items(int(c.kind), sheet, row), 2, chart, page);
    ASSERT_TRUE(r.drawn);
    const QJsonObject cli = Cli(args);
    const QJsonObject gui = VariablesResultJson(chart);
    EXPECT_EQ(cli, gui) << QJsonDocument(cli).toJson(QJsonDocument::Compact).left(600).toStdString() << "\n"
                        << QJsonDocument(gui).toJson(QJsonDocument::Compact).left(600).toStdString();
  }
}

// Attribute charts: the dialog item and the flags build the same request, so the JSON is the
// same, blanks (left out as a pair) and default rules included.
TEST_F(BlankRows, AttributeDialogAndCommandLineGiveTheSameJson) {
  const QStringList rejects{"5", "", "20", "7", "3", "9", "4"};
  const QStringList inspected{"50", "100", "", "70", "60", "80", "50"};
  Sheet *sheet = SheetOf({{"d", rejects}, {"size", inspected}});
  const QString csv = CsvOf({{"d", rejects}, {"size", inspected}});
  struct Case {
    AnalysisKind kind;
    QVector<AnalysisItems::Cell> row;
    QStringList flags;
  } cases[] = {
      {AnalysisKind::P, {{}, {"d", 0}, {"size", 1}, {"R1-1-3"}}, {"--qty-column", "size"}},
      {AnalysisKind::U,
       {{}, {"d", 0}, {"size", 1}, {"R1-1-3,R2-9"}},
       {"--qty-column", "size", "--rules", "R1-1-3,R2-9"}},
      {AnalysisKind::NP, {{}, {"d", 0}, {"100"}, {"R1-1-3"}}, {"--sample-size", "100"}},
      {AnalysisKind::C, {{}, {"d", 0}, {"100"}, {"R1-1-3"}}, {"--sample-size", "100"}},
  };
  for (const Case &c : cases) {
    const KindFacts &facts = KindFactsOf(c.kind);
    SCOPED_TRACE(facts.cliName);
    TChartA chart;
    const BuildResult r = BuildAttributeItem(Items(int(c.kind), sheet, c.row), 2, chart, page);
    ASSERT_TRUE(r.drawn);
    const QJsonObject gui = AttributeResultJson(chart.result());
    const QJsonObject cli =
        Cli(QStringList{"stats", "--kind", facts.cliName, "--column", "d", "--csv", csv} + c.flags);
    EXPECT_EQ(cli, gui) << QJsonDocument(cli).toJson(QJsonDocument::Compact).toStdString() << "\n"
                        << QJsonDocument(gui).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(gui["left_out"].toInt(), c.kind == AnalysisKind::P || c.kind == AnalysisKind::U ? 2 : 1);
  }
}

// The other families: the dialog item and the flags build the same request for the same
// computation, so the JSON is the same, blanks, thresholds and the proposed centre included.
TEST_F(BlankRows, OtherFamiliesDialogAndCommandLineGiveTheSameJson) {
  const QList<Column> cols = {{"defect", {"A", "B", "", "C", "A", "D", "B"}},
                              {"count", {"5", "3", "4", "", "2", "7", "1"}},
                              {"x", {"1", "", "3", "5", "4", "2.5", "3"}},
                              {"y", {"2", "6", "", "4", "1", "3.5", "2"}},
                              {"result", {"ok", "NG", "", "OK", "bad", "ok", "ng"}}};
  Sheet *sheet = SheetOf(cols);
  const QString csv = CsvOf(cols);
  using Build = std::function<QJsonObject(const AnalysisItems &)>;
  const Build pareto = [&](const AnalysisItems &items) {
    TPareto c;
    EXPECT_TRUE(BuildParetoItem(items, 2, c, page).drawn);
    return ParetoResultJson(c.result());
  };
  const Build arrow = [&](const AnalysisItems &items) {
    TArrowTarget c;
    EXPECT_TRUE(BuildArrowTargetItem(items, 2, c, page).drawn);
    return ArrowTargetResultJson(c.result());
  };
  const Build values = [&](const AnalysisItems &items) {
    TChartN c;
    EXPECT_TRUE(BuildValueGraphItem(items, 2, c, page).drawn);
    return ValueGraphResultJson(c.result());
  };
  const Build texts = [&](const AnalysisItems &items) {
    TChartG c;
    EXPECT_TRUE(BuildTextGraphItem(items, 2, c, page).drawn);
    return TextGraphResultJson(c.result());
  };
  struct Case {
    const char *name;
    AnalysisKind kind;
    QVector<AnalysisItems::Cell> row;
    QStringList flags;
    Build build;
  } cases[] = {
      {"Pareto",
       AnalysisKind::Pareto,
       {{}, {"defect", 0}, {"count", 1}, {"95"}},
       {"--column", "defect", "--freq-column", "count"},
       pareto},
      {"Pareto, threshold 50",
       AnalysisKind::Pareto,
       {{}, {"defect", 0}, {"count", 1}, {"50"}},
       {"--column", "defect", "--freq-column", "count", "--threshold", "50"},
       pareto},
      {"correlation",
       AnalysisKind::Correlation,
       {{}, {"x", 2}, {"y", 3}, {}},
       {"--column", "x", "--y-column", "y"},
       [&](const AnalysisItems &items) {
         TCorrelation c;
         EXPECT_TRUE(BuildCorrelationItem(items, 2, c, page).drawn);
         return CorrelationResultJson(c.result());
       }},
      {"arrow target, centre given",
       AnalysisKind::ArrowTarget,
       {{}, {"x", 2}, {"y", 3}, {"2.5"}, {"3"}, {"0.5"}},
       {"--column", "x", "--y-column", "y", "--x0", "2.5", "--y0", "3", "--ring", "0.5"},
       arrow},
      // What the dialog proposes from the readings present (blanks take no part): both means
      // 18.5 / 6 with one decimal, ring (6 - 3.083) / 3 = 0.97 with one decimal.
      {"arrow target, centre proposed",
       AnalysisKind::ArrowTarget,
       {{}, {"x", 2}, {"y", 3}, {"3.1"}, {"3.1"}, {"1.0"}},
       {"--column", "x", "--y-column", "y"},
       arrow},
      {"line graph", AnalysisKind::Line, {{}, {"x", 2}}, {"--column", "x"}, values},
      {"area graph", AnalysisKind::Area, {{}, {"y", 3}}, {"--column", "y"}, values},
      {"bar graph", AnalysisKind::Bar, {{}, {"result", 4}}, {"--column", "result"}, texts},
      {"pie graph", AnalysisKind::Pie, {{}, {"result", 4}}, {"--column", "result"}, texts},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonObject gui = c.build(Items(int(c.kind), sheet, c.row));
    const QJsonObject cli =
        Cli(QStringList{"stats", "--kind", KindFactsOf(c.kind).cliName, "--csv", csv} + c.flags);
    EXPECT_FALSE(gui.isEmpty());
    EXPECT_EQ(cli, gui) << QJsonDocument(cli).toJson(QJsonDocument::Compact).toStdString() << "\n"
                        << QJsonDocument(gui).toJson(QJsonDocument::Compact).toStdString();
  }
}
