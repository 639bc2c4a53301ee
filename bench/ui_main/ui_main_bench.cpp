// The copy-data feed: cost per reading must not grow with the rows already written.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/copydatablock.h"
#include "app/runstate.h"
#include "ui/main/copydatafeed.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {

void BM_ParseCopyDataBlock(benchmark::State &state) {
  const QByteArray block = BuildCopyDataBlock(1, QStringLiteral("12.3456"));
  CopyDataMessage m;
  for (auto _ : state) benchmark::DoNotOptimize(ParseCopyDataBlock(block, m));
}
BENCHMARK(BM_ParseCopyDataBlock);

// Rows of three readings each into a multi-header sheet, every reading its own undo step.
void BM_FeedRows(benchmark::State &state) {
  QTemporaryDir dir;
  SetProgramFolders(dir.path(), dir.path());
  const int rows = int(state.range(0));
  const CopyDataMessage msgs[3] = {
      {0, QStringLiteral("10.01")}, {1, QStringLiteral("20.02")}, {2, QStringLiteral("30.03")}};
  for (auto _ : state) {
    state.PauseTiming();
    Workbook book;
    PrepareWorkbook(book, 4);
    AddMultiTitleSheet(book);
    TCopyDataFeed feed;
    Run().feedFirstColumn = 1;
    Run().feedNextRow = 1;
    state.ResumeTiming();
    for (int r = 0; r < rows; ++r)
      for (const CopyDataMessage &m : msgs) feed.Apply(&book, m);
  }
  state.SetItemsProcessed(state.iterations() * rows * 3);
  state.SetComplexityN(rows);
}
BENCHMARK(BM_FeedRows)->RangeMultiplier(4)->Range(256, 16384)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
