#include "charts/tchartview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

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
  setFocusPolicy(Qt::ClickFocus);  // Home / Esc leave a zoom
  page->setScreenCache(true);
  // The page's layers are cached as page-sized pictures; room for a few pages of them.
  QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 96 * 1024));
}

void TChartView::resizeEvent(QResizeEvent *event) {
  QGraphicsView::resizeEvent(event);
  m_page->setSize(viewport()->size());
  setSceneRect(QRectF(QPointF(0, 0), viewport()->size()));
}

void TChartView::mouseMoveEvent(QMouseEvent *event) {
  if (m_banding) {
    const QPoint p = event->position().toPoint();
    const QRect plot = mapFromScene(m_page->plotArea()).boundingRect();
    m_band->setGeometry(QRect(QPoint(std::min(p.x(), m_bandStart.x()), plot.top()),
                              QPoint(std::max(p.x(), m_bandStart.x()), plot.bottom())));
    return;
  }
  m_page->mouseMove(mapToScene(event->position().toPoint()), event->buttons());
}

void TChartView::mousePressEvent(QMouseEvent *event) {
  const QPointF scenePos = mapToScene(event->position().toPoint());
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) &&
      m_page->zoomEnabled() && m_page->panelAt(scenePos) >= 0) {
    if (!m_band) m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_bandStart = event->position().toPoint();
    m_band->setGeometry(QRect(m_bandStart, QSize(1, 1)));
    m_band->show();
    m_banding = true;
    return;
  }
  m_page->mousePress(scenePos, event->button());
}

void TChartView::mouseReleaseEvent(QMouseEvent *event) {
  if (m_banding) {
    m_banding = false;
    m_band->hide();
    const QPointF a = mapToScene(m_bandStart), b = mapToScene(event->position().toPoint());
    const int panel = m_page->panelAt(a);
    if (panel >= 0 && std::abs(event->position().toPoint().x() - m_bandStart.x()) > 3)
      m_page->zoomX(m_page->mapToData(panel, a).x(), m_page->mapToData(panel, b).x());
    return;
  }
  m_page->mouseRelease(mapToScene(event->position().toPoint()), event->button());
}

void TChartView::wheelEvent(QWheelEvent *event) {
  if (!m_page->zoomEnabled()) {
    QGraphicsView::wheelEvent(event);
    return;
  }
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0) m_page->wheelZoom(mapToScene(event->position().toPoint()), steps);
  event->accept();
}

void TChartView::keyPressEvent(QKeyEvent *event) {
  if (m_page->isZoomed() && (event->key() == Qt::Key_Home || event->key() == Qt::Key_Escape)) {
    m_page->resetZoom();
    event->accept();
    return;
  }
  QGraphicsView::keyPressEvent(event);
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
