// One page of each chart kind the analyses draw, built the way they will build them; each is
// checked for overlaps and written out for a look when VAROMET_CHART_SAMPLES names a folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QXYSeries>
#include <cmath>

#include "app/missingvalue.h"
#include "charts/seriescolours.h"
#include "charts/tchartpage.h"

namespace {
const QColor BarColour(167, 176, 201);

void Save(TChartPage &page, const QString &name) {
  const QString dir = qEnvironmentVariable("VAROMET_CHART_SAMPLES");
  if (!dir.isEmpty()) page.exportTo(dir + "/" + name + ".png");
}

void SaveImage(const QImage &img, const QString &name) {
  const QString dir = qEnvironmentVariable("VAROMET_CHART_SAMPLES");
  if (!dir.isEmpty()) img.save(dir + "/" + name + ".png");
}

// The page as the window shows it, mouse read-outs included.
QImage LiveImage(TChartPage &page) {
  QImage img(page.size().toSize(), QImage::Format_RGB32);
  QPainter painter(&img);
  page.render(&painter, QRectF(QPointF(0, 0), page.size()));
  return img;
}

bool NonBlank(const QImage &img) {
  int ink = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) ink += qGray(img.pixel(x, y)) < 200;
  return ink > 200;
}

// Boxes must stay on the page and off every plot and off each other.
void ExpectBoxesClear(TChartPage &page) {
  const QRectF pageRect(QPointF(0, 0), page.size());
  for (int i = 0; i < page.resultBoxCount(); ++i) {
    const QRectF r = page.resultBoxRect(i);
    EXPECT_TRUE(pageRect.contains(r)) << i;
    for (int p = 0; p < page.panelCount(); ++p) EXPECT_FALSE(r.intersects(page.plotRect(p))) << i << " " << p;
    for (int j = i + 1; j < page.resultBoxCount(); ++j)
      EXPECT_FALSE(r.intersects(page.resultBoxRect(j))) << i << j;
  }
}

ResultBox Box(const QString &caption, int rows) {
  ResultBox b;
  b.caption = caption;
  for (int i = 0; i < rows; ++i) {
    b.names << QStringLiteral("Row%1").arg(i);
    b.values << QString::number(1.2345 * (i + 1), 'f', 4);
  }
  return b;
}
}  // namespace

