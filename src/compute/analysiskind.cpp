#include "compute/analysiskind.h"

#include <array>

namespace {
using F = AnalysisFamily;
using K = AnalysisKind;
constexpr const char *kVarRules = "R0,R1-1-3";
constexpr const char *kAttrRules = "R1-1-3";

// kind, family, draw key, CLI name, caption, command, item columns, references, default rules,
// default n, fixed n, spec limits, sigma method, text columns, repeat columns, merge charts
const KindFacts kRows[] = {
    {K::RunChart, F::Variables, "RunChart", "RunChart", "Run Chart", "actRunChart",
     "Name|SubgroupSize|Target|USL|LSL", 1, "", 1, false, true, false, false, false, false},
    {K::CpkChart, F::Variables, "CpkChart", "CpkChart", "Capability Histogram", "actCPKChart",
     "Name|SubgroupSize|Target|USL|LSL", 1, "", 5, false, true, true, false, false, false},
    {K::Pareto, F::Pareto, "Pareto", "Pareto", "Pareto Chart", "actParetoChart",
     "Labels|Frequencies|OthersLine", 2, "", 0, false, false, false, true, true, false},
    {K::Correlation, F::Correlation, "Correlation", "Correlation", "Correlation Chart", "actCorrelationChart",
     "XVar|YVar|", 2, "", 0, false, false, false, false, true, false},
    {K::XR, F::Variables, "XR", "XR", "Xbar-R Chart", "actXRChart", "Name|SubgroupSize|Rules", 1, kVarRules,
     5, false, false, true, false, false, false, true},
    {K::XS, F::Variables, "XS", "XS", "Xbar-S Chart", "actXSChart", "Name|SubgroupSize|Rules", 1, kVarRules,
     10, false, false, true, false, false, false, true},
    {K::IMR, F::Variables, "IMR", "IMR", "I-MR Chart", "actIMRChart", "Name|SubgroupSize|Rules", 1, kVarRules,
     1, true, false, true, false, false, false, true},
    {K::X, F::Variables, "X", "X", "Xbar Chart", "actXChart", "Name|SubgroupSize|Rules", 1, kVarRules, 5,
     false, false, true, false, false, false},
    {K::R, F::Variables, "R", "R", "R Chart", "actRChart", "Name|SubgroupSize|Rules", 1, kVarRules, 5, false,
     false, true, false, false, false},
    {K::S, F::Variables, "S", "S", "S Chart", "actSChart", "Name|SubgroupSize|Rules", 1, kVarRules, 5, false,
     false, true, false, false, false},
    {K::P, F::Attribute, "P", "P", "P Chart", "actPChart", "RejectQty|InspectionQty|Rules", 2, kAttrRules, 0,
     false, false, false, false, false, false},
    {K::NP, F::Attribute, "NP", "NP", "NP Chart", "actNPChart", "RejectQty|InspectionQty|Rules", 1,
     kAttrRules, 0, false, false, false, false, false, false},
    {K::U, F::Attribute, "U", "U", "U Chart", "actUChart", "DefectQty|InspectionQty|Rules", 2, kAttrRules, 0,
     false, false, false, false, false, false},
    {K::C, F::Attribute, "C", "C", "C Chart", "actCChart", "DefectQty|InspectionQty|Rules", 1, kAttrRules, 0,
     false, false, false, false, false, false},
    {K::GRR, F::Study, "GRR", "GRR", "GRR Study", "", "Name|", 2, "", 0, false, false, false, false, false,
     false},
    {K::Point, F::ValueGraph, "Point", "Point", "Point Graph", "actPointChart", "Name|", 1, "", 0, false,
     false, false, false, false, false},
    {K::Line, F::ValueGraph, "Line", "Line", "Line Graph", "actLineChart", "Name|", 1, "", 0, false, false,
     false, false, false, false},
    {K::Area, F::ValueGraph, "Area", "Area", "Area Graph", "actAreaChart", "Name|", 1, "", 0, false, false,
     false, false, false, false},
    {K::Bar, F::TextGraph, "Bar", "Bar", "Bar Graph", "actBarChart", "Name|", 1, "", 0, false, false, false,
     true, false, false},
    {K::Pie, F::TextGraph, "Pie", "Pie", "Pie Graph", "actPieChart", "Name|", 1, "", 0, false, false, false,
     true, false, false},
    {K::ArrowTarget, F::ArrowTarget, "ArrowTarget", "ArrowTarget", "Arrow-Target Chart",
     "actArrowTargetChart", "XVar|YVar|=X0|=Y0|RingDistance", 2, "", 0, false, false, false, false, true,
     true},
    {K::Linearity, F::Study, "Linearity", "Linearity", "Linearity and Bias Study", "", "Name|", 2, "", 0,
     false, false, false, false, false, false},
    {K::Type1, F::Study, "Type1", "Type1", "Type-1 Gauge Study", "", "Name|", 2, "", 0, false, false, false,
     false, false, false},
    {K::Agreement, F::Study, "Agreement", "Agreement", "Attribute Agreement", "", "Name|", 2, "", 0, false,
     false, false, false, false, false},
    // Time-weighted charts judge one rule of their own (a point beyond the limits); the target,
    // when typed, is the in-control mean.
    {K::EWMA, F::Variables, "EWMA", "EWMA", "EWMA Chart", "actEWMAChart", "Name|SubgroupSize|Target|USL|LSL",
     1, "", 5, false, true, true, false, false, false},
    {K::CUSUM, F::Variables, "CUSUM", "CUSUM", "CUSUM Chart", "actCUSUMChart",
     "Name|SubgroupSize|Target|USL|LSL", 1, "", 5, false, true, true, false, false, false},
    {K::MA, F::Variables, "MA", "MA", "Moving Average Chart", "actMAChart",
     "Name|SubgroupSize|Target|USL|LSL", 1, "", 5, false, true, true, false, false, false},
    // The readings of the complete subgroups against a fitted model; the model is the capability
    // model setting (normal, lognormal or Weibull).
    {K::ProbPlot, F::Variables, "ProbPlot", "ProbPlot", "Probability Plot", "actProbabilityPlot",
     "Name|SubgroupSize|Target|USL|LSL", 1, "", 1, false, true, false, false, false, false},
    // Two or more columns judged jointly: every item row is one variable, all of one subgroup size.
    {K::T2, F::Multivariate, "T2", "T2", "Hotelling T² Chart", "actT2Chart", "Name|SubgroupSize", 1, "", 1,
     false, false, false, false, false, false},
    // P and U with limits widened (or narrowed) by the spread of the samples' z-scores.
    {K::LaneyP, F::Attribute, "LaneyP", "LaneyP", "Laney P' Chart", "actLaneyPChart",
     "RejectQty|InspectionQty|Rules", 2, kAttrRules, 0, false, false, false, false, false, false},
    {K::LaneyU, F::Attribute, "LaneyU", "LaneyU", "Laney U' Chart", "actLaneyUChart",
     "DefectQty|InspectionQty|Rules", 2, kAttrRules, 0, false, false, false, false, false, false},
    // Rare events: one reading per row, the opportunities (G) or time (T) between events, or the
    // events' own times; only the beyond-limits test.
    {K::G, F::Variables, "G", "G", "G Chart", "actGChart", "Name|SubgroupSize", 1, "", 1, true, false, false,
     false, false, false},
    {K::T, F::Variables, "T", "T", "T Chart", "actTChart", "Name|SubgroupSize", 1, "", 1, true, false, false,
     false, false, false},
    // The generalized variance |S| of the same subgroups, on its own.
    {K::GenVar, F::Multivariate, "GenVar", "GenVar", "Generalized Variance Chart", "actGenVarChart",
     "Name|SubgroupSize", 1, "", 5, false, false, false, false, false, false},
    // One page of the capability study: the control chart pair (I-MR for n = 1), the last
    // subgroups, the histogram, the normal probability plot and the capability plot.
    {K::Sixpack, F::Variables, "Sixpack", "Sixpack", "Capability Sixpack", "actSixpack",
     "Name|SubgroupSize|Target|USL|LSL", 1, "", 5, false, true, true, false, false, false},
    // An automated gauge's study: parts and repeats, no appraiser (a GRR sheet of one appraiser).
    {K::Type3, F::Study, "Type3", "Type3", "Type-3 Gauge Study", "", "Name|", 2, "", 0, false, false, false,
     false, false, false},
    // Capability of attribute data from the columns of a P (rejects, inspected) or a U chart
    // (defects, units): the chart beside the share or rate overall with its exact interval.
    {K::BinomialCapability, F::Attribute, "BinomialCapability", "BinomialCapability", "Binomial Capability",
     "actBinomialCapability", "RejectQty|InspectionQty|Rules", 2, kAttrRules, 0, false, false, false, false,
     false, false},
    {K::PoissonCapability, F::Attribute, "PoissonCapability", "PoissonCapability", "Poisson Capability",
     "actPoissonCapability", "DefectQty|InspectionQty|Rules", 2, kAttrRules, 0, false, false, false, false,
     false, false},
    // Short runs: one reading per row, standardised by the part number of its row.
    {K::ZMR, F::Variables, "ZMR", "ZMR", "Z-MR Chart", "actZMRChart", "Name|SubgroupSize|Rules", 1, kVarRules,
     1, true, false, false, false, false, false, true},
    // Subgroup means judged by their own moving ranges, the spread within below them: three charts.
    {K::IMRR, F::Variables, "IMRR", "IMRR", "I-MR-R/S Chart", "actIMRRChart", "Name|SubgroupSize|Rules", 1,
     kVarRules, 5, false, false, false, false, false, false, true},
};

const KindFacts kNone = {K(-1), F::None, "",    "",    "",    "",    "Name|", 1,
                         "",    0,       false, false, false, false, false,   false};
}  // namespace

