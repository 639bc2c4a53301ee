/*
 * Exercises a chart page built on Qt Charts through Google Test. It covers panel layout, mapping
 * between data and scene coordinates, gaps at missing values, and export to bitmap, SVG and PDF
 * files. It also covers mouse tracking, dragging, double clicks, zoom, the clipboard and printing.
 * Most tests build the same two-panel page through SamplePage, then check its geometry, the
 * signals it emits, or the pixels it renders. Variance tells a drawn picture from a blank one, and
 * IsInk tells dark pixels from background. Mouse events go straight to the page in scene
 * coordinates from mapToScene; only the view test passes them through a real widget.
 */
#include <gtest/gtest.h>

#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <map>

#include "app/messages.h"
#include "app/missingvalue.h"
#include "charts/chartfonts.h"
#include "charts/tchartpage.h"
#include "charts/tchartview.h"

namespace {
// Shared pens for control limits (dotted) and centre lines (dashed), used by SamplePage and the
// overlap test.
const QPen RedDotted(Qt::red, 1, Qt::DotLine);
const QPen RedDashed(Qt::red, 1, Qt::DashLine);

// Gives x values 0, 1, ..., n-1, so a point's index and its x coordinate agree. Iota(4) is
// {0,1,2,3}, which is why tests can map subgroup 5 straight to x=5.
QVector<double> Iota(int n) {
  QVector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

// Xbar-R style page: means with two flagged points above, ranges below, limits on both.
struct SamplePage {
  // page owns every panel and series. top and low hold the panel indices from addPanel and stay -1
  // until the constructor runs. means and ranges point into the page and live only as long as it
  // does.
  TChartPage page;
  int top = -1, low = -1;
  ChartSeries *means = nullptr, *ranges = nullptr;

  // The top panel spans 0..40 percent of the plot height and the lower one 60..100, leaving a 20
  // percent gap. The limit values and texts set here are read back by several tests.
  explicit SamplePage(const QString &title = QStringLiteral("均值-极差图 Xbar-R: Diameter")) {
    page.setSize({1000, 640});
    page.setTitle(title);
    top = page.addPanel({0, 0, 100, 40});
    low = page.addPanel({0, 60, 100, 40});
    const int k = 25;
    QVector<double> m(k), r(k);
    for (int i = 0; i < k; ++i) {
      // Point 17 gets 0.9 added. sin(17*0.7) is about -0.62, so its mean is 10 - 0.19 + 0.9 =
      // 10.71, above the UCL of 10.55. That is why it carries a flagged marker below.
      m[i] = 10 + 0.3 * std::sin(i * 0.7) + (i == 17 ? 0.9 : 0);
      r[i] = 0.6 + 0.2 * std::cos(i * 1.3);
    }
    // The range at index 0 is empty, so the lower series has 24 drawable points while still
    // counting 25.
    r[0] = MissingValue;  // like the first moving range
    QStringList labels;
    // Labels run 1..25 while x runs 0..24, so label i+1 belongs to x=i.
    for (int i = 1; i <= k; ++i) labels << QString::number(i);
    // Each limit line spans the whole x range 0..k-1. Its text becomes an end label right of the
    // plot, and the SVG test looks for it.
    page.addLimitLine(top, 10.9, 0, k - 1, "USL=10.900", QPen(Qt::darkGreen, 1, Qt::DashDotLine));
    page.addLimitLine(top, 10.55, 0, k - 1, "UCL=10.550", RedDotted);
    page.addLimitLine(top, 10.0, 0, k - 1, "CL=10.000", RedDashed);
    page.addLimitLine(top, 9.45, 0, k - 1, "LCL=9.450", RedDotted);
    // The default marker is a blue circle for every point until overridden per point.
    means = page.addLine(top, Iota(k), m, QPen(Qt::blue, 1), MarkerStyle::circle(Qt::blue));
    // Only points 17 and 18 get their own markers; marker(3) later still reads as the default
    // circle.
    means->setPointMarker(17, MarkerStyle::star(Qt::red));
    means->setPointMarker(18, MarkerStyle::diamond(Qt::red));
    page.addLimitLine(low, 1.27, 0, k - 1, "UCL=1.270", RedDotted);
    page.addLimitLine(low, 0.6, 0, k - 1, "CL=0.600", RedDashed);
    page.addLimitLine(low, 0.0, 0, k - 1, "LCL=0.000", RedDotted);
    ranges = page.addLine(low, Iota(k), r, QPen(Qt::blue, 1), MarkerStyle::circle(Qt::blue));
    page.setPointLabels(top, Iota(k), labels);
    page.setPointLabels(low, Iota(k), labels);
    // Manual ranges are kept exactly, so 9.2 maps to the plot's bottom edge and 11.1 to its top
    // edge.
    page.panel(top)->yAxis().setRange(9.2, 11.1);
    page.panel(top)->yAxis().format = "0.000";
    page.panel(top)->yAxis().title = "Mean";
    page.panel(low)->yAxis().setRange(-0.2, 1.5);
    page.panel(low)->yAxis().format = "0.000";
    page.panel(low)->yAxis().title = "Range";
    // Caption, colour, row names and row values, drawn in the top-left plot corner 8 pixels in
    // from each edge.
    ResultBox box{"Statistics", Qt::blue, {"Samples", "Mean"}, {"125", "10.0213"}};
    page.addResultBox(ChartAnchor::plot(top, Qt::AlignTop | Qt::AlignLeft, {8, 8}), box);
  }
};

double Variance(const QImage &img) {
  double sum = 0, sum2 = 0;
  const int n = img.width() * img.height();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const double g = qGray(img.pixel(x, y));
      sum += g;
      sum2 += g * g;
    }
  return sum2 / n - (sum / n) * (sum / n);
}

// Grey below 200 counts as ink, so white background (255) and very light antialiasing do not.
bool IsInk(QRgb c) { return qGray(c) < 200; }
}  // namespace

