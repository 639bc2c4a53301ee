#include "app/numbertext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/messages.h"
#include "app/missingvalue.h"

namespace {

// Parses [blanks][sign]digits[.digits] with nothing after; '.' only, no exponent.
bool ParseDecimal(const QString &s, double *out, bool *hasDot) {
  const int n = s.size();
  int i = 0;
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  int digits = 0;
  bool dot = false;
  for (; i < n; ++i) {
    const QChar c = s[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  if (hasDot) *hasDot = dot;
  if (out) {
    bool ok = false;
    *out = s.trimmed().toDouble(&ok);  // QString::toDouble is locale-independent ("C")
    if (!ok) {
      // "5." and ".5" forms
      QString t = s.trimmed();
      if (t.endsWith('.')) t.chop(1);
      *out = t.toDouble(&ok);
      if (!ok) return false;
    }
  }
  return true;
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Trims ASCII blanks; AskText when a byte is not ASCII, Blank when nothing is left.
PlainParse TrimPlain(const char *&p, const char *&end) {
  while (p < end && IsAsciiSpace(*p)) ++p;
  while (end > p && IsAsciiSpace(end[-1])) --end;
  if (p == end) return PlainParse::Blank;
  for (const char *q = p; q < end; ++q)
    if (static_cast<unsigned char>(*q) >= 0x80) return PlainParse::AskText;
  return PlainParse::Number;
}

}  // namespace

// [sign]digits[.digits] (either side of the dot may be empty, not both), nothing else.
PlainParse ParsePlainNumber(const char *p, const char *end, double *v) {
  const PlainParse trimmed = TrimPlain(p, end);
  if (trimmed != PlainParse::Number) return trimmed;
  const char *start = p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int digits = 0, decimals = 0;
  bool dot = false;
  std::uint64_t mantissa = 0;
  for (const char *q = p; q < end; ++q) {
    if (*q >= '0' && *q <= '9') {
      ++digits;
      decimals += dot;
      mantissa = mantissa * 10 + std::uint64_t(*q - '0');  // only used while digits <= 15
    } else if (*q == '.' && !dot) {
      dot = true;
    } else {
      return PlainParse::NotANumber;
    }
  }
  if (digits == 0) return PlainParse::NotANumber;
  // Up to 15 digits the digits and the power of ten are exact doubles, so one division is
  // correctly rounded: the same double the full parser gives, without its cost.
  static constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digits <= 15) {
    const double x = double(mantissa) / Pow10[decimals];
    *v = negative ? -x : x;
    return PlainParse::Number;
  }
  const char *from = *start == '+' ? start + 1 : start;
  const auto r = std::from_chars(from, end, *v);
  if (r.ec != std::errc() || r.ptr != end) return PlainParse::AskText;
  return PlainParse::Number;
}

// [sign]digits within the range of int, except the value that stands for a missing integer.
PlainParse ParsePlainInteger(const char *p, const char *end, int *v) {
  const PlainParse trimmed = TrimPlain(p, end);
  if (trimmed != PlainParse::Number) return trimmed;
  const char *from = *p == '+' ? p + 1 : p;
  const char *digits = *p == '+' || *p == '-' ? p + 1 : p;
  if (digits == end) return PlainParse::NotANumber;
  for (const char *q = digits; q < end; ++q)
    if (*q < '0' || *q > '9') return PlainParse::AskText;  // a dot or other text: the text rules decide
  long long x = 0;
  const auto r = std::from_chars(from, end, x);
  if (r.ec != std::errc() || r.ptr != end || x > 2147483647LL || x < -2147483647LL || x == MissingInt)
    return PlainParse::AskText;
  *v = int(x);
  return PlainParse::Number;
}

bool IsNumericText(const QString &s) {
  if (s.contains('E', Qt::CaseInsensitive)) return false;
  return ParseDecimal(s, nullptr, nullptr);
}

bool IsIntegerText(const QString &s) {
  bool dot = false;
  if (s.contains('E', Qt::CaseInsensitive)) return false;
  return ParseDecimal(s, nullptr, &dot) && !dot;
}

double TextToFloatOrMissing(const QString &s) {
  double v = 0;
  if (s.contains('E', Qt::CaseInsensitive) || !ParseDecimal(s, &v, nullptr)) return MissingValue;
  return v;
}

int TextToIntOrMissing(const QString &s) {
  if (!IsIntegerText(s)) return MissingInt;
  bool ok = false;
  const long long v = s.trimmed().toLongLong(&ok);
  if (!ok || v > 2147483647LL || v < -2147483647LL) return MissingInt;
  return int(v);
}

// Pattern grammar: [0#]*[.[0#]*] ; '0' forces a digit, '#' shows one only when significant.
// The value is first written with 15 significant digits (what a user typed survives exactly), then
// rounded half away from zero on those decimal digits.
QString FormatFloat(const QString &pattern, double x) {
  if (!std::isfinite(x)) return QString::number(x);
  const int dotPos = pattern.indexOf('.');
  const QString intPat = dotPos < 0 ? pattern : pattern.left(dotPos);
  const QString fracPat = dotPos < 0 ? QString() : pattern.mid(dotPos + 1);
  const int minInt = intPat.count('0');
  const int minFrac = fracPat.count('0');
  const int maxFrac = minFrac + fracPat.count('#');

  // Decimal digits of |x| with 15 significant digits.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
  // buf = d.dddddddddddddde[+-]XX
  std::string mant;
  mant += buf[0];
  const char *p = buf + 2;
  while (*p && *p != 'e') mant += *p++;
  int exp10 = std::atoi(p + 1);
  // digits represent mant * 10^(exp10 - 14); integer part has exp10+1 digits.
  int intDigits = exp10 + 1;
  std::string digits = mant;  // 15 digits
  // Align: we want digits before the point and maxFrac after.
  std::string intStr, fracStr;
  if (intDigits > 0) {
    if (intDigits >= int(digits.size())) {
      intStr = digits + std::string(intDigits - digits.size(), '0');
      fracStr.clear();
    } else {
      intStr = digits.substr(0, intDigits);
      fracStr = digits.substr(intDigits);
    }
  } else {
    intStr = "0";
    fracStr = std::string(-intDigits, '0') + digits;
  }
  // Round fraction to maxFrac digits, half away from zero.
  if (int(fracStr.size()) > maxFrac) {
    const bool up = fracStr[maxFrac] >= '5';
    fracStr.resize(maxFrac);
    if (up) {
      int i = maxFrac - 1;
      for (; i >= 0; --i) {
        if (fracStr[i] == '9') {
          fracStr[i] = '0';
        } else {
          ++fracStr[i];
          break;
        }
      }
      if (i < 0) {
        int j = int(intStr.size()) - 1;
        for (; j >= 0; --j) {
          if (intStr[j] == '9') {
            intStr[j] = '0';
          } else {
            ++intStr[j];
            break;
          }
        }
        if (j < 0) intStr.insert(intStr.begin(), '1');
      }
    }
  }
  // Optional '#' places drop trailing zeros.
  while (int(fracStr.size()) > minFrac && !fracStr.empty() && fracStr.back() == '0') fracStr.pop_back();
  while (int(fracStr.size()) < minFrac) fracStr += '0';
  // Integer part: strip leading zeros, then pad to minInt ('#' patterns may show none).
  size_t nz = intStr.find_first_not_of('0');
  intStr = nz == std::string::npos ? std::string() : intStr.substr(nz);
  while (int(intStr.size()) < minInt) intStr.insert(intStr.begin(), '0');
  if (intStr.empty() && fracStr.empty()) intStr = "0";

  const bool isZero = intStr.find_first_not_of('0') == std::string::npos &&
                      fracStr.find_first_not_of('0') == std::string::npos;
  std::string out;
  if (x < 0 && !isZero) out += '-';
  out += intStr;
  if (!fracStr.empty()) {
    out += '.';
    out += fracStr;
  }
  return QString::fromLatin1(out.c_str());
}

QString FormatValue(const QString &pattern, double x, bool blankIfInvalid) {
  if (!IsValidValue(x)) return blankIfInvalid ? QString() : QStringLiteral("N/A");
  return FormatFloat(pattern, x);
}

QString FormatIntValue(long long i) { return IsValidInteger(i) ? QString::number(i) : QStringLiteral("N/A"); }

QString ShortestText(double x) {
  if (!std::isfinite(x)) return QString::number(x);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  if (std::strchr(buf, 'e')) {
    // Cells never hold exponents (they would not read back as numbers).
    const int decimals = std::max(0, 15 - int(std::floor(std::log10(std::fabs(x)))) - 1);
    std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 340), x);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return QString::fromLatin1(s.c_str());
  }
  QString s = QString::fromLatin1(buf);
  if (s == "-0") s = "0";
  return s;
}

