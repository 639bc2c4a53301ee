// Capability histogram and attribute charts over growing data: the statistics and binning alone,
// and the drawn page as a PNG. Time per value should stay flat as the count grows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>

#include "analysis/tcharta.h"
#include "analysis/tchartv.h"
#include "charts/tchartpage.h"
#include "compute/histogramclasses.h"

namespace {
const QSize PngSize(1600, 1000);

// A fixed seed gives the same sequence on every run, so each count is measured on the same data.
struct Rng {
  uint64_t state = 88172645463325252ull;
  double uniform() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The added 0.5 keeps the result above zero, so the log in normal() never receives 0.
    return (double(state >> 11) + 0.5) / 9007199254740992.0;
  }
  // Box-Muller transform of two uniform draws into one standard normal value.
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }
};

std::vector<double> Diameters(int count) {
  Rng r;
  std::vector<double> v(static_cast<std::size_t>(count));
  // Diameters around 74 with spread 0.01, rounded to three decimals: a normal draw of 1.2345 gives
  // 74.012345, which rounds to 74.012.
  for (double &x : v) x = std::round((74 + 0.01 * r.normal()) * 1000) / 1000;
  return v;
}

void BM_HistogramClasses(benchmark::State &state) {
  const std::vector<double> v = Diameters(int(state.range(0)));
  for (auto _ : state) {
    HistogramClasses h = ComputeHistogramClasses(v, 74, 0.01, 73.95, 74, 74.05);
    benchmark::DoNotOptimize(h.bins.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HistogramClasses)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_CpkChartStatistics(benchmark::State &state) {
  const std::vector<double> v = Diameters(int(state.range(0)));
  for (auto _ : state) {
    // A new chart object each iteration, so every Draw starts from empty results.
    TChartV c;
    c.input().values = v;
    c.input().subgroupSize = 5;
    c.input().usl = 74.05;
    c.input().lsl = 73.95;
    // A null page runs the statistics without drawing anything.
    benchmark::DoNotOptimize(c.Draw(nullptr, "CpkChart", false, QString()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CpkChartStatistics)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CpkChartPng(benchmark::State &state) {
  const std::vector<double> v = Diameters(int(state.range(0)));
  QTemporaryDir dir;
  for (auto _ : state) {
    TChartPage page;
    page.setSize(PngSize);
    TChartV c;
    c.input().values = v;
    c.input().subgroupSize = 5;
    c.input().usl = 74.05;
    c.input().lsl = 73.95;
    c.Draw(&page, "CpkChart", false, "Capability");
    benchmark::DoNotOptimize(page.exportTo(dir.filePath("cpk.png"), PngSize));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CpkChartPng)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// P chart with per-point limits and the rules R1-R4 over every prefix.
void BM_PChart(benchmark::State &state) {
  // k subgroups, each with an inspection quantity and a defect count.
  const int k = int(state.range(0));
  Rng r;
  std::vector<int> counts(static_cast<std::size_t>(k)), qtys(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) {
    // Quantities from 50 to 149.
    qtys[std::size_t(i)] = 50 + int(r.uniform() * 100);
    // Counts are 5 to 15 percent of the quantity. A quantity of 100 with a draw of 0.5 gives 100 *
    // 0.1 * 1.0 = 10.
    counts[std::size_t(i)] = int(qtys[std::size_t(i)] * 0.1 * (0.5 + r.uniform()));
  }
  for (auto _ : state) {
    TChartA c;
    c.Counts = counts;
    c.InspectionQtys = qtys;
    c.RuleText = QStringLiteral("R1-1-3,R2-9,R3-6,R4-14");
    benchmark::DoNotOptimize(c.Draw(nullptr, "P", false, QString()));
  }
  state.SetItemsProcessed(state.iterations() * k);
}
BENCHMARK(BM_PChart)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace

// The offscreen platform is set unless the environment already sets one, so QApplication starts
// without a display.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
