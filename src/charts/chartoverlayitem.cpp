#include "charts/chartoverlayitem.h"

#include <QStyleOptionGraphicsItem>

#include "charts/tchartpage.h"

ChartOverlayItem::ChartOverlayItem(TChartPage *page) : m_page(page) {
  setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
}

QRectF ChartOverlayItem::boundingRect() const { return m_bounds; }

void ChartOverlayItem::setBounds(const QRectF &r) {
  if (r == m_bounds) return;
  prepareGeometryChange();
  m_bounds = r;
}

void ChartOverlayItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) {
  m_page->paintOverlay(painter, option ? option->exposedRect : m_bounds);
}
