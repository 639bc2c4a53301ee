#pragma once
#include <QGraphicsItem>

class TChartPage;

// The mouse read-outs (current-point line, drag band, read-out text), kept apart from the
// overlay so that moving the mouse repaints only the strips that changed.
class ChartCursorItem : public QGraphicsItem {
 public:
  explicit ChartCursorItem(TChartPage *page);
  QRectF boundingRect() const override;
  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
  void setBounds(const QRectF &r);

 private:
  TChartPage *m_page;
  QRectF m_bounds;
};
