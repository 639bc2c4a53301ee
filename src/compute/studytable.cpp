#include "compute/studytable.h"

#include "app/language.h"

QVector<QStringList> ResultTablesAsRows(const QVector<MSAResultTable> &tables) {
  QVector<QStringList> t;
  t << QStringList{LangText("Items"), LangText("Value")};
  for (const MSAResultTable &m : tables) {
    t << QStringList{m.caption, QString()};
    for (int i = 0; i < m.names.size(); ++i) t << QStringList{m.names[i], m.values.value(i)};
  }
  return t;
}
