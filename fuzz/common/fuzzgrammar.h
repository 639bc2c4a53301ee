#pragma once
// A small grammar over the fuzzer's bytes: each choice (a field, a number, a count) takes a few
// bytes, so a mutation changes one field of a valid structure instead of breaking its framing.
// Numbers come mostly from a table of edges where overflows and off-by-ones sit.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

class FuzzGrammar {
 public:
  FuzzGrammar(const uint8_t *data, size_t size) : m_in(data, size) {}

  bool empty() { return m_in.remaining_bytes() == 0; }
  bool flag() { return m_in.ConsumeBool(); }
  int pick(int n) { return n <= 1 ? 0 : m_in.ConsumeIntegralInRange<int>(0, n - 1); }
  int small(int lo, int hi) { return m_in.ConsumeIntegralInRange<int>(lo, hi); }
  double real() { return m_in.ConsumeFloatingPoint<double>(); }

  // An edge of some integer type, a huge decimal, or a small count.
  QString edgeNumber() {
    static const char *const kEdges[] = {"0",
                                         "-1",
                                         "1",
                                         "2",
                                         "3",
                                         "7",
                                         "255",
                                         "256",
                                         "1000",
                                         "10000",
                                         "16383",
                                         "16384",
                                         "16385",
                                         "65535",
                                         "65536",
                                         "1048575",
                                         "1048576",
                                         "1048577",
                                         "2147483647",
                                         "2147483648",
                                         "-2147483648",
                                         "-2147483649",
                                         "4294967295",
                                         "4294967296",
                                         "9223372036854775807",
                                         "9223372036854775808",
                                         "-9223372036854775808",
                                         "18446744073709551615",
                                         "18446744073709551616",
                                         "99999999999999999999999999999999999999",
                                         "1e308",
                                         "-1e308",
                                         "1e309",
                                         "4.9e-324",
                                         "0.5",
                                         "-0.0",
                                         "nan",
                                         "inf",
                                         " 5",
                                         "5 ",
                                         "+5",
                                         "05",
                                         "0x10",
                                         "1,5",
                                         ""};
    constexpr int n = int(sizeof(kEdges) / sizeof(kEdges[0]));
    const int which = pick(n + 3);
    if (which < n) return QString::fromLatin1(kEdges[which]);
    if (which == n) return QString::number(small(-3, 40));
    if (which == n + 1) return QString(small(20, 420), QChar('9'));  // past every integer and double
    return QString::number(m_in.ConsumeIntegral<int64_t>());
  }

  // A whole number field as a user or a careless tool could write it: mostly a plain count, so
  // that a structure with many such fields gets past its checks to the field being varied.
  QString intField(int lo = 0, int hi = 12) {
    const int which = pick(16);
    if (which < 12) return QString::number(lo + (which * 7 + small(0, hi - lo)) % (hi - lo + 1));
    if (which < 15) return edgeNumber();
    return text(8);
  }

  // A reading: a plain decimal, an edge or a bit of junk.
  QString reading() {
    switch (pick(5)) {
      case 0:
      case 1:
        return QString::number(small(-2000, 2000) / 100.0, 'f', 2);
      case 2:
        return QString::number(real(), 'g', 17);
      case 3:
        return edgeNumber();
      default:
        return text(6);
    }
  }

  // A bound where a span's length overflows: the largest numbers of the integer types.
  QString farBound() {
    static const char *const kFar[] = {"9223372036854775807",  "9223372036854775806", "9223372036854775808",
                                       "18446744073709551615", "2147483647",          "4294967295"};
    return QString::fromLatin1(kFar[pick(int(sizeof(kFar) / sizeof(kFar[0])))]);
  }

  // A row list: single rows and ranges, one or both bounds an edge. Spans from the smallest rows to
  // the far bounds are drawn often: their length is where a count overflows.
  QString rowList() {
    QStringList items;
    const int n = small(0, 4);
    for (int i = 0; i < n; ++i) {
      switch (pick(7)) {
        case 5:
        case 6:
          items << QString::number(small(0, 1)) + '-' + farBound();
          break;
        case 0:
          items << QString::number(small(0, 20));
          break;
        case 1:
          items << QString::number(small(0, 20)) + '-' + QString::number(small(0, 40));
          break;
        case 2:
          items << QString::number(small(0, 2)) + '-' + edgeNumber();
          break;
        case 3:
          items << edgeNumber() + '-' + edgeNumber();
          break;
        default:
          items << text(10);
      }
    }
    return items.join(',');
  }

  // Up to `max` characters: printable mostly, with separators, quotes and line breaks.
  QString text(int max) {
    const std::string s = m_in.ConsumeRandomLengthString(size_t(max));
    return QString::fromUtf8(s.data(), int(s.size()));
  }
  QByteArray bytes(size_t max) {
    const std::string s = m_in.ConsumeRandomLengthString(max);
    return QByteArray(s.data(), qsizetype(s.size()));
  }
  QByteArray rest() {
    const std::string s = m_in.ConsumeRemainingBytesAsString();
    return QByteArray(s.data(), qsizetype(s.size()));
  }

 private:
  FuzzedDataProvider m_in;
};
