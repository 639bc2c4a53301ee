#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/missingvalue.h"
#include "app/numbertext.h"

TEST(NumberText, IsNumericTextTable) {
  struct Case {
    const char *text;
    bool numeric;
    bool integer;
  };
  const Case cases[] = {
      {"1E3", false, false}, {"1e3", false, false},   {"-0.5", true, false}, {"   12", true, true},
      {"", false, false},    {"12abc", false, false}, {"12.0", true, false}, {"+7", true, true},
      {".5", true, false},   {"5.", true, false},     {"-", false, false},   {"1.2.3", false, false},
      {"12 ", false, false}, {"0x10", false, false},  {"1,5", false, false}, {"inf", false, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(IsNumericText(c.text), c.numeric) << c.text;
    EXPECT_EQ(IsIntegerText(c.text), c.integer) << c.text;
  }
  EXPECT_DOUBLE_EQ(TextToFloatOrMissing("  -0.25"), -0.25);
  EXPECT_DOUBLE_EQ(TextToFloatOrMissing("5."), 5.0);
  EXPECT_EQ(TextToFloatOrMissing("abc"), MissingValue);
  EXPECT_EQ(TextToIntOrMissing("12.0"), MissingInt);
  EXPECT_EQ(TextToIntOrMissing("-42"), -42);
}

TEST(NumberText, FormatValueAtTheMissingBoundary) {
  EXPECT_EQ(FormatValue("0.00", -999999999), "N/A");
  EXPECT_EQ(FormatValue("0.00", -999999999, true), "");
  EXPECT_EQ(FormatValue("0.00", 999999998), "999999998.00");
  EXPECT_EQ(FormatValue("0.00", -999999998), "-999999998.00");
  EXPECT_EQ(FormatValue("0.00", 999999999), "N/A");
  EXPECT_EQ(FormatIntValue(999999999), "N/A");
  EXPECT_EQ(FormatIntValue(-999999998), "-999999998");
}

TEST(NumberText, FormatFloatPatterns) {
  struct Case {
    const char *pattern;
    double x;
    const char *text;
  };
  const Case cases[] = {
      {"0.000", 1.23456, "1.235"},
      {"0.000", -1.2344, "-1.234"},
      {"0.0000", 0.5, "0.5000"},
      {"#.000", 0.5, ".500"},
      {"0.##", 2.5, "2.5"},
      {"0.##", 3.0, "3"},
      {"0.##", 2.345, "2.35"},
      {"00.00", 5.5, "05.50"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 2.675, "2.68"},
      {"0.00", 1.005, "1.01"},
      {"0.00", -0.001, "0.00"},
      {"0.0", 9.96, "10.0"},
      {"0.000", 0.0, "0.000"},
      {"0.00", 123456789.125, "123456789.13"},
      {"0.0000", 1e-7, "0.0000"},
  };
  for (const Case &c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.x), c.text) << c.pattern << " " << c.x;
  EXPECT_EQ(DecimalPattern(3), "0.000");
  EXPECT_EQ(DecimalPattern(0), "0");
}

TEST(NumberText, ShortestTextAndDecimalPlaces) {
  EXPECT_EQ(ShortestText(0.1 + 0.2), "0.3");
  EXPECT_EQ(ShortestText(12.5), "12.5");
  EXPECT_EQ(ShortestText(3.0), "3");
  EXPECT_EQ(ShortestText(-0.0), "0");
  EXPECT_EQ(ShortestText(0.00001), "0.00001");  // never an exponent: cells must read back as numbers
  EXPECT_TRUE(IsNumericText(ShortestText(1.5e-9)));
  EXPECT_EQ(DecimalPlaces({1.5, 2.25, MissingValue, 3}), 2);
  EXPECT_EQ(TextDecimalPlaces({"1.500", "abc.12345", "2"}), 3);
}

