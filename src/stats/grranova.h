#pragma once
#include <vector>

#include "app/missingvalue.h"
#include "stats/grrstudy.h"

// Gauge R&R by the two-way ANOVA method (parts x operators with interaction, balanced data
// data[operator][part][trial] as for ComputeGRR).

enum class AnovaSource { Part, Operator, Interaction, Repeatability, Total };

struct AnovaRow {
  AnovaSource source = AnovaSource::Total;
  double df = 0, ss = 0, ms = MissingValue, f = MissingValue, p = MissingValue;
};

// One variance component: variance, standard deviation, study variation (the study's multiplier
// times sigma, as in the average-and-range method) and its shares.
struct VarianceComponent {
  double variance = 0, sd = 0, studyVar = 0;
  double pctContribution = MissingValue, pctStudyVar = MissingValue, pctTolerance = MissingValue;
};

enum class GRRAnovaFailure { None, TooFewParts, OneReadingPerCell };

struct GRRAnovaResult {
  bool ok = false;
  GRRAnovaFailure failure = GRRAnovaFailure::None;
  bool hasOperator = false;  // false with a single operator: repeatability only, no reproducibility
  bool pooled = false;       // the interaction's p exceeded the pooling level and went into repeatability
  double poolingLevel = 0.25;
  std::vector<AnovaRow> table;    // with interaction (without operator rows for one operator)
  std::vector<AnovaRow> reduced;  // the table after pooling; empty when not pooled
  VarianceComponent repeatability, reproducibility, operatorVar, interaction, grr, part, total;
  double tolerance = MissingValue;  // as given; MissingValue for none
  double multiplier = 6;            // study variation = multiplier x sigma
  int ndc = MissingInt;             // 1.41 sd(part) / sd(GRR), truncated; MissingInt when sd(GRR) is 0
};

// P(F > f) for the F distribution with d1 and d2 degrees of freedom; MissingValue outside its domain.
double FDistributionUpper(double d1, double d2, double f);

// tolerance <= 0 or MissingValue: no % tolerance. `multiplier` (5.15, 6, ...) forms the study
// variation and so the % tolerance; one that is not a positive number counts as 6.
GRRAnovaResult ComputeGRRAnova(const GRRData &data, double tolerance = MissingValue, double multiplier = 6);
