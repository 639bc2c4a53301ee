// A sheet far past the spreadsheet row limit goes the whole way: read from a CSV file, saved
// to the project file, opened again, analysed as the chart window reads it, and shown to its
// last row in the data window. Ten million rows are past the 2^20 rows of a spreadsheet and, at
// 20 pixels a row, past the 2^24 pixels where a float position stops telling rows apart.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <string>

#include "../common/clirun.h"
#include "analysis/analysiskind.h"
#include "analysis/analysisrequest.h"
#include "analysis/builders.h"
#include "analysis/tchartv.h"
#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "compute/variablesresult.h"
#include "ui/data/datasheetmodel.h"
#include "ui/data/frmdata.h"
#include "ui/data/sheetgridview.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/sheetcsv.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
constexpr int Rows = 10'000'000;

// Step times for the record (never asserted: the machine's load decides them).
struct StepClock {
  QElapsedTimer t;
  StepClock() { t.start(); }
  void restart() { t.restart(); }
  void note(const char *step) { std::printf("  %-28s %6.2f s\n", step, double(t.restart()) / 1000.0); }
};

// Reading i as the file holds it: 74 plus a small spread, the last one marked.
std::string ReadingText(int i) {
  if (i == Rows - 1) return "75.4321";
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%.3f", 74.0 + double(int((i * 7919LL) % 41) - 20) / 1000.0);
  return std::string(buf, size_t(n));
}

// Writes the column and returns the exact mean of its readings (from the written texts).
double WriteCsv(const QString &path) {
  FILE *f = std::fopen(path.toLocal8Bit().constData(), "wb");
  EXPECT_NE(f, nullptr);
  if (!f) return 0;
  std::string buf = "Diameter\n";
  long double sum = 0;
  for (int i = 0; i < Rows; ++i) {
    const std::string t = ReadingText(i);
    sum += std::stold(t);
    buf += t;
    buf += '\n';
    if (buf.size() > (1u << 20)) {
      std::fwrite(buf.data(), 1, buf.size(), f);
      buf.clear();
    }
  }
  std::fwrite(buf.data(), 1, buf.size(), f);
  std::fclose(f);
  return double(sum / Rows);
}
}  // namespace

