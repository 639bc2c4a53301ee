// Rendering cost of the chart page at control-chart sizes: 20,000 subgroups on two panels with a
// marker on every point, a few hundred flagged points, limit lines and point labels.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cmath>

#include "charts/tchartpage.h"
#include "charts/tchartview.h"

namespace {
QVector<double> Iota(int n) {
  QVector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

void BuildPage(TChartPage &page, int k) {
  page.clear();
  page.setTitle(QStringLiteral("Xbar-R"));
  const int top = page.addPanel({0, 0, 100, 40});
  const int low = page.addPanel({0, 60, 100, 40});
  QVector<double> m(k), r(k);
  for (int i = 0; i < k; ++i) {
    m[i] = 10 + 0.3 * std::sin(i * 0.7) + 0.1 * std::sin(i * 0.013);
    r[i] = 0.6 + 0.2 * std::cos(i * 1.3);
  }
  QStringList labels;
  labels.reserve(k);
  for (int i = 1; i <= k; ++i) labels << QString::number(i);
  const QPen dotted(Qt::red, 1, Qt::DotLine), dashed(Qt::red, 1, Qt::DashLine);
  page.addLimitLine(top, 10.4, 0, k - 1, "UCL=10.400", dotted);
  page.addLimitLine(top, 10.0, 0, k - 1, "CL=10.000", dashed);
  page.addLimitLine(top, 9.6, 0, k - 1, "LCL=9.600", dotted);
  ChartSeries *means = page.addLine(top, Iota(k), m, QPen(Qt::blue), MarkerStyle::circle(Qt::blue));
  for (int i = 0; i < k; i += 50) means->setPointMarker(i, MarkerStyle::diamond(Qt::red));
  page.addLimitLine(low, 1.27, 0, k - 1, "UCL=1.270", dotted);
  page.addLimitLine(low, 0.6, 0, k - 1, "CL=0.600", dashed);
  page.addLimitLine(low, 0.0, 0, k - 1, "LCL=0.000", dotted);
  ChartSeries *ranges = page.addLine(low, Iota(k), r, QPen(Qt::blue), MarkerStyle::circle(Qt::blue));
  for (int i = 25; i < k; i += 100) ranges->setPointMarker(i, MarkerStyle::star(Qt::red));
  page.setPointLabels(top, Iota(k), labels);
  page.setPointLabels(low, Iota(k), labels);
  page.panel(top)->yAxis().setRange(9.0, 11.0);
  page.panel(low)->yAxis().setRange(-0.2, 1.5);
}

// Series building, layout, rendering and PNG encoding of a 1600 x 1000 picture.
void BM_BuildAndRenderPng(benchmark::State &state) {
  TChartPage page;
  page.setSize({1600, 1000});
  const int k = int(state.range(0));
  for (auto _ : state) {
    BuildPage(page, k);
    const QImage img = page.renderImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(20);
    writer.write(img);
    benchmark::DoNotOptimize(bytes.size());
  }
  state.SetItemsProcessed(state.iterations() * k);
}
BENCHMARK(BM_BuildAndRenderPng)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_BuildOnly(benchmark::State &state) {
  TChartPage page;
  page.setSize({1600, 1000});
  for (auto _ : state) {
    BuildPage(page, int(state.range(0)));
    page.ensureLayout();
  }
}
BENCHMARK(BM_BuildOnly)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_RenderOnly(benchmark::State &state) {
  TChartPage page;
  page.setSize({1600, 1000});
  BuildPage(page, int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(page.renderImage().constBits());
}
BENCHMARK(BM_RenderOnly)->Arg(20000)->Unit(benchmark::kMillisecond);

// Mouse tracking over the 20,000-point page (nearest subgroup and marker hit test).
void BM_MouseMove(benchmark::State &state) {
  TChartPage page;
  page.setSize({1600, 1000});
  BuildPage(page, 20000);
  const QRectF r = page.plotRect(0);
  double x = r.left();
  for (auto _ : state) {
    page.mouseMove(QPointF(x, r.center().y()), Qt::NoButton);
    x += 7;
    if (x > r.right()) x = r.left();
  }
}
BENCHMARK(BM_MouseMove)->Unit(benchmark::kMicrosecond);

// A shown window: mouse move plus the repaint it causes (only the strips that changed).
void BM_ViewRepaintAfterMove(benchmark::State &state) {
  TChartPage page;
  TChartView view(&page);
  view.resize(1600, 1000);
  view.show();
  BuildPage(page, 20000);
  QApplication::processEvents();
  const QRectF r = page.plotRect(0);
  double x = r.left();
  for (auto _ : state) {
    page.mouseMove(QPointF(x, r.center().y()), Qt::NoButton);
    page.setReadout(QString::number(x));
    QApplication::processEvents();  // the scene marks the changed strips, the view paints them
    x += 7;
    if (x > r.right()) x = r.left();
  }
}
BENCHMARK(BM_ViewRepaintAfterMove)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The benchmarked picture, for a look, when VAROMET_CHART_SAMPLES names a folder.
  const QString samples = qEnvironmentVariable("VAROMET_CHART_SAMPLES");
  if (!samples.isEmpty()) {
    TChartPage page;
    page.setSize({1600, 1000});
    BuildPage(page, 20000);
    page.exportTo(samples + "/bench-20000.png");
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
