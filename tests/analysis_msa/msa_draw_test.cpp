#include <gtest/gtest.h>

#include <cmath>

#include "../common/englishtexts.h"
#include "analysis/tmsa.h"
#include "analysis/tmsa_lb.h"
#include "analysis/type1draw.h"
#include "charts/tchartpage.h"
#include "msafixture.h"

namespace {
TMSA &Study(TMSA &msa, const GRRData &data) {
  msa.SetActuals(3);
  msa.SetData(data);
  return msa;
}
}  // namespace

// The six panels and their series numbering: limits and testers of the Xbar and R charts, two
// bar series, then the tester-by-sample lines, the readings by tester and by sample.
TEST(MSADraw, GRRSixPanelsAndSeriesNumbering) {
  EnglishTexts english;
  TMSA msa;
  Study(msa, AiagGRRData());
  TChartPage page;
  page.setSize({1500, 1060});
  ASSERT_TRUE(msa.Draw(&page, "GRR", "Gauge R&R"));
  const int T = 3;
  EXPECT_EQ(page.panelCount(), 6);
  EXPECT_EQ(page.seriesCount(), 5 * T + 10);  // 25 for 3 testers
  EXPECT_EQ(page.hint(), "GRR");
  EXPECT_EQ(page.resultBoxCount(), 3);
  // Tester 2's means on the Xbar chart occupy x = 10 .. 19.
  ChartSeries *tester2 = page.series(3 + 1);
  EXPECT_EQ(tester2->x(0), 10);
  EXPECT_NEAR(tester2->y(0), (0.08 + 0.25 + 0.07) / 3, 1e-12);
  // Limits at UCL, CL, LCL of the study.
  EXPECT_NEAR(page.series(0)->y(0), msa.result().xLimits.upper, 1e-12);
  EXPECT_NEAR(page.series(T + 5)->y(0), 0, 1e-12);  // LCL of R clamped at 0
  // Bars read back rounded to two decimals.
  EXPECT_DOUBLE_EQ(page.series(2 * T + 7)->y(0), 26.70);
  EXPECT_EQ(page.series(2 * T + 6)->kind(), SeriesKind::Bars);
  // Readings by tester: every reading of tester 1 at x = 0; tester average line in black.
  EXPECT_EQ(page.series(3 * T + 8)->pointCount(), 30);
  EXPECT_EQ(page.series(4 * T + 8)->pointCount(), T);
  EXPECT_EQ(page.series(5 * T + 9)->pointCount(), 10);
  // Every panel and box lies inside the page.
  const QRectF pageRect(QPointF(0, 0), page.size());
  for (int i = 0; i < page.resultBoxCount(); ++i) EXPECT_TRUE(pageRect.contains(page.resultBoxRect(i))) << i;
  for (int i = 0; i < page.panelCount(); ++i) EXPECT_TRUE(pageRect.contains(page.plotRect(i))) << i;
}

// Identical readings everywhere: TV is 0, the percentages read "N/A" and the chart still draws.
TEST(MSADraw, GRRWithoutVariationDrawsWithNA) {
  EnglishTexts english;
  TMSA msa;
  Study(msa, GRRData(2, std::vector<std::vector<double>>(3, std::vector<double>(2, 1.5))));
  TChartPage page;
  EXPECT_TRUE(msa.Draw(&page, "GRR", "t"));
  EXPECT_EQ(msa.ResultText("R&Rp"), "N/A");
  EXPECT_EQ(msa.ResultText("EV"), "0");
  EXPECT_FALSE(page.renderImage(QSize(750, 530)).isNull());
  // 1 x 1 x 1 is computed with the tables' first entries and draws too.
  TMSA one;
  Study(one, GRRData(1, std::vector<std::vector<double>>(1, std::vector<double>(1, 2.0))));
  EXPECT_TRUE(one.Draw(&page, "GRR", "t"));
  EXPECT_EQ(page.seriesCount(), 15);
}

