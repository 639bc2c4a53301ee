// The variables control charts drawn on a real chart page (offscreen): series, limits, markers,
// ranges, read-outs, and the published piston-ring and viscosity limits.
#include "analysis/tchartv.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <numeric>

#include "analysisfixture.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "charts/tchartpage.h"

namespace {

struct Drawn {
  TChartPage page;
  TChartV chart;
  bool ok = false;
  Drawn(const std::vector<double> &values, int n, const QString &rules = "R0,R1-1-3") {
    page.setSize({1200, 800});
    chart.input().values = values;
    chart.input().subgroupSize = n;
    chart.input().rules = rules;
    chart.input().sigmaMethod = 1;
  }
  bool draw(const QString &key) {
    ok = chart.Draw(&page, key, false, "Test - " + key);
    page.ensureLayout();
    return ok;
  }
  ChartSeries *s(TChartV::SeriesRole r) const { return chart.series(r); }
  double level(TChartV::SeriesRole r) const {
    ChartSeries *l = s(r);
    return l ? l->y(0) : qQNaN();
  }
};

// Four-value subgroups around 10 with small fixed noise; subgroup 12 shifted up by 1 (beyond the
// mean chart's UCL), subgroup 15 spread from 7.5 to 12.5 (beyond USL 12 and LSL 8, range beyond
// the range chart's UCL).
std::vector<double> FlaggedData() {
  std::vector<double> v;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 4; ++j) {
      double x = 10 + 0.1 * std::sin(i * 1.7 + j * 2.3) + 0.05 * std::cos(i * 0.37 + j);
      if (i == 12) x += 1.0;
      if (i == 15 && j == 1) x = 12.5;
      if (i == 15 && j == 2) x = 7.5;
      v.push_back(std::round(x * 100) / 100);  // two decimals, as typed into a sheet
    }
  return v;
}

}  // namespace

TEST(TChartVDraw, XbarRPistonRingsMatchPublishedLimits) {
  // Published Xbar and R chart of phase I: centre 74.00118, limits 73.98805 / 74.0143, R-bar
  // 0.02276. The chart uses the table constants A2(5) = 0.577 (exact 0.5768) and D4(5) = 2.114:
  // the Xbar limits may move by 0.0005 * R-bar beyond the printed precision, and the R-chart UCL
  // is 2.114 * R-bar = 0.04811464, not the exact-d3 figure 0.04812533 printed by the package.
  const double a2Rounding = 0.0005 * 0.02276;
  Drawn d(PistonRingsPhase1(), 5);
  ASSERT_TRUE(d.draw("XR"));
  EXPECT_EQ(d.page.panelCount(), 2);
  EXPECT_EQ(d.chart.subgroupCount(), 25);
  EXPECT_NEAR(d.level(TChartV::srCL), 74.00118, 5e-6);
  EXPECT_NEAR(d.level(TChartV::srUCL), 74.0143, 5e-5 + a2Rounding);
  EXPECT_NEAR(d.level(TChartV::srLCL), 73.98805, 5e-6 + a2Rounding);
  EXPECT_NEAR(d.level(TChartV::srCL2), 0.02276, 5e-6);
  EXPECT_NEAR(d.level(TChartV::srUCL2), 0.02276 * 2.114, 1e-6);
  EXPECT_EQ(d.level(TChartV::srLCL2), 0.0);
  // Every horizontal line spans x = 0 .. k-1; no target or USL line when none is given.
  for (auto r :
       {TChartV::srUCL, TChartV::srCL, TChartV::srLCL, TChartV::srUCL2, TChartV::srCL2, TChartV::srLCL2}) {
    ASSERT_NE(d.s(r), nullptr);
    EXPECT_EQ(d.s(r)->pointCount(), 2);
    EXPECT_EQ(d.s(r)->x(0), 0);
    EXPECT_EQ(d.s(r)->x(1), 24);
  }
  EXPECT_EQ(d.s(TChartV::srTarget), nullptr);
  EXPECT_EQ(d.s(TChartV::srUSL), nullptr);
  // Points: subgroup means above, ranges below, computed here by plain arithmetic.
  const auto groups = Split(PistonRingsPhase1(), 5);
  ChartSeries *means = d.s(TChartV::srPoints), *ranges = d.s(TChartV::srPoints2);
  ASSERT_EQ(means->pointCount(), 25);
  ASSERT_EQ(ranges->pointCount(), 25);
  EXPECT_EQ(means->panel(), d.chart.upperPanel());
  EXPECT_EQ(ranges->panel(), d.chart.lowerPanel());
  for (int i = 0; i < 25; ++i) {
    const PlainXbarR one = PlainXbarROf({groups[i]});
    EXPECT_NEAR(means->y(i), one.xbarbar, 1e-9);
    EXPECT_NEAR(ranges->y(i), one.rbar, 1e-9);
  }
  // Labels at the right end of the lines, all in one format: a decimal finer than the data.
  QStringList labels;
  for (const auto &l : d.page.endLabels(d.chart.upperPanel())) labels << l.text;
  EXPECT_TRUE(labels.contains("UCL=74.0143")) << labels.join(' ').toStdString();
  EXPECT_TRUE(labels.contains("CL=74.0012"));
  EXPECT_TRUE(labels.contains("LCL=73.9880")) << labels.join(' ').toStdString();
  labels.clear();
  for (const auto &l : d.page.endLabels(d.chart.lowerPanel())) labels << l.text;
  EXPECT_TRUE(labels.contains("CL=0.0228")) << labels.join(' ').toStdString();
  EXPECT_TRUE(labels.contains("LCL=0.0000"));
}

