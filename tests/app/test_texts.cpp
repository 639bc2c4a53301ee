#include <gtest/gtest.h>

#include "app/csvrowreader.h"
#include "app/texts.h"

TEST(CsvTexts, QuoteCsvField) {
  EXPECT_EQ(QuoteCsvField("a b"), "\"a b\"");
  EXPECT_EQ(QuoteCsvField("a\"b"), "a\"b");  // a quote alone does not need quoting
  EXPECT_EQ(QuoteCsvField("it's, \"x\""), "\"it's, \"\"x\"\"\"");
  EXPECT_EQ(QuoteCsvField("plain"), "plain");
}

TEST(CsvTexts, RoundTripsAwkwardFields) {
  const QList<QStringList> rows = {
      {"a", "b c", "d,e", "f\"g", "h'i"}, {"", "x", ""}, {""}, {"\"starts with quote", "  lead", "trail  "},
      {"中文 文字", "=", "k=v,w"},
  };
  for (const QStringList &r : rows) EXPECT_EQ(SplitCsvRow(JoinCsvRow(r)), r) << JoinCsvRow(r).toStdString();
  EXPECT_EQ(SplitCsvRow("a b,c"), (QStringList{"a", "b", "c"}));  // blanks separate unquoted fields
  EXPECT_EQ(SplitCsvRow("a,"), (QStringList{"a", ""}));
  EXPECT_TRUE(SplitCsvRow("").isEmpty());
}

TEST(CsvTexts, KeyValueTexts) {
  EXPECT_EQ(GetKeyValue("RowCount=5,ColCount=3", "rowcount", "0"), "5");
  EXPECT_EQ(GetKeyValue("RowCount=5,ColCount=3", "Missing", "dflt"), "dflt");
  QString t;
  const QStringList values = {"with blank", "a,b", "say \"hi\"", "", "x=y", "tab\there"};
  for (int i = 0; i < values.size(); ++i) t = SetKeyValue(t, QStringLiteral("K%1").arg(i), values[i]);
  for (int i = 0; i < values.size(); ++i)
    EXPECT_EQ(GetKeyValue(t, QStringLiteral("k%1").arg(i), "?"), values[i]);
  t = SetKeyValue(t, "K1", "replaced");
  EXPECT_EQ(GetKeyValue(t, "K1"), "replaced");
  EXPECT_EQ(SplitCsvRow(t).size(), values.size());
}

TEST(CsvTexts, PipeListsAndCommaFields) {
  EXPECT_EQ(SplitPipeList(" a | b "), (QStringList{" a ", " b "}));
  EXPECT_EQ(JoinPipeList({"x", "y z"}), "x|y z");
  EXPECT_EQ(QuoteEachCommaField("ab,cd"), "\"ab\",\"cd\"");
  EXPECT_EQ(SplitCsvRow(QuoteEachCommaField("ab cd,ef")), (QStringList{"ab cd", "ef"}));
}

TEST(UiTexts, StripAccelerator) {
  EXPECT_EQ(StripAccelerator("Open(&O)..."), "Open");
  EXPECT_EQ(StripAccelerator("&Save"), "Save");
  EXPECT_EQ(StripAccelerator("Save &As..."), "Save As");
  EXPECT_EQ(StripAccelerator("打开(&O)"), "打开");
}

TEST(UiTexts, CountOccurrencesAndSeparators) {
  EXPECT_EQ(CountOccurrences("aa", "aaaa", true), 3);  // restarts one character after each hit
  EXPECT_EQ(CountOccurrences("AB", "abAb", false), 2);
  EXPECT_EQ(CountOccurrences("AB", "abAb", true), 0);
  SeparatorSet sep;
  sep.comma = sep.blank = true;
  EXPECT_EQ(SeparatorsToCsv("1，2  3", 0, sep, true, {}), "\"1\",\"2\",\"3\"");
  EXPECT_EQ(SplitCsvRow(SeparatorsToCsv("a  b", 0, sep, false, {})), (QStringList{"a", "", "b"}));
  SeparatorSet custom;
  custom.custom = true;
  EXPECT_EQ(SeparatorsToCsv("1##2", 2, custom, false, "##"), "\"1\",\"2\"");
  const QStringList names = ControlCharNames();
  ASSERT_EQ(names.size(), 256);
  EXPECT_EQ(names[13], "CR");
  EXPECT_EQ(names[32], "SP");
  EXPECT_EQ(names[65], "A");
  EXPECT_EQ(names[127], "DEL");
  EXPECT_EQ(names[200], "(200)");
}

