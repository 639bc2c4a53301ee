// From a sheet column of 100,000 values to a 1600 x 1000 PNG of an Xbar-R chart (n = 5, 20,000
// subgroups, nine rules), whole and by stage: column read, statistics, rule checks, series
// building and rendering. The stage shares follow from the differences of the cumulative runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <memory>

#include "analysis/tchartv.h"
#include "charts/tchartpage.h"
#include "compute/completesubgroups.h"
#include "stats/variablesstatistics.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"

namespace {
const int Count = 100000;
const int N = 5;
const QString Rules = QStringLiteral("R0,R1-1-3,R2-9,R3-6,R4-14,R5-3-2-2,R6-5-4-1,R7-15-1,R8-8-1");
const QSize PngSize(1600, 1000);

// A machined diameter drifting now and then, three decimals as typed.
const Sheet &DataSheet() {
  static std::unique_ptr<Sheet> sheet = [] {
    auto s = std::make_unique<Sheet>();
    s->setDataFormat(SheetKinds::SingleTitle);
    s->setFrozenCounts(0, 1);
    s->setText(0, 0, "Diameter");
    uint64_t state = 88172645463325252ull;
    auto uniform = [&]() {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return (double(state >> 11) + 0.5) / 9007199254740992.0;
    };
    for (int i = 0; i < Count; ++i) {
      const double z = std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
      const double drift = (i / 5000) % 4 == 3 ? 0.004 : 0.0;
      s->setText(0, 1 + i, QString::number(25 + drift + 0.002 * z, 'f', 3));
    }
    return s;
  }();
  return *sheet;
}

std::vector<double> ReadValues() {
  std::vector<double> v;
  ReadColumnNumbers(DataSheet(), 0, QStringLiteral("-0+"), v);
  return v;
}

void SetInputs(TChartV &c, const std::vector<double> &values) {
  c.input().values = values;
  c.input().subgroupSize = N;
  c.input().rules = Rules;
  c.input().usl = 25.008;
  c.input().lsl = 24.992;
  c.input().target = 25;
  c.input().sigmaMethod = 1;
}

void BM_ColumnRead(benchmark::State &state) {
  DataSheet();
  for (auto _ : state) benchmark::DoNotOptimize(ReadValues().data());
}
BENCHMARK(BM_ColumnRead)->Unit(benchmark::kMillisecond);

// The statistics step alone (as Draw runs it).
void BM_Statistics(benchmark::State &state) {
  const std::vector<double> values = ReadValues();
  for (auto _ : state) {
    const CompleteSubgroups cs = KeepCompleteSubgroups(values, N);
    const VariablesStatistics st = ComputeVariablesStatistics(cs.values, N, 24.992, 25.008, 1);
    benchmark::DoNotOptimize(st.xr.chart1.upper);
  }
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);

// Statistics, panel texts and the nine rules for every subgroup (Draw without a page).
void BM_StatisticsAndRules(benchmark::State &state) {
  const std::vector<double> values = ReadValues();
  TChartV c;
  SetInputs(c, values);
  for (auto _ : state) benchmark::DoNotOptimize(c.Draw(nullptr, "XR", false, "Diameter"));
}
BENCHMARK(BM_StatisticsAndRules)->Unit(benchmark::kMillisecond);

// ... plus the chart page's panels and series.
void BM_StatisticsRulesAndSeries(benchmark::State &state) {
  const std::vector<double> values = ReadValues();
  TChartPage page;
  page.setSize(PngSize);
  TChartV c;
  SetInputs(c, values);
  for (auto _ : state) {
    c.Draw(&page, "XR", false, "Xbar-R Chart - Diameter");
    page.ensureLayout();
  }
}
BENCHMARK(BM_StatisticsRulesAndSeries)->Unit(benchmark::kMillisecond);

// Rendering a drawn page into a PNG file.
void BM_RenderPng(benchmark::State &state) {
  const std::vector<double> values = ReadValues();
  QTemporaryDir dir;
  TChartPage page;
  page.setSize(PngSize);
  TChartV c;
  SetInputs(c, values);
  c.Draw(&page, "XR", false, "Xbar-R Chart - Diameter");
  for (auto _ : state) benchmark::DoNotOptimize(page.exportTo(dir.filePath("xr.png"), PngSize));
}
BENCHMARK(BM_RenderPng)->Unit(benchmark::kMillisecond);

// The whole path: sheet column -> statistics -> rules -> series -> PNG.
void BM_ColumnToPng(benchmark::State &state) {
  DataSheet();
  QTemporaryDir dir;
  for (auto _ : state) {
    TChartPage page;
    page.setSize(PngSize);
    TChartV c;
    SetInputs(c, ReadValues());
    c.Draw(&page, "XR", false, "Xbar-R Chart - Diameter");
    benchmark::DoNotOptimize(page.exportTo(dir.filePath("xr.png"), PngSize));
  }
}
BENCHMARK(BM_ColumnToPng)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
