// Rings, hit counts, boxes, legend and report table of the arrow-target chart.
#include "analysis/tarrowtarget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "charts/seriescolours.h"
#include "charts/tchartpage.h"
#include "otherfixture.h"

namespace {
void OneItem(TArrowTarget &t, std::vector<double> xs, std::vector<double> ys, double ring) {
  t.XNames = {"X"};
  t.YNames = {"Y"};
  t.XValues = {std::move(xs)};
  t.YValues = {std::move(ys)};
  t.X0 = 0;
  t.Y0 = 0;
  t.RingDistance = ring;
}
}  // namespace

TEST(TArrowTarget, RingCountAndHalfToEvenMembership) {
  EnglishTexts english;
  TArrowTarget t;
  // All hits within half a ring distance: no rings, every hit outside "ring -1".
  OneItem(t, {0.3, 0, -0.2}, {0, -0.4, 0.1}, 1);
  ASSERT_TRUE(t.Draw(nullptr, "ArrowTarget", QString()));
  EXPECT_EQ(t.RingCount(), 0);
  EXPECT_EQ(t.OutsideCounts(), std::vector<int>{3});
  EXPECT_EQ(t.itemBoxes()[0].names.back(), "Outside ring -1");
  EXPECT_EQ(t.itemBoxes()[0].values.back(), "3 (100.00%)");

  // 7.4 ring distances: 7 rings by rounding, capped at 6.
  OneItem(t, {7.4}, {0}, 1);
  ASSERT_TRUE(t.Draw(nullptr, "ArrowTarget", QString()));
  EXPECT_DOUBLE_EQ(t.MaxDistance(), 7.4);
  EXPECT_EQ(t.RingCount(), 6);
  EXPECT_EQ(t.OutsideCounts(), std::vector<int>{1});

  // 1.5 and 2.5 ring distances both round to 2 (halves go to the even neighbour); 0.5 rounds to
  // 0, 3.5 to 4 (beyond the last ring of four).
  OneItem(t, {1.5, 0, 0.3, -0.5, 3.5, 4}, {0, 2.5, -0.4, 0, 0, 0}, 1);
  ASSERT_TRUE(t.Draw(nullptr, "ArrowTarget", QString()));
  ASSERT_EQ(t.RingCount(), 4);
  EXPECT_EQ(t.InsideCounts()[0], std::vector<int>({2, 2, 4, 4}));
  EXPECT_EQ(t.OutsideCounts()[0], 2);
  const ResultBox &box = t.itemBoxes()[0];
  EXPECT_EQ(box.caption, "Statistics: X - Y");
  EXPECT_EQ(box.names[3], "Within ring 0");
  EXPECT_EQ(box.values[3], "2 (33.33%)");
  EXPECT_EQ(box.values[5], "4 (66.67%)");
  EXPECT_EQ(box.names.back(), "Outside ring 3");
}

TEST(TArrowTarget, RefusesUndefinedRings) {
  EnglishTexts english;
  TArrowTarget t;
  TChartPage page;
  for (double ring : {0.0, -1.0, MissingValue, std::nan("")}) {
    OneItem(t, {1, 2}, {1, 2}, ring);
    EXPECT_FALSE(t.Draw(&page, "ArrowTarget", "T")) << ring;
    EXPECT_EQ(t.failure(), AnalysisFailure::InvalidRingDistance);
    EXPECT_EQ(page.seriesCount(), 0);
  }
  EXPECT_EQ(t.failureText(), LangText("InvalidRingDistance"));
  OneItem(t, {1, 2}, {1}, 1);
  EXPECT_FALSE(t.Draw(&page, "ArrowTarget", "T"));
  EXPECT_EQ(t.failure(), AnalysisFailure::YShorterThanX);
  OneItem(t, {}, {}, 1);
  EXPECT_FALSE(t.Draw(&page, "ArrowTarget", "T"));
  EXPECT_EQ(t.failure(), AnalysisFailure::NoValues);
  OneItem(t, {1}, {1}, 1);
  t.X0 = MissingValue;
  EXPECT_FALSE(t.Draw(&page, "ArrowTarget", "T"));
  EXPECT_EQ(t.failure(), AnalysisFailure::InvalidValue);
  OneItem(t, {1, HUGE_VAL}, {1, 2}, 1);
  EXPECT_FALSE(t.Draw(&page, "ArrowTarget", "T"));
  EXPECT_EQ(t.failure(), AnalysisFailure::InvalidValue);
  // A hit on the centre: the ring count is 0 and the square still has a size.
  OneItem(t, {0}, {0}, 1);
  ASSERT_TRUE(t.Draw(&page, "ArrowTarget", "T"));
  EXPECT_EQ(t.MaxDistance(), 0);
  EXPECT_GT(page.panel(0)->xAxis().maximum, page.panel(0)->xAxis().minimum);
}

