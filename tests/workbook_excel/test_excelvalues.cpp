#include <gtest/gtest.h>

#include "workbook/excelvalues.h"

TEST(ExcelValues, NumbersBecomeTheirShortestText) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"12.5", "12.5"},   {"12.50", "12.5"},
      {"3", "3"},         {"1E-3", "0.001"},
      {"2.5E+3", "2500"}, {"-0", "0"},
      {"0.1", "0.1"},     {"0.30000000000000004", "0.3"},
      {"007", "7"},       {"0.00001", "0.00001"},
      {" 4 ", "4"},       {"abc", "abc"},
      {"-1.25", "-1.25"}, {"123456789012345", "123456789012345"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ExcelNumberText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(ExcelValues, DatesAndTimesBecomeSpreadsheetDayCounts) {
  // Day numbers as spreadsheets show them for these dates (1900 system, phantom 29 Feb 1900).
  const struct {
    const char *in;
    double serial;
  } dates[] = {{"1900-01-01", 1},
               {"1900-02-28", 59},
               {"1900-03-01", 61},
               {"2024-01-02", 45293},
               {"2024-01-02T12:00:00", 45293.5},
               {"2024-01-02 06:00", 45293.25},
               {"2024-01-02T18:00:00Z", 45293.75}};
  for (const auto &d : dates) {
    double s = 0;
    ASSERT_TRUE(ParseIsoDateSerial(QString::fromLatin1(d.in), s)) << d.in;
    EXPECT_DOUBLE_EQ(s, d.serial) << d.in;
  }
  double s = 0;
  for (const char *bad : {"2024-13-01", "2024-02-30", "24-01-02", "2024-01-02x", "yesterday", ""})
    EXPECT_FALSE(ParseIsoDateSerial(QString::fromLatin1(bad), s)) << bad;
  ASSERT_TRUE(ParseIsoDuration(u"PT10H30M00S", s));
  EXPECT_DOUBLE_EQ(s, 10.5 / 24);
  ASSERT_TRUE(ParseIsoDuration(u"P1DT6H", s));
  EXPECT_DOUBLE_EQ(s, 1.25);
  EXPECT_FALSE(ParseIsoDuration(u"P1Y", s));
  ASSERT_TRUE(ParseClockTime(u"18:00:00", s));
  EXPECT_DOUBLE_EQ(s, 0.75);
}

TEST(ExcelValues, CellReferences) {
  const struct {
    const char *ref;
    bool ok;
    int col, row;
  } cases[] = {{"A1", true, 0, 0},     {"B12", true, 1, 11},
               {"$AA$3", true, 26, 2}, {"XFD1048576", true, 16383, 1048575},
               {"XFE1", false, 0, 0},  {"A1048577", false, 0, 0},
               {"A0", false, 0, 0},    {"1A", false, 0, 0},
               {"A", false, 0, 0},     {"AAAA1", false, 0, 0}};
  for (const auto &c : cases) {
    int col = -1, row = -1;
    EXPECT_EQ(ParseCellReference(QString::fromLatin1(c.ref), col, row), c.ok) << c.ref;
    if (c.ok) {
      EXPECT_EQ(col, c.col) << c.ref;
      EXPECT_EQ(row, c.row) << c.ref;
    }
  }
}
