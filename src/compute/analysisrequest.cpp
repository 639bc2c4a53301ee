#include "compute/analysisrequest.h"

#include "compute/analysiskind.h"

QString AnalysisRequest::drawKey() const { return DrawKeyFor(kind, subgroupSize == 1); }

QString DefaultRules(int kind) { return QString::fromLatin1(KindFactsOf(kind).defaultRules); }

AnalysisFailure Validate(const AnalysisRequest &r) {
  using F = AnalysisFailure;
  if (!(r.confidenceLevel > 0 && r.confidenceLevel < 1)) return F::ConfidenceLevelRange;
  if (!(r.ewma.lambda > 0 && r.ewma.lambda <= 1)) return F::EwmaLambdaRange;
  if (!(r.ewma.width > 0) || !IsValidValue(r.ewma.width)) return F::EwmaWidthRange;
  if (!(r.cusum.h > 0) || !IsValidValue(r.cusum.h)) return F::CusumHRange;
  if (!(r.cusum.k >= 0) || !IsValidValue(r.cusum.k)) return F::CusumKRange;
  if (IsValidValue(r.processSigma) && !(r.processSigma > 0)) return F::ProcessSigmaRange;
  if (IsValidValue(r.usl) && IsValidValue(r.lsl) && r.usl <= r.lsl) return F::SpecLimitsOrder;
  if (r.subgroupSize < 1) return F::SubgroupSize;
  if (r.subgroupSize == 1 && r.kind >= 0 && IsSubgroupChart(r.kind)) return F::SubgroupSizeOne;
  return F::None;
}

int EffectiveSigmaMethod(int requested, int subgroupSize) { return subgroupSize == 1 ? 1 : requested; }

void AlignSubgroupIds(QStringList &ids, std::vector<double> &values) {
  if (ids.isEmpty()) return;
  while (std::size_t(ids.size()) < values.size()) ids.append(QString());
  if (values.size() < std::size_t(ids.size())) values.resize(std::size_t(ids.size()), MissingValue);
}
