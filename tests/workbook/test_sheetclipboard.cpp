/*
 * Tests tab-separated clipboard text: ParseTabText splits it into rows of cells, and CopyTabText
 * writes a sheet range so the parser reads it back unchanged.
 */
#include <gtest/gtest.h>

#include "workbook/sheet.h"
#include "workbook/sheetclipboard.h"

namespace {

// One parser case: a label printed on failure, the input text and the rows expected.
struct TabTextCase {
  const char *name;
  QString text;
  QVector<QStringList> rows;
};

// Quotes count only around a whole cell that is closed before a separator or line end; otherwise
// they stay as plain text. An empty input gives no rows.
TEST(TabText, ParsesWhatSpreadsheetsPutOnTheClipboard) {
  const TabTextCase cases[] = {
      {"crlf rows, trailing line end", "1\t2\r\n3\t4\r\n", {{"1", "2"}, {"3", "4"}}},
      {"lf and a last row without line end", "a\tb\nc", {{"a", "b"}, {"c"}}},
      {"lone cr ends a row", "a\rb\r", {{"a"}, {"b"}}},
      {"empty cells kept", "\t\tx\r\n\t\r\n", {{"", "", "x"}, {"", ""}}},
      {"blank line inside is an empty row", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
      {"quoted tab and line end", "\"x\ty\"\t\"l1\r\nl2\"\r\n", {{"x\ty", "l1\r\nl2"}}},
      {"doubled quotes inside quotes", "\"say \"\"hi\"\"\"\tz", {{"say \"hi\"", "z"}}},
      {"quote inside a plain cell stays", "5\"\tab\"c\r\n", {{"5\"", "ab\"c"}}},
      {"unclosed quote is plain text", "\"abc\tdef", {{"\"abc", "def"}}},
      {"quote not followed by a separator is plain", "\"a\"b\tc", {{"\"a\"b", "c"}}},
      {"nothing", "", {}},
  };
  for (const TabTextCase &c : cases) EXPECT_EQ(ParseTabText(c.text), c.rows) << c.name;
}

// The 8 texts fill a 4 x 2 range; cells holding a tab, a line break or a quote are written quoted
// with doubled quotes, and the empty cell survives as an empty field.
TEST(TabText, RangeRoundTripsThroughTheParser) {
  Sheet sheet;
  const QStringList texts = {"plain", "tab\there",  "two\nlines", "\"quoted\"",
                             "",      "mid\"quote", "12.50",      "cr\rlf"};
  for (int i = 0; i < texts.size(); ++i) sheet.setText(i % 4, i / 4, texts[i]);
  const QString tsv = CopyTabText(sheet, QRect(0, 0, 4, 2));
  const QVector<QStringList> rows = ParseTabText(tsv);
  ASSERT_EQ(rows.size(), 2);
  // value() returns an empty string if a row came back shorter.
  for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(rows[i / 4].value(i % 4), texts[i]) << i;
  // Cells that need no quoting are written as they are.
  EXPECT_TRUE(tsv.startsWith("plain\t\"tab\there\"\t\"two\nlines\"\t\"\"\"quoted\"\"\"\r\n"));
}

}  // namespace