// With the ANOVA method chosen the tables under the panels carry the ANOVA (the AIAG example:
// interaction pooled, % study variation 27.9 for GRR, ndc 4) and the bars its components; the
// average-and-range method keeps its own tables.
TEST(MSADraw, GRRChartShowsTheChosenMethodsFigures) {
  EnglishTexts english;
  TMSA msa;
  msa.UseAnova = true;
  msa.Tolerance = 8;
  Study(msa, AiagGRRData());
  ASSERT_TRUE(msa.anova().ok);
  const QVector<MSAResultTable> t = msa.ResultTables();
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0].caption, "ANOVA");
  // Pooled: part, appraiser, repeatability, then the note with the interaction's p.
  ASSERT_EQ(t[0].names.size(), 4);
  EXPECT_EQ(t[0].names[0], "Part");
  EXPECT_TRUE(t[0].values[0].startsWith("DF 9")) << t[0].values[0].toStdString();
  EXPECT_TRUE(t[0].values[2].startsWith("DF 78")) << t[0].values[2].toStdString();
  EXPECT_TRUE(t[0].values[3].contains("pooled")) << t[0].values[3].toStdString();
  EXPECT_TRUE(t[1].caption.contains("% Tolerance"));
  EXPECT_EQ(t[1].names[0], "Gauge R&R");
  EXPECT_TRUE(t[1].values[0].contains("| 27.86 %")) << t[1].values[0].toStdString();
  EXPECT_TRUE(t[2].values.contains("4"));  // ndc
  // The study multiplier behind the study variation and % tolerance is named (5.15 by default).
  const int k = int(t[2].names.indexOf("Sigma multiplier"));
  ASSERT_GE(k, 0);
  EXPECT_EQ(t[2].values[k], "5.15");
  TChartPage page;
  page.setSize({1500, 1060});
  ASSERT_TRUE(msa.Draw(&page, "GRR", "Gauge R&R"));
  const int T = 3;
  // Contribution bars: GRR 7.8 % of the variance by ANOVA (average and range: 7.12 %).
  EXPECT_NEAR(page.series(2 * T + 6)->y(0), msa.anova().grr.pctContribution, 0.005);
  EXPECT_NEAR(page.series(2 * T + 6)->y(0), 7.76, 0.05);
  const QRectF pageRect(QPointF(0, 0), page.size());
  for (int i = 0; i < page.resultBoxCount(); ++i) EXPECT_TRUE(pageRect.contains(page.resultBoxRect(i))) << i;

  msa.UseAnova = false;
  EXPECT_EQ(msa.ResultTables()[0].caption, "Variation");
}

TEST(MSADraw, LinearityChartHasSixSeriesAndItsTables) {
  EnglishTexts english;
  TMSA_LB lb;
  lb.References.assign(AiagRefs, AiagRefs + 5);
  for (const auto &row : AiagLin) lb.Measurements.emplace_back(row, row + 12);
  TChartPage page;
  page.setSize({1200, 800});
  ASSERT_TRUE(lb.Draw(&page, "MAS_LB", "Linearity"));
  EXPECT_EQ(page.seriesCount(), 6);
  EXPECT_EQ(page.series(3)->pointCount(), 60);
  EXPECT_EQ(page.resultBoxCount(), 2);  // no process variation: two tables
  lb.ProcessVariation = 14.1941;
  ASSERT_TRUE(lb.Draw(&page, "MAS_LB", "Linearity"));
  EXPECT_EQ(page.resultBoxCount(), 3);
  // Equal references admit no fit: nothing is drawn and the reason is said.
  lb.References.assign(5, 4.0);
  EXPECT_FALSE(lb.Draw(&page, "MAS_LB", "Linearity"));
  EXPECT_EQ(page.seriesCount(), 0);
  EXPECT_FALSE(lb.failureText().isEmpty());
}

// A reference of 2.5 is named as a whole number in the tables ("%.0f": 2 or 3 by the rounding of
// the formatter) while the fit uses 2.5.
TEST(MSADraw, HalfReferenceNamedRoundedButFittedExactly) {
  EnglishTexts english;
  TMSA_LB lb;
  lb.References = {2.5, 4, 6};
  lb.Measurements = {{2.6, 2.4, 2.7}, {4.1, 3.9, 4.0}, {6.2, 5.9, 6.1}};
  ASSERT_TRUE(lb.Compute());
  const QVector<MSAResultTable> t = lb.ResultTables();
  ASSERT_EQ(t.size(), 2);
  const QString name = t[1].names.value(2);
  EXPECT_TRUE(name == "2" || name == "3") << name.toStdString();
  EXPECT_DOUBLE_EQ(lb.result().x[0], 2.5);
}

// The type-1 run chart numbers its readings: every x tick is a whole reading number, on short and
// on long studies alike, and the ticks stay in order within the readings.
TEST(MSADraw, Type1ChartTicksAreReadingNumbers) {
  EnglishTexts english;
  for (int n : {7, 25, 50, 137}) {
    SCOPED_TRACE(n);
    std::vector<double> x;
    for (int i = 0; i < n; ++i) x.push_back(10 + 0.001 * ((i * 7) % 5));
    Type1Settings st;
    st.reference = 10;
    st.tolerance = 0.1;
    TChartPage page;
    page.setSize({750, 530});
    ASSERT_TRUE(DrawType1(page, ComputeType1Study({x, st}), "Type 1"));
    page.ensureLayout();
    const ChartAxis &axis = page.panel(0)->xAxis();
    ASSERT_GE(axis.ticks.size(), 2);
    double previous = 0;
    for (int i = 0; i < axis.ticks.size(); ++i) {
      const double t = axis.ticks[i];
      EXPECT_EQ(t, std::round(t)) << i;
      EXPECT_GE(t, 1);
      EXPECT_LE(t, n);
      EXPECT_GT(t, previous);
      EXPECT_EQ(axis.tickLabels[i], QString::number(int(t)));
      previous = t;
    }
  }
}
