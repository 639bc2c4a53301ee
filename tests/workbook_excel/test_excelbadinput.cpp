/*
 * Feeds the Excel reader damaged, encrypted, foreign and oversized files, each built into a
 * temporary folder. For every case ReadExcelWorkbook must return false, give a non-empty error
 * that contains the expected reason text if one is given, and leave no imported sheets. Two cases
 * run under tightened read limits so that modest files can cross them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>

#include "workbook/excelreader.h"
#include "workbook/excelwriter.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"
#include "ziphelper.h"

namespace {

// Succeeds only if the file opens and every byte is written.
bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The same seed always yields the same n bytes, so failures can be reproduced.
QByteArray Noise(int n, quint32 seed) {
  QRandomGenerator gen(seed);
  QByteArray b(n, '\0');
  for (char &c : b) c = char(gen.bounded(256));
  return b;
}

// Wraps row XML in a bare worksheet element.
QByteArray SheetXml(const QByteArray &rows) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
         "</sheetData></worksheet>";
}

}  // namespace

// Damaged, encrypted, foreign and oversized files each end with a reason, never a crash or hang.
TEST(ExcelBadInput, EveryBrokenFileFailsWithAReason) {
  // A valid xlsx is saved and read back as bytes to serve as the base for the truncated and
  // flipped cases.
  QTemporaryDir dir;
  Workbook book;
  AddSingleTitleSheet(book)->setText(0, 0, QStringLiteral("v"));
  const QString good = dir.filePath(QStringLiteral("good.xlsx"));
  ASSERT_TRUE(SaveWorkbookAsXlsx(book, good));
  QFile gf(good);
  ASSERT_TRUE(gf.open(QIODevice::ReadOnly));
  const QByteArray goodBytes = gf.readAll();

  // 1 MiB per archive entry and 1000 cells, small enough for the "limit" and "allowed" cases.
  ExcelReadLimits small;
  small.maxEntryBytes = 1 << 20;
  small.maxDenseCells = 1000;

  QByteArray cfbEncrypted = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1000, '\0');
  cfbEncrypted += QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);

  // A null reason accepts any non-empty error text.
  struct Case {
    const char *name;
    const char *file;
    std::function<bool(const QString &)> make;
    const char *reason;  // part of the error text; nullptr = any
  };
  const Case cases[] = {
      {"empty", "a.xlsx", [](const QString &p) { return WriteFile(p, {}); }, "empty"},
      {"noise as xlsx", "b.xlsx", [](const QString &p) { return WriteFile(p, Noise(5000, 1)); }, nullptr},
      {"noise as xls", "c.xls",
       [](const QString &p) {
         return WriteFile(p, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + Noise(5000, 2));
       },
       nullptr},
      {"truncated xlsx", "d.xlsx",
       [&](const QString &p) { return WriteFile(p, goodBytes.left(goodBytes.size() / 2)); }, nullptr},
      {"zip with flipped bytes", "e.xlsx",
       [&](const QString &p) {
         QByteArray b = goodBytes;
         // Every 97th byte is altered, starting 200 bytes in and stopping 200 bytes before the
         // end.
         for (int i = 200; i < b.size() - 200; i += 97) b[i] = char(b[i] ^ 0x5A);
         return WriteFile(p, b);
       },
       nullptr},
      {"encrypted office file", "f.xlsx", [&](const QString &p) { return WriteFile(p, cfbEncrypted); },
       "password"},
      {"password-protected zip entries", "g.xlsx",
       [](const QString &p) {
         return WriteZip(p, MinimalXlsx(SheetXml("<row><c><v>1</v></c></row>")), "secret");
       },
       "password"},
      {"encrypted ods", "h.ods",
       [](const QString &p) {
         return WriteZip(p, {qMakePair(QStringLiteral("content.xml"), QByteArray("\x01\x02\x03")),
                             qMakePair(QStringLiteral("META-INF/manifest.xml"),
                                       QByteArray("<manifest><manifest:encryption-data/></manifest>"))});
       },
       "password"},
      {"zip of something else", "i.xlsx",
       [](const QString &p) {
         return WriteZip(p, {qMakePair(QStringLiteral("a.txt"), QByteArray("hello"))});
       },
       "no workbook"},
      {"html named xml", "j.xml",
       [](const QString &p) { return WriteFile(p, "<html><body>x</body></html>"); }, "not an Excel XML"},
      {"unterminated xml", "k.xml",
       [](const QString &p) {
         return WriteFile(
             p,
             "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table><Row>"
             "<Cell><Data>1");
       },
       nullptr},
      {"entity bomb", "l.xml",
       [](const QString &p) {
         // Entity a holds 32 characters and each entity from b to k holds 10 references to the one
         // before, so &k; would expand to 32 * 10^10 characters.
         QByteArray x =
             "<?xml version=\"1.0\"?><!DOCTYPE W [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
         for (char c = 'b'; c <= 'k'; ++c)
           x += QByteArray("<!ENTITY ") + c + " \"" +
                QByteArray(10, '&').replace("&", QByteArray("&") + char(c - 1) + ";") + "\">";
         x += "]><Workbook><Worksheet><Table><Row><Cell><Data "
              "ss:Type=\"String\">&k;</Data></Cell></Row></Table></Worksheet></Workbook>";
         return WriteFile(p, x);
       },
       nullptr},
      {"shared string that does not exist", "m.xlsx",
       [](const QString &p) {
         return WriteZip(p, MinimalXlsx(SheetXml("<row><c t=\"s\"><v>5</v></c></row>")));
       },
       "shared string"},
      {"cell beyond the last column", "n.xlsx",
       [](const QString &p) {
         return WriteZip(p, MinimalXlsx(SheetXml("<row><c r=\"XFE1\"><v>1</v></c></row>")));
       },
       "reference"},
      {"part inflating beyond the limit", "o.xlsx",
       [](const QString &p) {
         // 3 << 20 = 3,145,728 spaces, above the small 1 << 20 = 1,048,576 byte limit.
         return WriteZip(p, MinimalXlsx(SheetXml("<row>" + QByteArray(3 << 20, ' ') + "</row>")));
       },
       "limit"},
      {"more cells than allowed", "p.xlsx",
       [](const QString &p) {
         QByteArray rows;
         // 1100 one-cell rows are more than the 1000 cells the small limits allow.
         for (int r = 1; r <= 1100; ++r) rows += "<row><c><v>" + QByteArray::number(r) + "</v></c></row>";
         return WriteZip(p, MinimalXlsx(SheetXml(rows)));
       },
       "too many cells"},
      {"ods row of content repeated a million times", "q.ods",
       [](const QString &p) {
         // The repeat counts ask for 1,000,000 x 16,384 cells under default limits, and the reader
         // must refuse them.
         return WriteZip(
             p,
             {qMakePair(
                 QStringLiteral("content.xml"),
                 QByteArray(
                     "<office:document-content "
                     "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:"
                     "spreadsheet>"
                     "<table:table table:name=\"T\"><table:table-row table:number-rows-repeated=\"1000000\">"
                     "<table:table-cell "
                     "table:number-columns-repeated=\"16384\"><text:p>x</text:p></table:table-cell>"
                     "</table:table-row></table:table></office:spreadsheet></office:body></"
                     "office:document-content>"))});
       },
       "too many cells"},
      {"plain text that is no workbook", "r.xlsx",
       [](const QString &p) { return WriteFile(p, "just some words"); }, "not a workbook"},
  };
  for (const Case &c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(c.make(path)) << c.name;
    ImportedWorkbook wb;
    QString error;
    // Cases named for a limit use the small limits. Because the other branch is a temporary, the
    // conditional yields a copy whose lifetime the reference extends.
    const ExcelReadLimits &limits =
        QByteArray(c.name).contains("limit") || QByteArray(c.name).contains("allowed") ? small
                                                                                       : ExcelReadLimits();
    EXPECT_FALSE(ReadExcelWorkbook(path, wb, &error, limits)) << c.name;
    EXPECT_FALSE(error.isEmpty()) << c.name;
    if (c.reason) {
      EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
    }
    // A failed read must leave the result empty.
    EXPECT_TRUE(wb.sheets.empty()) << c.name;
  }
}
