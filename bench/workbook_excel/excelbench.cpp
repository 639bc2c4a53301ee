#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "workbook/excelimport.h"
#include "workbook/excelreader.h"
#include "workbook/excelwriter.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {

constexpr int Cols = 10;

// A single-header sheet of `rows` data rows x 10 columns of readings such as "12.345".
void FillBook(Workbook &book, int rows) {
  Sheet *s = AddSingleTitleSheet(book);
  LoadScope load(&book);
  for (int c = 0; c < Cols; ++c) s->setText(c, 0, QStringLiteral("Item%1").arg(c + 1));
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c < Cols; ++c)
      s->setText(c, r, QString::number(10 + (r * 7 + c * 13) % 1000 / 1000.0, 'f', 3));
}

void BM_WriteXlsx(benchmark::State &state) {
  const int rows = int(state.range(0));
  Workbook book;
  FillBook(book, rows);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("w.xlsx"));
  for (auto _ : state) {
    if (!SaveWorkbookAsXlsx(book, path)) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * qint64(rows + 1) * Cols);
  state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

void BM_ReadXlsx(benchmark::State &state) {
  const int rows = int(state.range(0));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.xlsx"));
  {
    Workbook book;
    FillBook(book, rows);
    if (!SaveWorkbookAsXlsx(book, path)) state.SkipWithError("save failed");
  }
  for (auto _ : state) {
    std::vector<std::unique_ptr<Sheet>> sheets;
    int active = 0;
    if (!LoadExcelSheets(path, sheets, active)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(sheets.data());
  }
  state.SetItemsProcessed(state.iterations() * qint64(rows + 1) * Cols);
  state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

}  // namespace

BENCHMARK(BM_WriteXlsx)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
