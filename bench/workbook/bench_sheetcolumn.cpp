// One column of 1,000,000 short numbers: filling it, reading it cell by cell and through the
// analysis reader, and the same column through a .csv and a project file; then one cell at the
// sheet's last address saved and opened again, with the model's memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "app/messages.h"
#include "app/numbertext.h"
#include "workbook/columnreaders.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/sheetcsv.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
constexpr int Rows = 1000000;

void FillColumn(Sheet &s) {
  char buf[16];
  uint32_t x = 12345;
  CellColumn &col = s.columnForWrite(0);
  col.setText(0, "Bore", 4);
  for (int r = 1; r < Rows; ++r) {
    x = x * 1103515245u + 12345u;
    const int n = std::snprintf(buf, sizeof buf, "25.%03u", (x >> 16) % 1000);
    col.setText(r, buf, n);
  }
  s.growArea(1, Rows);
}

void BM_FillColumn(benchmark::State &state) {
  for (auto _ : state) {
    Sheet s;
    FillColumn(s);
    benchmark::DoNotOptimize(s.usedRowCount());
  }
  state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_ReadColumnCells(benchmark::State &state) {
  Sheet s;
  FillColumn(s);
  for (auto _ : state) {
    qint64 bytes = 0;
    for (int r = 0; r < Rows; ++r)
      if (const Cell *c = s.cell(0, r)) bytes += c->byteLength();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * Rows);
  state.counters["model_MB"] = double(s.memoryBytes()) / 1e6;
}

void BM_ReadColumnNumbers(benchmark::State &state) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  book.setUndoEnabled(false);
  FillColumn(*s);
  std::vector<double> values;
  for (auto _ : state) {
    values.clear();
    if (!ReadColumnNumbers(*s, 0, QString(), values)) state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations() * Rows);
}

// The same column read by row, as the analyses read it (blanks keep their place).
void BM_ReadColumnNumbersByRow(benchmark::State &state) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  book.setUndoEnabled(false);
  FillColumn(*s);
  std::vector<double> values;
  for (auto _ : state)
    if (!ReadColumnNumbersByRow(*s, 0, QStringLiteral("-0+"), values)) state.SkipWithError("read failed");
  state.SetItemsProcessed(state.iterations() * Rows);
}

// The reference the readers avoid: a text made of every cell, judged and converted as text.
void BM_ReadColumnThroughTexts(benchmark::State &state) {
  Sheet s;
  FillColumn(s);
  std::vector<double> values;
  for (auto _ : state) {
    values.clear();
    for (int r = 1; r < Rows; ++r) {
      const QString t = s.text(0, r).trimmed();
      if (!IsNumericText(t)) state.SkipWithError("not a number");
      values.push_back(TextToFloatOrMissing(t));
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_CsvColumnRoundTrip(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("col.csv");
  Sheet s;
  FillColumn(s);
  for (auto _ : state) {
    if (!ExportSheetCsv(s, path)) state.SkipWithError("export failed");
    Sheet back;
    if (!ImportSheetCsv(path, back)) state.SkipWithError("import failed");
  }
  state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_ProjectColumnRoundTrip(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("col.vnx");
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  book.setUndoEnabled(false);
  FillColumn(*s);
  for (auto _ : state) {
    if (!SaveProject(book, path)) state.SkipWithError("save failed");
    Workbook back;
    if (!OpenProject(back, path)) state.SkipWithError("open failed");
  }
  state.SetItemsProcessed(state.iterations() * Rows);
}

// XFD1048576 alone: set, saved, opened.
void BM_FarCellSaveOpen(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("far.vnx");
  size_t model = 0;
  for (auto _ : state) {
    Workbook book;
    Sheet *s = AddSingleTitleSheet(book);
    s->setText(Sheet::MaxCols - 1, 1048575, QStringLiteral("7.25"));
    model = s->memoryBytes();
    if (!SaveProject(book, path)) state.SkipWithError("save failed");
    Workbook back;
    if (!OpenProject(back, path)) state.SkipWithError("open failed");
    model = std::max(model, back.sheet(0)->memoryBytes());
  }
  state.counters["model_KB"] = double(model) / 1024.0;
}
}  // namespace

BENCHMARK(BM_FillColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadColumnCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadColumnNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadColumnNumbersByRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadColumnThroughTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvColumnRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectColumnRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FarCellSaveOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  RecordingMessageService messages;
  SetMessageService(&messages);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
