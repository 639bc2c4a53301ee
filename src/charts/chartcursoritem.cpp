#include "charts/chartcursoritem.h"

#include "charts/tchartpage.h"

ChartCursorItem::ChartCursorItem(TChartPage *page) : m_page(page) { setAcceptedMouseButtons(Qt::NoButton); }

QRectF ChartCursorItem::boundingRect() const { return m_bounds; }

void ChartCursorItem::setBounds(const QRectF &r) {
  if (r == m_bounds) return;
  prepareGeometryChange();
  m_bounds = r;
}

void ChartCursorItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) {
  m_page->paintCursor(painter);
}
