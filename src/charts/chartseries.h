#pragma once
#include <QBrush>
#include <QHash>
#include <QList>
#include <QPen>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <utility>
#include <vector>

#include "charts/markerstyle.h"

class QAbstractSeries;
class ChartSeries;

// Told when a series changes: the page lays out again or only repaints.
class ChartSeriesOwner {
 public:
  virtual ~ChartSeriesOwner() = default;
  virtual void seriesChanged(ChartSeries *s) = 0;   // data range or reserved room may change
  virtual void seriesRestyled(ChartSeries *s) = 0;  // only the look changed
};

enum class SeriesKind { Line, Points, Bars, Area, Pie, Shape };
enum class ShapeKind { Ellipse, Rectangle };

// Where the label of a line's end goes: right of the plot beside the line's last point
// ("UCL=12.3"), or above the last point (labels on top of vertical lines).
enum class EndLabelPlacement { RightOfPlot, AboveEnd };

// One logical series of a chart page, owned by the page. It keeps the data as given (empty
// points included), the look, per-point markers and labels; the page turns it into Qt Charts
// series (lines split at empty points, bars and areas as QAreaSeries, pies as QPieSeries) and
// paints markers, marks and shapes itself.
class ChartSeries {
 public:
  // Made by the page (TChartPage::addLine and the like); the first `min(xs, ys)` points are kept.
  ChartSeries(ChartSeriesOwner *owner, SeriesKind kind, int panel, int index, const QVector<double> &xs,
              const QVector<double> &ys, bool rightAxis);

  SeriesKind kind() const { return m_kind; }
  int panel() const { return m_panel; }
  int index() const { return m_index; }
  bool onRightAxis() const { return m_rightAxis; }

  int pointCount() const { return int(m_ys.size()); }
  double x(int i) const { return m_xs[i]; }
  double y(int i) const { return m_ys[i]; }
  const QVector<double> &xs() const { return m_xs; }
  const QVector<double> &ys() const { return m_ys; }
  bool isEmptyPoint(int i) const;
  // Number of drawn line pieces: a line is split wherever empty points leave a gap.
  int segmentCount() const { return int(m_qt.size()); }
  // Extent of the points that are not empty (meaningful when validCount() > 0).
  int validCount() const { return m_valid; }
  double xMin() const { return m_xlo; }
  double xMax() const { return m_xhi; }
  double yMin() const { return m_ylo; }
  double yMax() const { return m_yhi; }

  QString title() const { return m_title; }
  void setTitle(const QString &t) { m_title = t; }
  QPen pen() const { return m_pen; }
  QBrush brush() const { return m_brush; }
  void setPen(const QPen &pen);        // line or outline
  void setBrush(const QBrush &brush);  // fill of bars and areas

  // Markers: a default style for every point, and overrides for single points.
  const MarkerStyle &defaultMarker() const { return m_marker; }
  void setMarker(const MarkerStyle &style);
  void setPointMarker(int i, const MarkerStyle &style);
  // The point's marker (its own or the default) in another colour.
  void setPointColour(int i, const QColor &colour);
  MarkerStyle marker(int i) const;
  // Points closer together than a marker's width: the default markers are left out (they would
  // only smear into a band) and the per-point ones are still drawn. On by default.
  void setThinDenseMarkers(bool on);
  bool thinDenseMarkers() const { return m_thinDense; }
  bool hasPointMarkers() const { return !m_ownSorted.empty() || !m_pending.empty(); }
  // The point's own marker; null when it has the default one.
  const MarkerStyle *pointMarker(int i) const;
  // Indices of the points with their own marker, ascending, and their styles beside them.
  const std::vector<int> &ownMarkerIndices() const;
  const std::vector<MarkerStyle> &ownMarkerStyles() const;
  // Growth of a drawn series (live collection): points added at the end, or all points
  // replaced (a limit line moved). Only the data: the page is told through its own calls.
  void appendPoints(const QVector<double> &xs, const QVector<double> &ys);
  void replacePoints(const QVector<double> &xs, const QVector<double> &ys);

  // Per-point texts (subgroup numbers, category names); used by marks and read-outs.
  void setLabels(const QStringList &labels) {
    m_labels = labels;
    m_numberFirst = NoNumbers;
  }
  // Labels are the point numbers from `first` on (1, 2, 3 ...), without a text kept per point.
  void setNumberLabels(int first = 1) {
    m_labels.clear();
    m_numberFirst = first;
  }
  QString label(int i) const {
    if (m_numberFirst != NoNumbers)
      return i >= 0 && i < pointCount() ? QString::number(i + m_numberFirst) : QString();
    return i >= 0 && i < m_labels.size() ? m_labels[i] : QString();
  }
  const QStringList &labels() const { return m_labels; }