int DecimalPlaces(const std::vector<double> &values) {
  int best = 0;
  double scale = 1;  // 10^best
  char buf[64];
  for (double v : values) {
    if (!IsValidValue(v)) continue;
    // A value that is the nearest double to a whole number of 10^-best has no more decimals
    // than best: most readings of a long series end here without being written out.
    if (best <= 15 && std::fabs(v) < 1e15 / scale && std::nearbyint(v * scale) / scale == v) continue;
    // The digits ShortestText writes ("%.15g"), without printf's cost on a million values.
    if (std::isfinite(v)) {
      const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
      const std::string_view text(buf, size_t(r.ptr - buf));
      if (r.ec == std::errc() && text.find('e') == std::string_view::npos) {
        const size_t dot = text.find('.');
        if (dot != std::string_view::npos && int(text.size() - dot - 1) > best) {
          best = int(text.size() - dot - 1);
          scale = std::pow(10.0, best);
        }
        continue;
      }
    }
    const QString s = ShortestText(v);
    const int dot = s.indexOf('.');
    if (dot >= 0 && int(s.size()) - dot - 1 > best) {
      best = int(s.size()) - dot - 1;
      scale = std::pow(10.0, best);
    }
  }
  return best;
}

int TextDecimalPlaces(const QStringList &texts) {
  int best = 0;
  for (const QString &t : texts) {
    if (!IsNumericText(t)) continue;
    const QString s = t.trimmed();
    const int dot = s.indexOf('.');
    if (dot >= 0) best = std::max(best, int(s.size()) - dot - 1);
  }
  return best;
}

