#pragma once
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "app/missingvalue.h"
#include "stats/chartlimits.h"

// Short runs of many part numbers on one chart: each reading becomes z = (x - centre) / sigma by
// its own part, so every part shares the limits of a standard normal series.
struct ShortRunPart {
  QString name;
  std::size_t count = 0;         // readings of the part (blanks not counted)
  std::size_t movingRanges = 0;  // pairs of its consecutive readings
  double mean = MissingValue;    // of its readings
  double target = MissingValue;  // its target from the target column; missing without one
  double mrBar = MissingValue;   // mean moving range of its own readings; missing below two readings
  double centre = MissingValue, sigma = MissingValue;  // as used for its z-values
  // Sigma by part was asked for, but the part has no moving range of its own (a single reading)
  // or none above zero: the pooled sigma stands in for it.
  bool pooledInstead = false;
};

struct ShortRunSettings {
  bool byTarget = false;  // centre: the part's target (true) or the part's own mean
  bool pooled = false;    // sigma: pooled over every part's moving ranges (true) or each part's own
};

struct ShortRun {
  enum class Error {
    None,
    NoParts,        // no part column, or no reading with a part
    BlankPart,      // a reading whose part cell is blank (row)
    NoTarget,       // centring by target, and a part has no target (part)
    TargetDiffers,  // a part's rows give two different targets (row, part)
    NoSigma,        // no moving range within any part, or all of them zero
  };
  Error error = Error::None;
  long long row = -1;  // 0-based row an error names
  QString part;        // the part an error names
  ShortRunSettings settings;
  std::vector<double> z;            // per row; MissingValue where the reading is missing
  std::vector<int> partOf;          // per row: index into parts, -1 for a missing reading
  std::vector<ShortRunPart> parts;  // in the order they first appear
  // Every moving range between consecutive readings of one part, pooled: their mean and mean / d2.
  std::size_t pooledRanges = 0;
  double pooledMrBar = MissingValue, pooledSigma = MissingValue;
  int pooledInstead = 0;  // parts given the pooled sigma in place of their own
  bool ok() const { return error == Error::None; }
};

// Standardises `values` (by row, MissingValue for a blank) by the part of each row (`parts`, the
// texts of the part column, trimmed) and, when centring by target, the row's target (`targets`,
// MissingValue for a blank; one target per part). The moving ranges of a part join its consecutive
// readings, wherever other parts' readings fall between them. Work is linear in the rows.
ShortRun StandardiseShortRun(const std::vector<double> &values, const QStringList &parts,
                             const std::vector<double> &targets, ShortRunSettings settings);

// The limits of the chart pair of z-values: individuals 0 +/- 3, moving ranges centred on d2 with
// the upper limit D4 * d2 (z has sigma 1, so its mean moving range is d2).
struct ShortRunLimits {
  ChartLimits individuals, movingRange;
};
ShortRunLimits ShortRunChartLimits();
