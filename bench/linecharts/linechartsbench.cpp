// The moving-average chart of 1,000,000 individual readings with and without its explanation, at a
// short and at the longest span: the work should grow with the readings, not with the span.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "compute/analysisrequest.h"
#include "compute/variablesexplain.h"
#include "compute/variablesresult.h"

namespace {
AnalysisRequest Readings(long long count, int span) {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::MA);
  q.subgroupSize = 1;
  q.sigmaMethod = 1;
  q.span = span;
  uint64_t state = 88172645463325252ull;
  q.values.reserve(std::size_t(count));
  for (long long i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    q.values.push_back(74 + double(state % 2001) / 100000);
  }
  return q;
}

void BM_MovingAverage(benchmark::State &state) {
  const AnalysisRequest q = Readings(state.range(0), int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeVariables(q).line.value.data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MovingAverage)->Args({1000000, 3})->Args({1000000, 1000})->Unit(benchmark::kMillisecond);

void BM_MovingAverageExplained(benchmark::State &state) {
  const AnalysisRequest q = Readings(state.range(0), int(state.range(1)));
  const VariablesResult r = ComputeVariables(q);
  for (auto _ : state) benchmark::DoNotOptimize(VariablesExplainJson(r).size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MovingAverageExplained)->Args({100000, 3})->Args({100000, 1000})->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
