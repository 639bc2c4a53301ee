#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// Numbers in cell texts use "." as the decimal point, whatever the locale.
bool IsNumericText(const QString &s);
bool IsIntegerText(const QString &s);
double TextToFloatOrMissing(const QString &s);
int TextToIntOrMissing(const QString &s);

// Formats x with a pattern of the kinds the program uses: "0", "0.000", "#.000", "0.##", "00.00".
// Rounding is half away from zero on the decimal value (as printed with 15 significant digits),
// so 2.675 with "0.00" gives "2.68" although its binary value is slightly below.
QString FormatFloat(const QString &pattern, double x);
QString FormatValue(const QString &pattern, double x, bool blankIfInvalid = false);
QString FormatIntValue(long long i);
// Shortest text that reads back as the same double ("12.5", "3", "0.1").
QString ShortestText(double x);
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
