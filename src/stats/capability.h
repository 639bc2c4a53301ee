#pragma once
#include "app/missingvalue.h"
#include "stats/seriesview.h"

// One set of capability indices: Cpk, Cpu, Cp, Cpl (or Ppk, Ppu, Pp, Ppl).
struct CapabilitySet {
  double cpk = MissingValue;
  double cpu = MissingValue;
  double cp = MissingValue;
  double cpl = MissingValue;
};

// Within (Cp family) and overall (Pp family) indices.
struct CapabilityResult {
  CapabilitySet within;
  CapabilitySet overall;
};

// Indices for one sigma and centre; a missing limit leaves the indices that need it missing.
// Cpk is the smaller of Cpu and Cpl, or the one that exists. Nothing is computed for a sigma
// that is not positive.
CapabilitySet CapabilityIndices(double lsl, double usl, double sigma, double mean);

// Both index sets of a series cut into subgroups of n: the within set from the within sigma
// (by sigmaMethod) and the grand mean, the overall set from the overall sigma and the mean of
// the used values. Fewer than two values leave everything missing.
CapabilityResult CapabilityFromSubgroups(SeriesView values, int n, int sigmaMethod, double lsl, double usl);

// |midpoint - mean| / half tolerance; MissingValue unless all three numbers are valid and the
// limits differ.
double CapabilityCa(double mean, double lsl, double usl);

// Taguchi's index (USL - LSL) / (6 sqrt(sigma^2 + (centre - target)^2)): the spread about the
// target rather than about the centre. MissingValue without both limits, a target or a sigma > 0.
double CapabilityCpm(double lsl, double usl, double target, double centre, double sigma);
