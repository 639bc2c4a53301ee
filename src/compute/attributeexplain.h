#pragma once
#include <QJsonObject>
#include <QStringList>
#include <QVector>

struct AttributeResult;

// How the centre line and limits of a p, np, c or u chart were obtained, with the inputs and the
// result, e.g. "UCL = c̄ + 3√c̄ = 19.84615 + 3 × √19.84615 = 33.21086". Keys as in the result JSON;
// P and U explain the limits of the first sample ("ucl.0", "lcl.0"), whose size they name. Locked
// limits name the samples they were locked on, or say they were entered.
QJsonObject AttributeExplainJson(const AttributeResult &r);
// Sample i: its rate (P, U), the centre line and the limits it is judged against; empty for a
// sample that is not there.
QStringList ExplainAttributeSample(const AttributeResult &r, int i);
// How each cell of the result table (AttributeResultTable) was obtained: the rate, the limits and
// the centre line of every sample; the same rows and columns, empty texts elsewhere.
QVector<QStringList> AttributeTableExplain(const AttributeResult &r);
