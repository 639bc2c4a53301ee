#include "analysis/tarrowtarget.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/analysispage.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "charts/seriescolours.h"
#include "charts/tchartpage.h"
#include "compute/completerows.h"

namespace {
const QColor Grey(128, 128, 128);
const QColor MediumGrey(160, 160, 164);

QPen Cosmetic(const QColor &c) {
  QPen p(c);
  p.setCosmetic(true);
  return p;
}
}  // namespace

TArrowTarget::TArrowTarget(QObject *parent) : Analysis(parent) {}

TArrowTarget::~TArrowTarget() { DropHooks(m_hooks); }

QString TArrowTarget::XFormat() const { return DecimalPattern(m_xDecimals); }
QString TArrowTarget::YFormat() const { return DecimalPattern(m_yDecimals); }

void TArrowTarget::setRequest(ArrowTargetRequest request) {
  XNames = request.xNames;
  YNames = request.yNames;
  XValues = std::move(request.x);
  YValues = std::move(request.y);
  m_xDecimals = request.xDecimals;
  m_yDecimals = request.yDecimals;
  X0 = request.x0;
  Y0 = request.y0;
  RingDistance = request.ring;
}

ArrowTargetRequest TArrowTarget::request() const {
  ArrowTargetRequest r;
  r.xNames = XNames;
  r.yNames = YNames;
  r.x = XValues;
  r.y = YValues;
  r.xDecimals = m_xDecimals;
  r.yDecimals = m_yDecimals;
  r.x0 = X0;
  r.y0 = Y0;
  r.ring = RingDistance;
  return r;
}

std::vector<int> TArrowTarget::PointCounts() const {
  std::vector<int> counts;
  if (m_r.ok())
    for (const ArrowTargetResult::Item &item : m_r.items) counts.push_back(item.count());
  return counts;
}

std::vector<std::vector<int>> TArrowTarget::InsideCounts() const {
  std::vector<std::vector<int>> inside;
  if (m_r.ok())
    for (const ArrowTargetResult::Item &item : m_r.items) inside.push_back(item.inside);
  return inside;
}

std::vector<int> TArrowTarget::OutsideCounts() const {
  std::vector<int> outside;
  if (m_r.ok())
    for (const ArrowTargetResult::Item &item : m_r.items) outside.push_back(item.outside);
  return outside;
}

QColor TArrowTarget::colourOf(int item) const {
  return item >= 0 && item < Colours.size() && Colours[item].isValid() ? Colours[item] : SeriesColour(item);
}

void TArrowTarget::makeBoxes() {
  m_normBox =
      ResultBox{LangText("NormValues"), Qt::black, ArrowTargetNormNames(), ArrowTargetNormValues(m_r)};
  for (int i = 0; i < int(m_r.items.size()); ++i)
    m_itemBoxes << ResultBox{ArrowTargetItemCaption(m_r.items[std::size_t(i)]), colourOf(i),
                             ArrowTargetItemNames(m_r, i), ArrowTargetItemValues(m_r, i)};
}

bool TArrowTarget::Draw(TChartPage *chart, const QString &key, const QString &caption) {
  DropHooks(m_hooks);
  m_itemBoxes.clear();
  m_itemSeries.clear();
  m_painted.clear();
  m_visible.assign(std::size_t(ItemCount()), true);
  m_page = chart;
  if (chart) {
    StartGraphPage(*chart, key, caption);
    m_hooks << PromptForTitleOnDoubleClick(chart, this);
  }
  m_r = ComputeArrowTarget(key, request());
  if (!m_r.ok()) return false;
  makeBoxes();
  if (chart) drawChart();
  return true;
}

void TArrowTarget::setVisible(int item, bool on) {
  if (item < 0 || item >= int(m_visible.size()) || m_visible[std::size_t(item)] == on) return;
  m_visible[std::size_t(item)] = on;
  if (m_page && item < m_itemSeries.size()) {
    m_itemSeries[item]->setVisible(on);
    if (m_page->legendItemChecked(item) != on) m_page->setLegendItemChecked(item, on);
    placeBoxes();
  }
}

