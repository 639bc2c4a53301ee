#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

class TChartPage;
class TChartV;

// Notes on the points of a variables control chart (what happened there and why: the plant's events
// with their causes), kept beside the result. A note sits on a reading; its subgroup carries it.

// Each subgroup's notes (`subgroups` of `subgroupSize` readings), those of its readings joined; empty
// when no reading has one.
std::vector<QString> SubgroupNotes(const std::vector<QString> &readingNotes, int subgroupSize, int subgroups);
// Marks each noted point of the drawn chart's upper panel with a line and writes the newest notes.
void DrawPointNotes(TChartPage &page, const TChartV &chart, const std::vector<QString> &notes);
// The result table (header, then a row per subgroup) with a last column of the notes.
QVector<QStringList> WithNotesColumn(QVector<QStringList> table, const std::vector<QString> &notes);
// The read-out of a point with its note.
QString ReadoutWithNote(const QString &readout, const std::vector<QString> &notes, int index);