TEST(UiTexts, PathsDatesAndFilters) {
  EXPECT_EQ(JoinPath("/a/b", "c.txt"), "/a/b/c.txt");
  EXPECT_EQ(JoinPath("/a/b/", "c.txt"), "/a/b/c.txt");
  EXPECT_EQ(FileTitle("/x/y/report.v1.vnx"), "report.v1");
  EXPECT_EQ(DateStamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), true), "20260304050607");
  EXPECT_EQ(DateStamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), false), "20260304");
  const QStringList entries = SplitFilterList("Excel files, old (*.xls)|*.xls,All files (*.*)|*.*");
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(FilterExtension(entries[0]), ".xls");
  EXPECT_EQ(ApplyFilterExtension("/t/book", entries[0]), "/t/book.xls");
  EXPECT_EQ(ApplyFilterExtension("/t/book.XLS", entries[0]), "/t/book.XLS");
  EXPECT_EQ(ApplyFilterExtension("/t/book.txt", entries[1]), "/t/book.txt");
}

TEST(UiTexts, ValueFormula) {
  bool ok = false;
  EXPECT_EQ(ApplyValueFormula(" x * 2 + 1 ", "3.5", &ok), "8");
  EXPECT_TRUE(ok);
  EXPECT_EQ(ApplyValueFormula("X^2", "-3", &ok), "9");  // the value is one operand, sign included
  EXPECT_EQ(ApplyValueFormula("x*2", "abc", &ok), "abc");
  EXPECT_EQ(ApplyValueFormula("1/(x-3)", "3", &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(ApplyValueFormula("x*(", "3", &ok), "");
  EXPECT_FALSE(ok);
}

TEST(UiTexts, MessageBoxCopyText) {
  const QString dashes(27, '-');
  EXPECT_EQ(
      MessageBoxCopyText("Title", "Body", {"&Yes", "No"}),
      dashes + "\r\nTitle\r\n" + dashes + "\r\nBody\r\n" + dashes + "\r\nYes   No   \r\n" + dashes + "\r\n");
}

TEST(UiTexts, DecodeTextFallsBackToGb18030) {
  const QString chinese = QStringLiteral("控制图");
  EXPECT_EQ(DecodeText(chinese.toUtf8()), chinese);
  // GB18030 bytes of the same text
  const QByteArray gb("\xbf\xd8\xd6\xc6\xcd\xbc");
  EXPECT_EQ(DecodeText(gb), chinese);
}

// The field reader gives SplitCsvRow's fields one at a time, and only as many as asked for.
TEST(CsvTexts, RowReaderMatchesSplitAndStopsEarly) {
  const QStringList texts = {
      "a b,c", "a,", "", "  ,x", "\"q,1\" r,,s", QString::fromLatin1("x\0y,z", 5), "\"open", "1,2,3,4,5"};
  for (const QString &t : texts) {
    CsvRowReader reader(t);
    QStringList got;
    QString f;
    while (reader.next(f)) got << f;
    EXPECT_EQ(got, SplitCsvRow(t)) << t.toStdString();
    EXPECT_EQ(CsvRowReader(t).take(2), SplitCsvRow(t).mid(0, 2)) << t.toStdString();
  }
  // A long row is never split whole when only its head is wanted.
  const QString longRow = QStringLiteral("K2101,10.5") + QString(",1").repeated(1 << 20);
  EXPECT_EQ(CsvRowReader(longRow).take(2), (QStringList{"K2101", "10.5"}));
}
