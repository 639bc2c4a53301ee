#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include "../common/keyvaluetext.h"
#include "acquisition/importdatalines.h"
#include "acquisition/importrule.h"
#include "acquisition/importrulelayout.h"
#include "acquisition/importsheet.h"
#include "app/missingvalue.h"
#include "app/texts.h"
#include "importfixture.h"
#include "workbook/cellrules.h"

namespace {
// A rule text as the editor stores it, from "key=value" pairs.
QString Rule(const QStringList &items) { return KeyValueText(items); }

// The report of cmm-report.txt: 2 header lines, blocks of 4 (a part heading and three items),
// 1 footer line, fields separated by blanks.
const QStringList kReportRule = {"Blank=Y",           "AllAsOne=Y",    "TitleRows=2",    "FooterRows=1",
                                 "RecycleAreaRows=4", "InvalidRows=1", "ItemAreaRows=1", "ItemNameCol1=1",
                                 "ItemNameRow1=1",    "TargetCol=2",   "TargetRow=1",    "USLCol=3",
                                 "USLRow=1",          "LSLCol=4",      "LSLRow=1",       "TestDataCol=5",
                                 "TestDataRow=1"};

ImportRuleSettings Parsed(const QStringList &items) {
  ImportRuleSettings s;
  EXPECT_TRUE(ParseImportRule(Rule(items), s));
  return s;
}

bool LayOut(Workbook &book, const QStringList &raw, const QStringList &rule) {
  const ImportRuleSettings s = Parsed(rule);
  DataLines lines;
  int kept = s.recycleAreaRows;
  AppendRuleLines(raw, s, lines, kept);
  return LayOutItems(book, lines, kept, s, "add");
}
}  // namespace

