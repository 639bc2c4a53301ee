#pragma once
#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

#include "stats/rulecode.h"

// Average run lengths of a rule list on the chart of means: the number of points plotted, on
// average, until some rule fires, with the process in control (shift 0) or after a sustained
// shift of the mean by `shift` process sigmas (the chart of means of subgroups of n sees
// shift * sqrt(n) of its own sigmas). The USL/LSL rule R0 and the spread chart are not
// part of it. Each run starts with an empty history and ends at its first signal.

struct ArlFigure {
  double shift = 0;          // in process sigmas
  double arl = 0;            // average run length (lower bound when `lowerBound`)
  double standardError = 0;  // of the simulated figure; 0 when exact
  long long points = 0;      // points simulated
  long long runs = 0;        // completed runs (signals)
  bool exact = false;        // closed form (rule lists of single-point rules only)
  bool lowerBound = false;   // no signal in all points: the ARL is at least `points`
  bool reduced = false;      // fewer points than asked, to stay within the time budget
};

struct ArlRequest {
  QString rules;
  int subgroupSize = 5;
  std::vector<double> shifts{0, 0.5, 1, 1.5, 2};
  long long points = 1000000;  // in-control points per shift
  std::uint64_t seed = 20261213;
};

// Largest number of points a request may ask for per shift.
constexpr long long kArlMaxPoints = 50000000;
// Work budget of one shift: points times the summed rule windows. Larger requests are cut to
// fit (and say so), so that no request runs for minutes.
constexpr long long kArlWorkBudget = 1500000000LL;

// Empty when the request can run, else the language key of the complaint (a rule whose window is
// longer than the points asked for could never fire and is refused).
QString ArlRequestProblem(const ArlRequest &request);
// The figure of one shift; `cancel` (may be null) stops the simulation early (the figure then
// covers the points done).
ArlFigure ArlForShift(const std::vector<RuleCode> &rules, int subgroupSize, double shift, long long points,
                      std::uint64_t seed, const std::atomic<bool> *cancel = nullptr);
// Every shift of the request, in its order.
std::vector<ArlFigure> ComputeArl(const ArlRequest &request, const std::atomic<bool> *cancel = nullptr);