TEST(ChartGallery, CapabilityHistogramWithCurvesLinesAndBlocks) {
  TChartPage page;
  page.setSize({1100, 720});
  page.setTitle("Capability: Diameter");
  page.setFooter("Process capability is adequate\nCpk: B grade");
  const ResultBox left[] = {Box("Statistics", 4), Box("Constant", 4), Box("Calculated", 4)};
  const ResultBox right[] = {Box("Cpk", 4), Box("Ppk", 4), Box("Other", 3)};
  const ResultBox bottom[] = {Box("ObsPPM", 3), Box("ExpPPMWithin", 3), Box("ExpPPMOverall", 3)};
  double wl = 0, wr = 0, hb = 0, wb = 0;
  for (const auto &b : left) wl = std::max(wl, MeasureResultBox(b).width());
  for (const auto &b : right) wr = std::max(wr, MeasureResultBox(b).width());
  for (const auto &b : bottom) {
    hb = std::max(hb, MeasureResultBox(b).height());
    wb += MeasureResultBox(b).width() + 5;
  }
  page.setMargins(QMarginsF(wl + 20, 10, wr + 20, hb + 20));
  const int p = page.addPanel();
  page.panel(p)->yAxis().visible = false;
  page.panel(p)->xAxis().setOffsets(30, 30);
  page.panel(p)->xAxis().autoRange = true;
  const double mean = 10, sd = 0.2, h = 0.1;
  QVector<double> mids, counts;
  QStringList labels;
  for (int i = 0; i < 14; ++i) {
    const double m = 9.35 + h * i;
    mids << m;
    counts << std::round(40 * std::exp(-(m - mean) * (m - mean) / (2 * sd * sd)));
    labels << QString::number(m, 'f', 3);
  }
  page.addBars(p, mids, counts, h, BarColour, QPen(Qt::black));
  page.setPointLabels(p, mids, labels);
  QVector<double> cx, cy, cy2;
  for (int i = 0; i <= 200; ++i) {
    const double x = mean - 4 * sd + 8 * sd * i / 200;
    cx << x;
    cy << 40 * std::exp(-(x - mean) * (x - mean) / (2 * sd * sd));
    cy2 << 36 * std::exp(-(x - mean) * (x - mean) / (2 * 0.22 * 0.22));
  }
  ChartSeries *within = page.addLine(p, cx, cy, QPen(Qt::black, 1.5));
  page.addLine(p, cx, cy2, QPen(Qt::red, 1.5));
  const QPen green(Qt::darkGreen, 1, Qt::DashLine), red(Qt::red, 1, Qt::DashLine);
  page.addVerticalLine(p, 9.3, 0, 48, "LSL", green)
      ->setEndLabel("LSL", Qt::darkGreen, EndLabelPlacement::AboveEnd);
  page.addVerticalLine(p, 10.0, 0, 48, "Target", green);
  page.addVerticalLine(p, 10.7, 0, 48, "USL", green);
  page.addVerticalLine(p, 9.4, 0, 44, "-3Sigma", red);
  page.addVerticalLine(p, 10.02, 0, 44, "Mean", red);
  page.addVerticalLine(p, 10.6, 0, 44, "+3Sigma", red);
  // Blocks stacked from the height of the plot's top edge, at the page's left and right edges.
  const double plotTop = page.plotRect(p).top() - page.anchorPoint(ChartAnchor::page(Qt::AlignTop)).y();
  double y = 0;
  for (const auto &b : left) {
    page.addResultBox(ChartAnchor::page(Qt::AlignTop | Qt::AlignLeft, {10, plotTop + y}), b);
    y += MeasureResultBox(b).height() + 5;
  }
  y = 40;
  for (const auto &b : right) {
    page.addResultBox(ChartAnchor::page(Qt::AlignTop | Qt::AlignRight, {-10, plotTop + y}), b);
    y += MeasureResultBox(b).height() + 5;
  }
  double x = -wb / 2;
  for (const auto &b : bottom) {
    page.addResultBox(
        ChartAnchor::page(Qt::AlignBottom | Qt::AlignHCenter, {x, -10}, Qt::AlignBottom | Qt::AlignLeft), b);
    x += MeasureResultBox(b).width() + 5;
  }
  // Curve key at the right of the plot, above the right-hand blocks.
  const int key = page.addKey(ChartAnchor::page(Qt::AlignTop | Qt::AlignRight, {-10, plotTop}),
                              {{"Within", QPen(Qt::black, 1.5)}, {"Overall", QPen(Qt::red, 1.5)}});
  EXPECT_LE(page.keyRect(key).bottom(), page.resultBoxRect(3).top());
  EXPECT_FALSE(page.keyRect(key).intersects(page.plotRect(p)));
  EXPECT_EQ(within->pointCount(), 201);
  // Footer below the bottom blocks? The footer takes its own strip at the very bottom.
  ExpectBoxesClear(page);
  const auto labelsAbove = page.endLabels(p);
  EXPECT_EQ(labelsAbove.size(), 6);
  const double frameTop = page.plotRect(p).top();
  for (int i = 0; i < labelsAbove.size(); ++i) {
    const QRectF r = labelsAbove[i].rect;
    EXPECT_FALSE(r.top() < frameTop && r.bottom() > frameTop)
        << labelsAbove[i].text.toStdString();  // not struck
    EXPECT_GE(r.top(), page.titleRect().bottom());
    for (int j = i + 1; j < labelsAbove.size(); ++j) EXPECT_FALSE(r.intersects(labelsAbove[j].rect));
  }
  EXPECT_TRUE(NonBlank(page.renderImage()));
  Save(page, "gallery-histogram");
}

