#pragma once
#include <QString>

#include "stats/linearitystudy.h"
#include "stats/type1study.h"

// Why an analysis of any kind gave no result. One list for every kind, so the chart window, the
// reports and the command line say the same thing for the same fault.
enum class AnalysisFailure {
  None,
  UnknownKind,
  // Variables charts.
  SubgroupSize,       // n below 1
  SubgroupSizeOne,    // a subgroup chart (Xbar-R, Xbar-S, Xbar, R, S) with n = 1: I-MR is the chart
  TooFewSubgroups,    // no complete subgroup
  TooFewIndividuals,  // n = 1 and fewer than two values
  AllValuesEqual,
  // Subgroups of differing sizes.
  SubgroupIdBlank,      // a row without subgroup ID (the result names the row)
  SubgroupIdLength,     // the ID column is not as long as the readings
  UnequalNotSupported,  // a kind or option that takes equal subgroups only
  // Locked limits of the control charts.
  LockRangeOutside,      // the subgroup range is empty or runs past the data
  LockTooFewSubgroups,   // fewer than two complete subgroups in the range
  LockSigmaNotPositive,  // typed sigma of zero or below, or no mean
  LockLimitsOutOfOrder,  // typed LCL >= UCL, or a centre line outside them
  LockCentreOutside,     // attribute charts: a typed centre line of 0 or below (1 or above for p)
  // Stages of the control charts (the result keeps the cut and the failing stage, worded when shown).
  StageColumn,           // stage column of another length, a blank first row, a subgroup split
  StageTooFewSubgroups,  // a stage with fewer than two complete subgroups (samples)
  StageWithLocked,       // stages and locked limits asked for together
  StageKindNotStaged,    // a chart without limits per stage (EWMA, CUSUM, run chart)
  StageWithUnequal,      // stages with subgroups of differing sizes
  TimeWithUnequal,       // a time column with subgroups of differing sizes
  // EWMA and CUSUM settings.
  EwmaLambdaRange,  // lambda outside (0, 1]
  EwmaWidthRange,   // L not above 0
  CusumKRange,      // k below 0
  CusumHRange,      // h not above 0
  // Attribute charts.
  NoCounts,
  QtyCountMismatch,   // P/U: not one inspection quantity per count
  NoQuantities,       // P/U: the inspection quantity column is blank throughout
  NegativeValue,      // a count or quantity below 0
  RejectQtyTooBig,    // P: a count above its quantity; NP: a count above the sample size
  InvalidSampleSize,  // NP: no valid sample size of at least 1
  NoInspectedUnits,   // P/U: every inspection quantity is 0
  NoSigmaZ,           // Laney P'/U': fewer than two samples with a z-score, or a centre line of 0 (or 1)
  // Pareto.
  LabelsFrequenciesDiffer,
  NegativeFrequency,
  AllFrequenciesZero,
  // Correlation, arrow target and the basic graphs.
  NoValues,
  YShorterThanX,
  InvalidValue,
  InvalidRingDistance,
  // Studies.
  LinearityTooFewPoints,
  LinearityUnbalanced,
  LinearityReferencesEqual,
  LinearityBadAlpha,
  StudyInvalidData,
  Type1TooFewReadings,
  Type1NoTolerance,
  Type1NoReference,
  Type1BadSettings,     // share of the tolerance or spread out of range
  AgreementIncomplete,  // ratings missing, unbalanced or outside the categories
  Type3OneAppraiser,    // a type-3 study's readings come from more than one appraiser
  Type3TooFewParts,     // fewer than two parts
  Type3OneReading,      // one reading per part: no repeatability
  // Settings of a variables request outside their ranges (Validate).
  ConfidenceLevelRange,  // capability bounds: not between 0 and 100 %
  ProcessSigmaRange,     // a known sigma of 0 or below
  SpecLimitsOrder,       // USL not above LSL
  OptionRange,           // an option of the option table that words its own range
  // Probability plot.
  ProbabilityModel,        // a model the plot does not draw (Box-Cox, Johnson)
  ProbabilityTooFew,       // fewer than three readings
  ProbabilityNotPositive,  // a reading at or below 0 for the lognormal or Weibull model
  // Hotelling's T².
  T2Variables,         // fewer than two or more than the most variables, or columns of differing lengths
  T2TooFew,            // too few complete subgroups (or rows) for the limits
  T2Singular,          // a variable is a combination of the others (or does not vary)
  GenVarSubgroupSize,  // |S| needs subgroups larger than the number of variables
  // Rare-event charts (G, T).
  EventTimesOutOfOrder,  // an event time before the one above it
  NegativeGap,           // a gap (count or time between events) below 0
  RareEventFit,          // no limits: fewer than two gaps, a mean gap of 0, or no Weibull fit
  // Z-MR (short runs) and I-MR-R/S.
  ShortRunNoParts,        // no part column, or no reading with a part number
  ShortRunBlankPart,      // a reading without part number (the result names the row)
  ShortRunNoTarget,       // centring by target, and a part without target (the result names it)
  ShortRunTargetDiffers,  // two targets for one part (the result names the row and the part)
  ShortRunNoSigma,        // no moving range above 0 within any part
  FixedLimitsOptions,     // stages, locked limits or unequal subgroups asked of Z-MR or I-MR-R/S
};

// The user's text of a failure in the language in use; empty for None.
QString FailureText(AnalysisFailure failure);
// The same with the result's detail (a stage problem's own text) in place of the general one.
QString FailureText(AnalysisFailure failure, const QString &detail);

// Figures that make a failure's text specific: the key asked for (UnknownKind), the sheet row at
// fault (SubgroupIdBlank), and for too little data the subgroup size with how many subgroups the
// readings formed and how many of them were complete.
struct FailureFigures {
  QString key;
  int row = -1;
  int subgroupSize = 0;
  long long formed = 0, kept = 0;
  // Subgroups cut by a subgroup-ID column: one left out holds fewer than two readings, not a blank.
  bool byIds = false;
};
// The text above with the figures: too little data says whether the column is too short or blank
// cells spoil every subgroup. The chart window, the reports and the command line's JSON all say it.
QString FailureText(AnalysisFailure failure, const FailureFigures &figures);
// The linearity study's own reasons in this list.
AnalysisFailure FailureOf(LinearityResult::Failure failure);
// The type-1 study's own reasons in this list.
AnalysisFailure FailureOf(Type1Failure failure);
