// The page layout on its own: a model of panels and series, laid out without a scene, Qt Charts
// or painting, and its geometry checked.
#include "charts/chartpagelayout.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>
#include <memory>

#include "charts/chartfonts.h"

namespace {
QVector<double> Iota(int n) {
  QVector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

struct Page {
  ChartPageModel m;
  ChartPageLayout layout{m};
  Page(double w, double h) {
    EnsureChartFontFallback();
    m.size = QSizeF(w, h);
    m.textFont = ChartFont(12);
  }
  int addPanel(const QRectF &extent = QRectF(0, 0, 100, 100)) {
    m.panels.push_back(std::make_unique<ChartPanel>(extent, nullptr));
    return int(m.panels.size()) - 1;
  }
  ChartSeries *add(int panel, SeriesKind kind, const QVector<double> &xs, const QVector<double> &ys) {
    m.series.push_back(
        std::make_unique<ChartSeries>(nullptr, kind, panel, int(m.series.size()), xs, ys, false));
    return m.series.back().get();
  }
  ChartSeries *limit(int panel, double y, double x1, const QString &label) {
    ChartSeries *s = add(panel, SeriesKind::Line, {0, x1}, {y, y});
    s->setEndLabel(label);
    return s;
  }
};
}  // namespace

TEST(ChartPageLayout, StackedPanelsShareEdgesInsideTitleFooterAndMargins) {
  Page pg(1000, 640);
  pg.m.title = QStringLiteral("均值-极差图 Xbar-R");
  pg.m.footer = QStringLiteral("line one\nline two");
  const int top = pg.addPanel({0, 0, 100, 40});
  const int low = pg.addPanel({0, 60, 100, 40});
  QVector<double> means(25), ranges(25);
  for (int i = 0; i < 25; ++i) {
    means[i] = 10 + 0.3 * std::sin(i * 0.7);
    ranges[i] = 0.6 + 0.2 * std::cos(i * 1.3);
  }
  pg.add(top, SeriesKind::Line, Iota(25), means);
  pg.add(low, SeriesKind::Line, Iota(25), ranges);
  pg.limit(top, 10.55, 24, QStringLiteral("UCL=10.550"));
  pg.layout.run();

  const QRectF a = pg.m.panels[top]->plotRect(), b = pg.m.panels[low]->plotRect();
  const QRectF area = pg.layout.plotArea();
  EXPECT_EQ(area, a.united(b));
  EXPECT_DOUBLE_EQ(a.left(), b.left());
  EXPECT_DOUBLE_EQ(a.right(), b.right());
  EXPECT_NEAR(a.height(), 0.4 * area.height(), 1e-9);
  EXPECT_NEAR(b.top() - a.bottom(), 0.2 * area.height(), 1e-9);
  // Title above, a two-line footer below, margins and axis room around the plots.
  EXPECT_GT(pg.layout.titleRect().height(), 0);
  EXPECT_LT(pg.layout.titleRect().bottom(), area.top());
  EXPECT_GT(pg.layout.footerRect().height(), QFontMetricsF(pg.m.footerFont).lineSpacing() * 1.9);
  EXPECT_GT(pg.layout.footerRect().top(), area.bottom());
  EXPECT_LE(pg.layout.footerRect().bottom(), 640);
  const QFontMetricsF fm(pg.m.axisFont);
  for (const auto &p : pg.m.panels)
    for (const QString &t : p->yAxis().tickLabels)
      EXPECT_GE(area.left() - 10, fm.horizontalAdvance(t)) << t.toStdString();
  // The end label right of the plot fits on the page.
  const QList<ChartEndLabel> labels = pg.layout.endLabels(top);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_DOUBLE_EQ(labels[0].rect.left(), a.right() + 5);
  EXPECT_LE(labels[0].rect.right(), 1000 - 10);
  // Data extremes (the limit above the means) sit the automatic padding inside the frame;
  // mapping back gives the data.
  const ChartSeries &m0 = *pg.m.series[0];
  EXPECT_NEAR(pg.layout.mapToScene(top, {0, 10.55}).y(), a.top() + 8, 1e-6);
  EXPECT_NEAR(pg.layout.mapToScene(top, {0, m0.yMin()}).y(), a.bottom() - 8, 1e-6);
  EXPECT_NEAR(pg.layout.mapToScene(top, {0, 0}).x(), a.left() + 8, 1e-6);
  const QPointF back = pg.layout.mapToData(low, pg.layout.mapToScene(low, {7, 0.5}));
  EXPECT_NEAR(back.x(), 7, 1e-9);
  EXPECT_NEAR(back.y(), 0.5, 1e-9);
  EXPECT_EQ(pg.layout.panelAt(a.center()), top);
  EXPECT_EQ(pg.layout.panelAt(b.center()), low);
  EXPECT_EQ(pg.layout.panelAt(QPointF(a.center().x(), (a.bottom() + b.top()) / 2)), -1);
}

TEST(ChartPageLayout, CloseLimitLabelsArePushedApartAndKeptBesideThePlot) {
  Page pg(800, 500);
  const int p = pg.addPanel({0, 0, 100, 100});
  pg.add(p, SeriesKind::Line, Iota(10), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Three limits a hair apart and one at the very bottom of the data.
  pg.limit(p, 5.00, 9, QStringLiteral("UCL=5.00"));
  pg.limit(p, 5.01, 9, QStringLiteral("CL=5.01"));
  pg.limit(p, 5.02, 9, QStringLiteral("LCL=5.02"));
  pg.limit(p, 1.0, 9, QStringLiteral("LSL=1.00"));
  pg.layout.run();
  const QRectF plot = pg.m.panels[p]->plotRect();
  QList<ChartEndLabel> labels = pg.layout.endLabels(p);
  ASSERT_EQ(labels.size(), 4);
  std::sort(labels.begin(), labels.end(),
            [](const auto &x, const auto &y) { return x.rect.top() < y.rect.top(); });
  for (int i = 1; i < labels.size(); ++i) EXPECT_LE(labels[i - 1].rect.bottom(), labels[i].rect.top() + 1e-9);
  // Highest value on top; none below half a line under the plot.
  EXPECT_EQ(labels[0].text, QStringLiteral("LCL=5.02"));
  EXPECT_LE(labels.back().rect.center().y(), plot.bottom() + labels.back().rect.height() / 2 + 1e-9);
}

// Chinese lines are drawn with a fallback font whose lines are taller than the chart font's:
// the footer strip is as tall as the text drawn, so its last line stays on the page. Labels
// above lines at the plot's sides stay over the plot, clear of the axis labels.
TEST(ChartPageLayout, ChineseFooterFitsAndSideLabelsStayOverThePlot) {
  Page pg(1000, 640);
  pg.m.footer = QStringLiteral(
      "过程能力尚可：应密切监控过程，设法减小波动。\n过程能力：尚可\n指数来自 Johnson SU 模型\n"
      "各模型的 Anderson-Darling：\n正态 0.518 (p 0.186)\n对数正态 0.517 (p 0.187)");
  const int p = pg.addPanel();
  pg.add(p, SeriesKind::Line, Iota(11), {1, 3, 2, 5, 4, 6, 5, 4, 3, 2, 1});
  for (double x : {0.0, 10.0}) {
    ChartSeries *s = pg.add(p, SeriesKind::Line, {x, x}, {0, 6});
    s->setEndLabel(QStringLiteral("规格下限 LSL"), QColor(), EndLabelPlacement::AboveEnd);
  }
  pg.layout.run();
  const QRectF drawn = QFontMetricsF(pg.m.footerFont)
                           .boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, pg.m.footer);
  EXPECT_GE(pg.layout.footerRect().height(), drawn.height());
  EXPECT_LE(pg.layout.footerRect().bottom(), 640);
  EXPECT_GT(pg.layout.footerRect().top(), pg.layout.plotArea().bottom());
  const QRectF plot = pg.m.panels[p]->plotRect();
  const QList<ChartEndLabel> labels = pg.layout.endLabels(p);
  ASSERT_EQ(labels.size(), 2);
  for (const ChartEndLabel &l : labels) {
    EXPECT_GE(l.rect.left(), plot.left());
    EXPECT_LE(l.rect.right(), plot.right());
  }
}

TEST(ChartPageLayout, SquareTargetBarsOnTheirBaseAndTextsThatAvoidEachOther) {
  Page pg(900, 500);
  pg.m.aspect = 1;
  const int p = pg.addPanel({0, 0, 100, 100});
  ChartSeries *bars = pg.add(p, SeriesKind::Bars, {1, 2, 3}, {4, 9, 2});
  bars->setBarWidth(0.8);
  for (int i = 0; i < 3; ++i) {
    ChartOverlayText t;
    t.anchor = ChartAnchor::at(p, 2, 9, Qt::AlignBottom | Qt::AlignHCenter);
    t.text = QStringLiteral("label %1").arg(i);
    t.font = pg.m.textFont;
    pg.m.texts.push_back(t);
  }
  pg.layout.run();
  const QRectF plot = pg.m.panels[p]->plotRect();
  EXPECT_NEAR(plot.width(), plot.height(), 1e-9);
  // The bars stand on the frame; the tallest keeps the padding below the top.
  EXPECT_NEAR(pg.layout.mapToScene(p, {2, 0}).y(), plot.bottom(), 1e-9);
  EXPECT_NEAR(pg.layout.mapToScene(p, {2, 9}).y(), plot.top() + 8, 1e-6);
  EXPECT_NEAR(pg.layout.mapToScene(p, {0.6, 0}).x(), plot.left() + 8, 1e-6);
  for (size_t i = 0; i < pg.m.texts.size(); ++i)
    for (size_t j = i + 1; j < pg.m.texts.size(); ++j)
      EXPECT_FALSE(pg.m.texts[i].rect.intersects(pg.m.texts[j].rect)) << i << " " << j;
  // The first text is where it was asked for.
  const QPointF at = pg.layout.mapToScene(p, {2, 9});
  EXPECT_NEAR(pg.m.texts[0].rect.bottom(), at.y(), 1e-9);
  EXPECT_NEAR(pg.m.texts[0].rect.center().x(), at.x(), 1e-9);
}

TEST(ChartPageLayout, ReadoutAndLegendRowsTakeRoomUnderTheAxisLabels) {
  struct Case {
    bool readout, legend;
  };
  double plain = 0;
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    Page pg(800, 600);
    const int p = pg.addPanel();
    pg.add(p, SeriesKind::Line, Iota(30), Iota(30));
    pg.m.readoutEnabled = c.readout;
    pg.m.legendRow = c.legend;
    pg.layout.run();
    const QRectF plot = pg.m.panels[p]->plotRect();
    const double line = QFontMetricsF(pg.m.axisFont).height();
    SCOPED_TRACE(testing::Message() << "readout " << c.readout << " legend " << c.legend);
    if (!c.readout && !c.legend) plain = plot.bottom();
    const double taken = plain - plot.bottom();
    EXPECT_NEAR(taken, (c.readout ? 4 + line + 2 : 0) + (c.legend ? 10 + 15 + 4 : 0), 1.0);
    const QRectF readout = pg.layout.readoutRect(true);
    EXPECT_GT(readout.top(), plot.bottom() + line);
    EXPECT_DOUBLE_EQ(readout.right(), plot.right());
    EXPECT_TRUE(pg.layout.readoutRect(false).isNull());
    if (c.legend) {
      EXPECT_GT(pg.layout.legendTop(), plot.bottom() + line);
      EXPECT_LE(pg.layout.legendTop() + 15, 600 - 10);
      if (c.readout) {
        EXPECT_GE(pg.layout.legendTop(), readout.bottom());
      }
    }
  }
}
