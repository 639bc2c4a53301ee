#pragma once
#include <QJsonObject>

struct ParetoResult;
struct CorrelationResult;

// How the figures of a Pareto chart were obtained: each group's share and running share of the
// total ("groups.2.cum_percent"), and which groups the threshold merged into the last one.
QJsonObject ParetoExplainJson(const ParetoResult &r, double thresholdPercent);
// The correlation chart's means, slope, intercept, r and R² from the sums of squares about the means.
QJsonObject CorrelationExplainJson(const CorrelationResult &r);
