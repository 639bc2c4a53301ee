#pragma once
#include <vector>

#include "app/missingvalue.h"

// Type-1 gauge study: one reference part measured repeatedly by one appraiser. The gauge's
// capability against a share of the tolerance, and its bias with a t test against zero.
struct Type1Settings {
  double reference = MissingValue;
  double tolerance = MissingValue;  // USL - LSL
  double percent = 20;              // share of the tolerance the gauge may use (K)
  double spread = 6;                // standard deviations the gauge's spread is taken as (L)
};

enum class Type1Failure { None, TooFewReadings, NoTolerance, NoReference, BadSettings };

struct Type1Result {
  bool ok = false;
  Type1Failure failure = Type1Failure::None;
  bool fewReadings = false;  // fewer than the recommended 25: computed, but say so
  int n = 0;
  double mean = MissingValue, sd = MissingValue, bias = MissingValue;
  double t = MissingValue, p = MissingValue;  // t = |bias| / (sd / sqrt n), two-sided p with n - 1 df
  double cg = MissingValue, cgk = MissingValue;
  double pctRepeatability = MissingValue, pctRepeatabilityBias = MissingValue;  // K / Cg, K / Cgk
  double lower = MissingValue,
         upper = MissingValue;  // reference -/+ K/200 x tolerance: the run chart's lines
};

constexpr int Type1RecommendedReadings = 25;

Type1Result ComputeType1(const std::vector<double> &readings, const Type1Settings &settings);
