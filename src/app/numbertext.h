#pragma once
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

// Numbers in cell texts use "." as the decimal point, whatever the locale.
bool IsNumericText(const QString &s);
bool IsIntegerText(const QString &s);
double TextToFloatOrMissing(const QString &s);
int TextToIntOrMissing(const QString &s);
// The same grammar straight from UTF-8 bytes, for readers of long columns that would otherwise
// make a QString per cell. Blanks around the number (ASCII white space) are ignored.
// 1: a number in *v; 0: not a number; 2: only blanks; -1: not plain ASCII, ask the QString
// functions above.
enum class PlainParse { NotANumber = 0, Number = 1, Blank = 2, AskText = -1 };
PlainParse ParsePlainNumber(const char *begin, const char *end, double *v);
PlainParse ParsePlainInteger(const char *begin, const char *end, int *v);

// Formats x with a pattern of the kinds the program uses: "0", "0.000", "#.000", "0.##", "00.00".
// Rounding is half away from zero on the decimal value (as printed with 15 significant digits),
// so 2.675 with "0.00" gives "2.68" although its binary value is slightly below.
QString FormatFloat(const QString &pattern, double x);
QString FormatValue(const QString &pattern, double x, bool blankIfInvalid = false);
QString FormatIntValue(long long i);
// Shortest plain text of the value to 15 significant digits, at any magnitude ("12.5", "3", "0.3"
// for 0.1 + 0.2, "1" and 100 zeros for 1e100); values near the largest double keep every digit.
QString ShortestText(double x);
// The same text into `out` (no allocation); "nan", "inf" and "-inf" for what is not finite.
inline constexpr int ShortestTextMaxChars = 400;
std::string_view ShortestTextChars(double x, char (&out)[ShortestTextMaxChars]);
// Fixed-point text with `decimals` decimals, or more where a small non-zero value needs them to
// show `significant` digits: 0.00003616, never 0.00000 nor 3.616e-05. Empty for a missing value.
QString ReadableFixed(double x, int decimals, int significant = 4);
int DecimalPlaces(const std::vector<double> &values);
int TextDecimalPlaces(const QStringList &texts);
double SampleStdDevOrMissing(const std::vector<double> &values);
// Pattern "0." followed by n zeros ("0" for n <= 0).
QString DecimalPattern(int decimals);

// Key filter for numeric edits; returns the key to let through, or QChar(0) when rejected.
// mode 1 = anything, 2 = integer, 3 = decimal.
QChar FilterNumericKey(const QString &text, int caretPos, int selLength, int maxDecimals, int mode,
                       QChar key);

// Converts text to an integer; on failure shows `message` and returns false.
bool ParseIntOrMissing(const QString &text, bool allowEmpty, const QString &message, int &value);