TEST(ChartGallery, ParetoWithTwoValueAxesAndMarks) {
  TChartPage page;
  page.setSize({900, 600});
  page.setTitle("Pareto - Defect : Count");
  page.setTitleAlignment(Qt::AlignLeft);
  page.setTitleBold(false);
  page.setMargins(QMarginsF(30, 20, 30, 30));
  const int p = page.addPanel();
  const QStringList names = {"Scratch", "Dent", "Burr", "Others"};
  const QVector<double> totals = {50, 30, 10, 10}, cum = {50, 80, 90, 100}, xs = {0, 1, 2, 3};
  QStringList labels, cumLabels;
  for (int i = 0; i < names.size(); ++i) {
    labels << names[i] + "\n(" + QString::number(totals[i], 'f', 2) + "%)";
    cumLabels << QString::number(cum[i], 'f', 2) + "%";
  }
  ChartSeries *bars = page.addBars(p, xs, totals, 0.6, BarColour, QPen(Qt::black));
  bars->setMarks(true, Qt::blue);
  ChartSeries *line =
      page.addLine(p, xs, cum, QPen(Qt::red, 1.5), MarkerStyle::square(Qt::red, true, 2), true);
  line->setLabels(cumLabels);
  line->setMarks(true, Qt::red, true);
  page.setPointLabels(p, xs, labels);
  ChartPanel *pn = page.panel(p);
  pn->yAxis().setRange(0, 100);
  pn->yAxis().setOffsets(0, 30);
  pn->yAxis().colour = Qt::blue;
  pn->yAxis().title = "Quantity";
  pn->y2Axis().setRange(0, 100);
  pn->y2Axis().setOffsets(0, 30);
  pn->y2Axis().colour = Qt::red;
  pn->y2Axis().title = "Percent";
  pn->xAxis().setOffsets(10, 10);
  page.ensureLayout();
  EXPECT_EQ(pn->xAxis().tickLabels.size(), 4);
  EXPECT_EQ(pn->y2Axis().tickLabels.last(), "100");
  // Bars stand on the left axis, the cumulative line on the right one.
  EXPECT_NEAR(page.mapToScene(p, {0, 50}).y(), page.mapToScene(p, {0, 50}, true).y(), 1e-9);
  EXPECT_TRUE(NonBlank(page.renderImage()));
  Save(page, "gallery-pareto");
}

TEST(ChartGallery, ScatterWithRegressionLineAndBox) {
  TChartPage page;
  page.setSize({900, 600});
  page.setTitle("Correlation: X - Y");
  page.setTitleAlignment(Qt::AlignLeft);
  const ResultBox box{
      "Statistics", Qt::blue, {"Samples", "Formula", "R²"}, {"40", "2.00 * x + 1.00", "0.9731"}};
  page.setMargins(QMarginsF(25, 10, MeasureResultBox(box).width() + 20, 30));
  const int p = page.addPanel();
  QVector<double> xs, ys;
  for (int i = 0; i < 40; ++i) {
    xs << 1 + i * 0.25;
    ys << 2 * xs.last() + 1 + 0.8 * std::sin(i * 2.1);
  }
  page.addPoints(p, xs, ys, MarkerStyle::square(Qt::red, true, 2));
  QVector<double> lx, ly;
  for (int j = 0; j <= 10; ++j) {
    lx << xs.first() + j * (xs.last() - xs.first()) / 10;
    ly << 2 * lx.last() + 1;
  }
  page.addLine(p, lx, ly, QPen(Qt::blue, 1.5));
  page.panel(p)->xAxis().title = "X";
  page.panel(p)->yAxis().title = "Y";
  page.addResultBox(
      ChartAnchor::plot(p, Qt::AlignTop | Qt::AlignRight, {10, 0}, Qt::AlignTop | Qt::AlignLeft), box);
  ExpectBoxesClear(page);
  EXPECT_TRUE(NonBlank(page.renderImage()));
  Save(page, "gallery-correlation");
}

