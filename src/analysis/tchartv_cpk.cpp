// The capability histogram of the variables analysis: classes, bars, the within and overall
// normal curves, specification and sigma lines, the statistics panel and the grading verdict.
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "analysis/analysispage.h"
#include "analysis/cpkboxlayout.h"
#include "analysis/tchartv.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "charts/tchartpage.h"

namespace {
const QColor BarFill(167, 176, 201);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor FitColour(0, 0, 200);
constexpr int FitCurvePoints = 240;
constexpr int SplineSteps = 64;  // per segment; the same quadratic B-spline, fewer samples
constexpr double SpecHeight = 1.2, SigmaHeight = 1.1;
constexpr double LegendLine = 24, LegendGap = 6;
}  // namespace

void TChartV::drawCpkChart(const QString &caption) {
  TChartPage &page = *m_page;
  page.setTitle(caption);
  page.setHint(m_r.key);
  page.setCursorEnabled(false);  // no drag read-out and no point information here
  const int panel = page.addPanel();
  m_upper = panel;
  ChartPanel *p = page.panel(panel);
  p->yAxis().format = QStringLiteral("0");  // counts: whole-number ticks
  p->yAxis().title = LangText("HistCount");
  p->xAxis().setOffsets(30, 30);

  const HistogramClasses &h = m_r.hist;
  const double tallest = std::max(1, h.tallest());
  QVector<double> mids, counts;
  QStringList labels, readouts;
  const int total = int(m_r.keptValues().size());
  for (const HistogramBin &b : h.bins) {
    mids << b.mid;
    counts << b.count;
    labels << FormatValue(m_r.limitFormat, b.mid);
    readouts << LangText("HistBinReadout")
                    .arg(FormatValue(m_r.limitFormat, b.lower), FormatValue(m_r.limitFormat, b.upper))
                    .arg(b.count)
                    .arg(FormatValue(QStringLiteral("0.0"), total > 0 ? 100.0 * b.count / total : 0.0));
  }
  ChartSeries *bars =
      page.addBars(panel, mids, counts, h.width, QBrush(BarFill), CosmeticPen(Qt::black, Qt::SolidLine));
  bars->setTrackable(false);
  bars->setLabels(readouts);  // the bin's range, count and share under the mouse
  bars->setHoverLabels(true);
  page.setPointLabels(panel, mids, labels);

  auto curve = [&](const QVector<QPointF> &ctl, const QColor &colour, const char *titleKey) {
    if (ctl.isEmpty()) return;
    const QVector<QPointF> pts = QuadraticBSpline(ctl, SplineSteps);
    QVector<double> xs, ys;
    xs.reserve(pts.size());
    ys.reserve(pts.size());
    for (const QPointF &q : pts) {
      xs << q.x();
      ys << q.y();
    }
    ChartSeries *s = page.addLine(panel, xs, ys, CosmeticPen(colour, Qt::SolidLine, 1.5));
    s->setTitle(LangText(titleKey));
    s->setTrackable(false);
  };
  const bool model = m_r.usesNonNormal();
  if (!model) {
    curve(m_r.withinCtl, Qt::black, "Within");
    curve(m_r.overallCtl, Red, "Overall");
  } else {
    drawFittedCurve(panel);
  }

  const QPen specPen = CosmeticPen(Green, Qt::DashLine, 1.5);
  const QPen sigmaPen = CosmeticPen(Red, Qt::DashLine, 1.5);
  const struct {
    double x;
    const char *label;
    bool specLimit;
  } lines[] = {{m_r.lsl, "HistLSL", true},
               {m_r.target, "HistTarget", true},
               {m_r.usl, "HistUSL", true},
               // A non-normal model: its 0.135 %, 50 % and 99.865 % points stand for -3s, mean, +3s.
               {model ? m_r.nonNormal.lower : m_r.stats.mean - 3 * m_r.stats.sigmaOverall,
                model ? "HistLowerPoint" : "HistMinus3Sigma", false},
               {model ? m_r.nonNormal.median : m_r.stats.mean, model ? "HistMedian" : "HistMean", false},
               {model ? m_r.nonNormal.upper : m_r.stats.mean + 3 * m_r.stats.sigmaOverall,
                model ? "HistUpperPoint" : "HistPlus3Sigma", false}};
  for (const auto &l : lines) {
    if (!IsDrawable(l.x)) continue;
    ChartSeries *s = page.addVerticalLine(panel, l.x, 0, tallest * (l.specLimit ? SpecHeight : SigmaHeight),
                                          LangText(l.label), l.specLimit ? specPen : sigmaPen);
    s->setTrackable(false);
  }
  // Room above the tallest line for its label, inside the frame; at least 0-2 so the count
  // axis keeps whole-number ticks.
  p->yAxis().setRange(0, std::max(2.0, tallest * SpecHeight * 1.1));
  const QString modelLines = CapabilityModelFooter(m_r);
  page.setFooter(CpkVerdictLines(m_r).join('\n') + (modelLines.isEmpty() ? QString() : '\n' + modelLines));

  // Panel blocks: placed by the page at every layout, for the room its size gives.
  const QFontMetricsF fm(ResultBoxFont());
  CpkBoxRoom room;
  room.legend = curveLegendSize();
  room.axisLeft = fm.height() + 16 + fm.horizontalAdvance(QString::number(int(tallest * SpecHeight * 1.1)));
  room.axisBottom = fm.height() + 10;
  const QList<ResultBox> blocks = m_blocks;
  const QList<QSizeF> sizes = panelBlockSizes();
  page.setBoxArrangement([room, blocks, sizes](const QSizeF &body, double topReserve, QMarginsF &margins,
                                               std::vector<ChartOverlayBox> &boxes) mutable {
    room.body = body;
    room.plotTopReserve = topReserve;
    const CpkBoxLayout layout = ArrangeCpkBoxes(room, sizes);
    margins = layout.margins;
    boxes.clear();
    for (const CpkBoxPlace &p : layout.places) boxes.push_back({p.anchor, blocks[p.block], QRectF()});
  });
  m_hooks << connect(m_page, &TChartPage::afterDraw, this, &TChartV::paintCurveLegend);
  m_hooks << connect(m_page, &TChartPage::titleDoubleClicked, this, &TChartV::onTitleDoubleClicked);
}

