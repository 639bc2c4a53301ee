#pragma once
#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <vector>

#include "analysis/analysis.h"
#include "app/missingvalue.h"
#include "charts/resultbox.h"
#include "compute/analysisfailure.h"
#include "compute/arrowtargetresult.h"

class ChartSeries;
class QPainter;
class TChartPage;

// The arrow-target chart: hits (X, Y) of one or more items around a nominal centre, concentric
// rings RingDistance apart, per item the count of hits inside each ring and outside the last.
// The figures come from ComputeArrowTarget (see ArrowTargetResult for the rules and refusals);
// this class draws them: the square plot reaches MaxDistance from the centre, or the outermost
// ring when that lies further out, so no ring is cut by the frame.
class TArrowTarget : public Analysis {
  Q_OBJECT
 public:
  static constexpr int MaxRings = ArrowTargetResult::MaxRings;

  explicit TArrowTarget(QObject *parent = nullptr);
  ~TArrowTarget() override;

  // The analysis interface.
  AnalysisFamily family() const override { return AnalysisFamily::ArrowTarget; }
  BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) override;
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override {
    return Draw(page, key, caption);
  }

  // Inputs, one entry per item.
  QStringList XNames, YNames;
  std::vector<std::vector<double>> XValues, YValues;
  QList<QColor> Colours;  // drawing only; item i defaults to series colour i
  void SetXDecimals(int d) { m_xDecimals = d; }
  void SetYDecimals(int d) { m_yDecimals = d; }
  QString XFormat() const;
  QString YFormat() const;
  double X0 = MissingValue, Y0 = MissingValue, RingDistance = MissingValue;
  // All inputs at once, as the dialog's and the command line's builders make them, and back.
  void setRequest(ArrowTargetRequest request);
  ArrowTargetRequest request() const;
  const ArrowTargetResult &result() const { return m_r; }

  bool Draw(TChartPage *chart, const QString &key, const QString &caption);

  AnalysisFailure failure() const { return m_r.failure; }
  QString failureText() const override { return FailureText(m_r.failure); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_r); }
  // Every item's pairs on one target.
  BuildResult buildMerged(const AnalysisItems &items, TChartPage *page) override;
  int ItemCount() const { return int(XValues.size()); }
  // Hits kept per item (empty until a draw succeeds).
  std::vector<int> PointCounts() const;
  // Rows missing X or Y, per item and in all.
  int leftOutCount(int item) const {
    return item >= 0 && std::size_t(item) < m_r.items.size() ? m_r.items[std::size_t(item)].leftOut : 0;
  }
  int leftOutCount() const override { return m_r.leftOut(); }
  double MaxDistance() const { return m_r.maxDistance; }
  int RingCount() const { return m_r.ringCount; }
  // InsideCounts()[item][ring]: hits inside ring r (cumulative outwards).
  std::vector<std::vector<int>> InsideCounts() const;
  std::vector<int> OutsideCounts() const;
  bool visible(int item) const {
    return item >= 0 && item < int(m_visible.size()) && m_visible[std::size_t(item)];
  }
  void setVisible(int item, bool on);
  const ResultBox &normBox() const { return m_normBox; }
  const QList<ResultBox> &itemBoxes() const { return m_itemBoxes; }
  ChartSeries *itemSeries(int item) const { return m_itemSeries.value(item); }
  // Scene rectangles of the boxes as last painted (norm box first, then visible items).
  const QList<QRectF> &paintedBoxes() const { return m_painted; }

 private:
  void makeBoxes();
  void drawChart();
  void placeBoxes();
  void afterDraw(QPainter *p);
  QColor colourOf(int item) const;

  TChartPage *m_page = nullptr;
  int m_panel = 0;
  int m_xDecimals = 2, m_yDecimals = 2;
  ArrowTargetResult m_r;
  std::vector<bool> m_visible;
  ResultBox m_normBox;
  QList<ResultBox> m_itemBoxes;
  QList<ChartSeries *> m_itemSeries;
  QList<QRectF> m_painted;
  int m_columns = 1;
  QList<QMetaObject::Connection> m_hooks;
};

// The report's table: "Seq", then each item's X and Y names; as many rows as the longest item,
// empty cells where an item has fewer hits.
inline QVector<QStringList> BuildResultTable(const TArrowTarget &chart) {
  return ArrowTargetResultTable(chart.result());
}
