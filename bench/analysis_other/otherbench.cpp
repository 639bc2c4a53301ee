// Pareto grouping, correlation, arrow-target ring counting and text categories over growing data,
// computed alone and drawn as a PNG. Time per row should stay flat as the count grows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdint>

#include "analysis/tarrowtarget.h"
#include "analysis/tchartg.h"
#include "analysis/tcorrelation.h"
#include "analysis/tpareto.h"
#include "charts/tchartpage.h"

namespace {
// next() returns the raw state after each shift step. uniform() keeps only the high bits of that
// state.
struct Rng {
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

// Rows of defect names drawn from `names` distinct ones, with small frequencies.
void ParetoRows(TPareto &p, int rows, int names) {
  // A fresh generator on each call, so equal arguments always give the same rows.
  Rng r;
  // Clearing first means a second call replaces the rows instead of appending to them.
  p.ItemNames.clear();
  p.ItemFrequencies.clear();
  for (int i = 0; i < rows; ++i) {
    // Each row draws two numbers: one for the name and one for the frequency. With names = 50, the
    // names run from Defect 0 to Defect 49.
    p.ItemNames << QStringLiteral("Defect %1").arg(int(r.next() % uint64_t(names)));
    // Frequencies from 0 to 19.
    p.ItemFrequencies.push_back(int(r.next() % 20));
  }
}

// The arguments are rows and distinct names. The 10,000-name case tests grouping with many small
// groups.
void BM_ParetoGrouping(benchmark::State &state) {
  TPareto p;
  ParetoRows(p, int(state.range(0)), int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(p.Draw(nullptr, "Pareto", false, QString()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParetoGrouping)
    ->Args({10000, 50})
    ->Args({100000, 50})
    ->Args({1000000, 50})
    ->Args({100000, 10000})
    ->Unit(benchmark::kMillisecond);

void BM_Correlation(benchmark::State &state) {
  Rng r;
  TCorrelation c;
  // y follows 2x plus unit normal noise, so the pairs are strongly correlated.
  for (int i = 0; i < state.range(0); ++i) {
    const double x = r.normal();
    c.XValues.push_back(x);
    c.YValues.push_back(2 * x + r.normal());
  }
  for (auto _ : state) benchmark::DoNotOptimize(c.Draw(nullptr, "Correlation", QString()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Correlation)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void FillTarget(TArrowTarget &t, int hits) {
  Rng r;
  // Resets to exactly one empty X series and one empty Y series before filling.
  t.XValues.assign(1, {});
  t.YValues.assign(1, {});
  t.XNames = {"X"};
  t.YNames = {"Y"};
  for (int i = 0; i < hits; ++i) {
    // Hits scatter around (10, 20) with spread 0.1, and rings are 0.08 apart, so the hits fall
    // across several rings.
    t.XValues[0].push_back(10 + 0.1 * r.normal());
    t.YValues[0].push_back(20 + 0.1 * r.normal());
  }
  t.X0 = 10;
  t.Y0 = 20;
  t.RingDistance = 0.08;
}

void BM_ArrowTargetRings(benchmark::State &state) {
  TArrowTarget t;
  FillTarget(t, int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(t.Draw(nullptr, "ArrowTarget", QString()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrowTargetRings)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Each text is OK or ng followed by a number from 0 to 29, giving at most 60 distinct texts.
void BM_TextCategories(benchmark::State &state) {
  Rng r;
  QStringList texts;
  for (int i = 0; i < state.range(0); ++i)
    texts << (r.next() % 2 ? QStringLiteral("OK") : QStringLiteral("ng")) + QString::number(r.next() % 30);
  TChartG g;
  for (auto _ : state) {
    // SetTexts runs inside the loop, so every iteration recounts all the texts.
    g.SetTexts(texts);
    benchmark::DoNotOptimize(g.Counts().data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextCategories)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ParetoPng(benchmark::State &state) {
  TPareto p;
  // Thirty distinct names, so the drawn chart keeps a readable number of bars.
  ParetoRows(p, int(state.range(0)), 30);
  TChartPage page;
  // One page is reused for all iterations, and each Draw redraws onto it.
  page.setSize({1600, 1000});
  for (auto _ : state) {
    p.Draw(&page, "Pareto", false, "Pareto");
    benchmark::DoNotOptimize(page.renderImage().constBits());
  }
}
BENCHMARK(BM_ParetoPng)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ArrowTargetPng(benchmark::State &state) {
  TArrowTarget t;
  FillTarget(t, int(state.range(0)));
  TChartPage page;
  page.setSize({1600, 1000});
  for (auto _ : state) {
    // The ring counting and the rendering are timed together in each iteration.
    t.Draw(&page, "ArrowTarget", "Target");
    benchmark::DoNotOptimize(page.renderImage().constBits());
  }
}
BENCHMARK(BM_ArrowTargetPng)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace

// The offscreen platform is set unless already chosen, so rendering works without a display.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
