#include "inputlimits.h"

#include <QFile>
#include <QFileInfo>

namespace InputLimits {

bool ParseBoundedInt(QStringView text, long long min, long long max, long long &out) {
  QStringView t = text.trimmed();
  if (t.isEmpty()) return false;
  bool negative = false;
  if (t.front() == u'+' || t.front() == u'-') {
    negative = t.front() == u'-';
    t = t.mid(1);
  }
  if (t.isEmpty()) return false;
  // Accumulate as a negative number so that the most negative long long is reachable; stop as
  // soon as the value leaves the range, so no digit count can overflow.
  const long long limit = negative ? min : -max;  // most negative magnitude allowed
  long long v = 0;
  for (QChar c : t) {
    if (c < u'0' || c > u'9') return false;
    const int d = c.unicode() - u'0';
    if (v < (limit + d) / 10) return false;
    v = v * 10 - d;
    if (v < limit) return false;
  }
  if (negative) {
    out = v;
  } else {
    out = -v;
  }
  return out >= min && out <= max;
}

bool RangeCountWithin(long long first, long long last, long long max, long long &count) {
  if (first > last || max < 1) return false;
  // last - first may overflow for opposite signs; compare in unsigned arithmetic.
  const unsigned long long span =
      static_cast<unsigned long long>(last) - static_cast<unsigned long long>(first);
  if (span >= static_cast<unsigned long long>(max)) return false;
  count = static_cast<long long>(span) + 1;
  return true;
}

bool ProductWithin(long long a, long long b, long long max, long long &product) {
  if (a < 0 || b < 0 || max < 0) return false;
  if (a != 0 && b > max / a) return false;
  product = a * b;
  return product <= max;
}

bool SumWithin(long long a, long long b, long long max, long long &sum) {
  if (a < 0 || b < 0 || max < 0 || a > max || b > max - a) return false;
  sum = a + b;
  return true;
}

bool IsRegularFile(const QString &path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}

ReadResult ReadRegularFile(const QString &path, long long maxBytes, QByteArray &out) {
  out.clear();
  if (!IsRegularFile(path)) return ReadResult::NotRegular;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return ReadResult::CannotOpen;
  if (f.size() > maxBytes) return ReadResult::TooLarge;
  // The size may change under us: never read more than the bound.
  QByteArray data;
  if (!ReadAtMost(f, maxBytes, data))
    return f.error() != QFileDevice::NoError ? ReadResult::CannotOpen : ReadResult::TooLarge;
  out = std::move(data);
  return ReadResult::Ok;
}

bool ReadAtMost(QIODevice &device, long long maxBytes, QByteArray &out) {
  out.clear();
  char buffer[1 << 16];
  for (;;) {
    const qint64 n = device.read(buffer, qint64(sizeof buffer));
    if (n < 0) break;
    if (n == 0) return true;
    if (qint64(out.size()) + n > maxBytes) break;
    out.append(buffer, qsizetype(n));
  }
  out.clear();
  return false;
}

}  // namespace InputLimits