// Any magnitude comes out as plain digits that read back as the value written: no exponent, no
// digits lost at the top, no tiny value turned into 0.
TEST(NumberText, ShortestTextAtEveryMagnitude) {
  const struct {
    double x;
    const char *head;  // the text starts so
    size_t size;       // and is this long
  } cases[] = {
      {1e100, "10000000000", 101},
      {-1e100, "-10000000000", 102},
      {1.5e63, "15000000000", 64},
      {1.7976931348623157e308, "179769313486231", 309},  // the largest: 15 digits would not fit
      {1e-100, "0.000000000", 102},
      {-2.5e-70, "-0.00000000", 74},
      {4.9406564584124654e-324, "0.00000000", 340},  // the smallest step above 0
      {123456.789, "123456.789", 10},
  };
  for (const auto &c : cases) {
    const QString t = ShortestText(c.x);
    EXPECT_TRUE(t.startsWith(c.head)) << t.left(40).toStdString();
    EXPECT_EQ(size_t(t.size()), c.size) << c.x;
    ASSERT_TRUE(IsNumericText(t)) << c.x;
    // Fifteen significant digits read back within half a unit of the fifteenth.
    const double back = TextToFloatOrMissing(t);
    EXPECT_NEAR(back, c.x, std::fabs(c.x) * 5e-15) << c.x;
    EXPECT_NE(back, 0.0) << c.x;
  }
}

// Plain decimals of any length read correctly; one beyond the range of numbers is no number, so
// neither it nor a limit made from it can come back as the missing value.
TEST(NumberText, LongDecimalsReadCorrectlyOrNotAtAll) {
  const std::string ones(400, '1');
  const std::string huge = "1" + std::string(400, '0');
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::string max = "179769313486231570" + std::string(291, '0');
  const struct {
    std::string text;
    bool numeric;
    double value;
  } cases[] = {
      {"99999999999999999", true, 1e17},
      {"123456789012345678901234567890", true, 1.2345678901234568e29},
      {"0.1000000000000000055511151231257827", true, 0.1},
      {"-" + max, true, -1.7976931348623157e308},
      {huge, false, 0},
      {"-" + huge + ".5", false, 0},
      {ones, false, 0},
      {tiny, true, 0.0},
      {"-" + tiny, true, -0.0},
  };
  for (const auto &c : cases) {
    const QString text = QString::fromStdString(c.text);
    EXPECT_EQ(IsNumericText(text), c.numeric) << c.text.substr(0, 40);
    const double v = TextToFloatOrMissing(text);
    EXPECT_EQ(v, c.numeric ? c.value : MissingValue) << c.text.substr(0, 40);
    double plain = 12345;
    const PlainParse p = ParsePlainNumber(c.text.data(), c.text.data() + c.text.size(), &plain);
    EXPECT_EQ(p, c.numeric ? PlainParse::Number : PlainParse::NotANumber) << c.text.substr(0, 40);
    if (c.numeric) {
      EXPECT_EQ(plain, c.value) << c.text.substr(0, 40);
    }
  }
}

// Decimal places of a series are the most any one value shows as text, whatever the order:
// values that already fit the places found so far are skipped without being written out.
TEST(NumberText, DecimalPlacesIsTheMostOfAnyValue) {
  const struct {
    std::vector<double> values;
    int places;
  } cases[] = {
      {{25.001, 25.0, 24.999, 25.0005}, 4},  // a finer value late in a long run
      {{0.1 + 0.2, 0.3, 0.7}, 1},            // binary noise is not a decimal
      {{2, 1.25, 1e-5}, 5},                  // tiny values written without an exponent
      {{1.5, 12345678.125, 7}, 3},           // large values keep their decimals
      {{3.14159265358979, 2.5, 1.0}, 14},    // the full fifteen digits
      {{1e20, -2.75, MissingValue}, 2},      // out of range and missing readings count for nothing
      {{-0.125, -12.5, -125.0}, 3},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(DecimalPlaces(c.values), c.places) << ShortestText(c.values.back()).toStdString();
    std::vector<double> reversed(c.values.rbegin(), c.values.rend());
    EXPECT_EQ(DecimalPlaces(reversed), c.places) << ShortestText(c.values.front()).toStdString();
  }
}