// The two panels share the left and right plot edges and fill their percent shares of the common
// plot area.
TEST(ChartPage, TwoPanelsStackAtTheirPercentExtentsAndShareEdges) {
  SamplePage s;
  const QRectF area = s.page.plotArea();
  const QRectF a = s.page.plotRect(s.top), b = s.page.plotRect(s.low);
  EXPECT_DOUBLE_EQ(a.left(), b.left());
  EXPECT_DOUBLE_EQ(a.right(), b.right());
  EXPECT_NEAR(a.top(), area.top(), 1e-9);
  // 0.4 comes from the top panel's 40 percent height.
  EXPECT_NEAR(a.height(), area.height() * 0.4, 1e-9);
  // The lower panel starts at 60 percent, leaving the 20 percent gap empty.
  EXPECT_NEAR(b.top(), area.top() + area.height() * 0.6, 1e-9);
  EXPECT_NEAR(b.bottom(), area.bottom(), 1e-9);
  // The title sits above the plots, the limit labels right of them, all inside the page.
  EXPECT_LT(s.page.titleRect().bottom(), area.top());
  // Limit labels must lie wholly right of the plot area and not run past the page width.
  for (int p : {s.top, s.low})
    for (const auto &l : s.page.endLabels(p)) {
      EXPECT_GT(l.rect.left(), area.right()) << l.text.toStdString();
      EXPECT_LE(l.rect.right(), s.page.size().width()) << l.text.toStdString();
    }
}

TEST(ChartPage, SeriesKeepTheirPointsAndMapLikeTheQtChart) {
  SamplePage s;
  // There are nine series: four limits plus the means in the top panel, and three limits plus the
  // ranges in the lower one.
  EXPECT_EQ(s.page.seriesCount(), 9);
  EXPECT_EQ(s.page.seriesOf(s.top).size(), 5);
  EXPECT_EQ(s.means->pointCount(), 25);
  EXPECT_EQ(s.ranges->pointCount(), 25);
  EXPECT_TRUE(s.ranges->isEmptyPoint(0));
  EXPECT_EQ(s.means->marker(17).shape, MarkerShape::Star);
  EXPECT_EQ(s.means->marker(18).shape, MarkerShape::Diamond);
  EXPECT_EQ(s.means->marker(3).shape, MarkerShape::Circle);
  // setPointColour keeps the point's shape and changes only its colour; neighbouring point 4 is
  // untouched.
  s.means->setPointColour(3, Qt::darkGreen);
  EXPECT_EQ(s.means->marker(3), MarkerStyle::circle(Qt::darkGreen));
  EXPECT_EQ(s.means->marker(4), MarkerStyle::circle(Qt::blue));
  s.means->setPen(QPen(Qt::magenta));
  // A new pen reaches the underlying QLineSeries immediately.
  EXPECT_EQ(qobject_cast<QLineSeries *>(s.means->qtSeries().first())->pen().color(), QColor(Qt::magenta));
  for (ChartSeries *series : {s.means, s.ranges}) {
    auto *qs = qobject_cast<QLineSeries *>(series->qtSeries().first());
    ASSERT_NE(qs, nullptr);
    QChart *chart = s.page.panel(series->panel())->chart();
    // The page's own mapping must agree with Qt's chart mapping within about half a pixel. Mapping
    // back to data must give the value again almost exactly.
    for (int i : {1, 5, 17, 24}) {
      const QPointF d(series->x(i), series->y(i));
      const QPointF ours = s.page.mapToScene(series->panel(), d);
      const QPointF qt = chart->mapToScene(chart->mapToPosition(d, qs));
      EXPECT_NEAR(ours.x(), qt.x(), 0.51) << i;
      EXPECT_NEAR(ours.y(), qt.y(), 0.51) << i;
      const QPointF back = s.page.mapToData(series->panel(), ours);
      EXPECT_NEAR(back.x(), d.x(), 1e-9);
      EXPECT_NEAR(back.y(), d.y(), 1e-9);
    }
  }
  // A manual range is kept exactly; the limit line sits where its value maps.
  EXPECT_NEAR(s.page.mapToScene(s.top, {0, 9.2}).y(), s.page.plotRect(s.top).bottom(), 1e-9);
  EXPECT_NEAR(s.page.mapToScene(s.top, {0, 11.1}).y(), s.page.plotRect(s.top).top(), 1e-9);
}

