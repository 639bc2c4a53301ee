#pragma once
#include <vector>

#include "app/missingvalue.h"
#include "stats/andersondarling.h"
#include "stats/capability.h"
#include "stats/nonnormalcapability.h"
#include "stats/seriesview.h"

// The distribution model of a process over time, read from subgrouped readings:
//  A1  location and spread constant, normal
//  A2  location and spread constant, one non-normal distribution
//  B   location constant, the spread changes between subgroups (normal within them)
//  C1  location changes at random, normal within subgroups and normal as a whole
//  C2  location changes at random, normal within subgroups, not normal as a whole
//  C3  location follows a trend, nothing else
//  C4  location follows a trend and changes at random about it
//  D   none of these: the spread changes together with the location, or the readings within
//      the subgroups are not normal while the location moves
enum class ProcessModel { A1, A2, B, C1, C2, C3, C4, D };
constexpr int ProcessModelCount = 8;
const char *ProcessModelName(ProcessModel model);  // "A1" ... "D"
// Case-insensitive; false for any other text.
bool ProcessModelFromName(const char *name, ProcessModel &model);

// How the index is formed for a model.
//  NormalSigma    A1: mean +- 3 sigma within
//  FittedModel    A2: the 0.135 %, 50 % and 99.865 % points of the best-fitting non-normal model
//  Resulting      B, C: the same points of the resulting distribution, the mixture of every
//                 subgroup's normal distribution (its mean, and the pooled sigma within; B: its own)
//  Observed       D: the readings' own 0.135 %, 50 % and 99.865 % points, flagged as a weak estimate
enum class ProcessModelMethod { NormalSigma, FittedModel, Resulting, Observed };
const char *ProcessModelMethodName(ProcessModelMethod method);  // "normal", "fitted", "resulting", "observed"
ProcessModelMethod MethodOfModel(ProcessModel model);

// The tests that decide the model, each at level alpha (1 %: several tests judge one process, and
// at 5 % a stable one would too often be called otherwise). A test that cannot be made (no spread
// within subgroups of one reading, fewer than three readings per subgroup for the spread) stays
// missing and counts as "no change".
struct ProcessModelTests {
  double alpha = 0.01;
  long long readings = 0;
  int subgroups = 0, n = 0;
  AndersonDarlingResult all;     // normality of all readings (the resulting distribution)
  AndersonDarlingResult within;  // normality of the readings about their subgroup means (about the
                                 // trend line for single readings with a trend)
  AndersonDarlingResult means;   // normality of the subgroup means (the location's distribution)
  double locationF = MissingValue, locationP = MissingValue;  // one-way ANOVA of the subgroups
  double spreadF = MissingValue, spreadP = MissingValue;      // Levene (about medians)
  double slope = MissingValue, trendT = MissingValue, trendP = MissingValue;  // means on subgroup number
  double aboutTrendF = MissingValue, aboutTrendP = MissingValue;  // means about the trend line vs within
  bool locationChanges = false, spreadChanges = false, trend = false, randomAboutTrend = false;
  bool withinNormal = false, allNormal = false, meansNormal = false;
};

struct ProcessModelCapability {
  // TooFew: fewer than 8 readings or 3 subgroups; NoSpread: all readings equal.
  enum class Failure { None, TooFew, NoSpread };
  Failure failure = Failure::None;
  bool ok() const { return failure == Failure::None; }
  ProcessModelTests tests;
  ProcessModel classified = ProcessModel::A1;  // what the tests say
  ProcessModel model = ProcessModel::A1;       // the one used: classified, or the user's
  bool overridden = false;
  ProcessModelMethod method = ProcessModelMethod::NormalSigma;
  // A2: the model fitted (its Anderson-Darling p in fitP). A2 without any fit falls back to the
  // observed points (method Observed, flagged).
  CapabilityMethod fitted = CapabilityMethod::Normal;
  double fitP = MissingValue;
  double sigma = MissingValue;  // A1: sigma within; B, C: pooled sigma within of the mixture
  // The 0.135 %, 50 % and 99.865 % points of the distribution the method uses.
  double lower = MissingValue, median = MissingValue, upper = MissingValue;
  // Cp = (USL - LSL) / (upper - lower), Cpu = (USL - median) / (upper - median),
  // Cpl = (median - LSL) / (median - lower), Cpk the smaller.
  CapabilitySet indices;
  bool flagged = false;  // the observed points only: few readings in the tails make them uncertain
};

// The tests over `values` cut into consecutive subgroups of n (a short last subgroup is left out).
ProcessModelTests TestProcessModel(SeriesView values, int n, double alpha = 0.01);
ProcessModel ClassifyProcessModel(const ProcessModelTests &tests);
// Classifies (or takes `forced`, -1 for none) and forms the index by the model's method.
ProcessModelCapability ComputeProcessModelCapability(SeriesView values, int n, double lsl, double usl,
                                                     int forced = -1, double alpha = 0.01);
// Percentile indices from the three points (missing where a limit or a spread is missing).
CapabilitySet PointIndices(double lower, double median, double upper, double lsl, double usl);
// P(F > f) for large degrees of freedom too (Paulson's normal approximation where the incomplete
// beta's continued fraction would not converge).
double FUpperAnyDf(double d1, double d2, double f);
// The x with mean over i of Phi((x - centres[i]) / sigmas[i]) = p, 0 < p < 1.
double MixtureQuantile(const std::vector<double> &centres, const std::vector<double> &sigmas, double p);