double SampleStdDevOrMissing(const std::vector<double> &values) {
  const size_t n = values.size();
  if (n < 2) return MissingValue;
  double mean = 0;
  for (double v : values) mean += v;
  mean /= double(n);
  double ss = 0;
  bool allEqual = true;
  for (double v : values) {
    ss += (v - mean) * (v - mean);
    if (v != values[0]) allEqual = false;
  }
  if (allEqual) return 0.0;
  return std::sqrt(ss / double(n - 1));
}

QString DecimalPattern(int decimals) {
  if (decimals <= 0) return QStringLiteral("0");
  return QStringLiteral("0.") + QString(decimals, '0');
}

QChar FilterNumericKey(const QString &text, int caretPos, int selLength, int maxDecimals, int mode,
                       QChar key) {
  const ushort k = key.unicode();
  if (k == 13 || k == 27 || k == 8) return key;
  if (mode == 1) return key;
  if (mode != 2 && mode != 3) return key;
  QString t = text;
  if (selLength > 0 && caretPos >= 0 && caretPos <= t.size()) t.remove(caretPos, selLength);
  const bool isDigit = k >= '0' && k <= '9';
  const bool isSign = k == '+' || k == '-';
  const bool isDot = k == '.';
  if (!(isDigit || isSign || (mode == 3 && isDot))) return QChar(0);
  if (isSign) {
    if (caretPos != 0 || t.contains('+') || t.contains('-')) return QChar(0);
    return key;
  }
  if (mode == 3) {
    const int dot = t.indexOf('.');
    if (isDot && dot >= 0) return QChar(0);
    if (isDigit && maxDecimals > 0 && dot >= 0 && caretPos > dot) {
      if (t.size() - dot - 1 >= maxDecimals) return QChar(0);
    }
  }
  return key;
}

bool ParseIntOrMissing(const QString &text, bool allowEmpty, const QString &message, int &value) {
  const QString t = text.trimmed();
  if (allowEmpty && t.isEmpty()) {
    value = MissingInt;
    return true;
  }
  bool ok = false;
  const int v = t.toInt(&ok);
  if (!ok) {
    ShowInfo(message);
    return false;
  }
  value = v;
  return true;
}
