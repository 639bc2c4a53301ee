#pragma once
#include <QGraphicsItem>

class TChartPage;

// Paints the page's own drawing over the charts: axes, markers, shapes, labels, texts, result
// boxes, title and footer, then the page's afterDraw hook.
class ChartOverlayItem : public QGraphicsItem {
 public:
  explicit ChartOverlayItem(TChartPage *page);
  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
  void setBounds(const QRectF &r);

 private:
  TChartPage *m_page;
  QRectF m_bounds;
};
