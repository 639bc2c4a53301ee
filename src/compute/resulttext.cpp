#include "compute/resulttext.h"

#include <cmath>

#include "app/language.h"
#include "app/missingvalue.h"

void AppendLeftOutLine(QStringList &lines, int leftOut, const char *key) {
  if (leftOut > 0)
    lines << QString()
          << LangText(QString::fromLatin1(key)) + LangText("Colon") + " " + QString::number(leftOut);
}

void AppendLeftOutRow(QVector<QStringList> &table, int leftOut, const char *key) {
  if (leftOut > 0) table << QStringList{LangText(QString::fromLatin1(key)), QString::number(leftOut)};
}

QString IntOrNA(int v) { return IsValidInteger(v) ? QString::number(v) : QStringLiteral("N/A"); }

QJsonValue JsonNumberOrNull(double v) {
  return std::isfinite(v) && IsValidValue(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}