  // Marks: a text over each point (its label when `useLabels`, else its value in `format`).
  void setMarks(bool visible, const QColor &colour = Qt::blue, bool useLabels = false,
                const QString &format = QString());
  bool marksVisible() const { return m_marks; }
  QColor marksColour() const { return m_marksColour; }
  bool marksUseLabels() const { return m_marksUseLabels; }
  QString marksFormat() const { return m_marksFormat; }

  // The label at the end of a line ("UCL=12.345").
  void setEndLabel(const QString &text, const QColor &colour = QColor(),
                   EndLabelPlacement placement = EndLabelPlacement::RightOfPlot);
  QString endLabel() const { return m_endLabel; }
  // The end label only in pictures for files, clipboard and printer, not on screen.
  void setEndLabelExportOnly(bool on) { m_endLabelExportOnly = on; }
  bool endLabelExportOnly() const { return m_endLabelExportOnly; }
  QColor endLabelColour() const { return m_endLabelColour.isValid() ? m_endLabelColour : m_pen.color(); }
  EndLabelPlacement endLabelPlacement() const { return m_endPlacement; }
  // Last point that is not empty, or -1.
  int lastValidPoint() const;

  bool isVisible() const { return m_visible; }
  void setVisible(bool v);

  // Bars: width in data units and the base value they stand on. The setters here and for
  // shapes and stairs are for the page while it builds the series (addBars, addShape ...);
  // afterwards they change nothing already drawn.
  double barWidth() const { return m_barWidth; }
  double baseline() const { return m_baseline; }
  void setBarWidth(double w) { m_barWidth = w; }
  void setBaseline(double b) { m_baseline = b; }
  // Shapes: the data rectangle that bounds the ellipse or rectangle.
  ShapeKind shapeKind() const { return m_shapeKind; }
  QRectF shapeRect() const { return m_shapeRect; }
  void setShape(ShapeKind kind, const QRectF &dataRect) {
    m_shapeKind = kind;
    m_shapeRect = dataRect;
  }
  // Line drawn as stairs: the value holds until the next point's x.
  bool stairs() const { return m_stairs; }
  void setStairs(bool on) { m_stairs = on; }
  // Shows the label of the point under the cursor (its text, else "(x, y)") beside it, in the
  // marker's colour; left out of export rendering.
  void setHoverLabels(bool on) { m_hoverLabels = on; }
  bool hoverLabels() const { return m_hoverLabels; }
  // Whether mouse tracking may pick this series.
  bool trackable() const { return m_trackable; }
  void setTrackable(bool t) { m_trackable = t; }
  bool xSorted() const { return m_xSorted; }

  // Qt Charts series that draw this one (empty for points and shapes).
  const QList<QAbstractSeries *> &qtSeries() const { return m_qt; }
  // Called by the page for each Qt Charts series it builds for this one.
  void addQtSeries(QAbstractSeries *s) { m_qt.push_back(s); }

 private:
  void changed();   // data range or reserved room may change: lay out again
  void restyled();  // only the look changed: repaint

  ChartSeriesOwner *m_owner = nullptr;
  SeriesKind m_kind = SeriesKind::Line;
  int m_panel = 0;
  int m_index = 0;
  bool m_rightAxis = false;
  QVector<double> m_xs, m_ys;
  QStringList m_labels;
  static constexpr int NoNumbers = -2147483647;
  int m_numberFirst = NoNumbers;
  QString m_title;
  QPen m_pen;
  QBrush m_brush;
  MarkerStyle m_marker;
  bool m_marks = false;
  QColor m_marksColour = Qt::blue;
  bool m_marksUseLabels = false;
  QString m_marksFormat;
  QString m_endLabel;
  QColor m_endLabelColour;
  bool m_endLabelExportOnly = false;
  EndLabelPlacement m_endPlacement = EndLabelPlacement::RightOfPlot;
  bool m_visible = true;
  double m_barWidth = 0.6;
  double m_baseline = 0;
  ShapeKind m_shapeKind = ShapeKind::Ellipse;
  QRectF m_shapeRect;
  bool m_stairs = false;
  bool m_trackable = true;
  bool m_xSorted = true;
  bool m_thinDense = true;
  bool m_hoverLabels = false;
  QList<QAbstractSeries *> m_qt;
  // Extent of the non-empty points (valid when m_valid > 0).
  int m_valid = 0;
  double m_xlo = 0, m_xhi = 0, m_ylo = 0, m_yhi = 0;
  void measure(int from);
  // The points' own markers, ascending by index. Markers set out of point order wait in
  // m_pending (a default style there takes a point's own marker away) until the next read sorts
  // them in: a chart flags its points in order, and a million flags cost no hash.
  struct PendingMarker {
    int index;
    bool remove;
    MarkerStyle style;
  };
  mutable std::vector<int> m_ownSorted;
  mutable std::vector<MarkerStyle> m_ownStyles;
  mutable std::vector<PendingMarker> m_pending;
  void settleMarkers() const;
};
