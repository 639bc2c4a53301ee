#pragma once
#include <QByteArray>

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
