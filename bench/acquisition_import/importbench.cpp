// Rule imports of large text files and the Nikon and multimeter readers on large CSV files, in MB/s
// of input. The files are generated: a CMM report of parts with 20 items each (2 header lines, a
// part heading and 20 item lines per block, 1 footer line), a Nikon export with 3 values a line
// and a multimeter log of one reading in exponent form a line.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "acquisition/aqdef.h"
#include "acquisition/importers.h"
#include "acquisition/importrulelayout.h"
#include "app/messages.h"
#include "app/texts.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// Item lines per part block. With the part heading, a block has 21 lines, which matches
// RecycleAreaRows in the rule.
constexpr int ItemsPerPart = 20;

// Builds the import rule one key at a time with SetKeyValue. TitleRows=2 and FooterRows=1 match
// the two header lines and the closing line of the report. Columns 2 to 5 map to the nominal, the
// two tolerances and the measured value of each item line, and column 1 holds the feature name.
QString ReportRule() {
  QString r;
  for (const char *kv :
       {"Blank=Y", "AllAsOne=Y", "TitleRows=2", "FooterRows=1", "RecycleAreaRows=21", "InvalidRows=1",
        "ItemAreaRows=1", "ItemNameCol1=1", "ItemNameRow1=1", "TargetCol=2", "TargetRow=1", "USLCol=3",
        "USLRow=1", "LSLCol=4", "LSLRow=1", "TestDataCol=5", "TestDataRow=1"}) {
    // The key is the text before the first '=', and the value is everything after it.
    const QString s = QString::fromLatin1(kv);
    r = SetKeyValue(r, s.section('=', 0, 0), s.section('=', 1));
  }
  return r;
}

// Writes about `mb` megabytes; returns the size written.
qint64 WriteReport(const QString &path, int mb) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return 0;
  f.write("CMM measurement report\nProgram: HOUSING-7\n");
  // mb in mebibytes: 5 gives 5 << 20 = 5,242,880 bytes.
  const qint64 target = qint64(mb) << 20;
  // The size check runs before each part block, so the last block can carry the file past the
  // target. The size returned is the real one.
  for (int part = 1; f.size() < target; ++part) {
    QByteArray block = "Part P-" + QByteArray::number(part) + '\n';
    for (int i = 0; i < ItemsPerPart; ++i) {
      const double nominal = 10.0 + i;
      block += "Feature_" + QByteArray::number(i + 1) + ' ' + QByteArray::number(nominal, 'f', 3) +
               " 0.020 -0.020 " +
               QByteArray::number(nominal + ((part * 7 + i * 13) % 41 - 20) / 1000.0, 'f', 3) + '\n';
    }
    f.write(block);
  }
  f.write("End of report\n");
  // This count includes the header and footer, and the benchmark uses it for its MB/s figure.
  return f.size();
}

// Writes a header of nine quoted columns, then lines of number, name, type, nominal, tolerances
// and three values, until the target size is reached. The names repeat every 50 lines, from Hole 0
// to Hole 49.
qint64 WriteNikon(const QString &path, int mb) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return 0;
  f.write("\"No.\",\"Name\",\"Type\",\"Nom.\",\"+Tol\",\"-Tol\",\"Meas 1\",\"Meas 2\",\"Meas 3\"\n");
  const qint64 target = qint64(mb) << 20;
  for (int line = 0; f.size() < target; ++line) {
    const int item = line % 50;
    QByteArray l = '"' + QByteArray::number(line + 1) + "\",\"Hole " + QByteArray::number(item) +
                   "\",\"Diameter\",\"10.000\",\"0.020\",\"-0.020\"";
    for (int v = 0; v < 3; ++v)
      l += ",\"" + QByteArray::number(10.0 + ((line + v) % 21 - 10) / 1000.0, 'f', 3) + '"';
    f.write(l + '\n');
  }
  return f.size();
}

// Routes messages to a recording service for the benchmark's lifetime and restores the previous
// one on destruction. messages is declared before old, so it is constructed before its address is
// handed to SetMessageService.
struct Quiet {
  RecordingMessageService messages;
  MessageService *old = SetMessageService(&messages);
  ~Quiet() { SetMessageService(old); }
};