TEST(ChartGallery, ArrowTargetRingsAndItemColours) {
  TChartPage page;
  page.setSize({900, 650});
  page.setTitle("Arrow target");
  page.setCursorEnabled(false);  // no drag read-out on this chart
  page.setTitleAlignment(Qt::AlignLeft);
  const int p = page.addPanel();
  ChartPanel *pn = page.panel(p);
  const double x0 = 5, y0 = 5, d = 1, maxD = 3.2;
  pn->xAxis().setRange(x0 - maxD, x0 + maxD);
  pn->yAxis().setRange(y0 - maxD, y0 + maxD);
  pn->xAxis().setOffsets(10, 10);
  pn->yAxis().setOffsets(10, 10);
  pn->xAxis().labelsVisible = false;
  pn->yAxis().labelsVisible = false;
  page.addLine(p, {x0 - maxD, x0 + maxD}, {y0, y0}, QPen(Qt::black));
  page.addLine(p, {x0, x0}, {y0 - maxD, y0 + maxD}, QPen(Qt::black));
  for (int r = 0; r < 3; ++r) {
    const double c = (r + 1) * d;
    page.addShape(p, ShapeKind::Ellipse, QRectF(x0 - c, y0 - c, 2 * c, 2 * c), QPen(Qt::gray));
    page.addShape(p, ShapeKind::Rectangle, QRectF(x0 - c, y0 - c, 2 * c, 2 * c), QPen(QColor(160, 160, 160)));
    page.addText(ChartAnchor::at(p, x0 + c, y0 - maxD, Qt::AlignTop | Qt::AlignHCenter, {0, 14}),
                 QString::number(c));
  }
  const QColor colours[] = {Qt::red, Qt::blue, Qt::darkGreen};
  QList<ChartSeries *> items;
  for (int item = 0; item < 3; ++item) {
    QVector<double> xs, ys;
    for (int i = 0; i < 12; ++i) {
      xs << x0 + (0.5 + item * 0.6) * std::cos(i * 0.9 + item);
      ys << y0 + (0.4 + item * 0.7) * std::sin(i * 1.3 + item);
    }
    items << page.addPoints(p, xs, ys, MarkerStyle::cross(colours[item]));
    items.last()->setHoverLabels(true);
    page.addLegendItem({items.last()}, colours[item]);
  }
  // Ellipses map to circles only on a square plot; the norm box goes right of it.
  const ResultBox norm{"NormValues", Qt::black, {"(X0, Y0)", "RingDistance"}, {"(5, 5)", "1"}};
  page.setMargins(QMarginsF(10, 10, MeasureResultBox(norm).width() + 20, 30));
  page.setPlotAspectRatio(1);
  page.addResultBox(
      ChartAnchor::plot(p, Qt::AlignTop | Qt::AlignRight, {10, 0}, Qt::AlignTop | Qt::AlignLeft), norm);
  const QRectF sq = page.plotRect(p);
  EXPECT_NEAR(sq.width(), sq.height(), 1e-6);
  const QPointF c0 = page.mapToScene(p, {x0, y0}), c1 = page.mapToScene(p, {x0 + d, y0 + d});
  EXPECT_NEAR(std::fabs(c1.x() - c0.x()), std::fabs(c1.y() - c0.y()), 1e-6);
  ExpectBoxesClear(page);
  // The legend row lies under the plot; a click on a check box hides that item's hits.
  const QRectF box1 = page.legendCheckBoxRect(1);
  EXPECT_GT(box1.top(), page.plotRect(p).bottom());
  EXPECT_LE(box1.bottom(), page.size().height());
  QSignalSpy toggled(&page, &TChartPage::legendToggled);
  page.mousePress(box1.center(), Qt::LeftButton);
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_EQ(toggled.last().at(0).toInt(), 1);
  EXPECT_FALSE(toggled.last().at(1).toBool());
  EXPECT_FALSE(items[1]->isVisible());
  EXPECT_TRUE(items[0]->isVisible());
  EXPECT_EQ(page.dragStart(), -1);  // a legend click starts no drag
  page.mousePress(box1.center(), Qt::LeftButton);
  EXPECT_TRUE(items[1]->isVisible());
  // Hovering a hit shows its coordinates (live only); the legend is left out of pictures.
  QSignalSpy hovered(&page, &TChartPage::pointHovered);
  page.mouseMove(page.mapToScene(p, {items[2]->x(3), items[2]->y(3)}), Qt::NoButton);
  ASSERT_EQ(hovered.count(), 1);
  EXPECT_EQ(hovered.last().at(1).toInt(), items[2]->index());
  const QImage live = LiveImage(page);
  const QImage exported = page.renderImage();
  const QPoint swatch = page.legendCheckBoxRect(0).center().toPoint() - QPoint(20, 0);
  EXPECT_EQ(live.pixel(swatch), QColor(Qt::red).rgb());
  EXPECT_EQ(exported.pixel(swatch), qRgb(255, 255, 255));
  EXPECT_TRUE(NonBlank(exported));
  Save(page, "gallery-arrowtarget");
  SaveImage(live, "gallery-arrowtarget-live");
}

