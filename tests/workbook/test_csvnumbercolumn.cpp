// The command line's direct CSV column reader against the sheet route it stands in for.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "app/missingvalue.h"
#include "workbook/columnreaders.h"
#include "workbook/csvnumbercolumn.h"
#include "workbook/excelwriter.h"
#include "workbook/sheet.h"
#include "workbook/sheetcsv.h"

namespace {
QString Write(const QTemporaryDir &dir, const QByteArray &bytes) {
  const QString path = dir.filePath("in.csv");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// The sheet route: load the file as the stats command used to, find the column, read by row.
struct SheetRoute {
  bool read = false;
  std::vector<double> values;
  int badRow = -1;
};
SheetRoute ReadBySheet(const QString &path, int col) {
  Sheet sheet;
  sheet.setDataFormat(SheetKinds::SingleTitle);
  sheet.setFrozenCounts(0, 1);
  SheetRoute r;
  if (!ImportSheetCsv(path, sheet)) return r;
  r.read = ReadColumnNumbersByRow(sheet, col, QStringLiteral("-0+"), r.values, &r.badRow);
  return r;
}

bool SameValues(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;  // MissingValue is an ordinary number
  return true;
}
}  // namespace

TEST(CsvNumberColumn, ReadsAsTheSheetRouteDoes) {
  struct Case {
    const char *name;
    QByteArray bytes;
    const char *column;
    int col;  // the same column on the sheet
  };
  const Case cases[] = {
      {"plain, by title", "a,b\n1,2\n3,4\n", "b", 1},
      {"by number", "a,b\n1,2\n3,4\n", "2", 1},
      {"blank inside, blanks after", "x\n1\n\n  \n2.5\n\n \n", "x", 0},
      {"signs and dots", "x\n+1\n-2\n.5\n5.\n  7  \n-0\n", "x", 0},
      {"quoted fields, CRLF, BOM", "\xEF\xBB\xBFid,\"va,l\"\r\n1,\"3\"\r\n2,\"1\"\"\"\r\n", "va,l", 1},
      {"quoted line break in another column", "n,x\n\"a\nb\",4\nc,5", "x", 1},
      {"short rows", "a,b,c\n1\n2,,9\n3,8\n", "c", 2},
      {"not a number", "x\n1\n2\nabc\n4\n", "x", 0},
      {"exponent refused", "x\n1\n1e3\n", "x", 0},
      {"non-ASCII blank",
       "x\n1\n\xC2\xA0"
       "2\n3\n",
       "x", 0},
      {"wide digits", "x\n1\n\xEF\xBC\x92\n", "x", 0},
      // One number to a line in the first column is read without the general walk.
      {"one column", "x\n10.1288\n-3\n-.5\n5.\r\n1234567890.12345678\n0.000000000000001\n\n-0\n7", "x", 0},
      {"one column, two dots", "x\n1\n1.2.3\n", "x", 0},
      {"one column, a minus inside", "x\n1\n1-2\n", "x", 0},
      {"one column, a lone minus", "x\n1\n-\n2\n", "x", 0},
      {"one column, a lone dot", "x\n1\n.\n", "x", 0},
      {"first of two columns", "a,b\n1.5,2\n-3,4\n", "a", 0},
      {"lone CR line ends", "x\r1.5\r2\r", "x", 0},
  };
  QTemporaryDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(dir, c.bytes);
    const SheetRoute sheet = ReadBySheet(path, c.col);
    const CsvNumberColumn direct = ReadCsvNumberColumn(path, QString::fromUtf8(c.column));
    if (sheet.read) {
      ASSERT_EQ(direct.status, CsvNumberColumn::Status::Read) << direct.error.toStdString();
      EXPECT_TRUE(SameValues(direct.values, sheet.values));
    } else {
      ASSERT_EQ(direct.status, CsvNumberColumn::Status::NotANumber);
      EXPECT_EQ(direct.badRow, sheet.badRow + 1);
    }
  }
}

