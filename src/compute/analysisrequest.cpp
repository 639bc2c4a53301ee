#include "compute/analysisrequest.h"

#include "compute/analysiskind.h"

QString AnalysisRequest::drawKey() const { return DrawKeyFor(kind, subgroupSize == 1); }

QString DefaultRules(int kind) { return QString::fromLatin1(KindFactsOf(kind).defaultRules); }

int EffectiveSigmaMethod(int requested, int subgroupSize) { return subgroupSize == 1 ? 1 : requested; }

void AlignSubgroupIds(QStringList &ids, std::vector<double> &values) {
  if (ids.isEmpty()) return;
  while (std::size_t(ids.size()) < values.size()) ids.append(QString());
  if (values.size() < std::size_t(ids.size())) values.resize(std::size_t(ids.size()), MissingValue);
}
