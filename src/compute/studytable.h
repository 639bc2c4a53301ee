#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// A boxed name/value table of a study: what the chart draws beside its panels and the report lists.
struct MSAResultTable {
  QString caption;
  QStringList names, values;
};

// The tables as one two-column table (name, value) under a header row, each table's caption as a
// row of its own: the result table of the study windows' reports.
QVector<QStringList> ResultTablesAsRows(const QVector<MSAResultTable> &tables);
