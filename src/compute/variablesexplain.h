#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

struct VariablesResult;

// How every figure of a variables analysis was obtained: the formula, its inputs with the
// constants used, and the result, e.g. "UCL = X̄̄ + A₂·R̄ = 74.00118 + 0.577 × 0.02276 = 74.01431".
// Keys are those of the result JSON (limits as "XR.ucl1"); a figure that is missing has no entry.
// EWMA and CUSUM points: "ewma.points" / "cusum.points", an array by position of {z, ucl, lcl} or
// {c_plus, c_minus} (empty for a position without a point).
QJsonObject VariablesExplainJson(const VariablesResult &r);
// Every explanation in the order the figures are computed, for reading: of the three limit sets only
// the one the chart draws.
QStringList ExplainLines(const VariablesResult &r);
// One figure's explanation by its key; empty when there is none.
QString ExplainFigure(const VariablesResult &r, const QString &key);
// How subgroup i's mean, range and standard deviation were formed from its readings, and the
// limits of the chart it is judged against; empty for a subgroup left out.
QStringList ExplainSubgroup(const VariablesResult &r, int i);
// How each cell of the result table (VariablesResultTable) was obtained: the same rows and
// columns, an empty text where the cell is a reading, a label or a count.
QVector<QStringList> VariablesTableExplain(const VariablesResult &r);