// Each case lists y values and the expected number of unbroken runs. For example
// {1,2,3,M,5,6,7,M,9,10} splits into 1..3, 5..7 and 9..10, giving 3. A NaN breaks a line just as
// MissingValue does, so {1,NaN,3,M,5} gives three one-point runs. All-missing input gives 0.
TEST(ChartPage, EmptyPointsLeaveGapsInLinesAndAreas) {
  struct Case {
    QVector<double> ys;
    int segments;
  };
  const double M = MissingValue;
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, 1}, {{1, 2, 3, M, 5, 6, 7, M, 9, 10}, 3}, {{M, 2, 3, M}, 1},
      {{M, M, M}, 0},       {{1, qQNaN(), 3, M, 5}, 3},
  };
  for (const Case &c : cases) {
    TChartPage page;
    const int p = page.addPanel();
    ChartSeries *line = page.addLine(p, Iota(int(c.ys.size())), c.ys, QPen(Qt::blue));
    ChartSeries *area = page.addArea(p, Iota(int(c.ys.size())), c.ys, QBrush(Qt::gray));
    EXPECT_EQ(line->segmentCount(), c.segments);
    EXPECT_EQ(area->segmentCount(), c.segments);
    // Lines become one QLineSeries per run, so the Qt series count equals the segment count.
    EXPECT_EQ(line->qtSeries().size(), c.segments);
    int drawn = 0;
    for (QAbstractSeries *qs : line->qtSeries()) drawn += int(qobject_cast<QLineSeries *>(qs)->count());
    int valid = 0;
    for (int i = 0; i < c.ys.size(); ++i) valid += line->isEmptyPoint(i) ? 0 : 1;
    // The points handed to Qt must be exactly the non-empty ones: none dropped and no empty one
    // plotted.
    EXPECT_EQ(drawn, valid);
  }
  // And on the picture: a flat line has no ink between the two neighbours of an empty point.
  TChartPage page;
  page.setSize({400, 300});
  const int p = page.addPanel();
  // x=2 is missing, so the probe at x=2 must be background and the probe at x=0.5, between two
  // drawn points, must be ink.
  page.addLine(p, Iota(5), {1, 1, M, 1, 1}, QPen(Qt::blue, 2));
  page.panel(p)->yAxis().setRange(0, 2);
  const QImage img = page.renderImage();
  const QPointF inGap = page.mapToScene(p, {2, 1});
  const QPointF onLine = page.mapToScene(p, {0.5, 1});
  EXPECT_FALSE(IsInk(img.pixel(inGap.toPoint())));
  EXPECT_TRUE(IsInk(img.pixel(onLine.toPoint())));
}

// Every raster format must give a file at the requested size that is not blank.
TEST(ChartPage, ExportWritesEveryFormatAndRefusesOthers) {
  QTemporaryDir dir;
  SamplePage s;
  const QSize size(900, 560);
  for (const char *ext : {"png", "jpg", "jpeg", "bmp"}) {
    const QString path = dir.filePath(QStringLiteral("c.") + ext);
    QString error;
    ASSERT_TRUE(s.page.exportTo(path, size, &error)) << ext << " " << error.toStdString();
    QImage img(path);
    ASSERT_FALSE(img.isNull()) << ext;
    EXPECT_EQ(img.size(), size) << ext;
    EXPECT_GT(Variance(img), 50.0) << ext;
  }
  // Exporting at 900x560 lays the page out at that size but must put the 1000x640 layout back
  // afterwards.
  EXPECT_EQ(s.page.size(), QSizeF(1000, 640));  // the page's own layout is restored
  {
    const QString path = dir.filePath("c.svg");
    ASSERT_TRUE(s.page.exportTo(path, size));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_GT(svg.count("<path"), 0);
    // The existing threshold of 30 relies on series being written as SVG elements, not as one
    // embedded bitmap.
    EXPECT_GT(svg.count("<polyline") + svg.count("<circle"), 30);  // lines and markers stay vectors
    EXPECT_TRUE(svg.contains("UCL=10.550"));
    // The SVG carries the requested width, not the page's own.
    EXPECT_TRUE(svg.contains("width=\"900")) << svg.left(400).toStdString();
  }
  {
    const QString path = dir.filePath("c.pdf");
    ASSERT_TRUE(s.page.exportTo(path, size));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 2000);
  }
  // An unknown extension, no extension, or a known one followed by .txt is refused. Refusal sets
  // an error and creates no file.
  for (const char *bad : {"c.gif", "c.wmf", "c", "c.png.txt"}) {
    QString error;
    EXPECT_FALSE(s.page.exportTo(dir.filePath(bad), size, &error)) << bad;
    EXPECT_FALSE(error.isEmpty()) << bad;
    EXPECT_FALSE(QFile::exists(dir.filePath(bad))) << bad;
  }
  QString error;
  // A folder that does not exist makes both raster and PDF export fail.
  EXPECT_FALSE(s.page.exportTo(dir.filePath("no/such/folder/c.png"), size, &error));
  EXPECT_FALSE(s.page.exportTo(dir.filePath("no/such/folder/c.pdf"), size, &error));
}

TEST(ChartPage, ExportRenderingLeavesOutTheMouseReadouts) {
  SamplePage s;
  // Sets a cursor at subgroup 5, a dragged range 2..9 and a read-out text, all of which the live
  // picture shows.
  s.page.setCurrentIndex(5);
  s.page.setDragRange(2, 9);
  s.page.setReadout("10.123 ( 10.1 , 10.2 )");
  QImage live(s.page.size().toSize(), QImage::Format_RGB32);
  {
    QPainter p(&live);
    s.page.render(&p, QRectF(QPointF(0, 0), s.page.size()));
  }
  const QImage exported = s.page.renderImage();
  // The point (5, 9.3) is below the means line, so in the live picture only the reddish cursor
  // marking covers it. In the export it stays plain white.
  const QPointF c = s.page.mapToScene(s.top, {5, 9.3});
  const QRgb line = live.pixel(c.toPoint());
  EXPECT_GT(qRed(line), 100);
  EXPECT_LT(qGreen(line), 60);
  EXPECT_EQ(exported.pixel(c.toPoint()), qRgb(255, 255, 255));
  bool flagSeen = false;
  // afterDraw fires during renderImage, so the lambda reads the export flag while rendering is
  // under way. After renderImage returns, the flag is off again.
  QObject::connect(&s.page, &TChartPage::afterDraw,
                   [&](QPainter *) { flagSeen = s.page.isExportRendering(); });
  s.page.renderImage();
  EXPECT_TRUE(flagSeen);
  EXPECT_FALSE(s.page.isExportRendering());
}