TEST(BigSheet, TenMillionRowsImportSaveOpenAnalyseAndScrollToTheEnd) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  SetProgramFolders(VAROMET_BIN_DIR, dir.path());
  ::Run().languageName = "English";
  SetActiveLanguageName("English");
  LoadLanguageStrings(QStringLiteral(VAROMET_BIN_DIR "/English.lng"));
  ScopedMessageRecorder messages;

  const QString csv = dir.filePath("diameters.csv"), project = dir.filePath("diameters.vnx");
  StepClock clock;
  const double mean = WriteCsv(csv);
  clock.note("write CSV");
  const std::string last = ReadingText(Rows - 1), middle = ReadingText(1 << 23);

  {  // Read the file into a sheet and save it; the workbook goes before the file is opened again.
    Workbook book;
    auto sheet = std::make_unique<Sheet>();
    sheet->setDataFormat(SheetKinds::SingleTitle);
    sheet->setFrozenCounts(0, 1);
    sheet->setCaption("diameters");
    QString error;
    ASSERT_TRUE(ImportSheetCsv(csv, *sheet, &error)) << error.toStdString();
    clock.note("read CSV into a sheet");
    ASSERT_EQ(sheet->usedRowCount(), Rows + 1);
    EXPECT_EQ(sheet->text(0, Rows).toStdString(), last);
    std::vector<std::unique_ptr<Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    book.adoptSheets(std::move(sheets), 0);
    ASSERT_TRUE(SaveProject(book, project));
    clock.note("save project");
  }
  {  // One malformed number near the end: the command line names its line and gives no result.
    const int bad = Rows - 3;
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(9 + 7LL * bad));  // "Diameter\n", then six characters and a line end each
    ASSERT_EQ(f.write("74.0x1"), 6);
    f.close();
    clock.restart();
    const CliRun r =
        RunCli({"stats", "--kind", "XR", "--n", "5", "--summary", "--csv", csv, "--column", "Diameter"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty() || !r.json().contains("N")) << r.out.left(200).toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("(row %1)").arg(bad + 2)))
        << r.err.toStdString();
    clock.note("command line refuses a bad cell");
  }
  QFile::remove(csv);
  ASSERT_GT(QFileInfo(project).size(), qint64(Rows) * 7);

  clock.restart();
  Workbook book;
  ASSERT_TRUE(OpenProject(book, project));
  clock.note("open project");
  QFile::remove(project);
  ASSERT_EQ(book.sheetCount(), 1);
  Sheet *sheet = book.sheet(0);
  ASSERT_EQ(sheet->usedRowCount(), Rows + 1);
  EXPECT_EQ(sheet->text(0, 1 + (1 << 23)).toStdString(), middle);
  EXPECT_EQ(sheet->text(0, Rows).toStdString(), last);

  // Xbar-R of subgroups of five, read from the sheet as the chart window's item reads it.
  AnalysisItems items;
  items.kind = int(AnalysisKind::XR);
  items.caption = "Chart";
  items.book = &book;
  items.sheet = sheet;
  items.rows = {{{}, {"Diameter", 0}, {"5"}, {"R0,R1-1-3"}}};
  AnalysisRequest request;
  ASSERT_TRUE(VariablesRequestFromItem(items, 2, request));
  clock.note("read the column");
  ASSERT_EQ(request.values.size(), size_t(Rows));
  EXPECT_EQ(request.values.back(), 75.4321);
  {
    const VariablesResult r = ComputeVariables(request);
    clock.note("Xbar-R and rules");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.stats.count, size_t(Rows));
    EXPECT_EQ(r.subgroupCount(), Rows / 5);
    EXPECT_EQ(r.leftOutCount(), 0);
    EXPECT_NEAR(r.stats.mean, mean, 1e-9);
    EXPECT_NEAR(r.stats.grandMean, mean, 1e-9);
    double last = 0;  // the last subgroup's mean, summed as the statistics sum it
    for (std::size_t i = request.values.size() - 5; i < request.values.size(); ++i) last += request.values[i];
    EXPECT_EQ(r.mean.back(), last / 5);
    EXPECT_EQ(r.keptMeans().size(), r.mean.size());
  }
  request = AnalysisRequest();

  // The same malformed number in the sheet: the chart window's builder refuses, naming the row,
  // and draws nothing.
  const int badRow = Rows - 2;  // sheet row; the grid numbers data rows from 1 under the title
  const QString kept = sheet->text(0, badRow);
  sheet->setText(0, badRow, "74.0x1");
  {
    TChartV chart;
    const BuildResult r = BuildVariablesItem(items, 2, chart, nullptr);
    EXPECT_FALSE(r.drawn);
    ASSERT_FALSE(messages.recorder.infos.isEmpty());
    EXPECT_TRUE(messages.recorder.infos.last().contains(QString::number(badRow)))
        << messages.recorder.infos.last().toStdString();
    EXPECT_TRUE(messages.recorder.infos.last().contains("74.0x1"));
  }
  sheet->setText(0, badRow, kept);

  // The data window: Ctrl+End goes to the last reading and shows it.
  clock.restart();
  TfrmData frm(nullptr, &book);
  frm.resize(800, 500);
  frm.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
  SheetGridView *grid = frm.grid();
  clock.note("data window shown");
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  clock.note("Ctrl+End");
  const QModelIndex at = grid->currentIndex();
  EXPECT_EQ(at.row(), Rows);
  EXPECT_EQ(at.column(), 0);
  EXPECT_GE(frm.model()->rowCount(), Rows + 1);
  EXPECT_EQ(frm.model()->data(at, Qt::DisplayRole).toString().toStdString(), last);
  EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(at)));
  EXPECT_EQ(grid->rowAt(grid->visualRect(at).center().y()), Rows);
  // A picture of the window at the end, for whoever looks into a failure.
  if (qEnvironmentVariableIsSet("VAROMET_PICTURE_DIR"))
    frm.grab().save(qEnvironmentVariable("VAROMET_PICTURE_DIR") + "/bigsheet-end.png");
}