TEST(CsvNumberColumn, MissingColumnOtherEncodingAndLongFiles) {
  QTemporaryDir dir;
  EXPECT_EQ(ReadCsvNumberColumn(Write(dir, "a,b\n1,2\n"), "c").status, CsvNumberColumn::Status::NoColumn);
  EXPECT_EQ(ReadCsvNumberColumn(Write(dir, "a,b\n1,2\n"), "3").status, CsvNumberColumn::Status::NoColumn);
  EXPECT_EQ(ReadCsvNumberColumn(dir.filePath("none.csv"), "a").status, CsvNumberColumn::Status::CannotRead);
  // GB18030 titles are left to the sheet loader, which decodes them.
  EXPECT_EQ(ReadCsvNumberColumn(Write(dir, "\xD6\xB1\xBE\xB6\n1\n"), "1").status,
            CsvNumberColumn::Status::NotUtf8);

  // More rows than an Excel worksheet holds, with a bad number near the end named by its row.
  QByteArray big = "x\n";
  const int rows = ExcelRowLimit + 10;  // past an Excel worksheet
  big.reserve(rows * 4);
  for (int i = 0; i < rows; ++i) big += "1.5\n";
  const int at = 2 + 4 * (rows - 3);  // data row rows - 3, file row rows - 1
  big.replace(at, 4, "1.x\n");
  const CsvNumberColumn bad = ReadCsvNumberColumn(Write(dir, big), "x");
  ASSERT_EQ(bad.status, CsvNumberColumn::Status::NotANumber);
  EXPECT_EQ(bad.badRow, rows - 1);
  big.replace(at, 4, "2.5\n");
  const CsvNumberColumn good = ReadCsvNumberColumn(Write(dir, big), "x");
  ASSERT_EQ(good.status, CsvNumberColumn::Status::Read);
  ASSERT_EQ(good.values.size(), size_t(rows));
  EXPECT_EQ(good.values[size_t(rows - 3)], 2.5);
}

// A text column read in the same pass (subgroup IDs) gives what the sheet route's text reader
// gives: blanks inside kept as empty texts, nothing after the last text, quoted commas kept.
TEST(CsvNumberColumn, TextColumnMatchesTheSheetRoute) {
  QTemporaryDir dir;
  const struct {
    const char *bytes;
    const char *textColumn;
  } cases[] = {{"id,x\n1,5\n1,6\n,7\n\"2,b\",8\n2,9\n", "id"},
               {"x,id\n5,a\n6,a\n7,\n8,\n", "2"},
               {"id,x\n1,5\n\n2,6\n2,\n3,\n", "id"},
               // A text repeated over its run, a blank one repeated, the first text again.
               {"id,x\nA,1\nA,2\n  ,3\n  ,4\nA ,5\nA,6\n\"A\",7\n", "id"}};
  for (const auto &c : cases) {
    const QString path = Write(dir, c.bytes);
    const CsvNumberColumn read =
        ReadCsvNumberColumn(path, QStringLiteral("x"), QString::fromLatin1(c.textColumn));
    ASSERT_EQ(read.status, CsvNumberColumn::Status::Read) << c.bytes;
    Sheet sheet;
    sheet.setDataFormat(SheetKinds::SingleTitle);
    sheet.setFrozenCounts(0, 1);
    ASSERT_TRUE(ImportSheetCsv(path, sheet));
    EXPECT_EQ(read.texts, ReadColumnTextsByRow(sheet, read.textColumn)) << c.bytes;
    EXPECT_TRUE(SameValues(read.values, ReadBySheet(path, read.column).values)) << c.bytes;
  }
  const QString path = Write(dir, "id,x\n1,5\n");
  EXPECT_EQ(ReadCsvNumberColumn(path, QStringLiteral("x"), QStringLiteral("nope")).status,
            CsvNumberColumn::Status::NoColumn);
  EXPECT_EQ(ReadCsvNumberColumn(path, QStringLiteral("x"), QStringLiteral("id")).textTitle,
            QStringLiteral("id"));
}

