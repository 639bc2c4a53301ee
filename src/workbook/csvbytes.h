#pragma once
#include <QByteArray>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Comma texts on UTF-8 bytes, for the project file's data lines, without a QString per field.
// Reading follows SplitCsvRow: fields end at "," or blanks/control bytes, a field starting
// with a double quote runs to the closing quote and "" inside gives one quote.
// Writing quotes a field holding a comma, a quote (either kind), a blank or a control byte.

// Appends one field; NUL, CR and LF (which a line cannot hold) become blanks.
void AppendCsvField(QByteArray &line, const char *data, int n);

// Calls f(index, data, length) for every field of the line; returns the field count.
// `scratch` holds unescaped quoted fields.
template <class F>
int ForEachCsvField(const char *p, int n, QByteArray &scratch, F f) {
  const char *end = p + n;
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' ' && c != 0; };
  while (p < end && isBlank(*p)) ++p;
  int index = 0;
  while (p < end && *p != 0) {
    if (*p == '"') {
      scratch.clear();
      ++p;
      while (p < end) {
        if (*p == '"') {
          if (p + 1 < end && p[1] == '"') {
            scratch.append('"');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        const char *run = p;
        while (p < end && *p != '"') ++p;
        scratch.append(run, p - run);
      }
      f(index++, scratch.constData(), int(scratch.size()));
    } else {
      const char *start = p;
      while (p<end &&static_cast<unsigned char>(*p)> ' ' && *p != ',') ++p;
      f(index++, start, int(p - start));
    }
    while (p < end && isBlank(*p)) ++p;
    if (p < end && *p == ',') {
      if (p + 1 >= end || p[1] == 0) f(index++, "", 0);
      do {
        ++p;
      } while (p < end && isBlank(*p));
    }
  }
  return index;
}

// The common line of plain fields (no quote, blank or control byte): fields are what lies between
// commas, so f gets the same calls as from ForEachCsvField. Returns false, without calling f,
// for any other line.
template <class F>
bool ForEachPlainCsvField(const char *p, int n, F f) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' '), quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(',');
  __m128i bad = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
    bad =
        _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, space), v), _mm_cmpeq_epi8(v, quote)));
  }
  if (_mm_movemask_epi8(bad) != 0) return false;
#endif
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) <= ' ' || p[i] == '"') return false;
  int index = 0, start = 0;
  i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    unsigned m = unsigned(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), comma)));
    while (m != 0) {
      const int at = i + __builtin_ctz(m);
      f(index++, p + start, at - start);
      start = at + 1;
      m &= m - 1;
    }
  }
#endif
  for (; i < n; ++i)
    if (p[i] == ',') {
      f(index++, p + start, i - start);
      start = i + 1;
    }
  if (n > 0) f(index, p + start, n - start);
  return true;
}
