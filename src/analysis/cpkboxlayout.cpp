#include "analysis/cpkboxlayout.h"

#include <algorithm>

namespace {
constexpr double Pad = 10, Gap = 5;

struct Candidate {
  QList<int> left, right;
  QList<QList<int>> rows;  // bottom rows, the first one lowest
  QMarginsF margins;
  bool fits = false;
  int shown() const {
    int n = int(left.size() + right.size());
    for (const auto &r : rows) n += int(r.size());
    return n;
  }
};

double StackHeight(const QList<int> &blocks, const QList<QSizeF> &sizes) {
  double h = 0;
  for (int b : blocks) h += sizes[b].height() + Gap;
  return blocks.isEmpty() ? 0 : h - Gap;
}

double RowWidth(const QList<int> &blocks, const QList<QSizeF> &sizes) {
  double w = 0;
  for (int b : blocks) w += sizes[b].width() + Gap;
  return blocks.isEmpty() ? 0 : w - Gap;
}

double RowHeight(const QList<int> &blocks, const QList<QSizeF> &sizes) {
  double h = 0;
  for (int b : blocks) h = std::max(h, sizes[b].height());
  return h;
}

double Widest(const QList<int> &blocks, const QList<QSizeF> &sizes) {
  double w = 0;
  for (int b : blocks) w = std::max(w, sizes[b].width());
  return w;
}

double RowsHeight(const QList<QList<int>> &rows, const QList<QSizeF> &sizes) {
  double h = 0;
  for (const auto &r : rows) h += RowHeight(r, sizes) + Gap;
  return rows.isEmpty() ? 0 : h - Gap;
}

// Margins for the candidate, and whether its plot keeps the smallest readable size with every
// column beside the plot and every row inside the page.
void Judge(Candidate &c, const CpkBoxRoom &room, const QList<QSizeF> &sizes) {
  const double W = room.body.width(), H = room.body.height();
  // On a page too narrow for anything beside the plot, the plot takes what the legend leaves
  // and the boxes go under it.
  const double roomW = W - 2 * Pad - (room.legend.width() + 2 * Pad) - room.axisLeft;
  const double minPlotW = std::min(std::max(160.0, 0.4 * W), roomW), minPlotH = std::max(120.0, 0.4 * H);
  const double leftW = c.left.isEmpty() ? 0 : Widest(c.left, sizes) + Pad;
  const double rightW = std::max(room.legend.width(), Widest(c.right, sizes)) + Pad;
  const double rowsH = RowsHeight(c.rows, sizes);
  c.margins = QMarginsF(leftW + Pad, Pad, rightW + Pad, rowsH > 0 ? rowsH + 2 * Pad : Pad);
  const double plotW = W - c.margins.left() - c.margins.right() - room.axisLeft;
  const double plotTop = c.margins.top() + room.plotTopReserve;
  const double plotBottom = H - c.margins.bottom() - room.axisBottom;
  c.fits = plotW >= minPlotW && plotBottom - plotTop >= minPlotH;
  // Columns stay clear of the rows; the right one also of the class labels under the plot.
  if (c.margins.top() + StackHeight(c.left, sizes) > H - c.margins.bottom()) c.fits = false;
  const double rightTop = plotTop + room.legend.height() + Pad;
  if (!c.right.isEmpty() && rightTop + StackHeight(c.right, sizes) > plotBottom) c.fits = false;
  for (const auto &r : c.rows)
    if (RowWidth(r, sizes) > W - 2 * Pad) c.fits = false;
}

// Rows under the plot filled in order of importance while the plot keeps its size.
Candidate Rows(const QList<int> &right, const QList<int> &order, const CpkBoxRoom &room,
               const QList<QSizeF> &sizes) {
  Candidate c;
  c.right = right;
  Judge(c, room, sizes);
  if (!c.fits) return c;
  for (int b : order) {
    Candidate tryIt = c;
    if (tryIt.rows.isEmpty()) tryIt.rows << QList<int>();
    tryIt.rows.last() << b;
    Judge(tryIt, room, sizes);
    if (!tryIt.fits) {  // a new row above the last one
      tryIt = c;
      tryIt.rows << QList<int>{b};
      Judge(tryIt, room, sizes);
    }
    if (tryIt.fits) c = tryIt;
  }
  return c;
}
}  // namespace

CpkBoxLayout ArrangeCpkBoxes(const CpkBoxRoom &room, const QList<QSizeF> &sizes) {
  const int n = int(sizes.size());
  auto have = [&](QList<int> blocks) {
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [&](int b) { return b >= n; }), blocks.end());
    return blocks;
  };
  // The classic frame, giving up the least important boxes one by one until it fits; when the
  // index column runs past the plot, the normality box joins the left column or the PPM row.
  auto frame = [&](const QList<int> &left, const QList<int> &right, const QList<int> &row) {
    Candidate c;
    c.left = have(left);
    c.right = have(right);
    if (!have(row).isEmpty()) c.rows << have(row);
    for (int drop : {8, 7, 6, 2}) {
      Judge(c, room, sizes);
      if (c.fits) break;
      for (auto &r : c.rows) r.removeAll(drop);
      c.rows.erase(
          std::remove_if(c.rows.begin(), c.rows.end(), [](const QList<int> &r) { return r.isEmpty(); }),
          c.rows.end());
      c.left.removeAll(drop);
    }
    Judge(c, room, sizes);
    return c;
  };
  Candidate classic;
  for (const Candidate &c : {frame({0, 1, 2}, {3, 4, 5}, {6, 7, 8}), frame({0, 1, 2, 5}, {3, 4}, {6, 7, 8}),
                             frame({0, 1, 2}, {3, 4}, {5, 6, 7, 8})})
    if (c.fits && (!classic.fits || c.shown() > classic.shown())) classic = c;
  // Narrow pages: the normality box beside the plot, or with the others under it.
  const QList<int> order = have({3, 4, 0, 1, 6, 7, 8, 2});
  Candidate narrow = Rows(have({5}), order, room, sizes);
  Candidate under = Rows({}, have({3, 4, 5, 0, 1, 6, 7, 8, 2}), room, sizes);
  Candidate best = classic;
  for (const Candidate *c : {&narrow, &under})
    if (c->fits && (!best.fits || c->shown() > best.shown())) best = *c;
  if (!best.fits) best = under;  // a tiny page: as many boxes as the rows take, maybe none

  CpkBoxLayout out;
  out.margins = best.margins;
  double y = Pad;
  for (int b : best.left) {
    out.places << CpkBoxPlace{b, ChartAnchor::page(Qt::AlignTop | Qt::AlignLeft, QPointF(Pad, y))};
    y += sizes[b].height() + Gap;
  }
  y = room.legend.height() + Pad;
  for (int b : best.right) {
    out.places << CpkBoxPlace{b, ChartAnchor::plotArea(Qt::AlignTop | Qt::AlignRight, QPointF(Pad, y),
                                                       Qt::AlignTop | Qt::AlignLeft)};
    y += sizes[b].height() + Gap;
  }
  // Rows centred on the page, the first at the bottom; boxes of a row share their top.
  double bottom = -Pad;
  for (const auto &row : best.rows) {
    const double h = RowHeight(row, sizes);
    double x = -RowWidth(row, sizes) / 2;
    for (int b : row) {
      out.places << CpkBoxPlace{b, ChartAnchor::page(Qt::AlignBottom | Qt::AlignHCenter,
                                                     QPointF(x, bottom - h), Qt::AlignTop | Qt::AlignLeft)};
      x += sizes[b].width() + Gap;
    }
    bottom -= h + Gap;
  }
  return out;
}
