#pragma once
#include <QJsonObject>
#include <QString>
#include <cmath>

#include "app/missingvalue.h"

// Pieces of the "how was this figure obtained" texts: a figure in a formula (7 significant
// digits, negative ones in brackets so "a − (−1)" reads right) and one explanation line, "text =
// result (note)", left out when the result is missing.
inline bool ExplainOk(double v) { return IsValidValue(v) && std::isfinite(v); }
inline QString ExplainR(double v) { return QString::number(v, 'g', 7); }
inline QString ExplainN(double v) { return v < 0 ? QStringLiteral("(%1)").arg(ExplainR(v)) : ExplainR(v); }
inline void ExplainAdd(QJsonObject &o, const QString &key, double result, const QString &text,
                       const QString &note = {}) {
  if (ExplainOk(result))
    o.insert(key, text + QStringLiteral(" = ") + ExplainR(result) +
                      (note.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(note)));
}
// A "²" right after a %N placeholder would be read as a digit of it, so templates write "^2" there
// and this turns it into "²" once the numbers are in.
inline QString ExplainSquares(QString s) { return s.replace(QStringLiteral("^2"), QStringLiteral("\u00b2")); }