TEST(TChartVDraw, MarkersFollowTheRuleResults) {
  Drawn d(FlaggedData(), 4);
  d.chart.input().usl = 12;
  d.chart.input().lsl = 8;
  d.chart.input().target = 10;
  ASSERT_TRUE(d.draw("XR"));
  ChartSeries *means = d.s(TChartV::srPoints), *ranges = d.s(TChartV::srPoints2);
  // Subgroup 12 (index 12): mean beyond UCL -> red star. Subgroup 15: values beyond USL and LSL
  // -> red diamond on the means, its range beyond the R-chart UCL -> red star below.
  EXPECT_EQ(means->ownMarkerIndices(), (std::vector<int>{12, 15}));
  EXPECT_EQ(means->marker(12), MarkerStyle::star(Qt::red));
  EXPECT_EQ(means->marker(15), MarkerStyle::diamond(Qt::red));
  EXPECT_EQ(means->marker(3), MarkerStyle::circle(Qt::blue));
  EXPECT_EQ(ranges->ownMarkerIndices(), std::vector<int>{15});
  EXPECT_EQ(ranges->marker(15), MarkerStyle::star(Qt::red));
  EXPECT_TRUE(d.chart.ruleResults()[15].startsWith("XR,R0!0"));
  // Specification lines on chart 1 with their labels in the chart's limit format.
  ASSERT_NE(d.s(TChartV::srUSL), nullptr);
  EXPECT_EQ(d.s(TChartV::srUSL)->y(0), 12.0);
  EXPECT_EQ(d.s(TChartV::srUSL)->endLabel(), "USL=12.000");
  EXPECT_EQ(d.s(TChartV::srLSL)->endLabel(), "LSL=8.000");
  EXPECT_EQ(d.s(TChartV::srTarget)->endLabel(), "Target=10.000");
  // Range of chart 1: from LSL to USL (they lie beyond the limits and points), widened by a sixth.
  const ChartAxis &y = d.page.panel(d.chart.upperPanel())->yAxis();
  EXPECT_NEAR(y.minimum, 8 - 4.0 / 6, 1e-9);
  EXPECT_NEAR(y.maximum, 12 + 4.0 / 6, 1e-9);
}

