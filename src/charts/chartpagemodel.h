#pragma once
// What a chart page shows, shared by the parts that lay it out, build its Qt Charts series,
// paint it and answer the mouse. Plain data: each part reads it and writes only its own results.
#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "charts/chartanchor.h"
#include "charts/chartkey.h"
#include "charts/chartpanel.h"
#include "charts/chartseries.h"
#include "charts/resultbox.h"

struct ChartOverlayText {
  ChartAnchor anchor;
  QString text;
  QColor colour;
  QFont font;
  bool avoidOverlap = true;
  QRectF rect;  // placed by the layout
};

struct ChartOverlayKey {
  ChartAnchor anchor;
  QList<ChartKeyEntry> entries;
  Qt::Orientation orientation;
  QRectF rect;
};

struct ChartOverlayBox {
  ChartAnchor anchor;
  ResultBox box;
  QRectF rect;
};

// A line-end label as drawn (after pushing apart).
struct ChartEndLabel {
  QRectF rect;
  QString text;
  QColor colour;
};

// A text right of a panel's plot at a data height, shown with the read-out.
struct ChartReadoutMark {
  int panel = 0;
  double y = 0;
  QString text;
};

// Places result boxes by the room a page gives: called by every layout with the size of the
// page body and the room the page keeps above the plots; sets the margins and replaces the boxes.
using ChartBoxArrangement = std::function<void(const QSizeF &body, double plotTopReserve, QMarginsF &margins,
                                               std::vector<ChartOverlayBox> &boxes)>;

struct ChartPageModel {
  QSizeF size{800, 600};
  QString title, footer, hint;
  Qt::Alignment titleAlign = Qt::AlignHCenter;
  bool titleBold = true;
  QColor background = Qt::white;
  QMarginsF margins{10, 10, 10, 10};
  // Title, axis and footer fonts grow with the page (set by the layout); the text font is fixed.
  QFont titleFont, axisFont, textFont, footerFont;
  double aspect = 0;  // width / height of the plotting area; 0: fills the room
  std::vector<std::unique_ptr<ChartPanel>> panels;
  std::vector<std::unique_ptr<ChartSeries>> series;
  std::vector<ChartOverlayText> texts;
  std::vector<ChartOverlayBox> boxes;
  ChartBoxArrangement arrange;
  std::vector<ChartOverlayKey> keys;
  // Room for the read-out row.
  bool readoutEnabled = false;
  int readoutOffset = 4;
  int readoutBelowPlot = -1;
  // Room for the check-box legend row.
  bool legendRow = false;
  // Pictures for files, clipboard and printer (no mouse read-outs, export-only labels shown).
  bool exporting = false;
  bool zoomEnabled = false;
  bool zoomed = false;

  ChartPanel *panel(int i) const {
    return i >= 0 && i < int(panels.size()) ? panels[size_t(i)].get() : nullptr;
  }
  ChartSeries *seriesAt(int i) const {
    return i >= 0 && i < int(series.size()) ? series[size_t(i)].get() : nullptr;
  }
};
