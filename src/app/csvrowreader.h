#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

// The fields of a comma text (SplitCsvRow's rules) one at a time, for rows too long to hold split
// or when only the first few fields matter.
class CsvRowReader {
 public:
  explicit CsvRowReader(QStringView text);
  // The next field; false when there is none.
  bool next(QString &field);
  // Up to `count` further fields.
  QStringList take(int count);

 private:
  bool isBlank(qsizetype k) const {
    return k < m_text.size() && m_text[k].unicode() >= 1 && m_text[k].unicode() <= ' ';
  }
  QStringView m_text;
  qsizetype m_i = 0;
  bool m_trailingEmpty = false;
  bool m_done = false;
};
