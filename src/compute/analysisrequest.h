#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

#include "app/missingvalue.h"
#include "compute/analysisfailure.h"
#include "stats/ewmacusum.h"
#include "stats/lockedlimits.h"

// One analysis asked for, whoever asks: the settings dialog's item or the command line's flags.
// Both build it and hand it to the same computation, so the defaults (rules, the sigma estimate
// of individuals, the run chart's key) exist once. Each family reads the fields it needs.
struct AnalysisRequest {
  int kind = -1;  // AnalysisKind code
  // Variables charts: readings by row; MissingValue keeps a blank's place.
  std::vector<double> values;
  // Attribute charts: counts per row and, for P and U, the inspected quantity of each row
  // (MissingInt keeps a blank's place); NP and C take one sample size.
  std::vector<int> counts, quantities;
  int sampleSize = MissingInt;
  int subgroupSize = 0;
  double usl = MissingValue, lsl = MissingValue, target = MissingValue;
  QString rules;        // empty: no rule is checked
  int sigmaMethod = 3;  // 1 range, 2 standard deviation, 3 pooled
  // Subgroups of differing sizes (Xbar-R, Xbar-S, Xbar, R, S, capability): the subgroup ID of
  // every row, consecutive rows with one ID forming a subgroup (empty: subgroups of
  // subgroupSize); keepIncomplete keeps a subgroup with blanks in with the readings it has
  // instead of leaving it out.
  QStringList subgroupIds;
  bool keepIncomplete = false;
  bool unequalSubgroups() const { return !subgroupIds.isEmpty() || keepIncomplete; }
  QString title;
  LockedLimits locked;  // control charts: limits held instead of computed
  int capMethod = 0;    // CapabilityMethod: how the capability indices are formed
  // Capability histogram: the process model over time, 0 none, 1 classified from the data,
  // 2 + ProcessModel the one the user names.
  int processModel = 0;
  bool roundLambda = false;       // Box-Cox: lambda rounded to a multiple of 0.5
  double confidenceLevel = 0.95;  // of the capability bounds (a fraction)
  // Poisson capability: opportunities for a defect on one unit (MissingValue: no DPMO).
  double opportunities = MissingValue;
  // The Cp bounds with N - 1 degrees of freedom whatever estimator gave the within sigma (the
  // convention of some other packages); by default the estimator's own degrees of freedom.
  bool cpBoundsTotalFreedom = false;
  EwmaSettings ewma;                   // EWMA chart: lambda, L, fast start
  CusumSettings cusum;                 // CUSUM chart: k, h, fast start
  double processSigma = MissingValue;  // EWMA/CUSUM/MA: known sigma of single values; missing: sigma within
  int span = 3;                        // moving-average chart: subgroup means averaged per point
  // G and T charts: the readings are the events' own times (1) rather than the gaps between them
  // (0); G: Benneyan's 3-sigma form (1) rather than probability limits (0); T: a fitted Weibull (1)
  // rather than the 1/3.6 power (0).
  int eventTimes = 0, gBenneyan = 0, tWeibull = 0;
  double alpha = 0.0027;  // multivariate charts: the false-alarm probability of the limits
  // Z-MR (short runs): the part number of every row (text; empty: no part column) and, for centring
  // by target, each row's target (MissingValue for a blank); the centre is the part's target (1) or
  // its own mean (0), sigma pooled over every part (1) or each part's own (0).
  QStringList parts;
  std::vector<double> partTargets;
  int zByTarget = 0, zPooled = 0;
  // I-MR-R/S: the within chart of the subgroups shows standard deviations (1) or ranges (0).
  int withinBySd = 0;
  // Control charts: the stage label of every row (empty: one stage). Consecutive subgroups of the
  // same label form a stage with its own limits; a blank cell continues the stage above.
  std::vector<QString> stages;
  // The layout where a sheet row is a subgroup: one stage label per subgroup, not per reading.
  bool stagePerSubgroup = false;
  // Control charts and the run chart: the date and time of every row (ms since 1970, MissingTime
  // for a blank cell; empty: no time column), per subgroup in the layout above. A subgroup's time
  // is that of its first row that has one; the charts label their points with it.
  std::vector<qint64> times;

  // The key Draw takes: the run chart follows the subgroup size.
  QString drawKey() const;
};

// Pairs a subgroup-ID column with its readings as two sheet columns read to their last cell give
// them: blank readings past the data column's end become missing readings; readings past the ID
// column's end get a blank ID (refused, naming the row).
void AlignSubgroupIds(QStringList &ids, std::vector<double> &values);

// One number option of an analysis, declared once: the command line's flag, the settings dialog's
// row (widgets "lbl" / "edt" + name, the text kept under `setting`), the kinds that use it and the
// range Validate holds it to. The dialog and the flag show the value times `scale` (a percentage).
struct AnalysisOption {
  const char *name;
  const char *setting;
  const char *flag;
  const char *kinds;        // "|"-joined command-line names of the kinds that use it
  const char *defaultText;  // the dialog's text before one is kept; empty: blank
  const char *usage;        // the flag's example value in the usage text
  double scale;
  bool blankAllowed;        // blank means missing (a known sigma: estimated from the data)
  bool whole;               // a whole number
  AnalysisFailure failure;  // what Validate says outside the range
  // OptionRange: the language key of the complaint and the range in the command line's words.
  const char *rangeKey;
  const char *cliRange;
  double (*get)(const AnalysisRequest &);
  void (*set)(AnalysisRequest &, double);
  bool (*inRange)(double);
  // A choice rather than a number: the names ("|"-joined) the flag takes and the dialog lists;
  // the value is the index of the name.
  const char *choices = nullptr;

  bool usedBy(int kind) const;
  // Used by more than one kind (the usage text lists such options on their own).
  bool sharedByKinds() const;
};
// Every option, in the order the dialog shows them and Validate checks them.
const std::vector<AnalysisOption> &AnalysisOptions();
// The complaint about `option` out of range, in the language in use.
QString OptionRangeText(const AnalysisOption &option);

// The first setting of a variables request outside its range, in this order: the options of the
// table above, a known process sigma, USL above LSL, the subgroup size (at least 1; at least 2 for
// a subgroup chart). None when every setting holds; `option` then names the option at fault (null
// for the others). The settings dialog and the command line both check a request with it before
// computing.
AnalysisFailure Validate(const AnalysisRequest &request, const AnalysisOption **option = nullptr);

// The rule list a new request of `kind` starts with.
QString DefaultRules(int kind);
// The sigma method actually used: individuals always estimate sigma from moving ranges.
int EffectiveSigmaMethod(int requested, int subgroupSize);
