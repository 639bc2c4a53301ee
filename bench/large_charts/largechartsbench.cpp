// Charts of a million and ten million readings: values to a 1600 x 1000 PNG (nine rules),
// opening the chart in a view, a hover read-out, and a live chart growing by ten readings.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/tchartv.h"
#include "charts/tchartpage.h"
#include "charts/tchartview.h"

namespace {
const QString Rules = QStringLiteral("R0,R1-1-3,R2-9,R3-6,R4-14,R5-3-2-2,R6-5-4-1,R7-15-1,R8-8-1");
const QSize PngSize(1600, 1000);

// A machined diameter drifting now and then, three decimals.
std::vector<double> Values(int count) {
  std::vector<double> v(count);
  uint64_t state = 88172645463325252ull;
  auto uniform = [&]() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return (double(state >> 11) + 0.5) / 9007199254740992.0;
  };
  for (int i = 0; i < count; ++i) {
    const double z = std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
    const double drift = (i / 5000) % 4 == 3 ? 0.004 : 0.0;
    v[i] = std::round((25 + drift + 0.002 * z) * 1000) / 1000;
  }
  return v;
}

const std::vector<double> &Cached(int count) {
  static std::vector<double> million = Values(1000000);
  static std::vector<double> tenMillion;
  if (count <= 1000000) return million;
  if (tenMillion.empty()) tenMillion = Values(10000000);
  return tenMillion;
}

void SetInputs(TChartV &c, std::vector<double> values, int n) {
  c.input().values = std::move(values);
  c.input().subgroupSize = n;
  c.input().rules = Rules;
  c.input().usl = 25.008;
  c.input().lsl = 24.992;
  c.input().target = 25;
  c.input().sigmaMethod = 1;
}

// Values -> statistics -> rules -> page -> PNG. range(0): readings, range(1): subgroup size
// (1 = I-MR).
void BM_ValuesToPng(benchmark::State &state) {
  const int count = int(state.range(0)), n = int(state.range(1));
  const std::vector<double> &values = Cached(count);
  QTemporaryDir dir;
  for (auto _ : state) {
    TChartPage page;
    page.setSize(PngSize);
    TChartV c;
    SetInputs(c, std::vector<double>(values.begin(), values.begin() + count), n);
    c.Draw(&page, n == 1 ? "IMR" : "XR", false, "Diameter");
    benchmark::DoNotOptimize(page.exportTo(dir.filePath("chart.png"), PngSize));
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ValuesToPng)->Args({1000000, 5})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValuesToPng)->Args({10000000, 5})->Iterations(1)->Unit(benchmark::kMillisecond);

struct ViewedChart {
  TChartPage page;
  TChartView view{&page};
  TChartV chart;
  int n;
  explicit ViewedChart(int count, int subgroupSize = 5) : n(subgroupSize) {
    view.resize(PngSize);
    view.show();
    QApplication::processEvents();
    SetInputs(chart, Cached(count), n);
  }
  void draw() {
    chart.Draw(&page, n == 1 ? "IMR" : "XR", false, "Diameter");
    view.viewport()->repaint();
  }
};

// Opening a chart window of a million readings: statistics, rules, page and the first paint.
void BM_OpenXbarRInView(benchmark::State &state) {
  ViewedChart v(1000000);
  for (auto _ : state) v.draw();
}
BENCHMARK(BM_OpenXbarRInView)->Unit(benchmark::kMillisecond);

// One hover over a drawn million-reading chart: the subgroup under the cursor, its read-out
// and the repaint of the cursor line.
void BM_HoverReadout(benchmark::State &state) {
  ViewedChart v(1000000);
  v.draw();
  const QRectF plot = v.page.plotRect(0);
  int step = 0;
  for (auto _ : state) {
    const QPointF at(plot.left() + std::fmod(37.0 * ++step, plot.width()), plot.center().y());
    v.page.mouseMove(at, Qt::NoButton);
    QApplication::processEvents();  // the view repaints what changed, as on a screen
  }
  benchmark::DoNotOptimize(v.page.readout());
}
BENCHMARK(BM_HoverReadout)->Unit(benchmark::kMillisecond);

// A live chart of a million readings gets ten more and is drawn again. Its first append lays the
// page out once more, with room on the right for the readings to come (measured below); the
// loop measures the appends after it, which redraw only what changed.
// range(0): subgroup size (1 = I-MR).
void BM_AppendTenAndRedraw(benchmark::State &state) {
  ViewedChart v(1000000, int(state.range(0)));
  v.draw();
  const std::vector<double> more = Values(10);
  auto append = [&]() {
    v.chart.input().values.insert(v.chart.input().values.end(), more.begin(), more.end());
    v.draw();
  };
  append();
  for (auto _ : state) append();
}
BENCHMARK(BM_AppendTenAndRedraw)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);

// The first ten readings appended to a drawn million-reading chart; the same work comes again
// whenever the room is used up, after the chart has grown by a thirty-second of its length.
void BM_FirstAppendAndRedraw(benchmark::State &state) {
  const std::vector<double> more = Values(10);
  for (auto _ : state) {
    state.PauseTiming();
    ViewedChart v(1000000);
    v.draw();
    v.chart.input().values.insert(v.chart.input().values.end(), more.begin(), more.end());
    state.ResumeTiming();
    v.draw();
  }
}
BENCHMARK(BM_FirstAppendAndRedraw)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