QSizeF TChartV::curveLegendSize() const {
  const QFontMetricsF fm(ResultBoxFont());
  const double width =
      LegendLine + 6 +
      std::max({fm.horizontalAdvance(LangText("Within")), fm.horizontalAdvance(LangText("Overall")),
                m_r.usesNonNormal() ? fm.horizontalAdvance(CapabilityMethodText(m_r)) : 0.0});
  return QSizeF(std::ceil(width), std::ceil(2 * fm.height() + LegendGap));
}

QRectF TChartV::curveLegendRect() const {
  if (!m_page || m_page->panelCount() == 0 || !isCpkKind()) return QRectF();
  const QRectF plot = m_page->plotArea();
  return QRectF(QPointF(plot.right() + 10, plot.top()), curveLegendSize());
}

// A short black line with the within curve's title, under it a red one with the overall curve's,
// at the top right of the plot.
void TChartV::paintCurveLegend(QPainter *painter) {
  if (!m_page || m_page->panelCount() == 0) return;
  const QRectF plot = m_page->plotArea();
  const QFont font = ResultBoxFont();
  const QFontMetricsF fm(font);
  painter->save();
  painter->setFont(font);
  double y = plot.top();
  const struct {
    QColor colour;
    const char *key;
    bool present;
  } rows[] = {{Qt::black, "Within", !m_r.usesNonNormal() && !m_r.withinCtl.isEmpty()},
              {Red, "Overall", !m_r.usesNonNormal() && !m_r.overallCtl.isEmpty()}};
  if (m_r.usesNonNormal()) {  // the fitted model's curve takes the first row
    const double mid = y + fm.height() / 2;
    painter->setPen(CosmeticPen(FitColour, Qt::SolidLine, 2));
    painter->drawLine(QPointF(plot.right() + 10, mid), QPointF(plot.right() + 10 + LegendLine, mid));
    painter->setPen(FitColour);
    painter->drawText(QPointF(plot.right() + 16 + LegendLine, y + fm.ascent()), CapabilityMethodText(m_r));
  }
  for (const auto &r : rows) {
    if (r.present) {
      const double mid = y + fm.height() / 2;
      painter->setPen(CosmeticPen(r.colour, Qt::SolidLine, 1.5));
      painter->drawLine(QPointF(plot.right() + 10, mid), QPointF(plot.right() + 10 + LegendLine, mid));
      painter->setPen(r.colour);
      painter->drawText(QPointF(plot.right() + 16 + LegendLine, y + fm.ascent()), LangText(r.key));
    }
    y += fm.height() + LegendGap;
  }
  painter->restore();
}

// Blocks side by side, centred, their bottom 10 pixels above the bottom of the page body.
void TChartV::placeBottomBlocks(const QList<int> &blocks, double gap, double belowPlot) {
  const QList<QSizeF> &sizes = panelBlockSizes();
  double total = 0;
  for (int i : blocks) total += sizes.value(i).width();
  total += gap * (blocks.size() - 1);
  double x = -total / 2;
  for (int i : blocks) {
    if (i >= m_blocks.size()) continue;
    const double w = sizes[i].width();
    const ChartAnchor where =
        belowPlot < 0 ? ChartAnchor::page(Qt::AlignBottom | Qt::AlignHCenter, QPointF(x + w / 2, -10),
                                          Qt::AlignBottom | Qt::AlignHCenter)
                      : ChartAnchor::plot(m_upper, Qt::AlignBottom | Qt::AlignHCenter,
                                          QPointF(x + w / 2, belowPlot), Qt::AlignTop | Qt::AlignHCenter);
    m_page->addResultBox(where, m_blocks[i]);
    x += w + gap;
  }
}

// The model's density scaled to counts per class, from the lowest class (or the model's 0.135 %
// point) to the highest (or its 99.865 % point), on the original scale.
void TChartV::drawFittedCurve(int panel) {
  const HistogramClasses &h = m_r.hist;
  if (!m_r.usesNonNormal() || h.bins.empty() || !IsDrawable(h.width)) return;
  const NonNormalCapability &m = m_r.nonNormal;
  const double total = double(m_r.keptValues().size());
  double lo = h.bins.front().lower, hi = h.bins.back().upper;
  if (IsDrawable(m.lower)) lo = std::min(lo, m.lower);
  if (IsDrawable(m.upper)) hi = std::max(hi, m.upper);
  QVector<double> xs, ys;
  for (int i = 0; i <= FitCurvePoints; ++i) {
    const double x = lo + (hi - lo) * i / FitCurvePoints;
    const double y = m.density(x) * total * h.width;
    if (!std::isfinite(y)) continue;
    xs << x;
    ys << y;
  }
  ChartSeries *s = m_page->addLine(panel, xs, ys, CosmeticPen(FitColour, Qt::SolidLine, 2));
  s->setTitle(CapabilityMethodText(m_r));
  s->setTrackable(false);
}
