// The correlation chart's statistics against exact lines and a published regression example.
#include "analysis/tcorrelation.h"

#include <gtest/gtest.h>

#include "charts/tchartpage.h"
#include "otherfixture.h"

namespace {
void Set(TCorrelation &c, std::vector<double> xs, std::vector<double> ys) {
  c.XValues = std::move(xs);
  c.YValues = std::move(ys);
}
}  // namespace

TEST(TCorrelation, FormulaTextAndRSquared) {
  EnglishTexts english;
  TCorrelation c;
  // Points on Y = 2X + 1.
  Set(c, {1, 2, 3, 4, 5}, {3, 5, 7, 9, 11});
  ASSERT_TRUE(c.Draw(nullptr, "Correlation", QString()));
  EXPECT_EQ(c.formula(), "2.00 * x + 1.00");
  EXPECT_EQ(c.statisticsValues()[2], "1.0000");
  EXPECT_EQ(c.statisticsValues()[0], "5");
  EXPECT_EQ(c.statisticsNames(),
            QStringList({"Samples", "Regression equation", "R-sq", "Mean(X)", "Mean(Y)"}));

  // Intercept -0.004: " - " and its size, which prints as 0.00.
  Set(c, {1, 2, 3}, {0.996, 1.996, 2.996});
  ASSERT_TRUE(c.Draw(nullptr, "Correlation", QString()));
  EXPECT_NEAR(c.intercept(), -0.004, 1e-12);
  EXPECT_EQ(c.formula(), "1.00 * x - 0.00");

  // A line through the origin has no suffix; a falling one keeps the slope's sign.
  EXPECT_EQ(TCorrelation::FormulaText(-1.5, 0), "-1.50 * x");
  EXPECT_EQ(TCorrelation::FormulaText(0.25, 12.345), "0.25 * x + 12.35");
  EXPECT_EQ(TCorrelation::FormulaText(MissingValue, 1), "N/A");
}

TEST(TCorrelation, AnscombeFirstDataSetPublished) {
  // Anscombe (1973), "Graphs in statistical analysis", data set I: fitted line y = 3.00 + 0.500 x,
  // correlation 0.816, means 9.0 and 7.50, as published.
  TCorrelation c;
  Set(c, {10, 8, 13, 9, 11, 14, 6, 4, 12, 7, 5},
      {8.04, 6.95, 7.58, 8.81, 8.33, 9.96, 7.24, 4.26, 10.84, 4.82, 5.68});
  c.SetXDecimals(0);
  c.SetYDecimals(2);
  ASSERT_TRUE(c.Draw(nullptr, "Correlation", QString()));
  EXPECT_NEAR(c.slope(), 0.500, 0.0005);
  EXPECT_NEAR(c.intercept(), 3.00, 0.005);
  EXPECT_NEAR(c.R, 0.816, 0.0005);
  EXPECT_NEAR(c.XMean, 9.0, 1e-12);
  EXPECT_NEAR(c.YMean, 7.50, 0.005);
  EXPECT_EQ(c.formula(), "0.50 * x + 3.00");
  EXPECT_EQ(c.statisticsValues()[3], "9");
  EXPECT_EQ(c.statisticsValues()[4], "7.50");
}

TEST(TCorrelation, DegenerateColumns) {
  EnglishTexts english;
  TCorrelation c;
  TChartPage page;
  // No spread in X: no line can be fitted; the points are still drawn.
  Set(c, {2, 2, 2}, {1, 2, 3});
  ASSERT_TRUE(c.Draw(&page, "Correlation", "T"));
  EXPECT_EQ(c.formula(), "N/A");
  EXPECT_EQ(c.statisticsValues()[2], "N/A");
  EXPECT_EQ(c.R, MissingValue);
  EXPECT_EQ(page.seriesCount(), 1);
  // No spread in Y: a level line, and no correlation coefficient.
  Set(c, {1, 2, 3}, {5, 5, 5});
  ASSERT_TRUE(c.Draw(&page, "Correlation", "T"));
  EXPECT_EQ(c.formula(), "0.00 * x + 5.00");
  EXPECT_EQ(c.statisticsValues()[2], "N/A");
  EXPECT_EQ(page.seriesCount(), 2);
  // Fewer Y than X values: refused with a message, nothing plotted.
  Set(c, {1, 2, 3}, {1, 2});
  EXPECT_FALSE(c.Draw(&page, "Correlation", "T"));
  EXPECT_EQ(c.failure(), AnalysisFailure::YShorterThanX);
  EXPECT_EQ(c.failureText(), LangText("YShorterThanX"));
  EXPECT_EQ(page.seriesCount(), 0);
  EXPECT_EQ(page.title(), "T");
  // More Y than X values: the extra ones are left out, the Y mean included.
  Set(c, {1, 2, 3}, {3, 5, 7, 1000});
  ASSERT_TRUE(c.Draw(nullptr, "Correlation", QString()));
  EXPECT_EQ(c.n(), 3);
  EXPECT_DOUBLE_EQ(c.YMean, 5);
  EXPECT_EQ(c.formula(), "2.00 * x + 1.00");
  // Nothing at all.
  Set(c, {}, {});
  EXPECT_FALSE(c.Draw(nullptr, "Correlation", QString()));
  EXPECT_EQ(c.failure(), AnalysisFailure::NoValues);
}

TEST(TCorrelation, ChartAndReportTable) {
  EnglishTexts english;
  TCorrelation c;
  c.XName = "Length";
  c.YName = "Weight";
  Set(c, {1.5, 2.25, 4}, {10, 12.5, 20});
  c.SetXDecimals(2);
  c.SetYDecimals(1);
  TChartPage page;
  page.setSize({900, 600});
  ASSERT_TRUE(c.Draw(&page, "Correlation", "Correlation - Length and Weight"));
  ASSERT_EQ(page.seriesCount(), 2);
  ChartSeries *line = page.series(1);
  ASSERT_EQ(line->pointCount(), 11);
  EXPECT_DOUBLE_EQ(line->x(0), 1.5);
  EXPECT_DOUBLE_EQ(line->x(10), 4);
  EXPECT_NEAR(line->y(10), c.slope() * 4 + c.intercept(), 1e-12);
  EXPECT_EQ(line->label(1), "1.75");
  // The statistics box sits right of the plot and inside the page.
  page.ensureLayout();
  ASSERT_EQ(page.resultBoxCount(), 1);
  const QRectF box = page.resultBoxRect(0);
  EXPECT_GE(box.left(), page.plotRect(0).right());
  EXPECT_LE(box.right(), 900);
  // Axis titles in blue, the axes themselves black: blue ink left of and under the plot.
  const QImage img = page.renderImage();
  const QRectF plot = page.plotRect(0);
  auto blueIn = [&](const QRectF &r) {
    int blue = 0;
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
      for (int x = int(r.left()); x < int(r.right()); ++x) {
        const QColor c = img.pixelColor(x, y);
        blue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
      }
    return blue;
  };
  EXPECT_GT(blueIn(QRectF(0, plot.top(), plot.left() - 10, plot.height())), 5);  // Weight
  EXPECT_GT(blueIn(QRectF(plot.left(), plot.bottom() + 20, plot.width(), 600 - plot.bottom() - 20)),
            5);  // Length
  EXPECT_EQ(page.panel(0)->yAxis().colour, QColor(Qt::black));

  const QVector<QStringList> t = BuildResultTable(c);
  ASSERT_EQ(t.size(), 4);
  EXPECT_EQ(t[0], QStringList({"No.", "Length", "Weight"}));
  EXPECT_EQ(t[2], QStringList({"2", "2.25", "12.5"}));
}
