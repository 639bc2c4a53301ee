// In-control run length of the full rule set and of the Western Electric set by simulation, at
// 10^6 and 2 * 10^6 points (the work grows linearly); EWMA and CUSUM over a million points.
#include <benchmark/benchmark.h>

#include <random>

#include "stats/arlsimulation.h"
#include "stats/ewmacusum.h"

namespace {
void BM_ArlFullRuleSet(benchmark::State &state) {
  const std::vector<RuleCode> rules =
      ParseRuleList("R0,R1-1-3,R2-9,R3-6,R4-14,R5-3-2-2,R6-5-4-1,R7-15-1,R8-8-1");
  for (auto _ : state) benchmark::DoNotOptimize(ArlForShift(rules, 5, 0, state.range(0), 1).arl);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ArlWesternElectric(benchmark::State &state) {
  const std::vector<RuleCode> rules = ParseRuleList("R1-1-3,R5-3-2-2,R6-5-4-1,R2-8");
  for (auto _ : state) benchmark::DoNotOptimize(ArlForShift(rules, 1, 0, state.range(0), 1).arl);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EwmaAndCusum(benchmark::State &state) {
  std::mt19937_64 rng(7);
  std::normal_distribution<double> noise(10.0, 1.0);
  std::vector<double> v(std::size_t(state.range(0)));
  for (double &x : v) x = noise(rng);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeEwma(v, 10, 1, EwmaSettings{}).z.data());
    benchmark::DoNotOptimize(ComputeCusum(v, 10, 1, CusumSettings{}).upperSum.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(BM_ArlFullRuleSet)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArlWesternElectric)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EwmaAndCusum)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
