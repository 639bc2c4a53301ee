#include "workbook/linescrambler.h"

#include <cstdint>

namespace {
// Chosen once; every project file depends on them.
constexpr uint16_t StartKey = 0x5A7E;
constexpr uint16_t Multiplier = 0x3B1D;
constexpr uint32_t Addend = 0x2F6B;

inline bool Kept(unsigned e) { return e == 0 || e == 10 || e == 13; }
inline uint16_t NextKey(uint16_t k, unsigned v) {
  return uint16_t(Addend + uint32_t(Multiplier) * uint32_t(k + v));
}
}  // namespace

void ScrambleBytes(char *data, int n) {
  uint16_t k = StartKey;
  for (int i = 0; i < n; ++i) {
    const unsigned p = static_cast<unsigned char>(data[i]);
    const unsigned e = p ^ (k >> 8);
    if (!Kept(e)) data[i] = char(e);
    k = NextKey(k, e);
  }
}

void UnscrambleBytes(char *data, int n) {
  uint16_t k = StartKey;
  for (int i = 0; i < n; ++i) {
    const unsigned x = static_cast<unsigned char>(data[i]);
    const unsigned e = x ^ (k >> 8);
    if (Kept(e)) {
      k = NextKey(k, e);
    } else {
      data[i] = char(e);
      k = NextKey(k, x);
    }
  }
}

QByteArray ScrambleLine(const QByteArray &plain) {
  QByteArray out = plain;
  ScrambleBytes(out.data(), int(out.size()));
  return out;
}

QByteArray UnscrambleLine(const QByteArray &scrambled) {
  QByteArray out = scrambled;
  UnscrambleBytes(out.data(), int(out.size()));
  return out;
}

uint16_t LineScramblerStartKey() { return StartKey; }

void ScrambleInto(uint16_t &key, const char *in, char *out, int n) {
  uint16_t k = key;
  for (int i = 0; i < n; ++i) {
    const unsigned p = static_cast<unsigned char>(in[i]);
    const unsigned e = p ^ (k >> 8);
    out[i] = Kept(e) ? char(p) : char(e);
    k = NextKey(k, e);
  }
  key = k;
}

void UnscrambleInto(const char *in, char *out, int n) {
  uint16_t k = StartKey;
  for (int i = 0; i < n; ++i) {
    const unsigned x = static_cast<unsigned char>(in[i]);
    const unsigned e = x ^ (k >> 8);
    const bool kept = Kept(e);
    out[i] = kept ? char(x) : char(e);
    k = NextKey(k, kept ? e : x);
  }
}