TEST(TChartVDraw, TargetWidensTheRangeOnlyWithoutUsl) {
  const std::vector<double> data = PistonRingsPhase1();
  Drawn withoutUsl(data, 5);
  withoutUsl.chart.input().target = 74.1;
  ASSERT_TRUE(withoutUsl.draw("XR"));
  EXPECT_GT(withoutUsl.page.panel(withoutUsl.chart.upperPanel())->yAxis().maximum, 74.1);
  Drawn withUsl(data, 5);
  withUsl.chart.input().target = 74.1;
  withUsl.chart.input().usl = 74.02;
  ASSERT_TRUE(withUsl.draw("XR"));
  const ChartAxis &y = withUsl.page.panel(withUsl.chart.upperPanel())->yAxis();
  EXPECT_LT(y.maximum, 74.1);
  EXPECT_GT(y.maximum, 74.02);
}

TEST(TChartVDraw, IndividualsViscosityAndEmptyFirstMovingRange) {
  // Published individuals chart of the 20 phase-I batches: centre 34.088, sigma = MR-bar / 1.128 =
  // 0.5076521, limits 32.56504 / 35.61096 from the exact 3/d2; the chart uses the table factor
  // 2.659, which moves each limit by at most |2.659 - 3/1.128| * MR-bar = 3.4e-4.
  const std::vector<double> data = ReadReferenceColumn("qcc-viscosity.csv", "viscosity", "trial", "TRUE");
  ASSERT_EQ(data.size(), 20u);
  Drawn d(data, 1);
  ASSERT_TRUE(d.draw("IMR"));
  const double mrBar = 0.5076521 * 1.128;
  EXPECT_NEAR(d.chart.statistics().sigmaWithin, 0.5076521, 5e-8);
  EXPECT_NEAR(d.level(TChartV::srCL), 34.088, 5e-6);
  EXPECT_NEAR(d.level(TChartV::srUCL), 35.61096, 3.5e-4);
  EXPECT_NEAR(d.level(TChartV::srLCL), 32.56504, 3.5e-4);
  EXPECT_NEAR(d.level(TChartV::srCL2), mrBar, 1e-6);
  EXPECT_NEAR(d.level(TChartV::srUCL2), 3.267 * mrBar, 1e-5);
  ChartSeries *values = d.s(TChartV::srPoints), *mr = d.s(TChartV::srPoints2);
  ASSERT_EQ(values->pointCount(), 20);
  ASSERT_EQ(mr->pointCount(), 20);
  EXPECT_TRUE(mr->isEmptyPoint(0));
  EXPECT_FALSE(mr->isEmptyPoint(1));
  EXPECT_NEAR(mr->y(1), std::fabs(data[1] - data[0]), 1e-12);
  EXPECT_EQ(values->y(3), data[3]);
  // The empty first point leaves the lower range to the limits and the real moving ranges.
  EXPECT_EQ(d.page.panel(d.chart.lowerPanel())->yAxis().title, "MovingRange");
}

TEST(TChartVDraw, SingleRangeChartLowerLimitFollowsD3) {
  // D3(7) = 0.076, D3(5) = 0; R-bar by plain arithmetic.
  std::vector<double> data = PistonRingsPhase1();
  for (int n : {7, 5}) {
    Drawn d(data, n);
    ASSERT_TRUE(d.draw("R"));
    EXPECT_EQ(d.page.panelCount(), 1);
    const double rbar = PlainXbarROf(Split(data, n)).rbar;
    EXPECT_NEAR(d.level(TChartV::srCL), rbar, 1e-12);
    EXPECT_NEAR(d.level(TChartV::srLCL), n == 7 ? 0.076 * rbar : 0.0, 1e-12) << "n = " << n;
    EXPECT_EQ(d.s(TChartV::srPoints)->pointCount(), int(data.size()) / n);
    EXPECT_EQ(d.s(TChartV::srPoints2), nullptr);
    EXPECT_EQ(d.s(TChartV::srUSL), nullptr);
  }
}

TEST(TChartVDraw, SingleSpreadChartsAreJudgedOnTheirOwnPoints) {
  // A lone R chart flags the subgroup whose range is beyond its UCL, not the one whose mean is.
  Drawn d(FlaggedData(), 4);
  ASSERT_TRUE(d.draw("R"));
  ChartSeries *ranges = d.s(TChartV::srPoints);
  EXPECT_EQ(ranges->ownMarkerIndices(), std::vector<int>{15});
  EXPECT_EQ(ranges->marker(15), MarkerStyle::star(Qt::red));
  EXPECT_EQ(d.page.panel(d.chart.upperPanel())->yAxis().title, "RangeValue");
}

