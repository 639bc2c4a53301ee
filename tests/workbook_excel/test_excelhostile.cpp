/*
 * Feeds the workbook readers malformed, oversized or deeply nested spreadsheets, and checks that
 * each table case is either read with its expected first cell or refused with a reason. Small
 * builders produce xlsx, ods and Excel-2003 XML bytes. Each Case pairs a file name and a builder
 * with an expected text or an error fragment, and RunCases writes the file and reads it on a
 * thread with a 512 KiB stack. Further tests run varomet-cli on one far-away cell, decode CSV
 * byte-order marks and damage a legacy .xls.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "workbook/csvimport.h"
#include "workbook/excelreader.h"
#include "ziphelper.h"

namespace {

// Returns true only when the file opened and every byte was written; the file closes when f leaves
// scope.
bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Wraps row markup in a worksheet root in the SpreadsheetML main namespace, which is the body of
// an xlsx sheet part.
QByteArray SheetXml(const QByteArray &rows) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
         "</sheetData></worksheet>";
}

// Builds depth opening tags, then inner, then depth closing tags, so Nested("v", 2, "1") gives
// <v><v>1</v></v>. At 7 bytes per level, 100000 levels of a one-letter tag come to about 700 KB.
QByteArray Nested(const QByteArray &tag, int depth, const QByteArray &inner) {
  return QByteArray("<" + tag + ">").repeated(depth) + inner + QByteArray("</" + tag + ">").repeated(depth);
}

// Declares the office, table and text namespaces around the given tables; an empty argument gives
// a spreadsheet with no table at all.
QByteArray OdsContent(const QByteArray &tables) {
  return "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>" +
         tables + "</office:spreadsheet></office:body></office:document-content>";
}

QByteArray Xml2003(const QByteArray &table) {
  return "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"S\"><Table>" +
         table + "</Table></Worksheet></Workbook>";
}

bool WriteOds(const QString &path, const QByteArray &tables) {
  return WriteZip(path, {qMakePair(QStringLiteral("content.xml"), OdsContent(tables))});
}

// Reads on a thread with a 512 KiB stack: a reader that recursed once per nesting level would
// overflow it long before the nesting ends.
bool ReadOnSmallStack(const QString &path, ImportedWorkbook &wb, QString &error,
                      const ExcelReadLimits &limits = ExcelReadLimits()) {
  // The lambda captures ok, wb, error and limits by reference. wait() blocks until the read ends,
  // which keeps those references valid, and only then is the thread object deleted.
  bool ok = false;
  QThread *t = QThread::create([&] { ok = ReadExcelWorkbook(path, wb, &error, limits); });
  t->setStackSize(512 * 1024);
  t->start();
  t->wait();
  delete t;
  return ok;
}

// One row of a RunCases table. file is the name inside the temporary directory, and make writes
// the input bytes there and returns false if it cannot.
struct Case {
  const char *name;
  const char *file;
  std::function<bool(const QString &)> make;
  const char *expect;  // the first cell's text on success; nullptr = must fail
  const char *reason;  // part of the error text when it fails
};

// Runs the cases in order with the same limits. A success case must give at least one sheet with
// cells, and the first cell's text is compared. A failure case must return false, carry reason as
// a substring of the error and leave wb.sheets empty, so a refused file leaves no partial workbook
// behind.
void RunCases(const QTemporaryDir &dir, const std::vector<Case> &cases,
              const ExcelReadLimits &limits = ExcelReadLimits()) {
  for (const Case &c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(c.make(path)) << c.name;
    ImportedWorkbook wb;
    QString error;
    const bool ok = ReadOnSmallStack(path, wb, error, limits);
    if (c.expect) {
      ASSERT_TRUE(ok) << c.name << ": " << error.toStdString();
      ASSERT_FALSE(wb.sheets.empty()) << c.name;
      ASSERT_GT(wb.sheets[0].cellCount(), 0) << c.name;
      EXPECT_EQ(wb.sheets[0].text(wb.sheets[0].cellAt(0)).toStdString(), c.expect) << c.name;
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
      EXPECT_TRUE(wb.sheets.empty()) << c.name;
    }
  }
}

// Waits up to 120 s. On timeout the child is killed and reaped before -1 is returned. A crash also
// gives -1; otherwise the exit code is returned, with standard error copied into err when it is
// given.
int RunCli(const QStringList &args, QString *err = nullptr) {
  QProcess p;
  p.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli"), args);
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (err) *err = QString::fromLocal8Bit(p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

// Elements nested a hundred thousand deep inside a value, a string item, the workbook part or an
// Excel-2003 cell are read (or refused) without running out of stack.
TEST(ExcelHostile, DeepNestingNeverExhaustsTheStack) {
  QTemporaryDir dir;
  // Each case nests 100000 levels. Each success case expects the innermost text as the first cell,
  // so the reader has to reach the bottom rather than give up at some depth.
  const int deep = 100000;
  RunCases(
      dir,
      {
          {"nested value", "a.xlsx",
           [&](const QString &p) {
             return WriteZip(p, MinimalXlsx(SheetXml("<row><c>" + Nested("v", deep, "1.5") + "</c></row>")));
           },
           "1.5", nullptr},
          {"nested shared string", "b.xlsx",
           [&](const QString &p) {
             // The cell refers to shared string 0, whose <t> wraps the nested x elements around
             // "deep". The expected text shows that inner text is collected through all of them.
             return WriteZip(p, MinimalXlsx(SheetXml("<row><c t=\"s\"><v>0</v></c></row>"),
                                            "<sst><si><t>" + Nested("x", deep, "deep") + "</t></si></sst>"));
           },
           "deep", nullptr},
          {"nested workbook part", "c.xlsx",
           [&](const QString &p) {
             // Replaces only xl/workbook.xml, with 200000 empty nested x elements and no sheets
             // element. The package then lists no sheet, and the expected reason is "nothing
             // readable".
             auto parts = MinimalXlsx(SheetXml("<row><c><v>1</v></c></row>"));
             for (auto &part : parts)
               if (part.first == QLatin1String("xl/workbook.xml"))
                 part.second = "<workbook>" + Nested("x", 2 * deep, "") + "</workbook>";
             return WriteZip(p, parts);
           },
           nullptr, "nothing readable"},
          {"nested Excel-2003 data", "d.xml",
           [&](const QString &p) {
             return WriteFile(p, Xml2003("<Row><Cell><Data ss:Type=\"Number\">" +
                                         Nested("Font", deep, "2.5") + "</Data></Cell></Row>"));
           },
           "2.5", nullptr},
          {"nested OpenDocument paragraph", "e.ods",
           [&](const QString &p) {
             return WriteOds(p, "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>" +
                                    Nested("text:span", deep, "x") +
                                    "</text:p></table:table-cell></table:table-row></table:table>");
           },
           "x", nullptr},
      });
}

// A stored part whose bytes no longer match their checksum, a sheet without its relationship or
// part, and packages with no sheet at all are failures with a reason, never numbers or an empty
// success.
TEST(ExcelHostile, DamagedPackagesAreFailures) {
  QTemporaryDir dir;
  // Takes the part list by value and returns the copy with the named part's bytes replaced. A name
  // not in the list leaves the list as it was.
  auto withPart = [](QList<QPair<QString, QByteArray>> parts, const char *name, const QByteArray &bytes) {
    for (auto &part : parts)
      if (part.first == QLatin1String(name)) part.second = bytes;
    return parts;
  };
  RunCases(dir,
           {
               {"stored part with a changed byte", "a.xlsx",
                [](const QString &p) {
                  // Written with the extra arguments nullptr and 0. The indexOf below must find
                  // the cell's text as plain bytes in the file, or the builder returns false.
                  if (!WriteZip(p, MinimalXlsx(SheetXml("<row><c><v>1.5</v></c></row>")), nullptr, 0))
                    return false;
                  QFile f(p);
                  if (!f.open(QIODevice::ReadWrite)) return false;
                  QByteArray b = f.readAll();
                  const int at = b.indexOf("<v>1.5</v>");
                  if (at < 0) return false;
                  // at points at the '<' of <v>1.5</v>, so at + 5 is the '5'. The stored value
                  // becomes 1.9 while the zip still records the checksum of the old bytes, and the
                  // read must fail naming "checksum". The length is unchanged, so rewriting from
                  // offset 0 overwrites the file in place.
                  b[at + 5] = '9';
                  f.seek(0);
                  return f.write(b) == b.size();
                },
                nullptr, "checksum"},
               {"sheet whose relationship is gone", "b.xlsx",
                [&](const QString &p) {
                  return WriteZip(p, withPart(MinimalXlsx(SheetXml("<row><c><v>1</v></c></row>")),
                                              "xl/_rels/workbook.xml.rels",
                                              "<Relationships><Relationship Id=\"rId9\" Type=\"x/worksheet\" "
                                              "Target=\"worksheets/sheet1.xml\"/></Relationships>"));
                },
                nullptr, "relationship"},
               {"sheet whose part is missing", "c.xlsx",
                [&](const QString &p) {
                  auto parts = MinimalXlsx(SheetXml("<row><c><v>1</v></c></row>"));
                  parts.removeLast();
                  return WriteZip(p, parts);
                },
                nullptr, "missing part"},
               {"workbook without sheets", "d.xlsx",
                [&](const QString &p) {
                  // An empty sheets element opens but has nothing to import. This case, the ods
                  // without a table and the worksheet-less 2003 file all share the reason "nothing
                  // readable".
                  return WriteZip(p, withPart(MinimalXlsx(SheetXml("")), "xl/workbook.xml",
                                              "<workbook><sheets/></workbook>"));
                },
                nullptr, "nothing readable"},
               {"ods without a table", "e.ods", [](const QString &p) { return WriteOds(p, ""); }, nullptr,
                "nothing readable"},
               {"Excel-2003 workbook without a worksheet", "f.xml",
                [](const QString &p) {
                  return WriteFile(p, "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"/>");
                },
                nullptr, "nothing readable"},
           });
}

// Parts and texts may grow only by a bounded ratio over the file's size, and one cell's text is
// capped: shared strings that inflate a thousandfold, spaces repeated by the thousand and one
// huge value are refused, quickly, with the reason.
TEST(ExcelHostile, ExpansionIsBoundedByTheInput) {
  QTemporaryDir dir;
  ExcelReadLimits limits;
  // Sets expansionFloor to 1 MiB (1 << 20) for every case here. The shared-string case writes 400
  // × 10000 = 4,000,000 characters, well above it.
  limits.expansionFloor = 1 << 20;
  QByteArray manySpaces;
  // 40 space elements, each asking for 1000 spaces. One paragraph of them expands to 40000
  // characters, which is past the 32767 cap named by the b.xlsx case.
  for (int i = 0; i < 40; ++i) manySpaces += "<text:s text:c=\"1000\"/>";
  QByteArray spaceRows;
  // 2000 rows, each holding a shorter prefix of the same space run. The d.ods case expects "larger
  // than the limit", a total-size failure, and not an error naming one cell's address.
  for (int i = 0; i < 2000; ++i)
    spaceRows += "<table:table-row><table:table-cell><text:p>" + manySpaces.left(30 * 24) +
                 "</text:p></table:table-cell></table:table-row>";
  RunCases(dir,
           {
               {"shared strings inflating far beyond the file", "a.xlsx",
                [](const QString &p) {
                  QByteArray items;
                  for (int i = 0; i < 400; ++i) items += "<si><t>" + QByteArray(10000, 'a') + "</t></si>";
                  return WriteZip(p, MinimalXlsx(SheetXml("<row><c t=\"s\"><v>0</v></c></row>"),
                                                 "<sst>" + items + "</sst>"));
                },
                nullptr, "limit"},
               {"one cell's text past the cap", "b.xlsx",
                [](const QString &p) {
                  // An inline string of 40000 characters in C7. The error must name both the
                  // address and the 32767 cap.
                  return WriteZip(p, MinimalXlsx(SheetXml("<row><c r=\"C7\" t=\"inlineStr\"><is><t>" +
                                                          QByteArray(40000, 'z') + "</t></is></c></row>")));
                },
                nullptr, "C7 holds more than 32767"},
               {"ods paragraph of repeated spaces past the cap", "c.ods",
                [&](const QString &p) {
                  return WriteOds(
                      p, "<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>" +
                             manySpaces + "</text:p></table:table-cell></table:table-row></table:table>");
                },
                nullptr, "A1 holds more than"},
               {"ods of many cells of repeated spaces", "d.ods",
                [&](const QString &p) {
                  return WriteOds(p, "<table:table table:name=\"T\">" + spaceRows + "</table:table>");
                },
                nullptr, "larger than the limit"},
           },
           limits);
}

// Cells past the sheet's last row or column are refused with their address.
TEST(ExcelHostile, CellsPastTheSheetNameTheirAddress) {
  QTemporaryDir dir;
  RunCases(dir, {
                    {"Excel-2003 row past the last", "a.xml",
                     [](const QString &p) {
                       // ss:Index 1048577 is one past the last row, 1048576. With Cell ss:Index 2,
                       // the refused address is B1048577.
                       return WriteFile(p, Xml2003("<Row ss:Index=\"1048577\"><Cell ss:Index=\"2\"><Data "
                                                   "ss:Type=\"Number\">1</Data></Cell></Row>"));
                     },
                     nullptr, "B1048577"},
                    {"ods columns repeated past the last", "b.ods",
                     [](const QString &p) {
                       // 16385 repeated copies reach one column past the last column, XFD (16384),
                       // so the first address out of range is XFE1.
                       return WriteOds(
                           p,
                           "<table:table table:name=\"T\"><table:table-row><table:table-cell "
                           "table:number-columns-repeated=\"16385\"><text:p>1</text:p></table:table-cell>"
                           "</table:table-row></table:table>");
                     },
                     nullptr, "XFE1"},
                    {"xlsx row past the last", "c.xlsx",
                     [](const QString &p) {
                       return WriteZip(p, MinimalXlsx(SheetXml("<row r=\"1048577\"><c><v>1</v></c></row>")));
                     },
                     nullptr, "A1048577"},
                });
}

// A single cell at the sheet's last address converts to a small .csv and .vnx: the empty cells
// before it cost nothing.
TEST(ExcelHostile, OneFarCellConvertsToSmallFiles) {
  if (!QFileInfo::exists(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli")))
    GTEST_SKIP() << "varomet-cli not built";
  QTemporaryDir dir;
  const QString xlsx = dir.filePath(QStringLiteral("far.xlsx"));
  const QString ods = dir.filePath(QStringLiteral("far.ods"));
  const QString xml = dir.filePath(QStringLiteral("far.xml"));
  ASSERT_TRUE(
      WriteZip(xlsx, MinimalXlsx(SheetXml("<row r=\"1048576\"><c r=\"XFD1048576\"><v>7.25</v></c></row>"))));
  // ods reaches the same cell by repetition: 1048575 empty rows, then 16383 empty cells before the
  // value, which lands in column 16384 of row 1048576.
  ASSERT_TRUE(
      WriteOds(ods,
               "<table:table table:name=\"T\"><table:table-row table:number-rows-repeated=\"1048575\"/>"
               "<table:table-row><table:table-cell table:number-columns-repeated=\"16383\"/>"
               "<table:table-cell office:value-type=\"float\" office:value=\"7.25\"><text:p>7.25</text:p>"
               "</table:table-cell></table:table-row></table:table>"));
  ASSERT_TRUE(WriteFile(xml, Xml2003("<Row ss:Index=\"1048576\"><Cell ss:Index=\"16384\"><Data "
                                     "ss:Type=\"Number\">7.25</Data></Cell></Row>")));
  for (const QString &in : {xlsx, ods, xml}) {
    // base is the input's suffix inside the directory, such as .../xlsx. Each input therefore gets
    // its own xlsx.csv, xlsx.vnx and xlsx-back.csv.
    const QString base = dir.filePath(QFileInfo(in).suffix());
    for (const char *ext : {".csv", ".vnx"}) {
      const QString out = base + QLatin1String(ext);
      QString err;
      ASSERT_EQ(RunCli({QStringLiteral("convert"), in, out}, &err), 0)
          << out.toStdString() << err.toStdString();
      // The 4 MiB (4 << 20) bound leaves room for a line break per row, about 2 MiB. A full grid
      // of the 16383 separators in each of the 1048576 rows would need about 17 GB.
      EXPECT_LT(QFileInfo(out).size(), 4 << 20) << out.toStdString();
    }
    // The .vnx reads back with the cell where it was.
    const QString back = base + QStringLiteral("-back.csv");
    ASSERT_EQ(RunCli({QStringLiteral("convert"), base + ".vnx", back}), 0);
    QFile f(back);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // One '\n' per row up to 1048576 shows that no empty row was dropped on the way through the
    // .vnx.
    EXPECT_EQ(all.count('\n'), 1048576) << in.toStdString();
    // The last line holds 16383 separators for the empty columns A to XFC, then the value, ended
    // by \r\n.
    EXPECT_TRUE(all.endsWith(QByteArray(16383, ',') + "7.25\r\n")) << in.toStdString();
  }
}

// Comma-separated files with a UTF-8 or UTF-16 byte-order mark are decoded, not read as bytes.
TEST(ExcelHostile, CsvByteOrderMarksAreDecoded) {
  // The same two cells, A and one non-ASCII character, encoded as UTF-16 little-endian, UTF-16
  // big-endian and UTF-8, each behind its byte-order mark. All three must give identical text.
  const QByteArray utf16le = QByteArray("\xFF\xFE", 2) + QByteArray("A\0,\0\x84\x76\n\0", 8);
  const QByteArray utf16be = QByteArray("\xFE\xFF", 2) + QByteArray("\0A\0,\x76\x84\0\n", 8);
  const QByteArray utf8 =
      "\xEF\xBB\xBF"
      "A,\xE7\x9A\x84\n";
  for (const QByteArray &bytes : {utf16le, utf16be, utf8}) {
    ImportedWorkbook wb;
    QString error;
    ASSERT_TRUE(ParseCsvWorkbook(bytes, QStringLiteral("c"), ExcelReadLimits(), wb, &error))
        << error.toStdString();
    // Exactly two cells: the mark adds no cell of its own, and the final line break adds no row of
    // cells.
    ASSERT_EQ(wb.sheets[0].cellCount(), 2);
    EXPECT_EQ(wb.sheets[0].textAt(0, 0), QStringLiteral("A"));
    EXPECT_EQ(wb.sheets[0].textAt(1, 0), QString::fromUtf8("\xE7\x9A\x84"));
  }
}

// Legacy .xls files are read by a separate helper program; whatever a hostile file does to it,
// the import ends with the damaged-workbook message and this process is unharmed.
TEST(ExcelHostile, DamagedLegacyWorkbooksSayDamaged) {
  // The known-good workbook comes from the source tree's corpus directory, so that file must be
  // present for the test to run.
  QFile corpus(QStringLiteral(VAROMET_SOURCE_DIR "/fuzz/corpus/fuzz_excelreader/s_xls"));
  ASSERT_TRUE(corpus.open(QIODevice::ReadOnly));
  const QByteArray good = corpus.readAll().mid(1);  // the fuzz corpus's first byte picks the extension
  QTemporaryDir dir;
  const QString goodPath = dir.filePath(QStringLiteral("good.xls"));
  ASSERT_TRUE(WriteFile(goodPath, good));
  ImportedWorkbook ok;
  QString error;
  // The untouched file must first read as one sheet, so each failure below comes from the damage
  // and not from the base file.
  ASSERT_TRUE(ReadExcelWorkbook(goodPath, ok, &error)) << error.toStdString();
  ASSERT_EQ(ok.sheets.size(), 1u);

  QByteArray flipped = good;
  // Keeps the first 512 bytes and XORs every 61st byte after them with a fixed mask.
  for (int i = 512; i < flipped.size(); i += 61) flipped[i] = char(flipped[i] ^ 0xA5);
  // The good file's first 512 bytes followed by 8192 bytes from a fixed arithmetic sequence, so
  // every run sees the same noise.
  QByteArray noise = good.left(512);
  for (int i = 0; i < 8192; ++i) noise += char((i * 131 + 7) & 0xFF);
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"cut in half", good.left(good.size() / 2)}, {"bytes flipped", flipped}, {"header then noise", noise}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("bad.xls"));
    ASSERT_TRUE(WriteFile(path, c.bytes));
    ImportedWorkbook wb;
    error.clear();
    EXPECT_FALSE(ReadExcelWorkbook(path, wb, &error));
    EXPECT_TRUE(error.contains(QLatin1String("damaged"))) << error.toStdString();
  }
}