const KindFacts &KindFactsOf(int code) {
  for (const KindFacts &row : kRows)
    if (int(row.kind) == code) return row;
  return kNone;
}

const QList<const KindFacts *> &AllKinds() {
  static const QList<const KindFacts *> all = [] {
    QList<const KindFacts *> out;
    for (const KindFacts &row : kRows) out.append(&row);
    return out;
  }();
  return all;
}

const KindFacts *FindKindByCliName(const QString &name, Qt::CaseSensitivity cs) {
  if (name.isEmpty()) return nullptr;
  for (const KindFacts &row : kRows)
    if (name.compare(QLatin1String(row.cliName), cs) == 0) return &row;
  if (name.compare(QLatin1String("SubgroupRunChart"), cs) == 0) return &KindFactsOf(K::RunChart);
  return nullptr;
}

const KindFacts *FindKindByDrawKey(const QString &key) {
  if (key.isEmpty()) return nullptr;
  for (const KindFacts &row : kRows)
    if (key == QLatin1String(row.drawKey)) return &row;
  if (key == QLatin1String("SubgroupRunChart")) return &KindFactsOf(K::RunChart);
  return nullptr;
}

QString DrawKeyFor(int code, bool individuals) {
  if (IsKind(code, K::RunChart) && !individuals) return QStringLiteral("SubgroupRunChart");
  return QString::fromLatin1(KindFactsOf(code).drawKey);
}

QStringList ItemColumnKeys(int code, bool merged, bool byTolerance) {
  QStringList keys = QString::fromLatin1(KindFactsOf(code).itemColumns).split('|');
  if (merged) keys.removeAll(QStringLiteral("SubgroupSize"));
  if (byTolerance)
    for (QString &k : keys) {
      if (k == QLatin1String("USL")) k = QStringLiteral("PlusTol");
      if (k == QLatin1String("LSL")) k = QStringLiteral("MinusTol");
    }
  return keys;
}

QString CliNames(AnalysisFamily family) {
  QStringList names;
  for (const KindFacts &row : kRows)
    if (row.family == family && row.cliName[0]) names << QString::fromLatin1(row.cliName);
  return names.join('|');
}
