// Stages: an Xbar-R chart of 1,000,000 readings in subgroups of 5 and a p chart of 200,000
// samples, each cut into 10 stages by a stage column, against the same charts without stages.
// Work should grow linearly with the readings whatever the number of stages.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "compute/analysisrequest.h"
#include "compute/attributeresult.h"
#include "compute/variablesresult.h"

namespace {
struct Xorshift {
  uint64_t state = 88172645463325252ull;
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  double uniform() { return (double(next() >> 11) + 0.5) / 9007199254740992.0; }
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }
};

AnalysisRequest Variables(long long count, int stages) {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::XR);
  q.subgroupSize = 5;
  q.rules = DefaultRules(q.kind);
  Xorshift rng;
  q.values.reserve(std::size_t(count));
  for (long long i = 0; i < count; ++i)
    q.values.push_back(std::round((74 + 0.01 * rng.normal()) * 1000) / 1000);
  if (stages > 0) {
    // The label typed once at the start of each stage, blanks below it.
    q.stages.assign(std::size_t(count), QString());
    for (int s = 0; s < stages; ++s)
      q.stages[std::size_t(count / stages * s)] = QStringLiteral("S%1").arg(s + 1);
  }
  return q;
}

AnalysisRequest Attribute(long long samples, int stages) {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::P);
  q.rules = DefaultRules(q.kind);
  Xorshift rng;
  for (long long i = 0; i < samples; ++i) {
    q.quantities.push_back(50);
    q.counts.push_back(int(rng.next() % 20));
  }
  if (stages > 0) {
    q.stages.assign(std::size_t(samples), QString());
    for (int s = 0; s < stages; ++s)
      q.stages[std::size_t(samples / stages * s)] = QStringLiteral("S%1").arg(s + 1);
  }
  return q;
}

void BM_XbarR(benchmark::State &state) {
  const AnalysisRequest q = Variables(state.range(0), int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeVariables(q).ok());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XbarR)
    ->Args({100000, 0})
    ->Args({100000, 10})
    ->Args({1000000, 0})
    ->Args({1000000, 10})
    ->Unit(benchmark::kMillisecond);

void BM_PChart(benchmark::State &state) {
  const AnalysisRequest q = Attribute(state.range(0), int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeAttribute(q).ok());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PChart)
    ->Args({20000, 0})
    ->Args({20000, 10})
    ->Args({200000, 0})
    ->Args({200000, 10})
    ->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
