/*
 * Checks that ReadExcelWorkbook turns xlsx, ods, legacy xls, Excel-2003 XML and CSV files into the
 * expected sheets, captions, active index and cell texts. It also checks that OpenExcelWorkbook
 * and LoadExcelSheets bring those sheets into Workbook and Sheet objects. Inputs come from
 * openpyxl or xlwt scripts run through RunPython, from hand-built zip parts, or from literal XML
 * and CSV bytes. ExpectCells turns A1-style references into zero-based indexes and compares the
 * text the reader produced for numbers, dates and booleans.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "app/messages.h"
#include "pythonrunner.h"
#include "workbook/excelimport.h"
#include "workbook/excelreader.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"
#include "ziphelper.h"

namespace {

// sheet is the zero-based index in the imported workbook; cell must be upper-case letters followed
// by digits.
struct Expected {
  int sheet;
  const char *cell;  // A1 style
  const char *text;  // UTF-8; "" = empty
};

void ExpectCells(const ImportedWorkbook &wb, std::initializer_list<Expected> cells) {
  for (const Expected &e : cells) {
    // Letters build the column in base 26 with A as 1, and digits build the row. D10 gives col 4
    // and row 10, so it is looked up at textAt(3, 9).
    int col = 0, row = 0;
    const QString ref = QString::fromLatin1(e.cell);
    for (QChar ch : ref) {
      if (ch.isLetter())
        col = col * 26 + (ch.unicode() - 'A' + 1);
      else
        row = row * 10 + (ch.unicode() - '0');
    }
    // An out-of-range sheet ends this expectation list rather than indexing past the vector.
    ASSERT_LT(size_t(e.sheet), wb.sheets.size());
    EXPECT_EQ(wb.sheets[size_t(e.sheet)].textAt(col - 1, row - 1), QString::fromUtf8(e.text))
        << "sheet " << e.sheet << " " << e.cell;
  }
}

bool WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Uses EXPECT, not ASSERT, so a failed read is reported and whatever wb holds is still returned.
// The callers' sheet-count assertions then stop the test.
ImportedWorkbook Read(const QString &path) {
  ImportedWorkbook wb;
  QString error;
  EXPECT_TRUE(ReadExcelWorkbook(path, wb, &error)) << error.toStdString();
  return wb;
}

}  // namespace

TEST(ExcelReaders, XlsxWrittenByOpenpyxl) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("py.xlsx"));
  bool ok = false;
  RunPython(QStringLiteral(R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
ws["A1"] = "直径"; ws["B1"] = "Len"
ws["A2"] = 1.5; ws["B2"] = 2; ws["C2"] = 0.1 + 0.2
ws["A3"] = True; ws["B3"] = datetime.datetime(2024, 1, 2, 12, 0); ws["C3"] = "=A2*2"
ws["A5"] = "merged"; ws.merge_cells("A5:B6")
ws["D10"] = -7.25
ws2 = wb.create_sheet("Other")
ws2["B2"] = "x"
wb.active = 1
wb.save(sys.argv[1])
)PY"),
            {path}, &ok);
  ASSERT_TRUE(ok);
  // Numbers come back with at most 15 significant digits: 0.1 + 0.2, stored as
  // 0.30000000000000004, reads as 0.3. Noon on 2024-01-02 reads as the day serial 45293 plus 0.5.
  // The merged range A5:B6 keeps its text only in A5.
  const ImportedWorkbook wb = Read(path);
  ASSERT_EQ(wb.sheets.size(), 2u);
  EXPECT_EQ(wb.sheets[0].caption, "Data");
  EXPECT_EQ(wb.sheets[1].caption, "Other");
  // wb.active = 1 in the script makes Other, the second sheet, the active one.
  EXPECT_EQ(wb.activeSheet, 1);
  // A formula without a stored result (openpyxl computes none) is an empty cell.
  ExpectCells(wb, {{0, "A1", "直径"},
                   {0, "B1", "Len"},
                   {0, "A2", "1.5"},
                   {0, "B2", "2"},
                   {0, "C2", "0.3"},
                   {0, "A3", "TRUE"},
                   {0, "B3", "45293.5"},
                   {0, "C3", ""},
                   {0, "A5", "merged"},
                   {0, "B5", ""},
                   {0, "A6", ""},
                   {0, "D10", "-7.25"},
                   {1, "B2", "x"}});
  // D10 is the farthest cell, which gives 10 rows by 4 columns; the merge and the empty C3 do not
  // extend the size.
  EXPECT_EQ(wb.sheets[0].rowCount(), 10);
  EXPECT_EQ(wb.sheets[0].colCount(), 4);
}

// What openpyxl does not write: shared strings with runs and phonetic guides, inline strings, cached
// formula results of every type, cells without references, prefixed elements, a package whose
// workbook part sits elsewhere, absolute targets, and a chart sheet between worksheets.
TEST(ExcelReaders, XlsxPartsOfOtherWriters) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hand.xlsx"));
  // The namespace and relationship-type prefix shared by the hand-written parts below.
  const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  QList<QPair<QString, QByteArray>> parts;
  parts << qMakePair(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
  // The root relationships point at book/wb.xml, so the reader must follow _rels/.rels to find the
  // workbook.
  parts << qMakePair(QStringLiteral("_rels/.rels"),
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"r\" Type=\"" +
                         rel + "officeDocument\" Target=\"book/wb.xml\"/></Relationships>");
  // Three sheet entries with activeTab 2. The chart sheet in the middle is dropped, so Second
  // becomes index 1 and the active index must be remapped to 1.
  parts << qMakePair(QStringLiteral("book/wb.xml"),
                     "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel.chopped(1) +
                         "\"><bookViews><workbookView activeTab=\"2\"/></bookViews>"
                         "<sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Chart\" "
                         "sheetId=\"2\" r:id=\"rId2\"/>"
                         "<sheet name=\"Second\" sheetId=\"3\" r:id=\"rId3\"/></sheets></workbook>");
  // Targets resolve against book/, so sheets/s1.xml means book/sheets/s1.xml. The leading slash in
  // /book/sheets/s2.xml counts from the package root. The shared strings are reached only through
  // this list.
  parts << qMakePair(QStringLiteral("book/_rels/wb.xml.rels"),
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" +
                         rel +
                         "worksheet\" Target=\"sheets/s1.xml\"/>"
                         "<Relationship Id=\"rId2\" Type=\"" +
                         rel +
                         "chartsheet\" Target=\"charts/c1.xml\"/>"
                         "<Relationship Id=\"rId3\" Type=\"" +
                         rel +
                         "worksheet\" Target=\"/book/sheets/s2.xml\"/>"
                         "<Relationship Id=\"rId4\" Type=\"" +
                         rel + "sharedStrings\" Target=\"strings.xml\"/></Relationships>");
  // Item 1 is split into runs whose texts join to "beta ", with the trailing space kept by
  // xml:space. Item 2 carries a phonetic guide whose text must not be added to 漢字.
  parts << qMakePair(QStringLiteral("book/strings.xml"),
                     "<sst xmlns=\"" + ns +
                         "\"><si><t>alpha</t></si><si><r><t>be</t></r><r><rPr><b/></rPr>"
                         "<t xml:space=\"preserve\">ta </t></r></si><si><t>漢字</t><rPh sb=\"0\" "
                         "eb=\"2\"><t>かんじ</t></rPh></si></sst>");
  // Every element has the x: prefix. Cells without r follow the previous cell, so the second row-1
  // cell is B1 and the unnumbered row is row 2, A2 to G2. The dimension A1:F2 does not bound the
  // read, since G2 is expected.
  parts << qMakePair(
      QStringLiteral("book/sheets/s1.xml"),
      "<x:worksheet xmlns:x=\"" + ns +
          "\"><x:dimension ref=\"A1:F2\"/><x:sheetData>"
          "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c t=\"s\"><x:v>1</x:v></x:c>"
          "<x:c r=\"D1\" t=\"s\" s=\"3\"><x:v>2</x:v></x:c></x:row>"
          "<x:row><x:c t=\"inlineStr\"><x:is><x:t>inline</x:t></x:is></x:c>"
          "<x:c t=\"e\"><x:f>1/0</x:f><x:v>#DIV/0!</x:v></x:c>"
          "<x:c t=\"str\"><x:f>\"a\"&amp;\"b\"</x:f><x:v>ab</x:v></x:c>"
          "<x:c><x:f>2*3</x:f><x:v>6</x:v></x:c><x:c t=\"b\"><x:v>0</x:v></x:c>"
          "<x:c><x:v>1.2345678901234567</x:v></x:c><x:c t=\"d\"><x:v>2024-01-02T06:00:00</x:v></x:c></x:row>"
          "</x:sheetData><x:mergeCells count=\"1\"><x:mergeCell "
          "ref=\"A5:B5\"/></x:mergeCells></x:worksheet>");
  // The second worksheet, reached through the absolute target, holds only C3.
  parts << qMakePair(
      QStringLiteral("book/sheets/s2.xml"),
      "<worksheet xmlns=\"" + ns +
          "\"><sheetData><row r=\"3\"><c r=\"C3\"><v>42</v></c></row></sheetData></worksheet>");
  ASSERT_TRUE(WriteZip(path, parts));
  const ImportedWorkbook wb = Read(path);
  ASSERT_EQ(wb.sheets.size(), 2u);
  EXPECT_EQ(wb.sheets[0].caption, "First");
  EXPECT_EQ(wb.sheets[1].caption, "Second");
  EXPECT_EQ(wb.activeSheet, 1);
  // Cached results stand in for formulas: #DIV/0! from the error cell, ab from the string formula
  // and 6 from 2*3. F2 shows the 15-digit rounding, and the t="d" time 06:00 reads as 45293.25.
  ExpectCells(wb, {{0, "A1", "alpha"},
                   {0, "B1", "beta "},
                   {0, "D1", "漢字"},
                   {0, "A2", "inline"},
                   {0, "B2", "#DIV/0!"},
                   {0, "C2", "ab"},
                   {0, "D2", "6"},
                   {0, "E2", "FALSE"},
                   {0, "F2", "1.23456789012346"},
                   {0, "G2", "45293.25"},
                   {1, "C3", "42"}});
}

TEST(ExcelReaders, OpenDocumentSpreadsheet) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("calc.ods"));
  const QByteArray content = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">
<office:automatic-styles/>
<office:body><office:spreadsheet>
<table:table table:name="Eins">
 <table:table-column table:number-columns-repeated="3"/>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>Name</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="12.50"><text:p>12,5</text:p></table:table-cell>
  <table:table-cell table:number-columns-spanned="2" office:value-type="string"><text:p>wide</text:p></table:table-cell>
  <table:covered-table-cell><text:p>hidden</text:p></table:covered-table-cell>
  <table:table-cell office:value-type="percentage" office:value="0.25"><text:p>25%</text:p></table:table-cell>
 </table:table-row>
 <table:table-row table:number-rows-repeated="2">
  <table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell>
  <table:table-cell/>
  <table:table-cell office:value-type="date" office:date-value="2024-01-02"><text:p>02.01.24</text:p></table:table-cell>
 </table:table-row>
 <table:table-row table:number-rows-repeated="1048573"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table>
<table:table table:name="Zwei">
 <table:table-header-rows><table:table-row>
  <table:table-cell office:value-type="string"><text:p>a<text:s text:c="3"/>b</text:p><text:p>line2</text:p><office:annotation><text:p>note</text:p></office:annotation></table:table-cell>
  <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>WAHR</text:p></table:table-cell>
  <table:table-cell office:value-type="time" office:time-value="PT18H00M00S"><text:p>18:00</text:p></table:table-cell>
  <table:table-cell table:formula="of:=1+1" office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell>
  <table:table-cell><text:p>plain <text:span>span</text:span></text:p></table:table-cell>
 </table:table-row></table:table-header-rows>
</table:table>
</office:spreadsheet></office:body></office:document-content>)XML";
  // settings.xml names Zwei as ActiveTable, which must become sheet index 1.
  const QByteArray settings =
      R"XML(<office:document-settings xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"><office:settings>
  <config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views">
  <config:config-item-map-entry><config:config-item config:name="ActiveTable" config:type="string">Zwei</config:config-item>
  </config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings></office:document-settings>)XML";
  ASSERT_TRUE(WriteZip(
      path,
      {qMakePair(QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.spreadsheet")),
       qMakePair(QStringLiteral("content.xml"), content), qMakePair(QStringLiteral("settings.xml"), settings),
       qMakePair(QStringLiteral("META-INF/manifest.xml"), QByteArray("<manifest:manifest/>"))}));
  const ImportedWorkbook wb = Read(path);
  ASSERT_EQ(wb.sheets.size(), 2u);
  EXPECT_EQ(wb.sheets[0].caption, "Eins");
  EXPECT_EQ(wb.activeSheet, 1);
  // Numbers come from office:value, not the shown text, so 12,5 reads as 12.5 and 25% as 0.25. C1
  // spans two columns, and the covered cell's "hidden" is dropped, leaving D1 empty. The repeated
  // row fills rows 2 and 3. In Zwei, text:s c=3 gives three spaces, paragraphs join with a line
  // break, the annotation is left out and PT18H is 18/24 = 0.75.
  ExpectCells(wb, {{0, "A1", "Name"},
                   {0, "B1", "12.5"},
                   {0, "C1", "wide"},
                   {0, "D1", ""},
                   {0, "E1", "0.25"},
                   {0, "A2", "7"},
                   {0, "B2", "7"},
                   {0, "C2", ""},
                   {0, "D2", "45293"},
                   {0, "A3", "7"},
                   {0, "D3", "45293"},
                   {1, "A1", "a   b\nline2"},
                   {1, "B1", "TRUE"},
                   {1, "C1", "0.75"},
                   {1, "D1", "2"},
                   {1, "E1", "plain span"}});
  // The rows total 1 + 2 + 1048573 = 1048576, the full sheet height, yet only the three rows with
  // content are counted.
  EXPECT_EQ(wb.sheets[0].rowCount(), 3);  // the trailing empty rows add nothing
}

TEST(ExcelReaders, LegacyXlsWrittenByXlwt) {
  if (!PythonHas(QStringLiteral("xlwt"))) GTEST_SKIP() << "python3-xlwt is not installed";
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("old.xls"));
  bool ok = false;
  RunPython(QStringLiteral(R"PY(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("Mess")
ws.write(0, 0, "直径"); ws.write(0, 1, "Len")
ws.write(1, 0, 12.5); ws.write(1, 1, 3); ws.write(2, 0, -0.125)
ws.write(2, 1, datetime.date(2024, 1, 2), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
ws.write(3, 2, "中文")
ws2 = wb.add_sheet("Zweite")
ws2.write(4, 3, "x")
wb.save(sys.argv[1])
)PY"),
            {path}, &ok);
  ASSERT_TRUE(ok);
  const ImportedWorkbook wb = Read(path);
  ASSERT_EQ(wb.sheets.size(), 2u);
  EXPECT_EQ(wb.sheets[0].caption, "Mess");
  EXPECT_EQ(wb.sheets[1].caption, "Zweite");
  // xlwt stores the date as a number with a date format, so B3 reads as the serial 45293. rowCount
  // is 4 because of C4, written at row index 3.
  ExpectCells(wb, {{0, "A1", "直径"},
                   {0, "B1", "Len"},
                   {0, "A2", "12.5"},
                   {0, "B2", "3"},
                   {0, "A3", "-0.125"},
                   {0, "B3", "45293"},
                   {0, "C4", "中文"},
                   {1, "D5", "x"}});
  EXPECT_EQ(wb.sheets[0].rowCount(), 4);
}

TEST(ExcelReaders, Excel2003XmlSpreadsheet) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("old.xml"));
  // ActiveSheet 1 selects the second worksheet, Zwei. ss:MergeAcross=1 makes the B1 cell cover B
  // and C, so the boolean lands in D1. Row ss:Index 4 with Cell ss:Index 2 starts at B4, the next
  // cell is C4, and the unindexed row after it is row 5.
  ASSERT_TRUE(WriteFile(path, R"XML(<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel"><ActiveSheet>1</ActiveSheet></ExcelWorkbook>
 <Styles><Style ss:ID="Default"/></Styles>
 <Worksheet ss:Name="Werte">
  <Table>
   <Column ss:Width="60"/>
   <Row><Cell><Data ss:Type="String">Item</Data></Cell><Cell ss:MergeAcross="1"><Data ss:Type="Number">1.50</Data></Cell><Cell><Data ss:Type="Boolean">1</Data></Cell></Row>
   <Row ss:Index="4"><Cell ss:Index="2"><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>rich</B> text</ss:Data></Cell>
    <Cell><Data ss:Type="DateTime">2024-01-02T00:00:00.000</Data><Comment><Data>note</Data></Comment></Cell></Row>
   <Row><Cell ss:Formula="=1+1"><Data ss:Type="Number">2</Data></Cell></Row>
  </Table>
 </Worksheet>
 <Worksheet ss:Name="Zwei"><Table><Row><Cell><Data ss:Type="String">直径</Data></Cell></Row></Table></Worksheet>
</Workbook>)XML"));
  const ImportedWorkbook wb = Read(path);
  ASSERT_EQ(wb.sheets.size(), 2u);
  EXPECT_EQ(wb.sheets[0].caption, "Werte");
  EXPECT_EQ(wb.activeSheet, 1);
  // The html-namespaced <B> inside Data adds its text, giving "rich text". The comment's note is
  // not cell text, and the formula cell keeps its stored 2.
  ExpectCells(wb, {{0, "A1", "Item"},
                   {0, "B1", "1.5"},
                   {0, "C1", ""},
                   {0, "D1", "TRUE"},
                   {0, "B4", "rich text"},
                   {0, "C4", "45293"},
                   {0, "A5", "2"},
                   {1, "A1", "直径"}});
}

TEST(ExcelReaders, CommaSeparatedUtf8AndGb18030) {
  QTemporaryDir dir;
  const QString utf8 = dir.filePath(QStringLiteral("messung.csv"));
  // UTF-8 with a byte-order mark, a quoted comma, a quoted line break with doubled quotes, a CRLF
  // row end and an empty first field.
  ASSERT_TRUE(WriteFile(utf8, "\xEF\xBB\xBFName,Wert\n\"a,b\",\"line1\nline2 \"\"q\"\"\"\r\n,3.50\n"));
  ImportedWorkbook wb = Read(utf8);
  ASSERT_EQ(wb.sheets.size(), 1u);
  EXPECT_EQ(wb.sheets[0].caption, "messung");
  // CSV text is kept as written, so B3 stays 3.50, while the Excel-2003 reader turns 1.50 into
  // 1.5.
  ExpectCells(wb, {{0, "A1", "Name"},
                   {0, "B1", "Wert"},
                   {0, "A2", "a,b"},
                   {0, "B2", "line1\nline2 \"q\""},
                   {0, "A3", ""},
                   {0, "B3", "3.50"}});

  const QString gb = dir.filePath(QStringLiteral("gb.csv"));
  // No byte-order mark this time: the GB18030 bytes must still be decoded into the same Chinese
  // text.
  QStringEncoder enc("GB18030");
  ASSERT_TRUE(WriteFile(gb, enc.encode(QStringLiteral("直径,长度\n1,2\n"))));
  wb = Read(gb);
  ExpectCells(wb, {{0, "A1", "直径"}, {0, "B1", "长度"}, {0, "A2", "1"}, {0, "B2", "2"}});
}

TEST(ExcelImport, SheetsReplaceTheWorkbookAndTheActiveOneGetsOneHeaderRow) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("two.xml"));
  // The second worksheet has an empty ss:Name and a single cell at column 3.
  ASSERT_TRUE(WriteFile(path, R"XML(<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet">
<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel"><ActiveSheet>1</ActiveSheet></ExcelWorkbook>
<Worksheet xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet" ss:Name="A"><Table><Row><Cell><Data ss:Type="Number">1</Data></Cell></Row></Table></Worksheet>
<Worksheet xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet" ss:Name=""><Table><Row><Cell ss:Index="3"><Data ss:Type="String">c</Data></Cell></Row></Table></Worksheet>
</Workbook>)XML"));
  Workbook book;
  // The book starts with one sheet holding "old" and is marked unmodified, so the checks below see
  // only what the import changed.
  AddMultiTitleSheet(book)->setText(0, 0, QStringLiteral("old"));
  book.setModified(false);
  ScopedMessageRecorder rec;
  ASSERT_TRUE(OpenExcelWorkbook(book, path));
  ASSERT_EQ(book.sheetCount(), 2);
  EXPECT_EQ(book.activeIndex(), 1);
  EXPECT_EQ(book.sheet(0)->caption(), "A");
  // The sheet with an empty name gets the caption Sheet2.
  EXPECT_EQ(book.sheet(1)->caption(), "Sheet2");
  // Every imported sheet gets an empty dataFormat, no frozen columns and exactly one frozen row.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(book.sheet(i)->dataFormat(), QString());
    EXPECT_EQ(book.sheet(i)->frozenColCount(), 0);
    EXPECT_EQ(book.sheet(i)->frozenRowCount(), 1);
  }
  EXPECT_EQ(book.sheet(0)->text(0, 0), "1");
  EXPECT_EQ(book.sheet(1)->text(2, 0), "c");
  EXPECT_EQ(book.sheet(1)->usedColCount(), 3);
  // The import marks the book modified but pushes nothing on the undo stack, reports no info
  // message and leaves the busy depth back at 0.
  EXPECT_TRUE(book.isModified());
  EXPECT_EQ(book.undoStack()->count(), 0);
  EXPECT_TRUE(rec.recorder.infos.isEmpty());
  EXPECT_EQ(rec.recorder.busyDepth, 0);

  // A file that cannot be read leaves the workbook as it was.
  const QString bad = dir.filePath(QStringLiteral("bad.xlsx"));
  // A .xlsx whose bytes cannot be opened as a package.
  ASSERT_TRUE(WriteFile(bad, "PK\x03\x04 not really a zip"));
  EXPECT_FALSE(OpenExcelWorkbook(book, bad));
  // Exactly one info message reports the failure, and the two imported sheets remain with their
  // cells.
  EXPECT_EQ(rec.recorder.infos.size(), 1);
  EXPECT_EQ(book.sheetCount(), 2);
  EXPECT_EQ(book.sheet(1)->text(2, 0), "c");
  EXPECT_EQ(rec.recorder.busyDepth, 0);
}

// A sheet of a million rows, the most a worksheet holds, arrives whole.
TEST(ExcelImport, MillionRowSheet) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.xlsx"));
  bool ok = false;
  // Streams 1048576 rows into the deflated sheet part in batches of 20000. Each row holds an
  // integer in A and that integer plus .5 in B.
  RunPython(QStringLiteral(R"PY(
import sys, zipfile
ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED)
z.writestr("[Content_Types].xml", "<Types/>")
z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Big" sheetId="1" r:id="rId1"/></sheets></workbook>' % (ns, rel))
z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % rel)
with z.open("xl/worksheets/sheet1.xml", "w") as f:
    f.write(('<worksheet xmlns="%s"><sheetData>' % ns).encode())
    buf = []
    for r in range(1, 1048577):
        buf.append('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d"><v>%d.5</v></c></row>' % (r, r, r, r, r))
        if len(buf) == 20000:
            f.write("".join(buf).encode()); buf = []
    f.write(("".join(buf) + "</sheetData></worksheet>").encode())
z.close()
)PY"),
            {path}, &ok);
  ASSERT_TRUE(ok);
  std::vector<std::unique_ptr<Sheet>> sheets;
  int active = -1;
  QString error;
  // Fills a vector of Sheet objects and the active index directly, with no Workbook involved.
  ASSERT_TRUE(LoadExcelSheets(path, sheets, active, &error)) << error.toStdString();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->usedRowCount(), 1048576);
  EXPECT_EQ(sheets[0]->text(0, 0), "1");
  // text takes the column first, so (1, 1048575) is B1048576, whose value is 1048576.5.
  EXPECT_EQ(sheets[0]->text(1, 1048575), "1048576.5");
}