TEST(ImportRule, ExpandRowListCases) {
  const struct {
    const char *in, *out;
    bool ok, tooLong;
  } cases[] = {
      {"2-3,5", "2,3,5", true, false},
      {"5-3", "", true, false},
      {"1,3-4,x", "1,3,4,x", true, false},
      {"", "", true, false},
      {"7", "7", true, false},
      {"a-2", "", false, false},
      {"1-b", "", false, false},
      {"1-2.5", "", false, false},
      {"1-999999999", "", false, true},
      // Spans that overflow a 64-bit difference must be refused, not wrap to a small count.
      {"0-9223372036854775807", "", false, true},
      {"1-9223372036854775807", "", false, true},
      {"0-99999999999999999999999", "", false, true},
      {"9223372036854775806-9223372036854775807", "9223372036854775806,9223372036854775807", true, false},
      // Falling ranges list nothing, however far apart their bounds.
      {"9223372036854775807-0", "", true, false},
      {"99999999999999999999999-3", "", true, false},
      {"3--99999999999999999999999", "", true, false},
      // The cap counts every entry of the list, ranges and single rows alike.
      {"1-99999,x", "", true, false},
      {"1-99999,x,y", "", false, true},
      {"1-60000,1-60000", "", false, true},
  };
  for (const auto &c : cases) {
    QString out;
    bool tooLong = !c.tooLong;
    EXPECT_EQ(ExpandRowList(c.in, out, &tooLong), c.ok) << c.in;
    EXPECT_EQ(tooLong, c.tooLong) << c.in;
    if (c.ok && *c.out) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
  // Exactly at the cap the whole list is expanded.
  QString out;
  ASSERT_TRUE(ExpandRowList(QStringLiteral("1-%1").arg(MaxExpandedRows), out));
  EXPECT_EQ(out.count(',') + 1, MaxExpandedRows);
  EXPECT_TRUE(out.endsWith(QStringLiteral(",%1").arg(MaxExpandedRows)));
}

TEST(ImportRule, BadRulesStopWithTheirMessage) {
  EnglishTexts english;
  const struct {
    QStringList items;
    const char *message;
  } cases[] = {
      {{"TitleRows=x"}, "InvalidData"},
      {{"TestDataCol="}, "InvalidData"},
      {{"RecycleAreaRows=0"}, "InvalidData"},
      {{"ItemAreaRows=-1"}, "InvalidData"},
      {{"TargetCol=1.5"}, "InvalidData"},
      {{"InvalidRows=2-x"}, "WrongExpression"},
      {{"ShapeSpecItems=a-b"}, "WrongExpression"},
  };
  for (const auto &c : cases) {
    ScopedMessageRecorder rec;
    ImportRuleSettings s;
    EXPECT_FALSE(ParseImportRule(Rule(c.items), s)) << c.items.join(' ').toStdString();
    EXPECT_EQ(rec.recorder.infos, QStringList{LangText(c.message)});
  }
  // A row list that would list too many rows says so, with the bound.
  for (const char *list : {"InvalidRows=0-9223372036854775807", "ShapeSpecItems=1-9223372036854775807",
                           "InvalidRows=1-100001"}) {
    ScopedMessageRecorder rec;
    ImportRuleSettings s;
    EXPECT_FALSE(ParseImportRule(Rule({list}), s)) << list;
    EXPECT_EQ(rec.recorder.infos, QStringList{LangText("RowListTooLong").arg(MaxExpandedRows)}) << list;
    EXPECT_TRUE(rec.recorder.infos.value(0).contains("100000")) << list;
  }
  ImportRuleSettings s;
  ASSERT_TRUE(ParseImportRule(QString(), s));  // every key missing: the import defaults
  EXPECT_EQ(s.recycleAreaRows, 1);
  EXPECT_EQ(s.testDataCol, 1);
  EXPECT_EQ(s.targetCol, 1);
  EXPECT_EQ(s.itemNameCol2, MissingInt);
  EXPECT_TRUE(s.uslTol);
}

// The quick splitter must give exactly the fields of the comma text SeparatorsToCsv builds.
TEST(ImportRule, SplitterMatchesTheCommaTextConversion) {
  const QString alphabet = QStringLiteral("ab1.,，\t 　;；|\"'‘“x-");
  QRandomGenerator rng(20261213);
  for (int round = 0; round < 4000; ++round) {
    SeparatorSet sep{rng.bounded(2) == 1, rng.bounded(2) == 1, rng.bounded(2) == 1, rng.bounded(2) == 1,
                     rng.bounded(2) == 1};
    const int quote = int(rng.bounded(3));
    const bool collapse = rng.bounded(2) == 1;
    const QString custom = QStringList{"|", "||", "x", "-", ","}[int(rng.bounded(5))];
    QString line;
    const int n = int(rng.bounded(12));
    for (int i = 0; i < n; ++i) line += alphabet[int(rng.bounded(alphabet.size()))];
    const FieldSplitter splitter(sep, quote, collapse, custom);
    const QStringList expected = SplitCsvRow(SeparatorsToCsv(line, quote, sep, collapse, custom));
    EXPECT_EQ(splitter.split(line), expected) << line.toStdString() << " quote " << quote << " collapse "
                                              << collapse << " custom " << custom.toStdString();
    // The lines of a file are split on their UTF-8 bytes.
    DataLines lines;
    lines.appendLine(line, splitter);
    EXPECT_EQ(lines.fields(0), expected) << line.toStdString() << " (UTF-8)";
  }
}

// Files that are UTF-8 already are used as they are; the text must be the one decoding gives.
TEST(ImportRule, Utf8TextOfDataFilesAsDecoded) {
  const QByteArray bom("\xEF\xBB\xBF");
  const QByteArray cases[] = {
      "",
      "a,b\r\nc",
      bom + "x",
      bom + bom + "x",  // the decoder drops a second mark too, not a third
      bom + bom + bom + "x",
      bom,
      "\xE4\xB8\xAD 10\xE3\x80\x80 1",
      "caf\xE9 1,2",             // not UTF-8: GB18030
      "\xED\xA0\x80 surrogate",  // encoded surrogate
      "\xC0\x80 overlong",
      "\xF4\x90\x80\x80 beyond",
      bom + "ends inside \xE2\x82",  // cut short after a mark
      "ends inside \xE2\x82",
      QByteArray("\xFF\xFEx\0y\0", 6),
      QByteArray("\xFE\xFF\0x\0y", 6),
      QByteArray("\xFF\xFE\0\0x\0\0\0", 8),
      QByteArray("\0\0\xFE\xFF\0\0\0x", 8),
      "\xEF\xBF\xBE nonchar \xF0\x9F\x98\x80",
  };
  for (const QByteArray &bytes : cases) {
    QByteArray copy = bytes;
    EXPECT_EQ(DataFileTextUtf8(std::move(copy)), DecodeDataFileText(bytes).toUtf8())
        << bytes.toHex().constData();
  }
}

TEST(ImportRule, Utf8TrimmingAsQString) {
  const QString cases[] = {
      "",
      " ",
      "\t a b \r\n",
      QString::fromUtf8("\u3000\u00a0x\u2028"),
      "\u0085y\u202f",
      "\u200bz",
      QString::fromUtf8("\u2000\u200a"),
      QString::fromUtf8("\U0001F600 "),
      "\u00e9\u00a0",
      "\v\f1\x1c",
      QString::fromUtf8("\u1680\u205f\u3000"),
  };
  for (const QString &c : cases) {
    const QByteArray u = c.toUtf8();
    const std::string_view t = TrimmedUtf8(std::string_view(u.constData(), size_t(u.size())));
    EXPECT_EQ(QString::fromUtf8(t.data(), qsizetype(t.size())), c.trimmed()) << u.toHex().constData();
  }
}

TEST(ImportRule, InvalidRowsAreDroppedInEveryWholeBlock) {
  QStringList raw = {"head"};
  for (int b = 1; b <= 2; ++b)
    for (int l = 1; l <= 6; ++l) raw << QStringLiteral("b%1l%2").arg(b).arg(l);
  raw << "partial"
      << "foot1"
      << "foot2";
  const ImportRuleSettings s =
      Parsed({"TitleRows=1", "FooterRows=2", "RecycleAreaRows=6", "InvalidRows=2-3,5", "Tab=Y"});
  DataLines lines;
  int kept = 0;
  AppendRuleLines(raw, s, lines, kept);
  QStringList got;
  for (int i = 0; i < lines.count(); ++i) got << lines.field(i, 1);
  EXPECT_EQ(got, QStringList({"b1l1", "b1l4", "b1l6", "b2l1", "b2l4", "b2l6", "partial"}));
  EXPECT_EQ(kept, 3);

  // A block longer than the file: the whole file is one block.
  DataLines shortLines;
  AppendRuleLines({"a", "b", "c"}, Parsed({"RecycleAreaRows=50", "InvalidRows=2"}), shortLines, kept);
  EXPECT_EQ(shortLines.count(), 2);
  EXPECT_EQ(kept, 2);
  // Shorter than header plus footer: nothing is left.
  DataLines none;
  AppendRuleLines({"a", "b"}, Parsed({"TitleRows=2", "FooterRows=3"}), none, kept);
  EXPECT_EQ(none.count(), 0);
}

TEST(ImportRule, RepeatedAndNewNamesAcrossBlocks) {
  ImportFixture fx;
  // Blocks of two items; the second block brings a new name in place of "B".
  const QStringList raw = {"A,10,0.1,-0.1,10.01", "B,5,0.2,-0.2,5.1", "A,10,0.1,-0.1,10.02",
                           "C,7,0.3,-0.3,7.2"};
  ASSERT_TRUE(LayOut(fx.book, raw,
                     {"Comma=Y", "RecycleAreaRows=2", "ItemAreaRows=1", "TargetCol=2", "USLCol=3", "LSLCol=4",
                      "TestDataCol=5"}));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(s.dataFormat(), SheetKinds::MultiTitle);
  EXPECT_EQ(s.frozenRowCount(), 4);
  EXPECT_EQ(s.addString(), "add");
  EXPECT_EQ(RowTexts(s, 0), QStringList({"A", "B", "C"}));
  EXPECT_EQ(ColumnTexts(s, 0), QStringList({"A", "10", "10.1", "9.9", "10.01", "10.02"}));
  EXPECT_EQ(ColumnTexts(s, 1), QStringList({"B", "5", "5.2", "4.8", "5.1", ""}));
  EXPECT_EQ(ColumnTexts(s, 2), QStringList({"C", "7", "7.3", "6.7", "7.2", ""}));
  // Limits are right-aligned in the header.
  EXPECT_EQ(s.style(0, 2).hAlign, haRight);
}

TEST(ImportRule, ToleranceAndAbsoluteLimits) {
  const QStringList raw = {"Bore 10 0.05 -0.05 10.01", "Flat x 0.05 -0.05 0.01", "Len 20 a b 20.1"};
  const QStringList base = {"Blank=Y", "TargetCol=2", "USLCol=3", "LSLCol=4", "TestDataCol=5"};
  {
    ImportFixture fx;
    ASSERT_TRUE(LayOut(fx.book, raw, base));
    const Sheet &s = *fx.book.activeSheet();
    EXPECT_EQ(ColumnTexts(s, 0, 5), QStringList({"Bore", "10", "10.05", "9.95", "10.01"}));
    // Without a numeric target the tolerances stand alone as absolute values.
    EXPECT_EQ(ColumnTexts(s, 1, 5), QStringList({"Flat", "N/A", "0.05", "0.05", "0.01"}));
    EXPECT_EQ(ColumnTexts(s, 2, 5), QStringList({"Len", "20", "N/A", "N/A", "20.1"}));
  }
  {
    ImportFixture fx;
    ASSERT_TRUE(LayOut(fx.book, raw, base + QStringList{"USLTol=N", "LSLTol=N"}));
    EXPECT_EQ(ColumnTexts(*fx.book.activeSheet(), 0, 4), QStringList({"Bore", "10", "0.05", "0.05"}));
  }
  {
    ImportFixture fx;  // no limit positions at all
    ASSERT_TRUE(LayOut(fx.book, raw, {"Blank=Y", "TargetCol=2", "USLCol=", "LSLCol=", "TestDataCol=5"}));
    EXPECT_EQ(ColumnTexts(*fx.book.activeSheet(), 0, 4), QStringList({"Bore", "10", "N/A", "N/A"}));
  }
}

// The sheet is styled in one pass at the end; every cell must look as if written one by one.
TEST(ImportRule, CellsAreStyledAsIfWrittenOneByOne) {
  const QStringList raw = {"Bore 10 0.05 -0.05 10.01", "Bore 10 0.05 -0.05 10.2", "Bore 10 0.05 -0.05 9.8",
                           "Flat x 0.05 -0.05 0.01",   "Len 20 a b 20.1",         "Bore 10 0.05 -0.05 abc"};
  ImportFixture fx;
  ASSERT_TRUE(LayOut(fx.book, raw, {"Blank=Y", "TargetCol=2", "USLCol=3", "LSLCol=4", "TestDataCol=5"}));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(StylesDifferFromCellByCell(s, true), QStringList());
  EXPECT_NE(s.styleIndex(0, 5), s.styleIndex(0, 4));  // 10.2 is above the limit, 10.01 is not
}

TEST(ImportRule, FormToleranceItemsAndTwoPartNames) {
  ImportFixture fx;
  // A block: an ordinary item on two lines, then a form-tolerance item on one line.
  const QStringList raw = {"Bore;A", "10;0.02;-0.02;10.01", "Flatness;0.004;0.010",
                           "Bore;A", "10;0.02;-0.02;10.03", "Flatness;0.006;0.010"};
  ASSERT_TRUE(LayOut(fx.book, raw,
                     {"Semicolon=Y",
                      "RecycleAreaRows=3",
                      "ShapeSpecItems=2",
                      "ItemAreaRows=2",
                      "ItemNameCol1=1",
                      "ItemNameRow1=1",
                      "ItemNameCol2=2",
                      "ItemNameRow2=1",
                      "TargetCol=1",
                      "TargetRow=2",
                      "USLCol=2",
                      "USLRow=2",
                      "LSLCol=3",
                      "LSLRow=2",
                      "TestDataCol=4",
                      "TestDataRow=2",
                      "ItemAreaRowsShapeSpec=1",
                      "ItemNameColShapeSpec1=1",
                      "ItemNameRowShapeSpec1=1",
                      "TestDataColShapeSpec=2",
                      "TestDataRowShapeSpec=1",
                      "USLColShapeSpec=3",
                      "USLRowShapeSpec=1"}));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(ColumnTexts(s, 0), QStringList({"Bore - A", "10", "10.02", "9.98", "10.01", "10.03"}));
  EXPECT_EQ(ColumnTexts(s, 1), QStringList({"Flatness", "0.0", "0.010", "N/A", "0.004", "0.006"}));
}

TEST(ImportRule, HtmlRowLayoutsGiveTheSameLine) {
  const QString oneLine = "<table><tr><td>A</td><td> 1 </td><td>2</td></tr></table>";
  const QString lastWithClose = "<tr>\n<td>A</td>\n<td> 1 </td><td>2</td></tr>";
  const QString ownLines = "<TR>\n<TD>A</TD>\n<TD> 1 </TD>\n<TD>2&nbsp;</TD>\n</TR>\n";
  for (const QString &html : {oneLine, lastWithClose, ownLines})
    EXPECT_EQ(HtmlTableRows(html), QStringList{"a\t1\t2"}) << html.toStdString();
  // The text behind the tag that follows a cell is not a cell.
  EXPECT_EQ(HtmlTableRows("<tr><b>x</b>y<i>z</i></tr>"), QStringList{"x\tz"});
  // A cell holding ">" is one cell, not one cell per ">" each holding the rest of the line.
  QString cell;
  for (int i = 0; i < 20000; ++i) cell += ">a";
  const QStringList rows = HtmlTableRows("<tr><td>" + cell + "</td><td>2</td></tr>");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first(), cell + "\t2");
  EXPECT_EQ(HtmlTableRows("<tr><td>a>b</td>x<td>c</td></tr>"), QStringList{"a>b\tc"});
  EXPECT_EQ(HtmlTableRows("<tr><td>a>b<</tr>"), QStringList{"a>b"});
  // Cells collected before a new row starts are dropped; no row without its end tag.
  EXPECT_EQ(HtmlTableRows("<tr><td>lost</td>\n<tr><td>kept</td></tr>\n<tr><td>open</td>"),
            QStringList{"kept"});
}