// The file is checked and handed back in windows of 16 MB: a character across a window's end is
// still one character, a bad byte past the first window still refuses the file, and a value
// across the end of the walk's hand-back is read whole.
TEST(CsvNumberColumn, WindowsOfALongFileReadAsOne) {
  QTemporaryDir dir;
  const qint64 window = qint64(16) << 20;
  for (const qint64 shift : {-3, -2, -1, 0, 1}) {
    QByteArray bytes = "\xE7\x9B\xB4,v\n";  // a three-byte title
    // Two-column lines of 16 bytes; the long title line puts the window's end inside a character.
    QByteArray title(int(window - bytes.size() + shift - 1), 'a');
    bytes.insert(0, title);
    bytes += "\xE5\xBE\x84x,1.25\n";  // a character, then text across the window end
    for (int i = 0; i < 1000; ++i) bytes += "p,12.5\n";
    const CsvNumberColumn read = ReadCsvNumberColumn(Write(dir, bytes), "v");
    ASSERT_EQ(read.status, CsvNumberColumn::Status::Read) << shift;
    ASSERT_EQ(read.values.size(), size_t(1001)) << shift;
    EXPECT_EQ(read.values[0], 1.25);
    EXPECT_EQ(read.values[1000], 12.5);
  }
  // Readings past two windows, one value per line, the last one bad, then a bad byte instead.
  QByteArray many = "x\n";
  while (many.size() < 2 * window + 100) many += "10.125\n";
  const qint64 lines = (many.size() - 2) / 7;
  many += "7.5\n";
  CsvNumberColumn read = ReadCsvNumberColumn(Write(dir, many), "x");
  ASSERT_EQ(read.status, CsvNumberColumn::Status::Read);
  ASSERT_EQ(read.values.size(), size_t(lines + 1));
  EXPECT_EQ(read.values.back(), 7.5);
  EXPECT_EQ(read.values[size_t(lines / 2)], 10.125);
  many.chop(4);
  many += "\xFF\n";
  EXPECT_EQ(ReadCsvNumberColumn(Write(dir, many), "x").status, CsvNumberColumn::Status::NotUtf8);
}

// A long file of one number a line has its second half read on a second thread. Whatever stands
// where (a line of another form, a bad number, a quoted text across the middle, CRLF, no last line
// end), the values and the bad row are those of one walk.
TEST(CsvNumberColumn, SecondHalfOnAnotherThreadReadsAsOneWalk) {
  QTemporaryDir dir;
  const int rows = 1'500'000;  // about 10 MB
  const auto value = [](int r) { return double(r % 100000) / 1000; };
  struct Case {
    const char *name;
    int at;             // data row (0-based) given another form; -1: none
    QByteArray line;    // that row's text
    double expected;    // its value (MissingValue: blank)
    bool crlf = false;  // CRLF line ends
    bool lastEnd = true;
    int badRow = -1;  // file row named as bad
  };
  const Case cases[] = {
      {"plain", -1, "", 0},
      {"crlf, no last line end", -1, "", 0, true, false},
      {"spaces in the second half", 1'200'000, " 3.5", 3.5},
      {"blank in the second half", 1'400'000, "", MissingValue},
      {"spaces in the first half", 100, " 2.5 ", 2.5},
      {"bad number in the second half", 1'300'000, "1.2.3", 0, false, true, 1'300'002},
      {"bad number in the first half", 10, "x", 0, false, true, 12},
      {"quoted text across the middle", 740'000, "7.25,\"" + QByteArray("aaaaaaa\n").repeated(100'000) + "\"",
       7.25},
  };
  for (const Case &c : cases) {
    QByteArray bytes = "v";
    const QByteArray end = c.crlf ? "\r\n" : "\n";
    bytes.reserve(rows * 8);
    for (int r = 0; r < rows; ++r) {
      bytes += end;
      bytes += r == c.at ? c.line : QByteArray::number(value(r), 'f', 3);
    }
    if (c.lastEnd) bytes += end;
    const CsvNumberColumn read = ReadCsvNumberColumn(Write(dir, bytes), "v");
    if (c.badRow > 0) {
      ASSERT_EQ(read.status, CsvNumberColumn::Status::NotANumber) << c.name;
      EXPECT_EQ(read.badRow, c.badRow) << c.name;
      continue;
    }
    ASSERT_EQ(read.status, CsvNumberColumn::Status::Read) << c.name;
    ASSERT_EQ(read.values.size(), size_t(rows)) << c.name;
    int wrong = 0;
    for (int r = 0; r < rows; ++r) wrong += !(read.values[size_t(r)] == (r == c.at ? c.expected : value(r)));
    EXPECT_EQ(wrong, 0) << c.name;
  }
}
