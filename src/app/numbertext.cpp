#include "app/numbertext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/messages.h"
#include "app/missingvalue.h"

namespace {

constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads the digits of a plain decimal of any length, correctly rounded. A value beyond the range
// of double is no number (false); one below its smallest step reads as a signed zero.
bool DecimalValue(const char *begin, const char *end, double *out) {
  const bool negative = begin < end && *begin == '-';
  const char *from = begin < end && (*begin == '+' || *begin == '-') ? begin + 1 : begin;
  // from_chars takes no '+', and ".5" and "5." go in as "0.5" and "5.0".
  std::string text;
  text.reserve(size_t(end - from) + 3);
  if (negative) text += '-';
  if (from < end && *from == '.') text += '0';
  text.append(from, end);
  if (!text.empty() && text.back() == '.') text += '0';
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (r.ptr != text.data() + text.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Too large when a digit other than zero stands before the point; else too small.
    for (const char *p = from; p < end && *p != '.'; ++p)
      if (*p != '0') return false;
    v = negative ? -0.0 : 0.0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  *out = v;
  return true;
}

// Parses [blanks][sign]digits[.digits] with nothing after; '.' only, no exponent. A value beyond
// the range of double is refused, so no text that passes reads back as the missing value.
bool ParseDecimal(const QString &s, double *out, bool *hasDot) {
  const int n = s.size();
  int i = 0;
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  const int start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  const bool negative = i > start && s[start] == '-';
  int digits = 0, decimals = 0;
  bool dot = false;
  std::uint64_t mantissa = 0;
  for (; i < n; ++i) {
    const QChar c = s[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      decimals += dot;
      mantissa = mantissa * 10 + std::uint64_t(c.unicode() - '0');  // only used while digits <= 15
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  if (hasDot) *hasDot = dot;
  if (digits <= 15) {
    // Exact digits and power of ten: one division is correctly rounded.
    if (out) *out = negative ? -(double(mantissa) / Pow10[decimals]) : double(mantissa) / Pow10[decimals];
    return true;
  }
  const QByteArray latin = s.mid(start).toLatin1();
  double v = 0;
  if (!DecimalValue(latin.constData(), latin.constData() + latin.size(), &v)) return false;
  if (out) *out = v;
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
  if (digits <= 15) {
    const double x = double(mantissa) / Pow10[decimals];
    *v = negative ? -x : x;
    return PlainParse::Number;
  }
  double x = 0;
  if (!DecimalValue(start, end, &x)) return PlainParse::NotANumber;
  *v = x;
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

QString ReadableFixed(double x, int decimals, int significant) {
  if (!IsValidValue(x) || !std::isfinite(x)) return QString();
  int d = std::max(0, decimals);
  if (x != 0) {
    const int magnitude = int(std::floor(std::log10(std::fabs(x))));
    d = std::max(d, significant - 1 - magnitude);
  }
  return QString::number(x, 'f', std::min(d, 20));
}

std::string_view ShortestTextChars(double x, char (&out)[ShortestTextMaxChars]) {
  if (!std::isfinite(x)) {
    const char *t = std::isnan(x) ? "nan" : x < 0 ? "-inf" : "inf";
    std::memcpy(out, t, std::strlen(t));
    return std::string_view(out, std::strlen(t));
  }
  if (x == 0) {
    out[0] = '0';
    return std::string_view(out, 1);
  }
  // Fifteen significant digits without the trailing zeros (what a user typed comes back as typed,
  // and sums such as 0.1 + 0.2 show no binary noise), written out without an exponent at any
  // magnitude: cells never hold exponents, they would not read back as numbers.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  const std::string_view sci(buf, size_t(r.ptr - buf));
  const size_t e = sci.find('e');
  char digits[32];
  size_t nd = 0;
  for (char c : sci.substr(0, e))
    if (c >= '0' && c <= '9') digits[nd++] = c;
  int exp10 = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp10);
  if (exp10 >= 308) {
    // Near the largest double fifteen digits may round past it: the exact shortest digits instead.
    const auto full = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    nd = 0;
    const char *p = buf;
    for (; p < full.ptr && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') digits[nd++] = *p;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), full.ptr, exp10);
  }
  while (nd > 1 && digits[nd - 1] == '0') --nd;
  // The digits stand for d.ddd x 10^exp10: exp10 + 1 of them before the point.
  const int intDigits = exp10 + 1;
  char *o = out;
  if (x < 0) *o++ = '-';
  if (intDigits <= 0) {
    *o++ = '0';
    *o++ = '.';
    std::memset(o, '0', size_t(-intDigits));
    o += -intDigits;
    std::memcpy(o, digits, nd);
    o += nd;
  } else if (intDigits >= int(nd)) {
    std::memcpy(o, digits, nd);
    o += nd;
    std::memset(o, '0', size_t(intDigits) - nd);
    o += size_t(intDigits) - nd;
  } else {
    std::memcpy(o, digits, size_t(intDigits));
    o += intDigits;
    *o++ = '.';
    std::memcpy(o, digits + intDigits, nd - size_t(intDigits));
    o += nd - size_t(intDigits);
  }
  return std::string_view(out, size_t(o - out));
}

QString ShortestText(double x) {
  if (!std::isfinite(x)) return QString::number(x);
  char out[ShortestTextMaxChars];
  const std::string_view t = ShortestTextChars(x, out);
  return QString::fromLatin1(t.data(), qsizetype(t.size()));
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
    // The decimals of the value with 15 significant digits, without printf's cost on a million values.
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