TEST(ChartGallery, PieAndStepLimits) {
  TChartPage page;
  page.setSize({900, 450});
  page.setTitle("Basic graphs");
  const int pie = page.addPanel({0, 0, 40, 100});
  page.addPie(pie, {"ok (2)", "ng (1)", "rework (1)"}, {2, 1, 1},
              {BarColour, QColor(120, 160, 90), QColor(230, 160, 60)});
  page.panel(pie)->xAxis().visible = false;
  page.panel(pie)->yAxis().visible = false;
  const int pc = page.addPanel({55, 0, 45, 100});
  const QVector<double> n = {50, 100, 200, 100, 50};
  QVector<double> xs, pts, ucl, lcl;
  for (int i = 0; i < 5; ++i) {
    pts << 0.1 + 0.03 * std::sin(i);
    xs << (i == 0 ? 0 : i - 0.5);
    ucl << 0.1 + 3 * std::sqrt(0.09 / n[i]);
    lcl << std::max(0.0, 0.1 - 3 * std::sqrt(0.09 / n[i]));
  }
  xs << 4;
  ucl << ucl.last();
  lcl << lcl.last();
  ChartSeries *u = page.addStairs(pc, xs, ucl, QPen(Qt::red));
  page.addStairs(pc, xs, lcl, QPen(Qt::red));
  page.addLimitLine(pc, 0.1, 0, 4, "CL=0.1000", QPen(Qt::red, 1, Qt::DashLine));
  page.addLine(pc, {0, 1, 2, 3, 4}, pts, QPen(Qt::blue), MarkerStyle::circle(Qt::blue));
  page.panel(pc)->yAxis().format = "0.0000";
  // Stairs: each value holds until the next x, so 6 points become 11 drawn vertices.
  EXPECT_EQ(u->pointCount(), 6);
  EXPECT_EQ(qobject_cast<QXYSeries *>(u->qtSeries().first())->count(), 11);
  EXPECT_TRUE(NonBlank(page.renderImage()));
  Save(page, "gallery-pie-steps");
}

