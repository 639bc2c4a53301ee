#pragma once
#include <cstddef>
#include <vector>

#include "compute/analysisrequest.h"
#include "compute/variablesresult.h"
#include "stats/valueorder.h"
#include "stats/variablesstatistics.h"

// A computed control chart that grows by readings (live collection). The running sums are formed
// on the first growth and kept for the next ones.
struct VariablesGrowth {
  VariablesSums sums;
  bool sumsFormed = false;
  // The judged points in order of value (chart 1, chart 2), formed when limits first move.
  ValueOrder chart1Order, chart2Order;
};

// Brings `r` (computed from an earlier, shorter `request.values`, which the longer one starts
// with) up to the subgroups the new readings complete: statistics through running sums, unless
// limits are locked the limits from them, rule results for the new subgroups and for the earlier
// ones whose window holds a point a moved limit passed over. Afterwards r equals a fresh
// ComputeVariables of the request, except that the normality test is left not computed (form it
// with AndersonDarling when it is wanted). `rejudged` gets the positions of earlier subgroups
// whose rule result changed. False when r must be computed afresh instead (not a control chart,
// a failed result, readings finer than the chart's format); r is then left in no useful state.
bool GrowVariables(VariablesResult &r, VariablesGrowth &growth, const AnalysisRequest &request,
                   std::vector<std::size_t> &rejudged);
