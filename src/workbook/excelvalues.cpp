#include "workbook/excelvalues.h"

#include <QDate>
#include <cmath>

#include "app/numbertext.h"
#include "workbook/excelsheet.h"

namespace {

// Reads n digits at s[i...]; false unless all are digits.
bool ReadDigits(QStringView s, int &i, int n, int &out) {
  if (i + n > s.size()) return false;
  int v = 0;
  for (int k = 0; k < n; ++k) {
    const QChar c = s[i + k];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c.unicode() - '0');
  }
  i += n;
  out = v;
  return true;
}

// Days from 1899-12-30, with the 1900 system's phantom leap day: dates before 1 March 1900 are
// one lower than the plain count.
double DaySerial(const QDate &date) {
  static const QDate base(1899, 12, 30);
  double days = double(base.daysTo(date));
  if (date < QDate(1900, 3, 1)) days -= 1;
  return days;
}

// "hh:mm[:ss[.fff]]" at s[i...]; advances i.
bool ReadClock(QStringView s, int &i, double &days) {
  int h = 0, m = 0, sec = 0;
  if (!ReadDigits(s, i, 2, h) || i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!ReadDigits(s, i, 2, m)) return false;
  double frac = 0;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!ReadDigits(s, i, 2, sec)) return false;
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
      ++i;
      double scale = 0.1;
      int digits = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        frac += scale * (s[i].unicode() - '0');
        scale /= 10;
        ++i;
        ++digits;
      }
      if (digits == 0) return false;
    }
  }
  if (h > 24 || m > 59 || sec > 60) return false;
  days = (h * 3600.0 + m * 60.0 + sec + frac) / 86400.0;
  return true;
}

bool ZoneSuffixOnly(QStringView rest) {
  if (rest.isEmpty() || rest == u"Z") return true;
  if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') return true;
  return false;
}

// Significant-digit count of a plain decimal "[-]digits[.digits]"; -1 when it is not plain.
int PlainDecimalDigits(QStringView v, bool &canonical) {
  int i = 0;
  const int n = v.size();
  if (i < n && v[i] == '-') ++i;
  const int start = i;
  int intDigits = 0, fracDigits = 0, leadingFracZeros = 0;
  bool dot = false, seenNonZero = false;
  for (; i < n; ++i) {
    const QChar c = v[i];
    if (c >= '0' && c <= '9') {
      if (dot) {
        ++fracDigits;
        if (!seenNonZero && c == '0') ++leadingFracZeros;
      } else {
        ++intDigits;
      }
      if (c != '0') seenNonZero = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return -1;
    }
  }
  if (intDigits == 0) return -1;
  // Canonical: no leading zero unless "0" or "0.x", no trailing zero after the point, no bare
  // point, not "-0", and in the range where "%.15g" prints plain digits.
  canonical = true;
  if (intDigits > 1 && v[start] == '0') canonical = false;
  if (dot && (fracDigits == 0 || v[n - 1] == '0')) canonical = false;
  if (!seenNonZero && v[0] == '-') canonical = false;
  const bool intZero = intDigits == 1 && v[start] == '0';
  if (intZero && leadingFracZeros > 3) canonical = false;  // 1e-5 and below print with exponents
  const int significant = intZero ? fracDigits - leadingFracZeros : intDigits + fracDigits;
  return significant;
}

}  // namespace

QString ExcelNumberText(const QString &value) {
  QStringView v = QStringView(value).trimmed();
  if (v.isEmpty()) return QString();
  // Most stored numbers are already in shortest form; they pass through unchanged.
  bool canonical = false;
  const int digits = PlainDecimalDigits(v, canonical);
  if (canonical && digits >= 0 && digits <= 15) return v.size() == value.size() ? value : v.toString();
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return value;
  return ShortestText(d);
}

bool ParseIsoDateSerial(QStringView text, double &serial) {
  const QStringView s = text.trimmed();
  int i = 0;
  int y = 0, mo = 0, d = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  if (!ReadDigits(s, i, 4, y) || i >= s.size() || s[i] != '-') return false;
  ++i;
  if (!ReadDigits(s, i, 2, mo) || i >= s.size() || s[i] != '-') return false;
  ++i;
  if (!ReadDigits(s, i, 2, d)) return false;
  const QDate date(negative ? -y : y, mo, d);
  if (!date.isValid()) return false;
  double days = DaySerial(date);
  if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) {
    ++i;
    double t = 0;
    if (!ReadClock(s, i, t)) return false;
    days += t;
  }
  if (!ZoneSuffixOnly(s.mid(i))) return false;
  serial = days;
  return true;
}

bool ParseClockTime(QStringView text, double &days) {
  const QStringView s = text.trimmed();
  int i = 0;
  return ReadClock(s, i, days) && i == s.size();
}

bool ParseIsoDuration(QStringView text, double &days) {
  const QStringView s = text.trimmed();
  int i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= s.size() || s[i] != 'P') return false;
  ++i;
  bool inTime = false, any = false;
  double total = 0;
  while (i < s.size()) {
    if (s[i] == 'T') {
      if (inTime) return false;
      inTime = true;
      ++i;
      continue;
    }
    const int start = i;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
    if (i == start || i >= s.size()) return false;
    bool ok = false;
    const double n = s.mid(start, i - start).toDouble(&ok);
    if (!ok) return false;
    const QChar unit = s[i++];
    if (!inTime && unit == 'D')
      total += n;
    else if (!inTime && unit == 'W')
      total += 7 * n;
    else if (inTime && unit == 'H')
      total += n / 24;
    else if (inTime && unit == 'M')
      total += n / 1440;
    else if (inTime && unit == 'S')
      total += n / 86400;
    else
      return false;  // years and months have no fixed length
    any = true;
  }
  if (!any || !std::isfinite(total)) return false;
  days = negative ? -total : total;
  return true;
}

bool ParseCellReference(QStringView ref, int &col, int &row) {
  int i = 0;
  const int n = ref.size();
  if (i < n && ref[i] == '$') ++i;
  long long c = 0;
  int letters = 0;
  for (; i < n; ++i) {
    const QChar ch = ref[i];
    int v;
    if (ch >= 'A' && ch <= 'Z')
      v = ch.unicode() - 'A' + 1;
    else if (ch >= 'a' && ch <= 'z')
      v = ch.unicode() - 'a' + 1;
    else
      break;
    if (++letters > 3) return false;
    c = c * 26 + v;
  }
  if (letters == 0) return false;
  if (i < n && ref[i] == '$') ++i;
  long long r = 0;
  int digits = 0;
  for (; i < n; ++i) {
    const QChar ch = ref[i];
    if (ch < '0' || ch > '9') return false;
    if (++digits > 7) return false;
    r = r * 10 + (ch.unicode() - '0');
  }
  if (digits == 0 || r < 1 || r > ImportedSheet::MaxRows || c > ImportedSheet::MaxCols) return false;
  col = int(c - 1);
  row = int(r - 1);
  return true;
}

QString ExcelBooleanText(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