TEST(ChartGallery, GaugeStudySixPanels) {
  TChartPage page;
  page.setSize({1200, 800});
  page.setTitle("GRR study");
  page.setTitleAlignment(Qt::AlignLeft);
  const ResultBox tables[] = {Box("GRRCaption1", 6), Box("GRRCaption2", 6), Box("GRRCaption3", 5)};
  double tallest = 0, total = 0;
  for (const auto &t : tables) {
    tallest = std::max(tallest, MeasureResultBox(t).height());
    total += MeasureResultBox(t).width() + 10;
  }
  page.setMargins(QMarginsF(10, 10, 90, tallest + 30));
  const char *titles[] = {"Xbar chart",      "Range chart", "Variation",
                          "Tester x sample", "By tester",   "By sample"};
  const QRectF extents[] = {{0, 0, 38, 23},  {0, 35, 38, 23},  {0, 70, 38, 23},
                            {62, 0, 38, 23}, {62, 35, 38, 23}, {62, 70, 38, 23}};
  for (int i = 0; i < 6; ++i) {
    const int p = page.addPanel(extents[i]);
    page.panel(p)->title = titles[i];
    QVector<double> xs, ys;
    for (int j = 0; j < 10; ++j) {
      xs << j;
      ys << 5 + std::sin(j + i);
    }
    if (i == 2) {
      page.addBars(p, {0.8, 1.8, 2.8, 3.8}, {12, 30, 8, 88}, 0.35, QColor(90, 120, 200));
      page.addBars(p, {1.2, 2.2, 3.2, 4.2}, {25, 50, 20, 95}, 0.35, QColor(220, 120, 60));
      page.setPointLabels(p, {1, 2, 3, 4}, {"R&Rp(%)", "EVp(%)", "AVp(%)", "PVp(%)"});
      page.panel(p)->yAxis().format = "00.00";
      page.panel(p)->yAxis().setOffsets(0, 24);  // room for the bar key over the tallest bar
    } else {
      page.addLine(p, xs, ys, QPen(Qt::blue), MarkerStyle::circle(Qt::blue, true));
      if (i < 2) {
        page.addLimitLine(p, 6.2, 0, 9, "UCL=6.200", QPen(Qt::red, 1, Qt::DotLine));
        page.addLimitLine(p, 5, 0, 9, "CL=5.000", QPen(Qt::red, 1, Qt::DashLine));
        page.addLimitLine(p, 3.8, 0, 9, "LCL=3.800", QPen(Qt::red, 1, Qt::DotLine));
      }
    }
  }
  // Bar meanings over the variation panel, tester lines beside the by-sample panel.
  const int bars = page.addKey(
      ChartAnchor::plot(2, Qt::AlignTop | Qt::AlignRight, {0, 2}),
      {{"Contribution", QPen(), QColor(90, 120, 200)}, {"StudyVar", QPen(), QColor(220, 120, 60)}},
      Qt::Horizontal);
  const int testers =
      page.addKey(ChartAnchor::plot(5, Qt::AlignTop | Qt::AlignRight, {6, 0}, Qt::AlignTop | Qt::AlignLeft),
                  {{"Tester 1", QPen(SeriesColour(0), 2)},
                   {"Tester 2", QPen(SeriesColour(1), 2)},
                   {"Tester 3", QPen(SeriesColour(2), 2)}});
  EXPECT_TRUE(page.plotRect(2).contains(page.keyRect(bars)));
  EXPECT_LT(page.keyRect(bars).bottom(), page.mapToScene(2, {4.2, 95}).y());
  EXPECT_LE(page.keyRect(testers).right(), page.size().width());
  double x = -total / 2;
  for (const auto &t : tables) {
    page.addResultBox(
        ChartAnchor::plotArea(Qt::AlignBottom | Qt::AlignHCenter, {x, 30}, Qt::AlignTop | Qt::AlignLeft), t);
    x += MeasureResultBox(t).width() + 10;
  }
  ExpectBoxesClear(page);
  // Limit labels of the left column sit in the gap between the columns, clear of the right plots.
  for (int p : {0, 1})
    for (const auto &l : page.endLabels(p)) EXPECT_LT(l.rect.right(), page.plotRect(p + 3).left() - 30);
  EXPECT_TRUE(NonBlank(page.renderImage()));
  Save(page, "gallery-grr");
}