// MeasureResultBox must give the same size DrawResultBox reports, for rows, a caption wider than
// every row, CJK text and no rows.
TEST(ChartPage, ResultBoxMeasureMatchesTheDrawnFrame) {
  const ResultBox boxes[] = {
      {"Statistics", Qt::blue, {"Samples", "MeanValue", "MaxValue"}, {"125", "10.02130000", "11.2"}},
      {"A much longer caption than any row", Qt::blue, {"N"}, {"1"}},
      {"统计量", Qt::blue, {"样本数", "均值"}, {"125", "N/A"}},
      {"Empty", Qt::blue, {}, {}},
  };
  for (const ResultBox &box : boxes) {
    const QSizeF measured = MeasureResultBox(box);
    QImage img(600, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    QSizeF drawn;
    {
      QPainter p(&img);
      drawn = DrawResultBox(p, 10, 10, box);
    }
    EXPECT_EQ(measured, drawn);
    // Bounding box of the black frame pixels.
    int minX = 10000, minY = 10000, maxX = -1, maxY = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == qRgb(0, 0, 0)) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
    // The frame starts exactly at the drawing origin (10,10) and spans the measured size within
    // one pixel.
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(minY, 10);
    EXPECT_NEAR(maxX - minX, measured.width(), 1.0) << box.caption.toStdString();
    EXPECT_NEAR(maxY - minY, measured.height(), 1.0) << box.caption.toStdString();
  }
}

TEST(ChartPage, OverlayTextsAndLimitLabelsNeverOverlap) {
  TChartPage page;
  page.setSize({600, 400});
  const int p = page.addPanel();
  page.addLine(p, Iota(10), Iota(10), QPen(Qt::blue));
  // Limits closer together than a text line.
  for (double y : {5.0, 5.05, 5.1, 4.98, 9.99})
    page.addLimitLine(p, y, 0, 9, QStringLiteral("L=%1").arg(y), RedDotted);
  const auto labels = page.endLabels(p);
  ASSERT_EQ(labels.size(), 5);
  for (int i = 0; i < labels.size(); ++i)
    for (int j = i + 1; j < labels.size(); ++j)
      EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect)) << i << " " << j;
  // The topmost limit's label stays level with its line when there is room.
  // Texts placed at one data point are spread apart.
  for (int i = 0; i < 3; ++i) page.addText(ChartAnchor::at(p, 3, 3), QStringLiteral("Mean %1").arg(i));
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(page.textRect(i).intersects(page.textRect(j)));
  // Vertical line labels above close lines are stacked.
  page.addVerticalLine(p, 4.0, 0, 9, "LSL", QPen(Qt::darkGreen));
  page.addVerticalLine(p, 4.05, 0, 9, "-3Sigma", QPen(Qt::red));
  QList<QRectF> above;
  for (const auto &l : page.endLabels(p))
    if (l.text == "LSL" || l.text == "-3Sigma") above << l.rect;
  ASSERT_EQ(above.size(), 2);
  EXPECT_FALSE(above[0].intersects(above[1]));
}

TEST(ChartPage, ZoomLooksAgainForTheMarkerUnderTheMouse) {
  // A hover label belongs to the marker under the mouse; once a zoom moves that marker off the
  // plot the label must go, and come back when the zoom is undone.
  SamplePage s;
  QSignalSpy hovered(&s.page, &TChartPage::pointHovered);
  const QPointF p5 = s.page.mapToScene(s.top, {5, s.means->y(5)});
  s.page.mouseMove(p5 + QPointF(1, 1), Qt::NoButton);
  ASSERT_EQ(hovered.count(), 1);
  // Argument 2 of pointHovered is the point index, with -1 meaning no hovered marker.
  ASSERT_EQ(hovered.last().at(2).toInt(), 5);
  struct Step {
    double lo, hi;  // lo > hi: undo the zoom
    int hover;      // index hovered afterwards, -1 none
  };
  // Zooming to 10..20 or 6..24 leaves x=5 out, so the hover must drop to -1. Each reset brings
  // point 5 under the unmoved mouse again.
  const Step steps[] = {{10, 20, -1}, {-1, -2, 5}, {6, 24, -1}, {-1, -2, 5}};
  for (const Step &st : steps) {
    if (st.lo > st.hi)
      s.page.resetZoom();
    else
      s.page.zoomX(st.lo, st.hi);
    ASSERT_GE(hovered.count(), 1);
    EXPECT_EQ(hovered.last().at(2).toInt(), st.hover) << st.lo << ".." << st.hi;
  }
  // Leaving the page and zooming again brings no hover back.
  s.page.mouseLeave();
  s.page.zoomX(0, 12);
  s.page.resetZoom();
  EXPECT_EQ(hovered.last().at(2).toInt(), -1);
}

