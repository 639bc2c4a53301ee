#pragma once
// Where the capability histogram's nine result boxes go for the room a page body gives. Wide
// pages keep the classic frame: statistics at the left, indices under the curve legend at the
// right, PPM side by side at the bottom. Narrow or low pages move the boxes into rows under the
// plot, in order of importance, and leave out what does not fit, so that the plot never
// shrinks below a readable size and no box covers another.
#include <QList>
#include <QMarginsF>
#include <QSizeF>

#include "charts/chartanchor.h"

struct CpkBoxPlace {
  int block = 0;  // index into the analysis' panel blocks
  ChartAnchor anchor;
};

struct CpkBoxLayout {
  QMarginsF margins;
  QList<CpkBoxPlace> places;
};

struct CpkBoxRoom {
  QSizeF body;                // the page between title and footer
  double plotTopReserve = 0;  // what the page keeps free above the plot (line labels)
  QSizeF legend;              // the curve legend at the top right of the plot
  double axisLeft = 0;        // estimates of what the page takes for the count axis
  double axisBottom = 0;      // and the class labels
};

// `sizes` holds the measured boxes in the analysis' order: statistics, constants, calculated,
// Cpk, Ppk, other values, observed PPM, expected PPM within, expected PPM overall.
CpkBoxLayout ArrangeCpkBoxes(const CpkBoxRoom &room, const QList<QSizeF> &sizes);
