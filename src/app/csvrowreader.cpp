#include "app/csvrowreader.h"

CsvRowReader::CsvRowReader(QStringView text) : m_text(text) {
  while (isBlank(m_i)) ++m_i;
}

bool CsvRowReader::next(QString &field) {
  field.clear();
  if (m_trailingEmpty) {
    // A comma at the very end is followed by one empty field.
    m_trailingEmpty = false;
    m_done = true;
    return true;
  }
  const qsizetype n = m_text.size();
  if (m_done || m_i >= n) return false;
  qsizetype i = m_i;
  if (m_text[i] == u'"') {
    ++i;
    while (i < n) {
      if (m_text[i] == u'"') {
        if (i + 1 < n && m_text[i + 1] == u'"') {
          field += u'"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      field += m_text[i++];
    }
  } else {
    const qsizetype start = i;
    while (i < n && m_text[i].unicode() > ' ' && m_text[i] != u',') ++i;
    field = m_text.mid(start, i - start).toString();
  }
  while (isBlank(i)) ++i;
  if (i < n && m_text[i] == u',') {
    if (i + 1 == n) m_trailingEmpty = true;
    do {
      ++i;
    } while (isBlank(i));
  } else if (i < n && m_text[i].unicode() == 0) {
    m_done = true;
  }
  m_i = i;
  return true;
}

QStringList CsvRowReader::take(int count) {
  QStringList out;
  QString field;
  while (out.size() < count && next(field)) out << field;
  return out;
}