TEST(TChartVDraw, TenValuesInSubgroupsOfFourGiveTwoSubgroups) {
  std::vector<double> v = {1.5, 2, 3, 4, 2, 3, 4, 5.5, 100, -100};
  Drawn d(v, 4);
  ASSERT_TRUE(d.draw("X"));
  EXPECT_EQ(d.page.panelCount(), 1);
  EXPECT_EQ(d.s(TChartV::srPoints)->pointCount(), 2);
  EXPECT_EQ(d.s(TChartV::srPoints)->y(1), 3.625);
  EXPECT_EQ(d.chart.statistics().maximum, 5.5);
  EXPECT_EQ(d.chart.panelBlocks()[0].values[0], "8");  // Samples: the last two values are ignored
  const auto table = d.chart.GetResultTable();
  ASSERT_EQ(table.size(), 3);
  EXPECT_EQ(table[0].size(), 4 + 6);
  EXPECT_EQ(table[2], (QStringList{"2", "2.0", "3.0", "4.0", "5.5", "5.5", "2.0", "3.6", "3.5", "1.5"}));
}

TEST(TChartVDraw, FailuresLeaveThePageEmpty) {
  struct Case {
    std::vector<double> values;
    int n;
    QString key;
    AnalysisFailure failure;
  } cases[] = {
      {{1, 2, 3}, 0, "XR", AnalysisFailure::SubgroupSize},
      {{1, 2, 3}, 4, "XR", AnalysisFailure::TooFewSubgroups},
      {{5}, 1, "IMR", AnalysisFailure::TooFewIndividuals},
      {{2, 2, 2, 2}, 2, "XR", AnalysisFailure::AllValuesEqual},
      {{1, 2, 3, 4}, 2, "Pie", AnalysisFailure::UnknownKind},
  };
  for (const Case &c : cases) {
    Drawn d(c.values, c.n);
    d.page.setTitle("old");
    EXPECT_FALSE(d.draw(c.key));
    EXPECT_EQ(d.chart.failure(), c.failure);
    EXPECT_EQ(d.page.panelCount(), 0);
    EXPECT_EQ(d.page.seriesCount(), 0);
    EXPECT_TRUE(d.page.title().isEmpty());
  }
}

TEST(TChartVDraw, RedrawReplacesEverything) {
  Drawn d(PistonRingsPhase1(), 5);
  ASSERT_TRUE(d.draw("XR"));
  d.chart.input().subgroupSize = 2;
  d.chart.input().values.resize(60);
  ASSERT_TRUE(d.draw("X"));
  EXPECT_EQ(d.page.panelCount(), 1);
  EXPECT_EQ(d.s(TChartV::srPoints)->pointCount(), 30);
  EXPECT_EQ(d.s(TChartV::srPoints2), nullptr);
  EXPECT_EQ(d.page.title(), "Test - X");
}

