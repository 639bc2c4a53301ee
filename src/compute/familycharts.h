#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class JsonStream;
struct VariablesResult;

// What Z-MR (short runs) and I-MR-R/S (between/within) add to a variables result's table, point
// information, JSON and explanation. Every function gives nothing for the other kinds.

// Extra result-table columns and subgroup i's cells in them.
QStringList FamilyTableHeader(const VariablesResult &r);
QStringList FamilyTableCells(const VariablesResult &r, int i);
// Extra lines of subgroup i's point information (its part and reading, or the within chart).
QStringList FamilyPointLines(const VariablesResult &r, int i);
// The summary JSON's "short_run" or "between_within" object.
void AddFamilyJson(QJsonObject &summary, const VariablesResult &r);
// Subgroup i's extra members in the JSON's subgroup array.
void WriteFamilyPoint(JsonStream &s, const VariablesResult &r, int i);
// How the family's own figures were obtained, keyed as in the JSON ("short_run.pooled_sigma",
// "between_within.sigma_between"), and the limits of the set the chart draws ("IMR.ucl1").
std::vector<std::pair<QString, QString>> FamilyExplain(const VariablesResult &r);
// How subgroup i's own figure was formed (a reading's z-value, a mean's moving range).
QStringList FamilyExplainPoint(const VariablesResult &r, int i);