TEST(NumberText, SampleStdDev) {
  EXPECT_EQ(SampleStdDevOrMissing({1.0}), MissingValue);
  EXPECT_EQ(SampleStdDevOrMissing({2.0, 2.0, 2.0}), 0.0);
  // 2,4,4,4,5,5,7,9: sample variance 32/7
  EXPECT_NEAR(SampleStdDevOrMissing({2, 4, 4, 4, 5, 5, 7, 9}), 2.138089935299395, 1e-12);
}

TEST(NumberText, FilterNumericKey) {
  const QChar rejected(0);
  EXPECT_EQ(FilterNumericKey("12", 2, 0, 0, 2, '.'), rejected);      // integer mode: no point
  EXPECT_EQ(FilterNumericKey("12", 0, 0, 0, 2, '-'), QChar('-'));    // sign at the start
  EXPECT_EQ(FilterNumericKey("-12", 0, 0, 0, 2, '-'), rejected);     // already signed
  EXPECT_EQ(FilterNumericKey("-12", 0, 1, 0, 2, '+'), QChar('+'));   // the selected sign is replaced
  EXPECT_EQ(FilterNumericKey("1.5", 3, 0, 0, 3, '.'), rejected);     // second point
  EXPECT_EQ(FilterNumericKey("1.25", 4, 0, 2, 3, '7'), rejected);    // decimals full
  EXPECT_EQ(FilterNumericKey("1.25", 0, 0, 2, 3, '7'), QChar('7'));  // before the point is fine
  EXPECT_EQ(FilterNumericKey("abc", 1, 0, 0, 1, 'x'), QChar('x'));   // mode 1 takes anything
  EXPECT_EQ(FilterNumericKey("1", 1, 0, 0, 2, QChar(8)), QChar(8));  // backspace always passes
}

// Short plain numbers are read by one division; every one must be the very double the full
// parser gives, bit for bit, including signs, zeros, leading zeros and the longest fast case.
TEST(NumberText, PlainNumbersReadBitForBitAsTheFullParser) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "-0.0",
                                    "+7",
                                    "5.",
                                    ".5",
                                    "74.0123",
                                    "-73.9999",
                                    "0.1",
                                    "0.3",
                                    "1.005",
                                    "2.675",
                                    "9007199254740993",
                                    "123456789012345",
                                    "0.000000000000001",
                                    "12345678901234.5",
                                    "0.123456789012345",
                                    "00000000000000012.5",
                                    "999999999999999",
                                    "1e3"};
  std::uint64_t state = 88172645463325252ull;
  char line[40];
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const int decimals = int(state % 16);
    const double x = double(state % 100000000000ull) / std::pow(10.0, decimals % 12) * ((state & 1) ? -1 : 1);
    std::snprintf(line, sizeof line, "%.*f", decimals, x);
    texts.emplace_back(line);
  }
  for (const std::string &t : texts) {
    double fast = 0;
    const PlainParse got = ParsePlainNumber(t.data(), t.data() + t.size(), &fast);
    if (t == "1e3") {
      EXPECT_NE(got, PlainParse::Number);
      continue;
    }
    ASSERT_EQ(got, PlainParse::Number) << t;
    const char *from = t[0] == '+' ? t.data() + 1 : t.data();
    double full = 0;
    std::from_chars(from, t.data() + t.size(), full);
    EXPECT_EQ(std::memcmp(&fast, &full, sizeof fast), 0) << t << " " << fast << " " << full;
  }
}

// Small non-zero figures keep four significant digits in fixed notation; zero and ordinary
// figures keep the decimals asked for; nothing is written with an exponent.
TEST(NumberText, ReadableFixedNeverHidesASmallValue) {
  const struct {
    double x;
    int decimals;
    const char *text;
  } cases[] = {
      {3.616e-05, 5, "0.00003616"},
      {-3.616e-05, 5, "-0.00003616"},
      {0.00012346, 5, "0.0001235"},
      {0.0123456, 5, "0.01235"},
      {1.5, 5, "1.50000"},
      {0, 5, "0.00000"},
      {0, 0, "0"},
      {12345.6, 0, "12346"},
      {123.456, 0, "123.5"},
      {2.5e-9, 6, "0.000000002500"},
      {MissingValue, 5, ""},
  };
  for (const auto &c : cases) EXPECT_EQ(ReadableFixed(c.x, c.decimals), c.text) << c.x;
}
