#include "charts/tchartview.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include "charts/tchartpage.h"

TChartView::TChartView(TChartPage *page, QWidget *parent)
    : QGraphicsView(page->scene(), parent), m_page(page) {
  setRenderHint(QPainter::Antialiasing, true);
  setRenderHint(QPainter::TextAntialiasing, true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
  setMouseTracking(true);
  setDragMode(QGraphicsView::NoDrag);
}

void TChartView::resizeEvent(QResizeEvent *event) {
  QGraphicsView::resizeEvent(event);
  m_page->setSize(viewport()->size());
  setSceneRect(QRectF(QPointF(0, 0), viewport()->size()));
}

void TChartView::mouseMoveEvent(QMouseEvent *event) {
  m_page->mouseMove(mapToScene(event->position().toPoint()), event->buttons());
}

void TChartView::mousePressEvent(QMouseEvent *event) {
  m_page->mousePress(mapToScene(event->position().toPoint()), event->button());
}

void TChartView::mouseReleaseEvent(QMouseEvent *event) {
  m_page->mouseRelease(mapToScene(event->position().toPoint()), event->button());
}

void TChartView::mouseDoubleClickEvent(QMouseEvent *event) {
  m_page->mouseDoubleClick(mapToScene(event->position().toPoint()), event->button());
}

void TChartView::enterEvent(QEnterEvent *event) {
  QGraphicsView::enterEvent(event);
  m_page->scene()->update();
}

void TChartView::leaveEvent(QEvent *event) {
  QGraphicsView::leaveEvent(event);
  m_page->mouseLeave();
}
