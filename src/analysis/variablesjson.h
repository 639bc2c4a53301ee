#pragma once
// The JSON of a variables analysis comes from its result; these take the chart window's object.
#include "analysis/tchartv.h"
#include "compute/variablesjson.h"

inline QJsonObject VariablesResultJson(const TChartV &chart) { return VariablesResultJson(chart.result()); }
inline void WriteVariablesResult(JsonStream &out, const TChartV &chart, bool summary, bool explain = false) {
  WriteVariablesResult(out, chart.result(), summary, explain);
}
inline QJsonObject VariablesSummaryJson(const TChartV &chart) { return VariablesSummaryJson(chart.result()); }
inline QJsonObject CapabilityHistogramJson(const TChartV &chart) {
  return CapabilityHistogramJson(chart.result());
}
inline QJsonObject VariablesFailureJson(const TChartV &chart) { return VariablesFailureJson(chart.result()); }
