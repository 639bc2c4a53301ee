#pragma once
#include <QJsonObject>
#include <vector>

#include "stats/attributeagreement.h"
#include "stats/grranova.h"
#include "stats/grrstudy.h"
#include "stats/linearitystudy.h"
#include "stats/type1study.h"

// How each figure of a gauge study was obtained, keyed as the study's JSON: the formula, its
// inputs and constants, and the result.

// Average-and-range GRR with the study's coefficient (5.15 or 6) and counts.
QJsonObject GRRExplainJson(const GRRResult &r, double coefficient, int testers, int samples, int trials);
// ANOVA GRR: mean squares, F, variance components, study variation, shares and ndc. Keys
// "anova.<source>.MS", "var_comp.<component>", "pct_contribution.<component>", ...
QJsonObject GRRAnovaExplainJson(const GRRAnovaResult &r, int operators, int parts, int trials);
// Linearity and bias: slope, intercept, s, standard errors, R², the biases and their percentages.
QJsonObject LinearityExplainJson(const LinearityResult &r, const std::vector<double> &references,
                                 double processVariation);
// Type-1 gauge study: mean, sd, bias, t, Cg, Cgk and the percentages.
QJsonObject Type1ExplainJson(const Type1Result &r, const Type1Settings &settings);
// Attribute agreement: each percentage (matched / inspected) and Fleiss' kappa from its observed
// and chance agreement. Keys as the JSON: "between_appraisers.percent", "appraisers.0.within.kappa".
QJsonObject AgreementExplainJson(const AgreementResult &r, const AgreementData &ratings,
                                 const std::vector<int> &standard, int categories);
