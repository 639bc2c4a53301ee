// Subgroups of differing sizes: an Xbar-S chart of 1,000,000 readings in subgroups of 3 to 5 from
// a subgroup-ID column (about 250,000 subgroups, the default rules), and the same readings cut
// into fixed subgroups of 5 with blanks kept in. Work should grow linearly with the readings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "compute/analysisrequest.h"
#include "compute/variablesresult.h"

namespace {
AnalysisRequest Request(long long count, bool byId) {
  AnalysisRequest q;
  q.kind = int(AnalysisKind::XS);
  q.subgroupSize = 5;
  q.rules = DefaultRules(q.kind);
  q.sigmaMethod = 3;
  uint64_t state = 88172645463325252ull;
  auto next = [&]() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  auto uniform = [&]() { return (double(next() >> 11) + 0.5) / 9007199254740992.0; };
  q.values.reserve(std::size_t(count));
  long long group = 0;
  int left = 0;
  for (long long i = 0; i < count; ++i) {
    if (left == 0) {
      ++group;
      left = byId ? 3 + int(next() % 3) : 5;
    }
    --left;
    const double z = std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
    // Fixed subgroups lose one reading in ten to a blank.
    q.values.push_back(!byId && next() % 10 == 0 ? MissingValue : std::round((74 + 0.01 * z) * 1000) / 1000);
    if (byId) q.subgroupIds << QString::number(group);
  }
  q.keepIncomplete = !byId;
  return q;
}

void BM_UnequalById(benchmark::State &state) {
  const AnalysisRequest q = Request(state.range(0), true);
  for (auto _ : state) benchmark::DoNotOptimize(ComputeVariables(q));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnequalById)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_UnequalKeepIncomplete(benchmark::State &state) {
  const AnalysisRequest q = Request(state.range(0), false);
  for (auto _ : state) benchmark::DoNotOptimize(ComputeVariables(q));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnequalKeepIncomplete)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
