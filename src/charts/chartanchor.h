#pragma once
#include <QPointF>
#include <Qt>

// Where an overlay text or result box sits: a corner of the page body (the page between the
// title and footer strips), of the plotting area (all panels together) or of one panel's plot,
// or a data point of a panel; plus a pixel offset. `align` tells which point of the item is put
// there (Qt::AlignTop | Qt::AlignLeft: its top-left corner; Qt::AlignCenter: its centre); left
// out, it equals the corner, so the item sits inside that corner.
struct ChartAnchor {
  enum class Ref { Page, PlotArea, Plot, Data };
  Ref ref = Ref::PlotArea;
  int panel = 0;
  Qt::Alignment corner = Qt::AlignTop | Qt::AlignLeft;
  QPointF offset;
  QPointF data;
  bool rightAxis = false;
  Qt::Alignment align = Qt::AlignTop | Qt::AlignLeft;

  static ChartAnchor page(Qt::Alignment corner, QPointF offset = {}, Qt::Alignment align = {}) {
    ChartAnchor a;
    a.ref = Ref::Page;
    a.corner = corner;
    a.offset = offset;
    a.align = align ? align : corner;
    return a;
  }
  static ChartAnchor plotArea(Qt::Alignment corner, QPointF offset = {}, Qt::Alignment align = {}) {
    ChartAnchor a = page(corner, offset, align);
    a.ref = Ref::PlotArea;
    return a;
  }
  static ChartAnchor plot(int panel, Qt::Alignment corner, QPointF offset = {}, Qt::Alignment align = {}) {
    ChartAnchor a = page(corner, offset, align);
    a.ref = Ref::Plot;
    a.panel = panel;
    return a;
  }
  static ChartAnchor at(int panel, double x, double y, Qt::Alignment align = Qt::AlignCenter,
                        QPointF offset = {}, bool rightAxis = false) {
    ChartAnchor a;
    a.ref = Ref::Data;
    a.panel = panel;
    a.data = QPointF(x, y);
    a.offset = offset;
    a.align = align;
    a.rightAxis = rightAxis;
    return a;
  }
};
