#include "workbook/csvbytes.h"

void AppendCsvField(QByteArray &line, const char *data, int n) {
  bool quote = false;
  for (int i = 0; i < n && !quote; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    quote = c <= ' ' || c == ',' || c == '"' || c == '\'';
  }
  if (!quote) {
    line.append(data, n);
    return;
  }
  line.append('"');
  for (int i = 0; i < n; ++i) {
    const char c = data[i];
    if (c == '"')
      line.append("\"\"", 2);
    else if (c == 0 || c == '\n' || c == '\r')
      line.append(' ');
    else
      line.append(c);
  }
  line.append('"');
}