TEST(ChartPage, MouseTracksPointsDragsAndDoubleClicks) {
  SamplePage s;
  // With this set, the first press after a double click is ignored for dragging.
  s.page.setSkipPressAfterDoubleClick(true);
  QSignalSpy tracked(&s.page, &TChartPage::pointTracked);
  QSignalSpy hovered(&s.page, &TChartPage::pointHovered);
  QSignalSpy title(&s.page, &TChartPage::titleDoubleClicked);
  QSignalSpy point(&s.page, &TChartPage::pointDoubleClicked);

  const QPointF p5 = s.page.mapToScene(s.top, {5, s.means->y(5)});
  // A point 30 pixels below the marker at the same x tracks subgroup 5 but is too far for a hover.
  s.page.mouseMove(p5 + QPointF(0, 30), Qt::NoButton);  // right x, away from the marker
  ASSERT_EQ(tracked.count(), 1);
  EXPECT_EQ(tracked.last().at(0).toInt(), s.top);
  EXPECT_EQ(tracked.last().at(1).toInt(), s.means->index());
  EXPECT_EQ(tracked.last().at(2).toInt(), 5);
  EXPECT_EQ(hovered.count(), 0);
  s.page.mouseMove(p5 + QPointF(1, 1), Qt::NoButton);  // on the marker
  ASSERT_EQ(hovered.count(), 1);
  EXPECT_EQ(hovered.last().at(2).toInt(), 5);

  // The lower panel tracks its own series; the empty first range is still a subgroup.
  s.page.mouseMove(s.page.mapToScene(s.low, {0.2, 0.5}), Qt::NoButton);
  EXPECT_EQ(tracked.last().at(0).toInt(), s.low);
  EXPECT_EQ(tracked.last().at(1).toInt(), s.ranges->index());
  EXPECT_EQ(tracked.last().at(2).toInt(), 0);

  // Drag from subgroup 3 to 8.
  s.page.mousePress(s.page.mapToScene(s.top, {3, 10}), Qt::LeftButton);
  s.page.mouseMove(s.page.mapToScene(s.top, {6.2, 10}), Qt::LeftButton);
  EXPECT_EQ(s.page.dragStart(), 3);
  EXPECT_EQ(s.page.dragEnd(), 6);
  s.page.mouseRelease(s.page.mapToScene(s.top, {7.9, 10}), Qt::LeftButton);
  EXPECT_EQ(s.page.dragStart(), 3);
  EXPECT_EQ(s.page.dragEnd(), 8);
  EXPECT_EQ(s.page.currentIndex(), 8);

  s.page.mouseDoubleClick(s.page.mapToScene(s.top, {8, 10}), Qt::LeftButton);
  ASSERT_EQ(point.count(), 1);
  EXPECT_EQ(point.last().at(2).toInt(), 8);
  // The press right after a double click starts no drag; the next one does.
  s.page.mousePress(s.page.mapToScene(s.top, {12, 10}), Qt::LeftButton);
  EXPECT_EQ(s.page.dragStart(), 3);
  s.page.mousePress(s.page.mapToScene(s.top, {12, 10}), Qt::LeftButton);
  EXPECT_EQ(s.page.dragStart(), 12);

  // A double click on the title emits only the title signal; the point count stays at 1.
  s.page.mouseDoubleClick(s.page.titleRect().center(), Qt::LeftButton);
  EXPECT_EQ(title.count(), 1);
  EXPECT_EQ(point.count(), 1);
}

// Pairs the first and third arguments for x and the second and fourth for y, then rounds down to a
// whole factor. 600/96 = 6.25 gives 6, while 300/96 gives 3 and 600/120 gives 5. Ratios below 1
// and zero resolutions give 1.
TEST(ChartPage, PrintScaleUsesWholeNumberFactors) {
  EXPECT_EQ(TChartPage::PrintScale(600, 600, 96, 96), QSize(6, 6));
  EXPECT_EQ(TChartPage::PrintScale(300, 600, 96, 120), QSize(3, 5));
  EXPECT_EQ(TChartPage::PrintScale(72, 72, 96, 96), QSize(1, 1));  // never shrinks to nothing
  EXPECT_EQ(TChartPage::PrintScale(600, 600, 0, 0), QSize(1, 1));
}

// ChartFont must render the sample text pixel for pixel like the CJK family. The variance check
// makes sure something visible was drawn at all.
TEST(ChartPage, ChineseTextFallsBackToTheCjkFamily) {
  // Text drawn with the chart font must look exactly like the CJK family's glyphs, not like
  // empty boxes of a family without them.
  auto draw = [](const QFont &f) {
    QImage img(120, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, 120, 40), Qt::AlignCenter, QStringLiteral("均值极差"));
    return img;
  };
  QFont cjk(ChartCjkFamily);
  cjk.setPixelSize(16);
  const QImage ours = draw(ChartFont(16));
  EXPECT_EQ(ours, draw(cjk));
  EXPECT_GT(Variance(ours), 100.0);
}