TEST(TChartVMouse, PointInformationReadoutAndTitle) {
  EnglishTexts english;
  ScopedMessageRecorder messages;
  Drawn d(FlaggedData(), 4);
  d.chart.input().usl = 12;
  d.chart.input().lsl = 8;
  ASSERT_TRUE(d.draw("XR"));
  TChartPage &page = d.page;
  const int upper = d.chart.upperPanel();
  const QPointF at15 = page.mapToScene(upper, {15, d.s(TChartV::srPoints)->y(15)});
  page.mouseMove(at15, Qt::NoButton);
  const std::vector<double> g = d.chart.subgroupValues(15);
  EXPECT_EQ(page.readout(), QString("%1 / 5.00 ( %2 , 12.50 , 7.50 , %3 )")
                                .arg(FormatValue("0.00", d.chart.means()[15]), FormatValue("0.00", g[0]),
                                     FormatValue("0.00", g[3])));
  page.mouseDoubleClick(at15, Qt::LeftButton);
  ASSERT_EQ(messages.recorder.infos.size(), 1);
  const QStringList lines = messages.recorder.infos[0].split("\r\n");
  EXPECT_EQ(lines[0], "Subgroup no.: 16");
  EXPECT_EQ(lines[2], "Sample:");
  EXPECT_EQ(lines[5], "12.50");
  EXPECT_EQ(lines[10], "Range:5.00");
  EXPECT_EQ(lines[13], "Special causes:");
  EXPECT_TRUE(messages.recorder.infos[0].contains("R0")) << messages.recorder.infos[0].toStdString();
  // The first press after the double click starts no drag; a later press-move-release does.
  page.mousePress(at15, Qt::LeftButton);
  EXPECT_EQ(page.dragStart(), -1);
  page.mousePress(page.mapToScene(upper, {3, 10}), Qt::LeftButton);
  page.mouseMove(page.mapToScene(upper, {6, 10}), Qt::LeftButton);
  page.mouseRelease(page.mapToScene(upper, {6, 10}), Qt::LeftButton);
  EXPECT_EQ(page.dragStart(), 3);
  EXPECT_EQ(page.dragEnd(), 6);
  // Title: double-click asks for a new one; an empty answer keeps the old.
  messages.recorder.inputAnswers << ""
                                 << "Shaft diameter";
  page.mouseDoubleClick(page.titleRect().center(), Qt::LeftButton);
  EXPECT_EQ(page.title(), "Test - XR");
  page.mouseDoubleClick(page.titleRect().center(), Qt::LeftButton);
  EXPECT_EQ(page.title(), "Shaft diameter");
  EXPECT_EQ(messages.recorder.infos.size(), 1);
}

TEST(TChartVTexts, PanelBlocksAndCapability) {
  EnglishTexts english;
  TChartV c;
  c.input().values = PistonRingsPhase1();
  c.input().subgroupSize = 5;
  c.input().sigmaMethod = 1;
  c.input().usl = 74.05;
  c.input().lsl = 73.95;
  ASSERT_TRUE(c.Draw(nullptr, "CpkChart", false, "x"));
  const QList<ResultBox> &b = c.panelBlocks();
  ASSERT_EQ(b.size(), 9);
  EXPECT_EQ(b[0].caption, "Statistics");
  EXPECT_EQ(b[0].values, (QStringList{"125", "74.00118", "74.030", "73.967"}));
  EXPECT_EQ(b[1].values, (QStringList{"5", "73.950", "N/A", "74.050"}));
  // Cp = (USL - LSL) / (6 sigma) with sigma = R-bar / d2 = 0.009785039 (published): 1.703.
  EXPECT_EQ(b[3].names[1], "Cp");
  EXPECT_EQ(b[3].values[1], "1.70");
  EXPECT_EQ(b[5].names, (QStringList{"Ca", "AD", "P"}));
  EXPECT_EQ(b[2].values[0], "0.009785");
  EXPECT_EQ(c.panelBlockSizes().size(), 9);
  EXPECT_GT(c.panelBlockSizes()[0].width(), 0);
}

TEST(TChartVDraw, HistogramBinsShareOneFormat) {
  // Bin centres keep the leading zero and one decimal more than the data, whatever their size.
  EnglishTexts english;
  TChartPage page;
  page.setSize({1200, 800});
  TChartV c;
  for (int i = 0; i < 60; ++i)
    c.input().values.push_back(std::round((0.005 + 0.004 * std::sin(i * 0.7)) * 1000) / 1000);
  c.input().subgroupSize = 1;
  c.input().sigmaMethod = 1;
  ASSERT_TRUE(c.Draw(&page, "CpkChart", false, "x"));
  const auto &labels = page.panel(c.upperPanel())->xAxis().pointLabels;
  ASSERT_FALSE(labels.isEmpty());
  const QRegularExpression fourDecimals(QStringLiteral("^-?0\\.\\d{4}$"));
  for (const auto &l : labels) EXPECT_TRUE(fourDecimals.match(l.second).hasMatch()) << l.second.toStdString();
}

