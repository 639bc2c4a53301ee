#pragma once
#include "app/missingvalue.h"
#include "stats/seriesview.h"

// Out-of-specification rates in parts per million.
struct PPMPair {
  double below = MissingValue;  // below LSL
  double above = MissingValue;  // above USL
};

// Normal tail areas beyond the limits around mean with the given sigma, times 1e6. A side
// without a valid limit gives 0; a sigma that is not positive leaves both missing.
PPMPair ExpectedPPM(double sigma, double mean, double lsl, double usl);
// Share of values strictly below LSL and strictly above USL, times 1e6. A side without a valid
// limit counts nothing; an empty series leaves both missing.
PPMPair ObservedPPM(SeriesView values, double lsl, double usl);