TEST(ChartPage, BarsPiesShapesAndRightAxis) {
  TChartPage page;
  page.setSize({700, 450});
  const int p = page.addPanel();
  ChartSeries *bars = page.addBars(p, {0, 1, 2}, {50, 30, 20}, 0.6, QColor(167, 176, 201));
  ChartSeries *cum =
      page.addLine(p, {0, 1, 2}, {50, 80, 100}, QPen(Qt::red), MarkerStyle::square(Qt::red, true, 2), true);
  page.panel(p)->y2Axis().setRange(0, 100);
  page.panel(p)->xAxis().autoPadding = 0;
  EXPECT_TRUE(page.panel(p)->usesRightAxis());
  EXPECT_EQ(bars->qtSeries().size(), 1);
  // Bars widen the horizontal range by half a bar at both ends.
  page.ensureLayout();
  // With autoPadding 0, the x range is just the bars' extent. Bars of width 0.6 at x 0..2 add half
  // a bar, 0.3, at each end, giving -0.3..2.3.
  EXPECT_NEAR(page.panel(p)->xAxis().lo, -0.3, 1e-9);
  EXPECT_NEAR(page.panel(p)->xAxis().hi, 2.3, 1e-9);
  // The automatic count axis keeps the bars' base on the frame and the tallest bar off it.
  EXPECT_NEAR(page.mapToScene(p, {0, 0}).y(), page.plotRect(p).bottom(), 1e-9);
  // The tallest bar (50) ends 8 pixels below the plot top, while the zero base sits on the bottom
  // edge.
  EXPECT_NEAR(page.mapToScene(p, {0, 50}).y(), page.plotRect(p).top() + 8, 1e-9);
  EXPECT_EQ(cum->pointCount(), 3);
  // A shape's rectangle is in data coordinates and is stored as given.
  ChartSeries *ring = page.addShape(p, ShapeKind::Ellipse, QRectF(0.5, 20, 1, 40), QPen(Qt::gray));
  EXPECT_EQ(ring->shapeRect(), QRectF(0.5, 20, 1, 40));
  // A second panel covering the top-left quarter holds the pie, one point per slice.
  const int q = page.addPanel({0, 0, 50, 50});
  ChartSeries *pie = page.addPie(q, {"ok", "ng"}, {2, 1}, {Qt::red, Qt::blue});
  EXPECT_EQ(pie->pointCount(), 2);
  EXPECT_GT(Variance(page.renderImage()), 50.0);
  // clear drops panels, series and title and puts margins back to 10 on each side. The background
  // colour set here survives and fills the corner pixel.
  page.setMargins(QMarginsF(50, 50, 50, 50));
  page.setPlotAspectRatio(1);
  page.setBackgroundColour(Qt::yellow);
  page.clear();
  EXPECT_EQ(page.margins(), QMarginsF(10, 10, 10, 10));
  EXPECT_EQ(page.backgroundColour(), QColor(Qt::yellow));  // the window's colour stays
  EXPECT_EQ(page.renderImage().pixel(2, 2), QColor(Qt::yellow).rgb());
  EXPECT_EQ(page.panelCount(), 0);
  EXPECT_EQ(page.seriesCount(), 0);
  EXPECT_TRUE(page.title().isEmpty());
}

// Renders the sample page with a cursor, drag range and read-out. It writes the files only when
// the samples environment variable is set.
TEST(ChartPage, SamplePicture) {
  // Writes the sample pages for a look when VAROMET_CHART_SAMPLES names a folder.
  const QString dir = qEnvironmentVariable("VAROMET_CHART_SAMPLES");
  SamplePage s;
  s.page.setCurrentIndex(7);
  s.page.setDragRange(3, 9);
  s.page.setReadoutEnabled(true);
  s.page.setReadout("10.2101 / 0.7021 ( 10.1 , 10.4 , 9.9 , 10.5 , 10.2 )");
  QImage live(s.page.size().toSize(), QImage::Format_RGB32);
  {
    QPainter p(&live);
    s.page.render(&p, QRectF(QPointF(0, 0), s.page.size()));
  }
  EXPECT_GT(Variance(live), 50.0);
  // Without a folder the test ends after the non-blank check.
  if (dir.isEmpty()) return;
  live.save(dir + "/sample-live.png");
  EXPECT_TRUE(s.page.exportTo(dir + "/sample.png", {1600, 1000}));
  EXPECT_TRUE(s.page.exportTo(dir + "/sample.svg", {1600, 1000}));
  EXPECT_TRUE(s.page.exportTo(dir + "/sample.pdf", {1600, 1000}));
}

TEST(ChartPage, ViewFollowsItsSizeAndFeedsTheMouse) {
  SamplePage s;
  TChartView view(&s.page);
  view.resize(700, 450);
  view.show();
  QApplication::processEvents();
  // Showing the view resizes the page to the viewport size.
  EXPECT_EQ(s.page.size(), QSizeF(view.viewport()->size()));
  QSignalSpy tracked(&s.page, &TChartPage::pointTracked);
  QSignalSpy title(&s.page, &TChartPage::titleDoubleClicked);
  const QPointF p4 = s.page.mapToScene(s.top, {4, 10});
  // mapFromScene converts the scene point to viewport coordinates, so real mouse events reach the
  // page at subgroup 4.
  QTest::mouseMove(view.viewport(), view.mapFromScene(p4));
  ASSERT_GE(tracked.count(), 1);
  EXPECT_EQ(tracked.last().at(2).toInt(), 4);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                     view.mapFromScene(s.page.titleRect().center()));
  EXPECT_EQ(title.count(), 1);
  // The view's own paint (mouse read-outs included) goes through the same scene.
  const QImage shot = view.grab().toImage();
  // The grabbed image is in device pixels, so its size is the view size times the device pixel
  // ratio.
  EXPECT_EQ(shot.size(), view.size() * shot.devicePixelRatio());
}