// The report is generated once, outside the timed loop. Each iteration imports it into a new
// workbook, so no rows carry over between iterations.
void BM_ImportTextByRule(benchmark::State &state) {
  Quiet quiet;
  QTemporaryDir dir;
  const QString path = dir.filePath("report.txt");
  const qint64 bytes = WriteReport(path, int(state.range(0)));
  const QString rule = ReportRule();
  int rows = 0;
  for (auto _ : state) {
    Workbook book;
    AddSingleTitleSheet(book);
    if (!ImportDataFilesByRule(book, rule, {path})) state.SkipWithError("import failed");
    // Only the last iteration's row count survives, and it is reported as the rows counter.
    rows = book.activeSheet()->usedRowCount();
  }
  // The bytes of the input file per iteration turn the timing into MB/s of input.
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["rows"] = rows;
}
// Two fixed iterations for each size, because the larger files take long to import.
BENCHMARK(BM_ImportTextByRule)->Arg(5)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ImportNikonCsv(benchmark::State &state) {
  Quiet quiet;
  QTemporaryDir dir;
  const QString path = dir.filePath("nikon.csv");
  const qint64 bytes = WriteNikon(path, int(state.range(0)));
  int rows = 0;
  for (auto _ : state) {
    Workbook book;
    AddSingleTitleSheet(book);
    if (!ImportNikonFiles(book, {path})) state.SkipWithError("import failed");
    rows = book.activeSheet()->usedRowCount();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ImportNikonCsv)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);

// Lines collect in a memory block that is written out once it exceeds 64 KiB. The loop test adds
// the block's size because those bytes are not in the file yet.
qint64 WriteMultimeter(const QString &path, int mb) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return 0;
  const qint64 target = qint64(mb) << 20;
  QByteArray block;
  for (int line = 0; f.size() + block.size() < target; ++line) {
    block += QByteArray::number(line + 1) + ',' +
             QByteArray::number((1.5 + (line % 97) / 1000.0) * 1e-6, 'E', 4) + ",A\n";
    if (block.size() > (1 << 16)) {
      f.write(block);
      block.clear();
    }
  }
  // Writes whatever is left after the loop, which may be less than 64 KiB.
  f.write(block);
  return f.size();
}

void BM_ImportMultimeter(benchmark::State &state) {
  Quiet quiet;
  QTemporaryDir dir;
  const QString path = dir.filePath("dmm.csv");
  const qint64 bytes = WriteMultimeter(path, int(state.range(0)));
  int rows = 0;
  for (auto _ : state) {
    Workbook book;
    AddSingleTitleSheet(book);
    if (!ImportMultimeterFiles(book, {path})) state.SkipWithError("import failed");
    rows = book.activeSheet()->usedRowCount();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ImportMultimeter)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);

