// Report sheets: laying out a data report of `rows` rows (table, fitting) and writing it as .xlsx
// and .pdf; an Excel form filled with the readings of 20 items: pages laid out and the workbook
// written. Each should grow linearly with the rows.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/texts.h"
#include "reports/excelreporttemplate.h"
#include "reports/reporthelpers.h"
#include "reports/reportpaint.h"
#include "reports/reportxlsx.h"
#include "reports/xlsxformfill.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
ReportTable Table(int rows) {
  ReportTable t;
  t << QStringList{"Seq", "Diameter", "Length", "Runout", "Mean", "Range"};
  for (int r = 1; r <= rows; ++r) {
    QStringList row{QString::number(r)};
    for (int c = 0; c < 5; ++c) row << QString::number(10 + (r * 7 + c * 13) % 1000 / 1000.0, 'f', 3);
    t << row;
  }
  return t;
}

ChartReportOptions DataOnly() {
  ChartReportOptions o;
  o.title = "Data report";
  o.mode = 2;
  o.addInfo = true;
  return o;
}

void BM_LayoutDataReport(benchmark::State &state) {
  const ReportTable table = Table(int(state.range(0)));
  for (auto _ : state) {
    ReportSheet s;
    LayoutChartReport(s, DataOnly(), QImage(), QPicture(), 1, 1, table);
    benchmark::DoNotOptimize(s.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutDataReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportReportXlsx(benchmark::State &state) {
  ReportSheet s;
  LayoutChartReport(s, DataOnly(), QImage(), QPicture(), 1, 1, Table(int(state.range(0))));
  QTemporaryDir dir;
  for (auto _ : state) benchmark::DoNotOptimize(ExportReportToXls(s, dir.filePath("r.xlsx")));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportReportXlsx)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportReportPdf(benchmark::State &state) {
  ReportSheet s;
  LayoutChartReport(s, DataOnly(), QImage(), QPicture(), 1, 1, Table(int(state.range(0))));
  QTemporaryDir dir;
  for (auto _ : state) benchmark::DoNotOptimize(ExportReportToPdf(s, dir.filePath("r.pdf")));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportReportPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// A multi-header sheet of 20 items and `rows` readings each; 5 items and 25 readings a page.
void ItemSheet(Workbook &book, int rows) {
  Sheet *s = AddMultiTitleSheet(book);
  for (int c = 0; c < 20; ++c) {
    s->setText(c, 0, QStringLiteral("Item %1").arg(c + 1));
    s->setText(c, 1, "10");
    s->setText(c, 2, "10.05");
    s->setText(c, 3, "9.95");
    for (int r = 0; r < rows; ++r)
      s->setText(c, 4 + r, QString::number(10 + (r * 7 + c * 13) % 100 / 1000.0, 'f', 3));
  }
}
ExcelTemplateSettings FormTemplate() {
  QString text;
  for (const char *item :
       {"ItemsPerPage=5", "SamplesPerItem=25", "ItemStart=C", "ItemName=4", "Target=5", "USL=6", "LSL=7",
        "SampleStart=8", "Mean=33", "StdDev=34", "Cpk=35", "SpecType=S"}) {
    const QString kv = QString::fromLatin1(item);
    text = SetKeyValue(text, kv.section('=', 0, 0), kv.section('=', 1));
  }
  return ParseExcelTemplate(text);
}

void BM_ExcelFormPages(benchmark::State &state) {
  Workbook book;
  ItemSheet(book, int(state.range(0)));
  const ExcelTemplateSettings t = FormTemplate();
  for (auto _ : state) benchmark::DoNotOptimize(BuildReportPages(*book.activeSheet(), t).pages.size());
  state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}
BENCHMARK(BM_ExcelFormPages)->Arg(250)->Arg(2500)->Unit(benchmark::kMillisecond);

void BM_ExcelFormFill(benchmark::State &state) {
  Workbook book;
  ItemSheet(book, int(state.range(0)));
  const ReportPages pages = BuildReportPages(*book.activeSheet(), FormTemplate());
  QTemporaryDir dir;
  for (auto _ : state)
    benchmark::DoNotOptimize(FillXlsxForm(QStringLiteral(VAROMET_TEST_DATA "/report/form.xlsx"), pages.pages,
                                          dir.filePath("f.xlsx"), nullptr));
  state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}
BENCHMARK(BM_ExcelFormFill)->Arg(250)->Arg(2500)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