TEST(TArrowTarget, SquarePlotBoxesAndLegend) {
  EnglishTexts english;
  TArrowTarget t;
  const int items = 4;
  for (int i = 0; i < items; ++i) {
    t.XNames << QStringLiteral("X%1").arg(i + 1);
    t.YNames << QStringLiteral("Y%1").arg(i + 1);
    t.XValues.push_back({0.5 * i, -1, 2.2});
    t.YValues.push_back({1, 0.5 * i, -1.7});
    t.Colours << SeriesColour(i);
  }
  t.X0 = 0;
  t.Y0 = 0;
  t.RingDistance = 0.8;
  TChartPage page;
  page.setSize({1200, 800});
  ASSERT_TRUE(t.Draw(&page, "ArrowTarget", "Target"));
  EXPECT_EQ(t.RingCount(), 3);  // max distance 2.2 = 2.75 rings
  const QImage img = page.renderImage();
  ASSERT_FALSE(img.isNull());
  const QRectF plot = page.plotRect(0);
  EXPECT_NEAR(plot.width(), plot.height(), 1.0);
  // The outermost ring (2.4) reaches beyond the farthest hit (2.2): the square takes it in.
  EXPECT_DOUBLE_EQ(page.panel(0)->xAxis().maximum, 2.4);
  // Norm box, then four item boxes in two columns, all right of the plot and on the page.
  const QList<QRectF> boxes = t.paintedBoxes();
  ASSERT_EQ(boxes.size(), 1 + items);
  for (const QRectF &b : boxes) {
    EXPECT_GE(b.left(), plot.right());
    EXPECT_LE(b.right(), 1200);
    EXPECT_LE(b.bottom(), 800);
  }
  EXPECT_GT(boxes[2].left(), boxes[1].right());        // item 1 right of item 0
  EXPECT_DOUBLE_EQ(boxes[3].left(), boxes[1].left());  // item 2 below item 0
  EXPECT_GT(boxes[3].top(), boxes[1].bottom());
  for (int i = 1; i < boxes.size(); ++i)
    for (int j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;

  // Clicking item 1's check box hides its points and its box.
  ASSERT_EQ(page.legendItemCount(), items);
  page.mousePress(page.legendCheckBoxRect(1).center(), Qt::LeftButton);
  EXPECT_FALSE(t.visible(1));
  EXPECT_FALSE(t.itemSeries(1)->isVisible());
  page.renderImage();
  EXPECT_EQ(t.paintedBoxes().size(), items);  // three items: one column again
  EXPECT_DOUBLE_EQ(t.paintedBoxes()[2].left(), t.paintedBoxes()[1].left());
  page.mousePress(page.legendCheckBoxRect(1).center(), Qt::LeftButton);
  EXPECT_TRUE(t.visible(1));

  // However many items, the boxes stand in at most two columns.
  TArrowTarget many;
  for (int i = 0; i < 9; ++i) {
    many.XNames << QStringLiteral("X%1").arg(i + 1);
    many.YNames << QStringLiteral("Y%1").arg(i + 1);
    many.XValues.push_back({0.5, -1, 2.2});
    many.YValues.push_back({1, 0.5, -1.7});
    many.Colours << SeriesColour(i);
  }
  many.X0 = 0;
  many.Y0 = 0;
  many.RingDistance = 0.5;
  TChartPage tall;
  tall.setSize({1200, 800});
  ASSERT_TRUE(many.Draw(&tall, "ArrowTarget", "Target"));
  // Rings inside the farthest hit: the axes reach X0/Y0 plus and minus that distance.
  const ChartPanel *panel = tall.panel(0);
  EXPECT_EQ(QList<double>({panel->xAxis().minimum, panel->xAxis().maximum, panel->yAxis().minimum,
                           panel->yAxis().maximum}),
            QList<double>({-2.2, 2.2, -2.2, 2.2}));
  tall.renderImage();
  QSet<double> lefts;
  for (int i = 1; i < many.paintedBoxes().size(); ++i) lefts.insert(many.paintedBoxes()[i].left());
  EXPECT_EQ(lefts.size(), 2);

  // Hover labels name the point as "(x, y)".
  EXPECT_TRUE(t.itemSeries(0)->hoverLabels());
  EXPECT_EQ(t.itemSeries(0)->label(2), "(2.2, -1.7)");
}

TEST(TArrowTarget, ReportTableOfUnevenItems) {
  EnglishTexts english;
  TArrowTarget t;
  const int sizes[] = {5, 8, 3};
  for (int i = 0; i < 3; ++i) {
    t.XNames << QStringLiteral("X%1").arg(i + 1);
    t.YNames << QStringLiteral("Y%1").arg(i + 1);
    std::vector<double> v;
    for (int j = 0; j < sizes[i]; ++j) v.push_back(j * 0.5 + i);
    t.XValues.push_back(v);
    t.YValues.push_back(v);
  }
  t.SetXDecimals(1);
  t.SetYDecimals(2);
  t.X0 = t.Y0 = 1;
  t.RingDistance = 1;
  ASSERT_TRUE(t.Draw(nullptr, "ArrowTarget", QString()));
  const QVector<QStringList> table = BuildResultTable(t);
  ASSERT_EQ(table.size(), 1 + 8);
  EXPECT_EQ(table[0], QStringList({"No.", "X1", "Y1", "X2", "Y2", "X3", "Y3"}));
  EXPECT_EQ(table[1], QStringList({"1", "0.0", "0.00", "1.0", "1.00", "2.0", "2.00"}));
  EXPECT_EQ(table[8], QStringList({"8", "", "", "4.5", "4.50", "", ""}));
}

TEST(TArrowTarget, ProposedCentreAndRing) {
  // Means 2.25 and 10.5 with the values' decimals; reach max(3.5 - 2.25, 12 - 10.5) = 1.5 over 3.
  const ArrowTargetCentre c = ComputeArrowTargetCentre({1.0, 2.5, 3.5, 2.0}, {9, 12, 10.5, 10.5});
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.x0, "2.3");
  EXPECT_EQ(c.y0, "10.5");
  EXPECT_EQ(c.ring, "0.5");
  EXPECT_DOUBLE_EQ(c.ringValue, 0.5);
  EXPECT_FALSE(ComputeArrowTargetCentre({}, {1}).ok);
}