// A Nikon export whose values all sit on one line: the line is never split whole, so time and
// memory follow the values. Argument: values in thousands.
void BM_ImportNikonOneLine(benchmark::State &state) {
  Quiet quiet;
  QTemporaryDir dir;
  const QString path = dir.filePath("line.csv");
  QByteArray line = "1,Bore,D,10.000,0.020,-0.020";
  // The argument is in thousands: 100 gives 100,000 values, alternating 9.998 and 10.002.
  for (int i = 0; i < state.range(0) * 1000; ++i) line += i % 2 ? ",10.002" : ",9.998";
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
  f.write(line);
  f.close();
  int rows = 0;
  for (auto _ : state) {
    Workbook book;
    AddSingleTitleSheet(book);
    if (!ImportNikonFiles(book, {path})) state.SkipWithError("import failed");
    rows = book.activeSheet()->usedRowCount();
  }
  // Items are the values on the line, not rows.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 1000);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ImportNikonOneLine)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Delcam description and value files of N characteristics; `names` distinct names share the
// columns, so each column takes N / names values. Arguments: N, names.
void BM_ImportDelcam(benchmark::State &state) {
  Quiet quiet;
  QTemporaryDir dir;
  const QString dfd = dir.filePath("part.dfd");
  // n characteristics whose names cycle through names distinct ones. With names = 1, every
  // characteristic is Item_0.
  const int n = int(state.range(0)), names = int(state.range(1));
  QByteArray desc, values = "K0001 ";
  for (int i = 0; i < n; ++i) {
    // Four description lines per characteristic: its key with index i, the name, and the nominal,
    // lower and upper values.
    desc += "K2002/" + QByteArray::number(i) + " Item_" + QByteArray::number(i % names) +
            "\nK2101/1 10.000\nK2110/1 9.980\nK2111/1 10.020\n";
    // One value per characteristic, separated by spaces. i = 0 gives 10 + (0 - 20)/1000 = 9.980.
    values += QByteArray::number(10.0 + (i % 41 - 20) / 1000.0, 'f', 3) + ' ';
  }
  // Both files share the base name. Only the .dfd path is passed to the import.
  for (const auto &[path, bytes] : {std::pair{dfd, desc}, std::pair{dir.filePath("part.dfx"), values}}) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
    f.write(bytes);
  }
  int rows = 0;
  for (auto _ : state) {
    Workbook book;
    // A multi-title sheet here, where the other imports use a single-title sheet.
    AddMultiTitleSheet(book);
    if (!ImportDelcamFiles(book, {dfd})) state.SkipWithError("import failed");
    rows = book.activeSheet()->usedRowCount();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ImportDelcam)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 100})
    ->Args({200000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// A transfer-format file of C characteristics and R compact value lines with a date each, read
// into a sheet and written back. Arguments: C, R.
QByteArray AqdefFile(int chars, int rows) {
  // The header gives the characteristic count and the part, and every line ends in CR LF.
  QByteArray text = "K0100 " + QByteArray::number(chars) + "\r\nK1001 P-1\r\n";
  for (int i = 1; i <= chars; ++i) {
    const QByteArray k = QByteArray::number(i);
    text +=
        "K2002/" + k + " C" + k + "\r\nK2101/" + k + " 10\r\nK2110/" + k + " 9.9\r\nK2111/" + k + " 10.1\r\n";
  }
  for (int r = 0; r < rows; ++r) {
    // The day cycles through 10 to 27 and the minute through 10 to 59, so neighbouring rows carry
    // different times.
    const QByteArray date =
        QByteArray::number(10 + r % 18) + ".03.2024/08:" + QByteArray::number(10 + r % 50) + ":00";
    for (int i = 0; i < chars; ++i) {
      // Byte 0x0F separates characteristics within a row. Byte 0x14 separates each value from its
      // 0 field and its date.
      if (i) text += '\x0f';
      text += QByteArray::number(10.0 + ((r * 7 + i) % 41 - 20) / 1000.0, 'f', 3) +
              "\x14"
              "0\x14" +
              date;
    }
    text += "\r\n";
  }
  return text;
}

void BM_ImportAqdef(benchmark::State &state) {
  Quiet quiet;
  QTemporaryDir dir;
  const QString path = dir.filePath("part.dfq");
  const int chars = int(state.range(0)), rows = int(state.range(1));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
    // The file is written once, outside the timed loop; the block closes it before the import
    // reads it.
    f.write(AqdefFile(chars, rows));
  }
  for (auto _ : state) {
    Workbook book;
    AddSingleTitleSheet(book);
    if (!ImportAqdefFile(book, path)) state.SkipWithError("import failed");
  }
  // Items are single values: 10 characteristics by 100,000 rows gives 1,000,000 per iteration.
  state.SetItemsProcessed(state.iterations() * chars * rows);
}
BENCHMARK(BM_ImportAqdef)
    ->Args({10, 10000})
    ->Args({10, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Reading the file happens once, before the loop, so only WriteAqdefText is timed. Each iteration
// writes the same sheet into out.
void BM_WriteAqdef(benchmark::State &state) {
  Quiet quiet;
  QTemporaryDir dir;
  const QString path = dir.filePath("part.dfq");
  const int chars = int(state.range(0)), rows = int(state.range(1));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
    f.write(AqdefFile(chars, rows));
  }
  Workbook book;
  AddSingleTitleSheet(book);
  if (!ImportAqdefFile(book, path)) state.SkipWithError("import failed");
  QByteArray out;
  QString error;
  for (auto _ : state)
    if (!WriteAqdefText(*book.activeSheet(), QString(), QString(), out, error))
      state.SkipWithError("write failed");
  state.SetItemsProcessed(state.iterations() * chars * rows);
  // The size of the last output text, as a check that something was written.
  state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_WriteAqdef)->Args({10, 10000})->Args({10, 100000})->Unit(benchmark::kMillisecond)->Iterations(2);
}  // namespace

// A core application only: these imports draw nothing.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
