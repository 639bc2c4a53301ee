#include "analysis/tchartt2.h"

#include <QPen>
#include <algorithm>

#include "analysis/analysispage.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "charts/tchartpage.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"

namespace {
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
QVector<double> Vec(const std::vector<double> &v) { return QVector<double>(v.begin(), v.end()); }
}  // namespace

TChartT2::TChartT2(QObject *parent) : Analysis(parent) {}

TChartT2::~TChartT2() { unhook(); }

void TChartT2::unhook() { DropHooks(m_hooks); }

BuildResult TChartT2::buildItem(const AnalysisItems &items, int, TChartPage *page) {
  BuildResult result;
  const Sheet *sheet = items.dataSheet();
  if (!sheet) return result;
  MultivariateRequest q;
  q.kind = items.kind;
  q.alpha = items.options.alpha;
  // The lock of the control charts, by subgroups: the reference those subgroups give.
  const LockedLimits &lock = items.options.locked;
  if (lock.source == LockedLimits::Source::Subgroups) {
    q.lockFirst = lock.first;
    q.lockLast = lock.last;
  }
  bool sizeRead = false;
  q.subgroupSize = 1;
  for (int row = items.firstRow(); row <= items.lastRow(); ++row) {
    const int col = items.cell(row, 1).sheetCol;
    if (col < 0) continue;
    std::vector<double> values;
    int bad = -1;
    if (!ReadColumnNumbersByRow(*sheet, col, QStringLiteral("-0+"), values, &bad)) {
      ShowInfo(LangText("MustBeNumeric"));
      return result;
    }
    q.names << items.text(row, 1);
    q.columns.push_back(std::move(values));
    if (!sizeRead) {
      const int n = items.text(row, 2).trimmed().toInt(&sizeRead);
      if (sizeRead) q.subgroupSize = std::max(1, n);
    }
  }
  // Columns read to their last cell: the shorter ones end in blanks, which leave their rows out.
  std::size_t rows = 0;
  for (const auto &c : q.columns) rows = std::max(rows, c.size());
  for (auto &c : q.columns) c.resize(rows, MissingValue);
  result.title = items.caption + QStringLiteral(" - ") + q.names.join(QStringLiteral(" , "));
  result.read = true;
  setRequest(std::move(q));
  result.drawn = drawKey(page, QString::fromLatin1(KindFactsOf(items.kind).drawKey), result.title);
  if (!result.drawn) ShowInfo(QStringLiteral("%1\n%2").arg(result.title, failureText()));
  return result;
}

BuildResult TChartT2::buildMerged(const AnalysisItems &items, TChartPage *page) {
  return buildItem(items, items.firstRow(), page);
}

bool TChartT2::drawKey(TChartPage *page, const QString &, const QString &caption) {
  unhook();
  m_page = page;
  if (page) page->clear();
  m_r = ComputeHotellingChart(m_request);
  if (!m_r.ok()) return false;
  if (page) draw(caption);
  return true;
}

void TChartT2::draw(const QString &caption) {
  TChartPage &page = *m_page;
  const bool genVar = m_r.genVar();
  page.setTitle(caption);
  page.setHint(QString::fromLatin1(KindFactsOf(m_r.kind).drawKey));
  page.setZoomEnabled(true);
  // T² above |S| (subgroups larger than the number of variables); the |S| chart alone fills the page.
  const bool det = !m_r.stats.detS.empty();
  const int k = int(m_r.stats.t2.size());
  QVector<double> xs(k, 0.0);
  for (int i = 0; i < k; ++i) xs[i] = i;
  const double x1 = std::max(0, k - 1);
  const QPen limitPen = CosmeticPen(Red, Qt::DotLine, 1.5);
  if (!genVar) {
    const int upper = page.addPanel(det ? QRectF(0, 0, 100, 55) : QRectF(0, 0, 100, 100));
    ChartPanel *p = page.panel(upper);
    p->yAxis().title = QStringLiteral("T²");
    p->yAxis().format = QStringLiteral("0.00");
    p->xAxis().setOffsets(12, 12);
    page.setPointNumbers(upper, k);
    page.addLimitLine(upper, m_r.ucl(), 0, x1, "UCL=" + FormatValue(QStringLiteral("0.00"), m_r.ucl()),
                      limitPen);
    ChartSeries *points = page.addLine(upper, xs, Vec(m_r.stats.t2), CosmeticPen(Blue, Qt::SolidLine),
                                       MarkerStyle::circle(Blue));
    points->setNumberLabels();
    p->trackedSeries = points;
    for (int i = 0; i < k; ++i)
      if (m_r.signal[std::size_t(i)]) points->setPointMarker(i, MarkerStyle::star(Red));
    double top = m_r.ucl();
    for (double v : m_r.stats.t2)
      if (IsDrawable(v)) top = std::max(top, v);
    p->yAxis().setRange(0, top * 1.1);
  }
  if (det) {
    const int lower = page.addPanel(genVar ? QRectF(0, 0, 100, 100) : QRectF(0, 65, 100, 35));
    ChartPanel *q = page.panel(lower);
    q->yAxis().title = QStringLiteral("|S|");
    q->xAxis().setOffsets(12, 12);
    page.setPointNumbers(lower, k);
    const QString f = QStringLiteral("0.000E+00");
    page.addLimitLine(lower, m_r.stats.detUcl, 0, x1, "UCL=" + FormatValue(f, m_r.stats.detUcl), limitPen);
    page.addLimitLine(lower, m_r.stats.detCentre, 0, x1, "CL=" + FormatValue(f, m_r.stats.detCentre),
                      CosmeticPen(Red, Qt::DashLine));
    page.addLimitLine(lower, m_r.stats.detLcl, 0, x1, "LCL=" + FormatValue(f, m_r.stats.detLcl), limitPen);
    ChartSeries *dets = page.addLine(lower, xs, Vec(m_r.stats.detS), CosmeticPen(Blue, Qt::SolidLine),
                                     MarkerStyle::circle(Blue));
    if (genVar) {
      dets->setNumberLabels();
      q->trackedSeries = dets;
    } else {
      dets->setTrackable(false);
    }
    for (int i = 0; i < k; ++i) {
      const double d = m_r.stats.detS[std::size_t(i)];
      if (IsValidValue(d) && (d > m_r.stats.detUcl || (genVar && m_r.signal[std::size_t(i)])))
        dets->setPointMarker(i, MarkerStyle::star(Red));
    }
  }
  const HotellingReference &ref = m_r.stats.reference;
  QString footer = genVar ? LangText("GenVarSettings").arg(ref.p).arg(ref.n).arg(ref.m)
                          : LangText("T2Settings").arg(ref.p).arg(ref.n).arg(ref.m).arg(m_r.stats.alpha);
  if (m_r.locked()) footer += "   " + LangText("LimitsLockedOn").arg(m_r.lockFirst).arg(m_r.lockLast);
  page.setFooter(footer + '\n' + m_r.names.join(QStringLiteral(" , ")));
  page.setReadoutEnabled(true);
  m_hooks << connect(m_page, &TChartPage::pointTracked, this,
                     [this](int, int, int index) { m_page->setReadout(HotellingReadout(m_r, index)); });
  m_hooks << connect(m_page, &TChartPage::pointDoubleClicked, this, [this](int, int, int index) {
    const QString info = HotellingPointInfo(m_r, index);
    if (!info.isEmpty()) ShowInfo(info);
  });
}