TEST(ChartPage, CopyAndPrintGivePictures) {
  SamplePage s;
  // The clipboard image has the requested size, not the page's.
  s.page.copyToClipboard(QSize(640, 400));
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(640, 400));
  EXPECT_GT(Variance(copied), 50.0);

  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("print.pdf"));
  // 96 dpi is given for both screen axes; the resulting PDF must be a real file of some size.
  ASSERT_TRUE(s.page.print(&printer, 96, 96));
  QFile f(dir.filePath("print.pdf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(4).startsWith("%PDF"));
  EXPECT_GT(f.size(), 2000);
}

TEST(ChartPage, PromptForTitleKeepsTheOldOneOnEmptyAnswers) {
  SamplePage s;
  // The recorder answers input prompts instead of a dialog. A blank answer is refused and the old
  // title kept, an answer given with inputAccept false is treated as cancelled, and only "New
  // title" is taken.
  ScopedMessageRecorder rec;
  rec.recorder.inputAnswers = {"  "};
  EXPECT_FALSE(s.page.promptForTitle());
  EXPECT_EQ(s.page.title(), QStringLiteral("均值-极差图 Xbar-R: Diameter"));
  rec.recorder.inputAnswers = {"New title"};
  EXPECT_TRUE(s.page.promptForTitle());
  EXPECT_EQ(s.page.title(), "New title");
  rec.recorder.inputAccept = false;
  rec.recorder.inputAnswers = {"Cancelled"};
  EXPECT_FALSE(s.page.promptForTitle());
  EXPECT_EQ(s.page.title(), "New title");
}

TEST(ChartPage, OddInputsAreHandledWithoutHarm) {
  TChartPage page;
  const QSizeF before = page.size();
  // A zero, negative, NaN or very large size is ignored, leaving the page's size unchanged.
  for (QSizeF bad : {QSizeF(0, 0), QSizeF(-5, 10), QSizeF(qQNaN(), 100), QSizeF(1e9, 1e9)}) page.setSize(bad);
  EXPECT_EQ(page.size(), before);
  // Adding to a panel that does not exist gives nullptr, and panel(-1) gives nullptr too.
  EXPECT_EQ(page.addLine(3, {1}, {1}, QPen()), nullptr);  // no such panel
  EXPECT_EQ(page.panel(-1), nullptr);
  const int p = page.addPanel();
  const double inf = std::numeric_limits<double>::infinity();
  // With four x values and two y values, only the two common points are kept.
  ChartSeries *s = page.addLine(p, {0, 1, 2, 3}, {1, 2}, QPen(Qt::blue), MarkerStyle::circle(Qt::blue));
  EXPECT_EQ(s->pointCount(), 2);  // unequal lengths: the common part
  page.addLine(p, {inf, -inf, qQNaN()}, {1, 2, 3}, QPen(Qt::red));
  page.addLimitLine(p, MissingValue, 0, 1, "UCL=N/A", QPen(Qt::red));
  page.addPoints(p, {}, {}, MarkerStyle::star(Qt::red));
  // A reversed range is swapped on layout, so 5..-5 becomes -5..5.
  page.panel(p)->yAxis().setRange(5, -5);  // reversed: read as -5 ... 5
  page.ensureLayout();
  EXPECT_DOUBLE_EQ(page.panel(p)->yAxis().lo, -5);
  EXPECT_DOUBLE_EQ(page.panel(p)->yAxis().hi, 5);
  // The only limit has a missing value, so it gets no line and no label, leaving the list empty.
  EXPECT_TRUE(page.endLabels(p).isEmpty());  // a missing limit has neither line nor label
  // Mouse events far off the page and a double click with no series must not stop rendering.
  page.mouseMove({-100, -100}, Qt::NoButton);
  page.mousePress({1e6, 1e6}, Qt::LeftButton);
  page.mouseDoubleClick({50, 50}, Qt::LeftButton);
  EXPECT_FALSE(page.renderImage().isNull());
  // A picture size nobody can hold is refused, not attempted.
  QTemporaryDir dir;
  QString error;
  // An export size too large to allocate is refused with an error, without a render attempt.
  // renderImage and copyToClipboard refuse too, and the layout size stays untouched.
  EXPECT_FALSE(page.exportTo(dir.filePath("huge.png"), QSize(100000, 100000), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(page.renderImage(QSize(100000, 10)).isNull());
  EXPECT_FALSE(page.copyToClipboard(QSize(20000, 20000)));
  EXPECT_EQ(page.size(), before);
}

TEST(ChartPage, DenseDefaultMarkersAreThinnedButFlaggedOnesStay) {
  // Counts ink pixels in the 3x3 square around c, from 0 to 9.
  auto inkNear = [](const QImage &img, QPoint c) {
    int ink = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) ink += IsInk(img.pixel(c + QPoint(dx, dy))) ? 1 : 0;
    return ink;
  };
  // With 10 points, circles are drawn at every point. With 2000 points on a 600 pixel page,
  // default markers are thinned away, but the flagged star at 3n/4 (7 or 1500) must remain.
  for (int n : {10, 2000}) {
    TChartPage page;
    page.setSize({600, 300});
    const int p = page.addPanel();
    ChartSeries *s =
        page.addLine(p, Iota(n), QVector<double>(n, 1.0), QPen(Qt::blue), MarkerStyle::circle(Qt::blue));
    s->setPointMarker(3 * n / 4, MarkerStyle::star(Qt::red, true));
    page.panel(p)->yAxis().setRange(0, 2);
    const QImage img = page.renderImage();
    // Just above the line: a circle's outline when markers are drawn, background when thinned.
    const QPoint above = page.mapToScene(p, {double(n / 2), 1}).toPoint() - QPoint(0, 4);
    if (n == 10)
      EXPECT_GT(inkNear(img, above), 0);
    else
      EXPECT_EQ(inkNear(img, above), 0);
    // 3 pixels above the flagged point must be the red star's fill, in both cases.
    const QPoint star = page.mapToScene(p, {double(3 * n / 4), 1}).toPoint() - QPoint(0, 3);
    const QRgb c = img.pixel(star);
    EXPECT_GT(qRed(c), 150) << n;
    EXPECT_LT(qGreen(c), 120) << n;
  }
}

TEST(ChartPage, SvgPictureLooksLikeThePixelPicture) {
  // The vector picture, drawn back by an SVG renderer, matches the bitmap of the same page.
  SamplePage s;
  QTemporaryDir dir;
  const QSize size(800, 500);
  ASSERT_TRUE(s.page.exportTo(dir.filePath("c.svg"), size));
  QSvgRenderer svg(dir.filePath("c.svg"));
  ASSERT_TRUE(svg.isValid());
  QImage drawn(size, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  {
    QPainter p(&drawn);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  const QImage bitmap = s.page.renderImage(size);
  if (!qEnvironmentVariable("VAROMET_CHART_SAMPLES").isEmpty())
    drawn.save(qEnvironmentVariable("VAROMET_CHART_SAMPLES") + "/sample-svg-drawn.png");
  // diff sums the absolute grey differences. The mean per pixel must stay under 4 grey levels.
  double diff = 0;
  int inkBitmap = 0, inkBoth = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const int a = qGray(bitmap.pixel(x, y)), b = qGray(drawn.pixel(x, y));
      diff += std::abs(a - b);
      // Each dark bitmap pixel (grey below 128) counts as matched if the SVG drawing has a pixel
      // darker than 160 within one pixel of it. More than 95 percent must match.
      if (a < 128) {
        ++inkBitmap;
        // Same ink within a pixel (antialiasing may shift edges by one).
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) {
            const QPoint q(x + dx, y + dy);
            near = drawn.rect().contains(q) && qGray(drawn.pixel(q)) < 160;
          }
        inkBoth += near ? 1 : 0;
      }
    }
  EXPECT_LT(diff / (size.width() * size.height()), 4.0);
  EXPECT_GT(double(inkBoth) / inkBitmap, 0.95);
}

// Point markers set in any order, changed, and taken back by the default style read back as the
// last setting of each point, with the default style everywhere else.
TEST(ChartPage, PointMarkersInAnyOrderKeepTheLastSetting) {
  TChartPage page;
  const int panel = page.addPanel({0, 0, 100, 100});
  const MarkerStyle plain = MarkerStyle::circle(Qt::blue), star = MarkerStyle::star(Qt::red),
                    diamond = MarkerStyle::diamond(Qt::red);
  ChartSeries *s = page.addLine(panel, Iota(20), Iota(20), QPen(Qt::blue), plain);
  struct Step {
    int index;
    MarkerStyle style;
  };
  // Indexes 20 and -1 lie outside the 20 points, so the model skips them. The expected reads show
  // they change nothing.
  const Step steps[] = {{3, star},  {9, star},     {9, diamond}, {5, star},  {3, plain}, {12, star},
                        {5, plain}, {1, diamond},  {12, star},   {19, star}, {20, star}, {-1, star},
                        {7, plain}, {19, diamond}, {14, star},   {14, plain}};
  // Expected per-point styles. Setting the default style removes a point's entry instead of
  // storing it.
  std::map<int, MarkerStyle> model;
  for (const Step &st : steps) {
    s->setPointMarker(st.index, st.style);
    if (st.index < 0 || st.index >= 20) continue;
    if (st.style == plain)
      model.erase(st.index);
    else
      model[st.index] = st.style;
    // Read back after every step: a read settles what is pending, the next step adds to it.
    std::vector<int> indices;
    for (const auto &m : model) indices.push_back(m.first);
    // std::map iterates in ascending order, so ownMarkerIndices is expected sorted and without
    // duplicates.
    EXPECT_EQ(s->ownMarkerIndices(), indices);
    for (int i = 0; i < 20; ++i) {
      const auto it = model.find(i);
      EXPECT_EQ(s->marker(i), it == model.end() ? plain : it->second) << i;
    }
  }
  // The same steps with no read between them: every setting waits, and the last one wins.
  ChartSeries *unread = page.addLine(panel, Iota(20), Iota(20), QPen(Qt::blue), plain);
  for (const Step &st : steps) unread->setPointMarker(st.index, st.style);
  // Settings applied without reads in between must end in the same indices and styles as the
  // read-after-every-step series.
  EXPECT_EQ(unread->ownMarkerIndices(), s->ownMarkerIndices());
  EXPECT_EQ(unread->ownMarkerStyles(), s->ownMarkerStyles());
  EXPECT_TRUE(s->hasPointMarkers());
}
