#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

#include "app/missingvalue.h"
#include "compute/analysisfailure.h"

// One arrow-target chart as asked for, by the settings dialog's items or by the command line's
// flags: per item the X and Y hits read by row (MissingValue keeps a blank's place), the centre
// and the ring distance. The decimals are those of the first item's columns.
struct ArrowTargetRequest {
  QStringList xNames, yNames;
  std::vector<std::vector<double>> x, y;
  int xDecimals = 2, yDecimals = 2;
  double x0 = MissingValue, y0 = MissingValue, ring = MissingValue;
  int itemCount() const { return int(x.size()); }
};

// Proposed centre and ring distance of arrow-target data, as the settings dialog writes them:
// the means with as many decimals as the values have, and the larger reach of the maxima beyond
// the unrounded means divided by 3. Missing readings (blank cells) take no part.
struct ArrowTargetCentre {
  bool ok = false;  // false without values
  QString x0, y0, ring;
  double x0Value = MissingValue, y0Value = MissingValue, ringValue = MissingValue;
};
ArrowTargetCentre ComputeArrowTargetCentre(const std::vector<double> &xs, const std::vector<double> &ys);

// What the arrow-target chart computes: hits (X, Y) of one or more items around a nominal centre,
// concentric rings `ring` apart, per item the count of hits inside each ring and outside the last.
//
// A hit at distance d counts from ring round(d / ring) (halves to even) outwards; at most MaxRings
// rings. A row missing X or Y is left out as a pair. A ring distance that is not a positive
// number leaves the ring count undefined (InvalidRingDistance); a centre or hit that is not a
// finite number is refused (InvalidValue); so is an item whose Y column is shorter than X.
struct ArrowTargetResult {
  static constexpr int MaxRings = 6;
  struct Item {
    QString xName, yName;
    std::vector<double> x, y;  // the hits kept
    int leftOut = 0;           // rows missing X or Y
    std::vector<int> inside;   // inside[r]: hits inside ring r (cumulative outwards)
    int outside = 0;
    int count() const { return int(x.size()); }
  };

  AnalysisFailure failure = AnalysisFailure::None;
  std::vector<Item> items;
  double x0 = MissingValue, y0 = MissingValue, ring = MissingValue;
  double maxDistance = MissingValue;
  int ringCount = 0;
  QString xFormat = QStringLiteral("0.00"), yFormat = QStringLiteral("0.00");

  bool ok() const { return failure == AnalysisFailure::None; }
  int leftOut() const;  // rows left out over all items
};

// `key` must be the arrow-target chart's draw key.
ArrowTargetResult ComputeArrowTarget(const QString &key, ArrowTargetRequest request);
// The reference box: names and values of the centre and the ring distance.
QStringList ArrowTargetNormNames();
QStringList ArrowTargetNormValues(const ArrowTargetResult &r);
// An item's statistics box: caption, then samples, the means, each ring's share, the share
// outside and the rows left out.
QString ArrowTargetItemCaption(const ArrowTargetResult::Item &item);
QStringList ArrowTargetItemNames(const ArrowTargetResult &r, int item);
QStringList ArrowTargetItemValues(const ArrowTargetResult &r, int item);
// "Seq", then each item's X and Y names; as many rows as the longest item, empty cells where an
// item has fewer hits; then the rows left out.
QVector<QStringList> ArrowTargetResultTable(const ArrowTargetResult &r);
// The first item: x0, y0, ring, max_distance, ring_count, count, inside, outside; left_out of all.
QJsonObject ArrowTargetResultJson(const ArrowTargetResult &r);