// Piston rings, all 40 samples, limits locked on phase I (samples 1-25; qcc data set
// "pistonrings", Montgomery): the published phase-I limits are drawn over all 40 samples, the
// later samples are judged against them (37, 38 and 39 lie above the UCL, worked out from the
// data by hand: their means 74.0164, 74.0196 and 74.0234 exceed 74.0143), and the chart says
// the limits are locked; typed limits say "entered"; bad locks draw nothing and say why.
TEST(TChartVLocked, PhaseTwoJudgedAgainstPhaseOneLimits) {
  EnglishTexts english;
  const std::vector<double> all = ReadReferenceColumn("qcc-pistonrings.csv", "diameter");
  ASSERT_EQ(all.size(), 200u);
  Drawn d(all, 5, "R1-1-3");
  d.chart.input().locked.source = LockedLimits::Source::Subgroups;
  d.chart.input().locked.first = 1;
  d.chart.input().locked.last = 25;
  ASSERT_TRUE(d.draw("XR"));
  EXPECT_NEAR(d.level(TChartV::srUCL), 74.0143, 5e-5);
  EXPECT_NEAR(d.level(TChartV::srCL), 74.00118, 5e-6);
  EXPECT_NEAR(d.level(TChartV::srCL2), 0.02276, 5e-6);
  QList<int> flagged;
  for (int i = 0; i < d.chart.subgroupCount(); ++i)
    if (!d.chart.ruleResults()[i].isEmpty()) flagged << i + 1;
  EXPECT_EQ(flagged, (QList<int>{37, 38, 39}));
  for (int i : {36, 37, 38}) {
    const double mean = std::accumulate(all.begin() + i * 5, all.begin() + i * 5 + 5, 0.0) / 5;
    EXPECT_GT(mean, d.level(TChartV::srUCL)) << i + 1;
  }
  EXPECT_EQ(d.chart.limitsNote(), QString::fromUtf8("Limits locked on subgroups 1–25"));
  bool noted = false;
  for (int i = 0; i < d.page.textCount(); ++i) noted = noted || !d.page.textRect(i).isEmpty();
  EXPECT_TRUE(noted);
  // Unlocked, the same data give other limits and flag other samples.
  Drawn free(all, 5, "R1-1-3");
  ASSERT_TRUE(free.draw("XR"));
  EXPECT_GT(std::fabs(free.level(TChartV::srCL) - d.level(TChartV::srCL)), 1e-4);
  EXPECT_TRUE(free.chart.limitsNote().isEmpty());

  // Typed limits: held as typed, the note says so; the spread chart keeps the data's own.
  d.chart.input().locked = LockedLimits();
  ASSERT_TRUE(LockedLimits::FromText("limits 74.02 74 73.98", d.chart.input().locked));
  ASSERT_TRUE(d.draw("XR"));
  EXPECT_EQ(d.level(TChartV::srUCL), 74.02);
  EXPECT_EQ(d.level(TChartV::srLCL), 73.98);
  EXPECT_NEAR(d.level(TChartV::srCL2), free.level(TChartV::srCL2), 1e-12);
  EXPECT_EQ(d.chart.limitsNote(), "Limits entered");

  const struct {
    const char *lock;
    AnalysisFailure failure;
    const char *key;
  } bad[] = {{"subgroups 30-45", AnalysisFailure::LockRangeOutside, "LockRangeOutside"},
             {"subgroups 7-7", AnalysisFailure::LockTooFewSubgroups, "LockTooFewSubgroups"},
             {"mean-sigma 74 0", AnalysisFailure::LockSigmaNotPositive, "LockSigmaNotPositive"},
             {"limits 73.98 74 74.02", AnalysisFailure::LockLimitsOutOfOrder, "LockLimitsOutOfOrder"}};
  for (const auto &c : bad) {
    ASSERT_TRUE(LockedLimits::FromText(c.lock, d.chart.input().locked)) << c.lock;
    EXPECT_FALSE(d.draw("XR")) << c.lock;
    EXPECT_EQ(d.chart.failure(), c.failure) << c.lock;
    EXPECT_EQ(d.page.seriesCount(), 0) << c.lock;
    const QString expected = LangText(c.key);
    EXPECT_EQ(d.chart.failureText(), expected) << c.lock;
    EXPECT_FALSE(expected.isEmpty());
  }
}
