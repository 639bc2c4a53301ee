#include "workbook/linescrambler.h"

#include <algorithm>
#include <cstdint>

#include "app/vectorstate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {
struct ScrambleStep {
  void operator()(uint16_t &k, const char *in, char *out) const {
    const unsigned p = static_cast<unsigned char>(*in);
    const unsigned e = p ^ (k >> 8);
    *out = Kept(e) ? char(p) : char(e);
    k = NextKey(k, e);
  }
};

struct UnscrambleStep {
  void operator()(uint16_t &k, const char *in, char *out) const {
    const unsigned x = static_cast<unsigned char>(*in);
    const unsigned e = x ^ (k >> 8);
    const bool kept = Kept(e);
    *out = kept ? char(x) : char(e);
    k = NextKey(k, kept ? e : x);
  }
};

template <typename Step>
void Interleaved(const char *const *in, char *const *out, const int *n, int count, Step step) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    uint16_t k[4] = {StartKey, StartKey, StartKey, StartKey};
    const char *a = in[i], *b = in[i + 1], *c = in[i + 2], *d = in[i + 3];
    char *oa = out[i], *ob = out[i + 1], *oc = out[i + 2], *od = out[i + 3];
    const int common = std::max(0, std::min(std::min(n[i], n[i + 1]), std::min(n[i + 2], n[i + 3])));
    uint16_t k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3];
    for (int j = 0; j < common; ++j) {
      step(k0, a + j, oa + j);
      step(k1, b + j, ob + j);
      step(k2, c + j, oc + j);
      step(k3, d + j, od + j);
    }
    k[0] = k0, k[1] = k1, k[2] = k2, k[3] = k3;
    for (int l = 0; l < 4; ++l)
      for (int j = common; j < n[i + l]; ++j) step(k[l], in[i + l] + j, out[i + l] + j);
  }
  for (; i < count; ++i) {
    uint16_t k = StartKey;
    for (int j = 0; j < n[i]; ++j) step(k, in[i] + j, out[i] + j);
  }
}

