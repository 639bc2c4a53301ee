// Pictures of the page: image files, SVG, PDF, clipboard and printer.
#include <QClipboard>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>

#include "charts/chartcursoritem.h"
#include "charts/chartoverlayitem.h"
#include "charts/tchartpage.h"

namespace {
// Lays the page out at another size for one picture and back afterwards, with export
// rendering switched on meanwhile.
class ExportScope {
 public:
  ExportScope(TChartPage *page, const QSize &size)
      : m_page(page), m_old(page->size()), m_wasExporting(page->isExportRendering()) {
    m_page->setExportRendering(true);
    if (size.isValid() && !size.isEmpty() && QSizeF(size) != m_old) m_page->setSize(size);
    m_page->ensureLayout();
  }
  ~ExportScope() {
    if (m_page->size() != m_old) m_page->setSize(m_old);
    m_page->setExportRendering(m_wasExporting);
  }
  QSize size() const { return m_page->size().toSize(); }

 private:
  TChartPage *m_page;
  QSizeF m_old;
  bool m_wasExporting;
};
}  // namespace

void TChartPage::setExportRendering(bool on) {
  if (m.exporting == on) return;
  m.exporting = on;
  // Pictures for files and printers are painted afresh (vectors for SVG and PDF), never from
  // the screen's cache.
  applyOverlayCache();
  m_scene->update();
}

void TChartPage::setScreenCache(bool on) {
  m_screenCache = on;
  applyOverlayCache();
}

void TChartPage::applyOverlayCache() {
  // On screen every layer but the cursor is kept as a picture, so a hover repaints by copying
  // pixels instead of stroking every line again.
  const auto mode =
      m_screenCache && !m.exporting ? QGraphicsItem::DeviceCoordinateCache : QGraphicsItem::NoCache;
  for (QGraphicsItem *item : m_scene->items())
    if (item != m_cursor && item->cacheMode() != mode) item->setCacheMode(mode);  // setting purges
}

void TChartPage::render(QPainter *painter, const QRectF &target) {
  ensureLayout();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setRenderHint(QPainter::TextAntialiasing, true);
  painter->fillRect(target, m.background);
  m_scene->render(painter, target, QRectF(QPointF(0, 0), m.size), Qt::IgnoreAspectRatio);
  painter->restore();
}

bool TChartPage::PictureSizeOk(const QSize &size) {
  return !size.isValid() || size.isEmpty() ||
         (size.width() <= MaxPictureSide && size.height() <= MaxPictureSide);
}

QImage TChartPage::renderImage(const QSize &size) {
  if (!PictureSizeOk(size)) return QImage();
  ExportScope scope(this, size);
  QImage img(scope.size(), QImage::Format_RGB32);
  if (img.isNull()) return img;
  img.fill(m.background);
  QPainter p(&img);
  render(&p, QRectF(QPointF(0, 0), QSizeF(scope.size())));
  p.end();
  return img;
}

bool TChartPage::exportTo(const QString &path, const QSize &size, QString *error) {
  auto fail = [&](const QString &why) {
    if (error) *error = why;
    return false;
  };
  if (!PictureSizeOk(size))
    return fail(QStringLiteral("picture size %1 x %2 is larger than %3 pixels a side")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(MaxPictureSide));
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("png") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ||
      ext == QLatin1String("bmp")) {
    const QImage img = renderImage(size);
    if (img.isNull()) return fail(QStringLiteral("not enough memory for the picture"));
    QImageWriter writer(path, ext == QLatin1String("jpeg") ? QByteArray("jpg") : ext.toLatin1());
    if (ext == QLatin1String("png"))
      writer.setCompression(20);  // zlib level 1: fast, and flat chart colours compress well anyway
    else if (ext != QLatin1String("bmp"))
      writer.setQuality(95);
    if (!writer.write(img)) return fail(writer.errorString());
    return true;
  }
  if (ext == QLatin1String("svg")) {
    ExportScope scope(this, size);
    QSvgGenerator gen;
    gen.setFileName(path);
    gen.setSize(scope.size());
    gen.setViewBox(QRect(QPoint(0, 0), scope.size()));
    gen.setTitle(m.title);
    gen.setResolution(96);
    QPainter p;
    if (!p.begin(&gen)) return fail(QStringLiteral("cannot write %1").arg(path));
    render(&p, QRectF(QPointF(0, 0), QSizeF(scope.size())));
    p.end();
    if (QFileInfo(path).size() <= 0) return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
  }
  if (ext == QLatin1String("pdf")) {
    ExportScope scope(this, size);
    const QSize px = scope.size();
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Corvena Varomet"));
    writer.setTitle(m.title);
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QSizeF(px.width() * 72.0 / 96.0, px.height() * 72.0 / 96.0),
                                 QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&writer)) return fail(QStringLiteral("cannot write %1").arg(path));
    const QRectF target(0, 0, p.device()->width(), p.device()->height());
    render(&p, target);
    p.end();
    if (QFileInfo(path).size() <= 0) return fail(QStringLiteral("cannot write %1").arg(path));
    return true;
  }
  return fail(QStringLiteral("unsupported picture type: .%1").arg(ext));
}

bool TChartPage::copyToClipboard(const QSize &size) {
  const QImage img = renderImage(size);
  if (img.isNull()) return false;
  QGuiApplication::clipboard()->setImage(img);
  return true;
}

QSize TChartPage::PrintScale(int printerDpiX, int printerDpiY, int screenDpiX, int screenDpiY) {
  auto factor = [](int printer, int screen) {
    return screen > 0 && printer > 0 ? std::max(1, printer / screen) : 1;
  };
  return QSize(factor(printerDpiX, screenDpiX), factor(printerDpiY, screenDpiY));
}

bool TChartPage::print(QPrinter *printer, int screenDpiX, int screenDpiY) {
  ExportScope scope(this, QSize());
  const QSize f = PrintScale(printer->logicalDpiX(), printer->logicalDpiY(), screenDpiX, screenDpiY);
  QPainter p;
  if (!p.begin(printer)) return false;
  // Drawn as vectors into the stretched rectangle, so the print is sharp at printer resolution.
  render(&p, QRectF(0, 0, std::round(m.size.width() * f.width()), std::round(m.size.height() * f.height())));
  return p.end();
}
