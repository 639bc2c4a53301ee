// Classifying the process model and forming its index on long subgrouped series; two sizes each
// to show that the work grows linearly.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "stats/processmodel.h"

namespace {
// Subgroups of five whose means wander at random (model C1): every test and the mixture run.
std::vector<double> Wandering(std::size_t count) {
  std::mt19937_64 rng(20261214);
  std::normal_distribution<double> d(0, 1);
  std::vector<double> v(count);
  double mu = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % 5 == 0) mu = 0.5 * d(rng);
    v[i] = 10 + mu + d(rng);
  }
  return v;
}

void BM_ProcessModelTests(benchmark::State &state) {
  const std::vector<double> v = Wandering(std::size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(TestProcessModel(v, 5).locationP);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ProcessModelCapability(benchmark::State &state) {
  const std::vector<double> v = Wandering(std::size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeProcessModelCapability(v, 5, 4, 16).indices.cpk);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MixtureQuantile(benchmark::State &state) {
  const std::vector<double> v = Wandering(std::size_t(state.range(0)));
  const std::vector<double> sigmas(v.size(), 1.0);
  for (auto _ : state) benchmark::DoNotOptimize(MixtureQuantile(v, sigmas, 0.99865));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(BM_ProcessModelTests)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessModelCapability)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixtureQuantile)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