void TArrowTarget::drawChart() {
  TChartPage &page = *m_page;
  page.setCursorEnabled(false);
  page.setPlotAspectRatio(1);
  m_panel = page.addPanel();
  ChartPanel *p = page.panel(m_panel);
  // The square reaches the farthest hit; when the ring count rounds up, the outermost ring lies
  // beyond it and the square takes it in, as a ring cut by the frame would lose its radius label.
  double half = std::max(m_r.maxDistance, m_r.ringCount * m_r.ring);
  if (!(half > 0)) half = m_r.ring;
  p->xAxis().setRange(m_r.x0 - half, m_r.x0 + half);
  p->yAxis().setRange(m_r.y0 - half, m_r.y0 + half);
  p->xAxis().setOffsets(10, 10);
  p->yAxis().setOffsets(10, 10);
  p->xAxis().format = m_r.xFormat;
  p->yAxis().format = m_r.yFormat;
  p->yAxis().labelsVisible = false;

  ChartSeries *h =
      page.addLine(m_panel, {m_r.x0 - half, m_r.x0 + half}, {m_r.y0, m_r.y0}, Cosmetic(Qt::black));
  ChartSeries *v =
      page.addLine(m_panel, {m_r.x0, m_r.x0}, {m_r.y0 - half, m_r.y0 + half}, Cosmetic(Qt::black));
  h->setTrackable(false);
  v->setTrackable(false);
  // The ring radii stand under the axis at each ring's right edge; no other axis labels.
  QVector<double> ringXs;
  QStringList ringTexts;
  for (int r = 0; r < m_r.ringCount; ++r) {
    const double c = (r + 1) * m_r.ring;
    const QRectF rect(QPointF(m_r.x0 - c, m_r.y0 - c), QPointF(m_r.x0 + c, m_r.y0 + c));
    page.addShape(m_panel, ShapeKind::Ellipse, rect, Cosmetic(Grey));
    page.addShape(m_panel, ShapeKind::Rectangle, rect, Cosmetic(MediumGrey));
    ringXs << m_r.x0 + c;
    ringTexts << ShortestText(c);
  }
  if (ringXs.isEmpty())
    p->xAxis().labelsVisible = false;
  else
    page.setPointLabels(m_panel, ringXs, ringTexts);
  page.addText(ChartAnchor::at(m_panel, m_r.x0 + half, m_r.y0, Qt::AlignBottom | Qt::AlignRight, {-2, -2}),
               "X");
  page.addText(ChartAnchor::at(m_panel, m_r.x0, m_r.y0 + half, Qt::AlignTop | Qt::AlignLeft, {4, 0}), "Y");

  for (int i = 0; i < ItemCount(); ++i) {
    const int n = m_r.items[std::size_t(i)].count();
    QVector<double> xs(n), ys(n);
    QStringList labels;
    for (int j = 0; j < n; ++j) {
      xs[j] = m_r.items[std::size_t(i)].x[std::size_t(j)];
      ys[j] = m_r.items[std::size_t(i)].y[std::size_t(j)];
      labels << QStringLiteral("(%1, %2)").arg(ShortestText(xs[j]), ShortestText(ys[j]));
    }
    ChartSeries *s = page.addPoints(m_panel, xs, ys, MarkerStyle::cross(colourOf(i), 3));
    s->setLabels(labels);
    s->setHoverLabels(true);
    s->setThinDenseMarkers(false);
    m_itemSeries << s;
    page.addLegendItem({s}, colourOf(i));
  }
  m_hooks << connect(&page, &TChartPage::legendToggled, this, [this](int item, bool checked) {
    if (item >= 0 && item < int(m_visible.size())) {
      m_visible[std::size_t(item)] = checked;
      placeBoxes();
    }
  });
  m_hooks << connect(&page, &TChartPage::afterDraw, this, &TArrowTarget::afterDraw);
  placeBoxes();
}

// Reserves the room right of the square for the boxes: one column of item boxes for fewer than
// four visible items, two from four on.
void TArrowTarget::placeBoxes() {
  if (!m_page) return;
  const QSizeF norm = MeasureResultBox(m_normBox);
  double widest = 0;
  QList<QSizeF> sizes;
  for (int i = 0; i < m_itemBoxes.size(); ++i) {
    if (!visible(i)) continue;
    sizes << MeasureResultBox(m_itemBoxes[i]);
    widest = std::max(widest, sizes.back().width());
  }
  const int count = int(sizes.size());
  m_columns = count < 4 ? 1 : 2;
  const double boxesWidth = count ? m_columns * widest + (m_columns - 1) * 10 : 0;
  m_page->setMargins(QMarginsF(10, 10, std::max(norm.width(), boxesWidth) + 20, 30));
}

void TArrowTarget::afterDraw(QPainter *painter) {
  if (!m_page) return;
  m_painted.clear();
  const QRectF plot = m_page->plotRect(m_panel);
  const double left = plot.right() + 10;
  const QSizeF norm = DrawResultBox(*painter, left, plot.top(), m_normBox);
  m_painted << QRectF(QPointF(left, plot.top()), norm);
  double widest = 0;
  for (int i = 0; i < m_itemBoxes.size(); ++i)
    if (visible(i)) widest = std::max(widest, MeasureResultBox(m_itemBoxes[i]).width());
  double rowTop = plot.top() + norm.height() + 10, rowHeight = 0;
  int j = 0;
  for (int i = 0; i < m_itemBoxes.size(); ++i) {
    if (!visible(i)) continue;
    const int col = j % m_columns;
    if (col == 0 && j > 0) {
      rowTop += rowHeight + 10;
      rowHeight = 0;
    }
    const double x = left + col * (widest + 10);
    const QSizeF s = DrawResultBox(*painter, x, rowTop, m_itemBoxes[i]);
    m_painted << QRectF(QPointF(x, rowTop), s);
    rowHeight = std::max(rowHeight, s.height());
    ++j;
  }
}
