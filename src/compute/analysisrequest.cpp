/*
 * Ties each number option of an analysis to its request field through one table and checks whole
 * requests against it. Each kOptions row carries a getter, a setter and a range test, so the
 * settings dialog and the command line read, write and check a field the same way. Validate walks
 * the rows in table order, then checks the spec-limit order and the subgroup size. The draw key,
 * the default rules and the sigma method follow from the kind facts table.
 */
#include "compute/analysisrequest.h"

#include <algorithm>
#include <cmath>

#include "app/language.h"
#include "compute/analysiskind.h"

// A subgroup size of exactly 1 asks for the individuals key; any other size, including the unset
// 0, asks for the subgroup-means key.
QString AnalysisRequest::drawKey() const { return DrawKeyFor(kind, subgroupSize == 1); }

// A kind whose rules do not apply gives an empty list, which means no rule is checked.
QString DefaultRules(int kind) { return QString::fromLatin1(KindFactsOf(kind).defaultRules); }

namespace {
using F = AnalysisFailure;
bool Finite(double v) { return IsValidValue(v); }

// Dialog order. The lambdas are the one place an option meets its request field.
const std::vector<AnalysisOption> kOptions = {
    {"Level", "CapabilityLevel", "--level", "CpkChart|ProbPlot|BinomialCapability|PoissonCapability", "95",
     "95", 100, false, false, F::ConfidenceLevelRange, "", "",
     [](const AnalysisRequest &r) { return r.confidenceLevel; },
     [](AnalysisRequest &r, double v) { r.confidenceLevel = v; }, [](double v) { return v > 0 && v < 1; }},
    {"Lambda", "EwmaLambda", "--lambda", "EWMA", "0.2", "0.2", 1, false, false, F::EwmaLambdaRange, "", "",
     [](const AnalysisRequest &r) { return r.ewma.lambda; },
     [](AnalysisRequest &r, double v) { r.ewma.lambda = v; }, [](double v) { return v > 0 && v <= 1; }},
    {"Width", "EwmaWidth", "--L", "EWMA", "3", "3", 1, false, false, F::EwmaWidthRange, "", "",
     [](const AnalysisRequest &r) { return r.ewma.width; },
     [](AnalysisRequest &r, double v) { r.ewma.width = v; }, [](double v) { return v > 0 && Finite(v); }},
    {"CusumK", "CusumK", "--k", "CUSUM", "0.5", "0.5", 1, false, false, F::CusumKRange, "", "",
     [](const AnalysisRequest &r) { return r.cusum.k; }, [](AnalysisRequest &r, double v) { r.cusum.k = v; },
     [](double v) { return v >= 0 && Finite(v); }},
    {"CusumH", "CusumH", "--h", "CUSUM", "5", "5", 1, false, false, F::CusumHRange, "", "",
     [](const AnalysisRequest &r) { return r.cusum.h; }, [](AnalysisRequest &r, double v) { r.cusum.h = v; },
     [](double v) { return v > 0 && Finite(v); }},
    // A fixed bound needs no data to check; a span longer than the series averages every point so far.
    {"Span", "MaSpan", "--span", "MA", "3", "3", 1, false, true, F::OptionRange, "MaSpanRange",
     "a whole number from 1 to 1000", [](const AnalysisRequest &r) { return double(r.span); },
     [](AnalysisRequest &r, double v) { r.span = IsValidValue(v) ? int(std::clamp(v, -1e9, 1e9)) : 0; },
     [](double v) { return v >= 1 && v <= 1000 && v == std::floor(v); }},
    // Rare events: switches of 0 or 1.
    {"EventTimes", "EventTimes", "--event-times", "G|T", "0", "0", 1, false, true, F::OptionRange,
     "SwitchRange", "0 or 1", [](const AnalysisRequest &r) { return double(r.eventTimes); },
     [](AnalysisRequest &r, double v) {
       // A missing value becomes -1, which the 0-or-1 test refuses, so Validate reports
       // OptionRange. Clamping to plus or minus 1e9 first keeps the int conversion defined: 1e12
       // is stored as 1000000000 and then refused.
       r.eventTimes = IsValidValue(v) ? int(std::clamp(v, -1e9, 1e9)) : -1;
     },
     [](double v) { return v == 0 || v == 1; }},
    {"Benneyan", "GBenneyan", "--benneyan", "G", "0", "0", 1, false, true, F::OptionRange, "SwitchRange",
     "0 or 1", [](const AnalysisRequest &r) { return double(r.gBenneyan); },
     [](AnalysisRequest &r, double v) { r.gBenneyan = IsValidValue(v) ? int(std::clamp(v, -1e9, 1e9)) : -1; },
     [](double v) { return v == 0 || v == 1; }},
    {"Weibull", "TWeibull", "--weibull", "T", "0", "0", 1, false, true, F::OptionRange, "SwitchRange",
     "0 or 1", [](const AnalysisRequest &r) { return double(r.tWeibull); },
     [](AnalysisRequest &r, double v) { r.tWeibull = IsValidValue(v) ? int(std::clamp(v, -1e9, 1e9)) : -1; },
     [](double v) { return v == 0 || v == 1; }},
    {"Alpha", "T2Alpha", "--alpha", "T2", "0.0027", "0.0027", 1, false, false, F::OptionRange, "T2AlphaRange",
     "above 0 and below 0.5", [](const AnalysisRequest &r) { return r.alpha; },
     [](AnalysisRequest &r, double v) { r.alpha = v; }, [](double v) { return v > 0 && v < 0.5; }},
    // Defects per million opportunities need the opportunities of one unit; blank: none.
    {"Opportunities", "Opportunities", "--opportunities", "PoissonCapability", "", "N", 1, true, false,
     F::OptionRange, "OpportunitiesRange", "a number above 0",
     [](const AnalysisRequest &r) { return r.opportunities; },
     [](AnalysisRequest &r, double v) { r.opportunities = v; },
     [](double v) { return !IsValidValue(v) || (v > 0 && Finite(v)); }},
    // Z-MR: how each part's readings are standardised; I-MR-R/S: the within chart.
    {"ZByTarget", "ZByTarget", "--z-by-target", "ZMR", "0", "0", 1, false, true, F::OptionRange,
     "SwitchRange", "0 or 1", [](const AnalysisRequest &r) { return double(r.zByTarget); },
     [](AnalysisRequest &r, double v) { r.zByTarget = IsValidValue(v) ? int(std::clamp(v, -1e9, 1e9)) : -1; },
     [](double v) { return v == 0 || v == 1; }},
    {"ZPooled", "ZPooled", "--z-pooled", "ZMR", "0", "0", 1, false, true, F::OptionRange, "SwitchRange",
     "0 or 1", [](const AnalysisRequest &r) { return double(r.zPooled); },
     [](AnalysisRequest &r, double v) { r.zPooled = IsValidValue(v) ? int(std::clamp(v, -1e9, 1e9)) : -1; },
     [](double v) { return v == 0 || v == 1; }},
    {"WithinBySd", "WithinBySd", "--within-sd", "IMRR", "0", "0", 1, false, true, F::OptionRange,
     "SwitchRange", "0 or 1", [](const AnalysisRequest &r) { return double(r.withinBySd); },
     [](AnalysisRequest &r, double v) {
       r.withinBySd = IsValidValue(v) ? int(std::clamp(v, -1e9, 1e9)) : -1;
     },
     [](double v) { return v == 0 || v == 1; }},
    {"ProcessModel", "ProcessModel", "--process-model", "CpkChart", "0", "auto|A1|A2|B|C1|C2|C3|C4|D", 1,
     false, true, F::OptionRange, "ProcessModelRange", "none, auto, A1, A2, B, C1, C2, C3, C4 or D",
     [](const AnalysisRequest &r) { return double(r.processModel); },
     [](AnalysisRequest &r, double v) {
       // The value is the index into the choices: 0 none, 1 auto, 2 to 9 the named models A1 to D.
       // A missing value becomes -1 and fails the 0 to 9 test.
       r.processModel = IsValidValue(v) ? int(std::clamp(v, -1e9, 1e9)) : -1;
     },
     [](double v) { return v >= 0 && v <= 9 && v == std::floor(v); }, "none|auto|A1|A2|B|C1|C2|C3|C4|D"},
    {"ProcessSigma", "ProcessSigma", "--process-sigma", "EWMA|CUSUM|MA", "", "V", 1, true, false,
     F::ProcessSigmaRange, "", "", [](const AnalysisRequest &r) { return r.processSigma; },
     [](AnalysisRequest &r, double v) { r.processSigma = v; },
     [](double v) { return !IsValidValue(v) || v > 0; }},
};
}  // namespace