TEST(ImportRule, FilesInEveryFormatGiveTheSameSheet) {
  const QString rule = Rule(kReportRule);
  const QStringList expectA = {"Bore_A", "10.000", "10.02", "9.98", "10.012", "9.991"};
  for (const char *file : {"cmm-report.txt", "cmm-report.xlsx"}) {
    ImportFixture fx;
    ASSERT_TRUE(ImportDataFilesByRule(fx.book, rule, {ImportData(file)})) << file;
    const Sheet &s = *fx.book.activeSheet();
    EXPECT_EQ(fx.book.sheetCount(), 1);
    EXPECT_EQ(s.caption(), "Sheet1");  // the empty sheet was replaced and lent its caption
    EXPECT_EQ(ColumnTexts(s, 0), expectA) << file;
    EXPECT_EQ(RowTexts(s, 0), QStringList({"Bore_A", "Bore_B", "Flatness"}));
    EXPECT_EQ(ColumnTexts(s, 2, 4), QStringList({"Flatness", "0", "0.01", "0"}));
    EXPECT_EQ(s.addString(), QFileInfo(file).completeBaseName());
  }
  for (const char *file : {"cmm-report-gb18030.txt", "cmm-report-utf16.txt"}) {
    ImportFixture fx;
    ASSERT_TRUE(ImportDataFilesByRule(fx.book, rule, {ImportData(file)})) << file;
    EXPECT_EQ(RowTexts(*fx.book.activeSheet(), 0), QStringList({"孔径A", "孔径B", "Flatness"})) << file;
    EXPECT_EQ(ColumnTexts(*fx.book.activeSheet(), 1),
              QStringList({"孔径B", "20.000", "20.05", "19.95", "20.031", "19.968"}));
  }
  {
    ImportFixture fx;  // the HTML table: one item per row, tab-separated cells
    ASSERT_TRUE(ImportDataFilesByRule(fx.book,
                                      Rule({"Tab=Y", "TargetCol=2", "USLCol=3", "LSLCol=4", "TestDataCol=5"}),
                                      {ImportData("cmm-table.htm")}));
    const Sheet &s = *fx.book.activeSheet();
    EXPECT_EQ(RowTexts(s, 0), QStringList({"bore_a", "bore_b", "flatness"}));
    EXPECT_EQ(RowTexts(s, 4), QStringList({"10.012", "20.031", "0.004"}));
  }
  {
    ImportFixture fx;  // two files: lines joined in order, the sheet named after the first
    ASSERT_TRUE(
        ImportDataFilesByRule(fx.book, rule, {ImportData("cmm-report.txt"), ImportData("cmm-report.txt")}));
    EXPECT_EQ(ColumnTexts(*fx.book.activeSheet(), 0).mid(4),
              QStringList({"10.012", "9.991", "10.012", "9.991"}));
    EXPECT_EQ(fx.book.activeSheet()->addString(), "cmm-report");
  }
}

