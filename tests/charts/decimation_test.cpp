// Long lines drawn from what the plot can show: the thinning itself, a page of a million points,
// exact read-outs and zoom.
#include "charts/decimation.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <random>

#include "charts/tchartpage.h"
#include "charts/tchartview.h"

namespace {

std::vector<double> Noise(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> d(10, 1);
  std::vector<double> v(n);
  for (double &y : v) y = d(gen);
  return v;
}

int LinePointCount(const ChartSeries *s) {
  int n = 0;
  for (QAbstractSeries *q : s->qtSeries()) n += int(qobject_cast<QXYSeries *>(q)->count());
  return n;
}

}  // namespace

TEST(Decimation, KeepsFirstLastLowestAndHighestOfEveryColumnInOrder) {
  const int n = 200000, columns = 700;
  std::vector<double> xs(n);
  for (int i = 0; i < n; ++i) xs[i] = i;
  const std::vector<double> ys = Noise(n, 3);
  const double x0 = 0, x1 = n - 1;
  const std::vector<int> keep = DecimateSortedLine(xs.data(), ys.data(), 0, n, x0, x1, columns);
  ASSERT_FALSE(keep.empty());
  EXPECT_LE(int(keep.size()), 4 * columns);
  EXPECT_TRUE(std::is_sorted(keep.begin(), keep.end()));
  EXPECT_EQ(std::adjacent_find(keep.begin(), keep.end()), keep.end()) << "no point twice";
  EXPECT_EQ(keep.front(), 0);
  EXPECT_EQ(keep.back(), n - 1);
  // Every column's lowest and highest value is among the kept points.
  auto column = [&](int i) {
    return std::min(columns - 1, int(std::floor((xs[i] - x0) * columns / (x1 - x0))));
  };
  std::vector<double> lo(columns, 1e300), hi(columns, -1e300), klo(columns, 1e300), khi(columns, -1e300);
  for (int i = 0; i < n; ++i) {
    lo[column(i)] = std::min(lo[column(i)], ys[i]);
    hi[column(i)] = std::max(hi[column(i)], ys[i]);
  }
  for (int i : keep) {
    klo[column(i)] = std::min(klo[column(i)], ys[i]);
    khi[column(i)] = std::max(khi[column(i)], ys[i]);
  }
  for (int c = 0; c < columns; ++c) {
    ASSERT_EQ(klo[c], lo[c]) << c;
    ASSERT_EQ(khi[c], hi[c]) << c;
  }
  // A zoomed range keeps one neighbour on each side, so the line runs on off the plot.
  const std::vector<int> part = DecimateSortedLine(xs.data(), ys.data(), 0, n, 1000, 1100, columns);
  EXPECT_EQ(part.front(), 999);
  EXPECT_EQ(part.back(), 1101);
  EXPECT_EQ(int(part.size()), 103) << "fewer points than columns: all of them";
}

struct MillionPointPage : ::testing::Test {
  TChartPage page;
  int panel = -1;
  ChartSeries *line = nullptr;
  static constexpr int N = 1000000;
  static constexpr int Flagged = 654321;

  void SetUp() override {
    page.setSize({1600, 1000});
    panel = page.addPanel();
    QVector<double> xs(N), ys(N);
    const std::vector<double> noise = Noise(N, 11);
    for (int i = 0; i < N; ++i) {
      xs[i] = i;
      ys[i] = noise[i];
    }
    ys[Flagged] = 10.5;  // inside the band of its neighbours: only its marker shows it
    line = page.addLine(panel, xs, ys, QPen(Qt::blue, 0), MarkerStyle::circle(Qt::blue));
    line->setPointMarker(Flagged, MarkerStyle::star(Qt::red, 8));
    page.setZoomEnabled(true);
  }
};

TEST_F(MillionPointPage, DrawsThePlotsColumnsAndEveryFlaggedPoint) {
  const QImage img = page.renderImage();
  const double columns = page.plotRect(panel).width();
  EXPECT_LE(LinePointCount(line), 4 * int(std::ceil(columns)) + 2);
  EXPECT_GT(LinePointCount(line), int(columns));
  // The one flagged point among a million is still marked in red.
  const QPointF at = page.mapToScene(panel, QPointF(Flagged, 10.5));
  bool red = false;
  for (int dy = -4; dy <= 4 && !red; ++dy)
    for (int dx = -4; dx <= 4 && !red; ++dx) {
      const QColor c = img.pixelColor(at.toPoint() + QPoint(dx, dy));
      red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
    }
  EXPECT_TRUE(red) << "the flagged point's marker is drawn";
}

TEST_F(MillionPointPage, ReadOutsFindTheRealPointUnderTheCursor) {
  page.ensureLayout();
  QSignalSpy tracked(&page, &TChartPage::pointTracked);
  for (int i : {0, 1, 123457, Flagged, N - 1}) {
    page.mouseMove(page.mapToScene(panel, QPointF(i, 10)), Qt::NoButton);
    ASSERT_FALSE(tracked.isEmpty());
    EXPECT_EQ(tracked.last().at(2).toInt(), i);
  }
}

TEST_F(MillionPointPage, ZoomShowsTheRangeWithAllItsPointsAndResetGivesEverythingBack) {
  page.ensureLayout();
  QSignalSpy zoomed(&page, &TChartPage::zoomChanged);
  page.zoomX(500000, 500400);
  page.ensureLayout();
  EXPECT_TRUE(page.isZoomed());
  const ChartAxis &x = page.panel(panel)->xAxis();
  EXPECT_LE(x.lo, 500000);
  EXPECT_GE(x.hi, 500400);
  EXPECT_LT(x.hi - x.lo, 500);
  EXPECT_EQ(LinePointCount(line), 403) << "every point of the range and one on each side";
  ASSERT_FALSE(x.ticks.isEmpty());
  EXPECT_GE(x.ticks.first(), x.lo);
  EXPECT_LE(x.ticks.last(), x.hi);
  // Read-outs stay exact when zoomed.
  QSignalSpy tracked(&page, &TChartPage::pointTracked);
  page.mouseMove(page.mapToScene(panel, QPointF(500123, 10)), Qt::NoButton);
  ASSERT_FALSE(tracked.isEmpty());
  EXPECT_EQ(tracked.last().at(2).toInt(), 500123);
  // The wheel zooms around the cursor; zooming out past everything resets.
  const QPointF c = page.mapToScene(panel, QPointF(500200, 10));
  page.wheelZoom(c, 1);
  EXPECT_GT(page.zoomLo(), 500000);
  EXPECT_LT(page.zoomHi(), 500400);
  page.wheelZoom(c, -200);
  EXPECT_FALSE(page.isZoomed());
  page.ensureLayout();
  EXPECT_GT(page.panel(panel)->xAxis().hi, N - 2);
  EXPECT_GE(zoomed.count(), 2);
  // Ctrl + drag in the view zooms into the dragged range; Home shows everything again.
  TChartView view(&page);
  view.resize(1600, 1000);
  view.show();
  page.ensureLayout();
  const QPoint a = view.mapFromScene(page.mapToScene(panel, QPointF(200000, 10)));
  const QPoint b = view.mapFromScene(page.mapToScene(panel, QPointF(300000, 10)));
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::ControlModifier, a);
  QTest::mouseMove(view.viewport(), b);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::ControlModifier, b);
  ASSERT_TRUE(page.isZoomed());
  EXPECT_NEAR(page.zoomLo(), 200000, 2000);
  EXPECT_NEAR(page.zoomHi(), 300000, 2000);
  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_FALSE(page.isZoomed());
}