// Compares the kind's exact command-line name, case-sensitively, with each '|'-separated name, so
// "G|T" serves only those two kinds. A kind without a command-line name uses no option.
bool AnalysisOption::usedBy(int kind) const {
  const QString cli = QString::fromLatin1(KindFactsOf(kind).cliName);
  return !cli.isEmpty() && QString::fromLatin1(kinds).split('|').contains(cli);
}

// Any '|' means at least two kind names: "EWMA|CUSUM|MA" is shared, "EWMA" is not.
bool AnalysisOption::sharedByKinds() const { return QByteArray(kinds).contains('|'); }

const std::vector<AnalysisOption> &AnalysisOptions() { return kOptions; }

// An option with its own language key gets that text; the others, such as Lambda, get the text of
// their own failure code.
QString OptionRangeText(const AnalysisOption &option) {
  return option.rangeKey[0] ? LangText(option.rangeKey) : FailureText(option.failure);
}

// Cleared first, so the caller sees null for a failure that is not an option's, and for None.
AnalysisFailure Validate(const AnalysisRequest &r, const AnalysisOption **option) {
  if (option) *option = nullptr;
  for (const AnalysisOption &o : kOptions)
    if (!o.inRange(o.get(r))) {
      if (option) *option = &o;
      return o.failure;
    }
  // Checked only when both limits are present; equal limits fail too, e.g. USL 5 with LSL 5.
  if (IsValidValue(r.usl) && IsValidValue(r.lsl) && r.usl <= r.lsl) return F::SpecLimitsOrder;
  if (r.subgroupSize < 1) return F::SubgroupSize;
  // The unset kind -1 is skipped; a size of 1 is refused only for the subgroup charts.
  if (r.subgroupSize == 1 && r.kind >= 0 && IsSubgroupChart(r.kind)) return F::SubgroupSizeOne;
  return F::None;
}

// A requested pooled estimate (3) becomes 1 at subgroup size 1 and stays 3 at size 5.
int EffectiveSigmaMethod(int requested, int subgroupSize) { return subgroupSize == 1 ? 1 : requested; }

void AlignSubgroupIds(QStringList &ids, std::vector<double> &values) {
  // Without IDs nothing changes. Otherwise the shorter list is padded to the longer: 5 IDs and 3
  // readings gain two MissingValue readings, and 3 IDs and 5 readings gain two blank IDs.
  if (ids.isEmpty()) return;
  while (std::size_t(ids.size()) < values.size()) ids.append(QString());
  if (values.size() < std::size_t(ids.size())) values.resize(std::size_t(ids.size()), MissingValue);
}