TEST(ImportRule, FailuresLeaveTheWorkbookUnchanged) {
  ImportFixture fx;
  SetCellText(*fx.book.activeSheet(), 0, 0, "kept");
  fx.book.undoStack()->clear();
  QTemporaryDir dir;
  const QString big = dir.filePath("big.txt");
  {
    // More items than a sheet has columns.
    QByteArray b;
    for (int i = 0; i <= Sheet::MaxCols; ++i) b += "X" + QByteArray::number(i) + " 1\n";
    WriteFile(big, b);
  }
  const QString junk = dir.filePath("junk.xlsx");
  WriteFile(junk, "PK\x03\x04 not a workbook");
  const QString empty = dir.filePath("empty.txt");
  WriteFile(empty, "");
  const QString unclosed = dir.filePath("unclosed.htm");
  WriteFile(unclosed, "<table><tr><td>Bore</td><td>10.01</td>\n<td>x</td>\n");
  const QString noTable = dir.filePath("notable.htm");
  WriteFile(noTable, "<html><body><p>Bore 10.01</p></body></html>\n");
  const QString blanks = dir.filePath("blanks.txt");
  WriteFile(blanks, "Bore,\nLen,\n");
  // The readings of cmm-report.txt as UTF-16 without a byte-order mark, and bytes of no text.
  const QString utf16 = dir.filePath("utf16.txt");
  {
    QFile f(ImportData("cmm-report.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    WriteFile(utf16, QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
  }
  const QString binary = dir.filePath("binary.txt");
  {
    QByteArray b;
    QRandomGenerator rng(7);
    for (int i = 0; i < 4000; ++i) b += char(rng.bounded(256));
    WriteFile(binary, b);
  }
  const QString nul = dir.filePath("nul.txt");
  WriteFile(nul, QByteArray("Bore 10.01\nLen\0gth 20.1\n", 24));
  const QStringList csv = {"Comma=Y", "TestDataCol=2"};
  const struct {
    QString rule;
    QStringList files;
    const char *message;
  } cases[] = {
      {Rule(kReportRule), {dir.filePath("missing.txt")}, "FileOpFailed"},
      {Rule(kReportRule), {dir.path()}, "FileOpFailed"},
      {Rule({"TitleRows=two"}), {ImportData("cmm-report.txt")}, "InvalidData"},
      {Rule({"Blank=Y", "TestDataCol=2"}), {big}, "ImportTooLarge"},
      {Rule({"DataFormat=xls"}), {junk}, "FileOpFailed"},
      // Files read without error that hold no reading: nothing is imported, and it is said.
      {Rule(kReportRule + QStringList{"DataFormat=htm"}),
       {ImportData("cmm-report.txt")},
       "ImportFoundNothing"},
      {Rule(kReportRule), {empty}, "ImportFoundNothing"},
      {Rule(kReportRule + QStringList{"InvalidRows=1-4"}),
       {ImportData("cmm-report.txt")},
       "ImportFoundNothing"},
      {Rule(kReportRule + QStringList{"TitleRows=500"}),
       {ImportData("cmm-report.txt")},
       "ImportFoundNothing"},
      {Rule(kReportRule + QStringList{"FooterRows=500"}),
       {ImportData("cmm-report.txt")},
       "ImportFoundNothing"},
      {Rule({"Tab=Y", "TestDataCol=2"}), {unclosed}, "ImportFoundNothing"},
      {Rule({"Tab=Y", "TestDataCol=2"}), {noTable}, "ImportFoundNothing"},
      {Rule(csv), {blanks}, "ImportFoundNothing"},
      {Rule(kReportRule), {empty, empty}, "ImportFoundNothing"},
      // Text that is no text: refused as the instrument readers refuse it.
      {Rule(kReportRule), {utf16}, "FileOpFailed"},
      {Rule(kReportRule), {binary}, "FileOpFailed"},
      {Rule(csv), {nul}, "FileOpFailed"},
      {Rule(kReportRule + QStringList{"DataFormat=htm"}), {binary}, "FileOpFailed"},
      {Rule(kReportRule), {ImportData("cmm-report.txt"), binary}, "FileOpFailed"},
  };
  for (const auto &c : cases) {
    fx.messages.recorder.infos.clear();
    EXPECT_FALSE(ImportDataFilesByRule(fx.book, c.rule, c.files)) << c.message;
    // A file that cannot be read is named: the last one given is the one refused.
    const QLatin1String key(c.message);
    const QString expected = key == "ImportTooLarge" ? ImportTooLargeText()
                             : key == "FileOpFailed" ? FileOpFailedText(c.files.last())
                                                     : LangText(c.message);
    EXPECT_EQ(fx.messages.recorder.infos, QStringList{expected});
    EXPECT_EQ(fx.messages.recorder.busyDepth, 0);
    EXPECT_EQ(fx.book.sheetCount(), 1);
    EXPECT_EQ(fx.book.activeSheet()->text(0, 0), "kept");
    EXPECT_EQ(fx.book.undoStack()->count(), 0);
  }
  // A sheet with data is kept and the import is added after it; one undo takes it back.
  ASSERT_TRUE(ImportDataFilesByRule(fx.book, Rule(kReportRule), {ImportData("cmm-report.txt")}));
  EXPECT_EQ(fx.book.sheetCount(), 2);
  EXPECT_EQ(fx.book.activeIndex(), 1);
  EXPECT_EQ(fx.book.activeSheet()->caption(), "Sheet2");
  fx.book.undoStack()->undo();
  EXPECT_EQ(fx.book.sheetCount(), 1);
}

TEST(ImportRule, SampleNamesStayInsideTheSampleFolder) {
  const QString folder = ImportSampleFolder();
  EXPECT_FALSE(folder.isEmpty());
  EXPECT_EQ(ResolveImportSample("report.txt"), QDir(folder).filePath("report.txt"));
  for (const char *bad : {"", "..", "../x.txt", "a/b.txt", "a\\b.txt", "/etc/passwd", "c:x.txt", "x..txt"})
    EXPECT_TRUE(ResolveImportSample(bad).isEmpty()) << bad;
}

// Binary checks go a word at a time: every byte at every place in a word is judged as the
// decoded text's check judges its character.
TEST(ImportRule, BinaryControlsOnBytesAsOnText) {
  for (int b = 0; b < 0x100; ++b) {
    for (int at = 0; at < 19; ++at) {
      std::string bytes(19, 'a');
      bytes[size_t(at)] = char(b);
      if (at + 1 < 19) bytes[size_t(at + 1)] = '\n';  // a line end beside it changes nothing
      const bool expected = HoldsBinaryControls(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
      EXPECT_EQ(HoldsBinaryControls(std::string_view(bytes)), expected) << b << " at " << at;
    }
  }
}
