#pragma once
// The Qt Charts side of a chart page: one QChart per panel in the page's scene, and the Qt
// series that draw lines, bars, areas and pies. Long lines are filled at each layout from the
// points the plot can show.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVector>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

#include "charts/chartpagemodel.h"

class QAbstractSeries;
class QGraphicsItem;
class QGraphicsScene;
class QValueAxis;
class QXYSeries;

class ChartPageSeries {
 public:
  ChartPageSeries(ChartPageModel &model, QGraphicsScene *scene, ChartSeriesOwner *owner)
      : m(model), m_scene(scene), m_owner(owner) {}

  int addPanel(const QRectF &percentExtent);
  ChartSeries *addLine(int panel, const QVector<double> &xs, const QVector<double> &ys, const QPen &pen,
                       const MarkerStyle &marker, bool rightAxis);
  ChartSeries *addPoints(int panel, const QVector<double> &xs, const QVector<double> &ys,
                         const MarkerStyle &marker, bool rightAxis);
  ChartSeries *addStairs(int panel, const QVector<double> &xs, const QVector<double> &ys, const QPen &pen);
  ChartSeries *addBars(int panel, const QVector<double> &xs, const QVector<double> &ys, double width,
                       const QBrush &fill, const QPen &outline, bool rightAxis);
  ChartSeries *addArea(int panel, const QVector<double> &xs, const QVector<double> &ys, const QBrush &fill,
                       const QPen &outline, double baseline);
  ChartSeries *addPie(int panel, const QStringList &labels, const QVector<double> &values,
                      const QList<QColor> &colours);
  ChartSeries *addShape(int panel, ShapeKind kind, const QRectF &dataRect, const QPen &pen,
                        const QBrush &fill);
  ChartSeries *addLimitLine(int panel, double y, double x0, double x1, const QString &label, const QPen &pen,
                            bool rightAxis);
  ChartSeries *addVerticalLine(int panel, double x, double y0, double y1, const QString &label,
                               const QPen &pen);

  // Growth of a drawn page (live collection): points appended to a long line, a two-point limit
  // line moved; false when the series is no such line (the caller draws afresh).
  bool appendToLine(ChartSeries *s, const QVector<double> &xs, const QVector<double> &ys);
  bool moveLimitLine(ChartSeries *s, double y, double x0, double x1);

  // Gives the charts the layout's plot rectangles and axis ranges, and fills long lines for them.
  void apply();
  // Removes every chart and series from the scene and the model.
  void clear();

 private:
  struct QtPanel {
    QValueAxis *x = nullptr, *y = nullptr, *y2 = nullptr;
    // What the QChart was last given, so an unchanged panel is left alone.
    QRectF appliedPage, appliedPlot;
    std::array<double, 6> appliedRanges{};
  };
  // A long line is drawn from what the plot can show: its pieces (index ranges between empty
  // points, one Qt series each) are filled at layout with the points in the x range, thinned to
  // the lowest and highest per pixel column when there are many more points than columns.
  struct LongLine {
    bool lazy = false;
    bool refill = false;
    std::vector<std::pair<int, int>> pieces;
    std::vector<QXYSeries *> pieceSeries;  // by piece
    // A line that grows (points appended since it was drawn) keeps the end of each piece in runs
    // of pixel columns, each a Qt series of its own starting at the last point of the part
    // before: Qt strokes a whole series again on any change, so an append refills only the
    // open run at the end. The runs hold while the panel's ranges and plot stay as they are.
    struct Run {
      int piece;
      int from;  // first point; the run ends where the next one of its piece starts, or the piece
      QXYSeries *qs;
    };
    bool growing = false;
    int appendedFrom = -1;  // first point appended since the last fill; -1: none
    bool runsValid = false;
    std::vector<Run> runs;
    std::vector<QXYSeries *> spare;  // emptied run series, used again
    std::vector<char> dense;         // by piece: thinned at the last fill
  };
  // Runs of a growing line span at most this many pixel columns before a new one starts.
  static constexpr int RunColumns = 32;
  // Lines longer than this, and every line of a page that zooms, are filled at layout from the
  // visible, thinned points.
  static constexpr int LazyLinePoints = 1000;

  ChartSeries *newSeries(int panel, SeriesKind kind, const QVector<double> &xs, const QVector<double> &ys,
                         bool rightAxis);
  void buildLine(ChartSeries *s);
  void buildBars(ChartSeries *s);
  void buildLongLine(ChartSeries *s);
  QList<QPointF> longLinePoints(const ChartSeries &s, int piece) const;
  // Points [from, to) of a piece as its thinned line draws them, after point from - 1 when the
  // piece starts earlier (so consecutive runs join).
  QList<QPointF> runPoints(const ChartSeries &s, int piece, int from, int to) const;
  // Fills a long line afresh, or only what the points appended since changed (false when that
  // cannot be done: the caller fills afresh).
  void refillLongLine(ChartSeries *s);
  bool refillAppended(ChartSeries *s);
  QXYSeries *newRun(ChartSeries *s, int piece, int from);
  void buildArea(ChartSeries *s);
  void attach(ChartSeries *s, QAbstractSeries *qs);
  void fill(QXYSeries *xy, const QList<QPointF> &points);
  // New points for a drawn Qt series. Its items' screen cache is made afresh: Qt leaves stale
  // pixels in a kept cache when a chart item's outline changes.
  void replacePoints(QXYSeries *xy, const QList<QPointF> &points);
  void refreshCache(QAbstractSeries *qs);

  ChartPageModel &m;
  QGraphicsScene *m_scene;
  ChartSeriesOwner *m_owner;
  std::vector<QtPanel> m_qt;     // by panel
  std::vector<LongLine> m_long;  // by series
  std::vector<std::pair<QXYSeries *, QList<QPointF>>> m_pendingFill;
  std::unordered_map<QAbstractSeries *, std::vector<QGraphicsItem *>> m_items;  // Qt's items per series
};