TEST(ChartGallery, IndividualsAndMovingRangeInAWindowSizedPage) {
  TChartPage page;
  page.setSize({900, 600});
  page.setTitle(QStringLiteral("单值-移动极差图 I-MR: 外径 Outer diameter (mm)"));
  page.setReadoutEnabled(true);
  const int top = page.addPanel({0, 0, 100, 40});
  const int low = page.addPanel({0, 60, 100, 40});
  const int k = 100;
  QVector<double> xs(k), v(k), mr(k);
  QStringList labels;
  for (int i = 0; i < k; ++i) {
    xs[i] = i;
    v[i] = 25 + 0.05 * std::sin(i * 0.37) + 0.03 * std::cos(i * 1.7) + (i == 60 ? 0.2 : 0);
    mr[i] = i == 0 ? MissingValue : std::fabs(v[i] - v[i - 1]);
    labels << QString::number(i + 1);
  }
  const QPen dotted(Qt::red, 1, Qt::DotLine), dashed(Qt::red, 1, Qt::DashLine);
  const QPen spec(Qt::darkGreen, 1, Qt::DashDotLine);
  page.addLimitLine(top, 25.2, 0, k - 1, "USL=25.200", spec);
  page.addLimitLine(top, 25.0, 0, k - 1, "Target=25.000", spec);
  page.addLimitLine(top, 24.8, 0, k - 1, "LSL=24.800", spec);
  page.addLimitLine(top, 25.16, 0, k - 1, "UCL=25.160", dotted);
  page.addLimitLine(top, 25.004, 0, k - 1, "CL=25.004", dashed);
  page.addLimitLine(top, 24.85, 0, k - 1, "LCL=24.850", dotted);
  ChartSeries *ind = page.addLine(top, xs, v, QPen(Qt::blue), MarkerStyle::circle(Qt::blue));
  ind->setPointMarker(60, MarkerStyle::diamond(Qt::red));
  ind->setPointMarker(61, MarkerStyle::star(Qt::red));
  page.addLimitLine(low, 0.19, 0, k - 1, "UCL=0.190", dotted);
  page.addLimitLine(low, 0.058, 0, k - 1, "CL=0.058", dashed);
  page.addLimitLine(low, 0, 0, k - 1, "LCL=0.000", dotted);
  ChartSeries *mrs = page.addLine(low, xs, mr, QPen(Qt::blue), MarkerStyle::circle(Qt::blue));
  for (int p : {top, low}) {
    page.setPointLabels(p, xs, labels);
    page.panel(p)->yAxis().format = "0.000";
  }
  page.panel(top)->yAxis().setRange(24.8 - 0.4 / 6, 25.2 + 0.4 / 6);
  page.panel(top)->yAxis().title = QStringLiteral("单值");
  page.panel(low)->yAxis().setRange(-0.19 / 6, 0.2 + 0.19 / 6);
  page.panel(low)->yAxis().title = QStringLiteral("移动极差");
  page.setCurrentIndex(60);
  page.setReadout("25.2081 / 0.2111 ( 25.2081 )");
  EXPECT_TRUE(mrs->isEmptyPoint(0));
  EXPECT_EQ(mrs->segmentCount(), 1);
  // Seven labels right of the upper plot, close together, none covering another.
  const auto labelsTop = page.endLabels(top);
  ASSERT_EQ(labelsTop.size(), 6);
  for (int i = 0; i < labelsTop.size(); ++i)
    for (int j = i + 1; j < labelsTop.size(); ++j)
      EXPECT_FALSE(labelsTop[i].rect.intersects(labelsTop[j].rect));
  // Subgroup labels thinned to a round step, starting at 1.
  const ChartAxis &x = page.panel(low)->xAxis();
  ASSERT_GE(x.tickLabels.size(), 5);
  EXPECT_EQ(x.tickLabels[0], "1");
  const int step = x.tickLabels[1].toInt() - 1;
  EXPECT_TRUE(step == 2 || step == 5 || step == 10 || step == 20) << step;
  const QImage live = LiveImage(page);
  EXPECT_TRUE(NonBlank(live));
  SaveImage(live, "gallery-imr-live");
  Save(page, "gallery-imr");
}
