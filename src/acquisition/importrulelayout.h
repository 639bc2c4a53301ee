#pragma once
#include <QString>
#include <QStringList>

class DataLines;
class Workbook;
struct ImportRuleSettings;

// Lays the items of the data lines into a new multi-header sheet of `book`: one column per item
// name with its target and limits in the header rows, the values below. `keptBlockRows` is the
// number of lines of one block after the invalid lines are removed. False (after a message) when
// the lines hold no reading or the result does not fit on a sheet; the workbook is then unchanged.
bool LayOutItems(Workbook &book, const DataLines &lines, int keptBlockRows, const ImportRuleSettings &rule,
                 const QString &addString);

// Imports data files with a stored rule text into a new sheet of `book`. Several files are put in
// order by ArrangeFiles first. Messages go through the message service; false when no sheet was
// added (bad rule, cancelled order, unreadable file), and the workbook is then unchanged.
bool ImportDataFilesByRule(Workbook &book, const QString &ruleText, const QStringList &files);

// File-dialog filter of a rule: its sample's extension (".txt" when none) and all files.
QString RuleFileFilter(const QString &ruleText);