#if defined(__SSE2__)
// Eight lines per vector, one 16-bit key lane each, G vectors side by side: 16-byte blocks of
// the lines are transposed so that one vector holds the same byte position of eight lines.
inline void ToSteps(const __m128i *l, __m128i *steps) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a0 = _mm_unpacklo_epi8(l[0], l[1]), a1 = _mm_unpackhi_epi8(l[0], l[1]);
  const __m128i a2 = _mm_unpacklo_epi8(l[2], l[3]), a3 = _mm_unpackhi_epi8(l[2], l[3]);
  const __m128i a4 = _mm_unpacklo_epi8(l[4], l[5]), a5 = _mm_unpackhi_epi8(l[4], l[5]);
  const __m128i a6 = _mm_unpacklo_epi8(l[6], l[7]), a7 = _mm_unpackhi_epi8(l[6], l[7]);
  const __m128i b0 = _mm_unpacklo_epi16(a0, a2), b1 = _mm_unpackhi_epi16(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi16(a1, a3), b3 = _mm_unpackhi_epi16(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi16(a4, a6), b5 = _mm_unpackhi_epi16(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi16(a5, a7), b7 = _mm_unpackhi_epi16(a5, a7);
  const __m128i c[8] = {_mm_unpacklo_epi32(b0, b4), _mm_unpackhi_epi32(b0, b4), _mm_unpacklo_epi32(b1, b5),
                        _mm_unpackhi_epi32(b1, b5), _mm_unpacklo_epi32(b2, b6), _mm_unpackhi_epi32(b2, b6),
                        _mm_unpacklo_epi32(b3, b7), _mm_unpackhi_epi32(b3, b7)};
  for (int s = 0; s < 8; ++s) {
    steps[2 * s] = _mm_unpacklo_epi8(c[s], zero);
    steps[2 * s + 1] = _mm_unpackhi_epi8(c[s], zero);
  }
}

inline void FromSteps(const __m128i *steps, __m128i *l) {
  __m128i e[8];
  for (int s = 0; s < 8; ++s) {
    const __m128i d = _mm_packus_epi16(steps[2 * s], steps[2 * s + 1]);
    e[s] = _mm_unpacklo_epi8(d, _mm_srli_si128(d, 8));
  }
  const __m128i f0 = _mm_unpacklo_epi16(e[0], e[1]), f1 = _mm_unpackhi_epi16(e[0], e[1]);
  const __m128i f2 = _mm_unpacklo_epi16(e[2], e[3]), f3 = _mm_unpackhi_epi16(e[2], e[3]);
  const __m128i f4 = _mm_unpacklo_epi16(e[4], e[5]), f5 = _mm_unpackhi_epi16(e[4], e[5]);
  const __m128i f6 = _mm_unpacklo_epi16(e[6], e[7]), f7 = _mm_unpackhi_epi16(e[6], e[7]);
  const __m128i g0 = _mm_unpacklo_epi32(f0, f2), g1 = _mm_unpackhi_epi32(f0, f2);
  const __m128i g2 = _mm_unpacklo_epi32(f1, f3), g3 = _mm_unpackhi_epi32(f1, f3);
  const __m128i g4 = _mm_unpacklo_epi32(f4, f6), g5 = _mm_unpackhi_epi32(f4, f6);
  const __m128i g6 = _mm_unpacklo_epi32(f5, f7), g7 = _mm_unpackhi_epi32(f5, f7);
  l[0] = _mm_unpacklo_epi64(g0, g4), l[1] = _mm_unpackhi_epi64(g0, g4);
  l[2] = _mm_unpacklo_epi64(g1, g5), l[3] = _mm_unpackhi_epi64(g1, g5);
  l[4] = _mm_unpacklo_epi64(g2, g6), l[5] = _mm_unpackhi_epi64(g2, g6);
  l[6] = _mm_unpacklo_epi64(g3, g7), l[7] = _mm_unpackhi_epi64(g3, g7);
}

// 8 * G lines from their first byte; `Step` finishes each line past the common 16-byte blocks.
template <bool Unscramble, int G, typename Step>
void Lanes(const char *const *in, char *const *out, const int *n, Step step) {
  constexpr int L = 8 * G;
  int common = n[0];
  for (int i = 1; i < L; ++i) common = std::min(common, n[i]);
  common = std::max(0, common) & ~15;
  const __m128i zero = _mm_setzero_si128(), ten = _mm_set1_epi16(10), thirteen = _mm_set1_epi16(13);
  const __m128i mul = _mm_set1_epi16(short(Multiplier)), add = _mm_set1_epi16(short(Addend));
  __m128i k[G];
  for (int g = 0; g < G; ++g) k[g] = _mm_set1_epi16(short(StartKey));
  __m128i lines[G][8], steps[G][16];
  for (int j = 0; j < common; j += 16) {
    for (int g = 0; g < G; ++g) {
      for (int i = 0; i < 8; ++i)
        lines[g][i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in[8 * g + i] + j));
      ToSteps(lines[g], steps[g]);
    }
    for (int t = 0; t < 16; ++t)
      for (int g = 0; g < G; ++g) {
        const __m128i x = steps[g][t];
        const __m128i hi = _mm_srli_epi16(k[g], 8);
        const __m128i e = _mm_xor_si128(x, hi);
        const __m128i kept = _mm_or_si128(
            _mm_cmpeq_epi16(e, zero), _mm_or_si128(_mm_cmpeq_epi16(e, ten), _mm_cmpeq_epi16(e, thirteen)));
        const __m128i keptHi = _mm_and_si128(kept, hi);
        // Kept bytes stay as they were; the key follows the plain byte either way.
        steps[g][t] = _mm_xor_si128(e, keptHi);
        const __m128i v = Unscramble ? _mm_xor_si128(x, keptHi) : e;
        k[g] = _mm_add_epi16(add, _mm_mullo_epi16(mul, _mm_add_epi16(k[g], v)));
      }
    for (int g = 0; g < G; ++g) {
      FromSteps(steps[g], lines[g]);
      for (int i = 0; i < 8; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out[8 * g + i] + j), lines[g][i]);
    }
  }
  alignas(16) uint16_t keys[L];
  for (int g = 0; g < G; ++g) _mm_store_si128(reinterpret_cast<__m128i *>(keys + 8 * g), k[g]);
  for (int i = 0; i < L; ++i)
    for (int j = common; j < n[i]; ++j) step(keys[i], in[i] + j, out[i] + j);
}

template <bool Unscramble, typename Step>
void Batched(const char *const *in, char *const *out, const int *n, int count, Step step) {
  int i = 0;
  for (; i + 16 <= count; i += 16) Lanes<Unscramble, 2>(in + i, out + i, n + i, step);
  for (; i + 8 <= count; i += 8) Lanes<Unscramble, 1>(in + i, out + i, n + i, step);
  Interleaved(in + i, out + i, n + i, count - i, step);
}
#else
template <bool Unscramble, typename Step>
void Batched(const char *const *in, char *const *out, const int *n, int count, Step step) {
  Interleaved(in, out, n, count, step);
}
#endif
}  // namespace

void ScrambleLines(const char *const *in, char *const *out, const int *n, int count) {
  ClearVectorUpperState();
  Batched<false>(in, out, n, count, ScrambleStep());
}

void UnscrambleLines(const char *const *in, char *const *out, const int *n, int count) {
  ClearVectorUpperState();
  Batched<true>(in, out, n, count, UnscrambleStep());
}
