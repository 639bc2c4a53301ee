#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// Comma texts as the settings store them.
QString QuoteCsvField(const QString &s);
QString JoinCsvRow(const QStringList &fields);
QStringList SplitCsvRow(const QString &text);
QString GetKeyValue(const QString &text, const QString &key, const QString &defaultValue = {});
QString SetKeyValue(const QString &text, const QString &key, const QString &value);
QString QuoteEachCommaField(const QString &text);
QString JoinPipeList(const QStringList &items);
QStringList SplitPipeList(const QString &text);

QString StripAccelerator(const QString &caption);
// "The file ... could not be read or processed", naming the file as the user chose it.
QString FileOpFailedText(const QString &path);
int CountOccurrences(const QString &sub, const QString &text, bool caseSensitive);
// Which separators split a data-file line, applied in this order.
struct SeparatorSet {
  bool comma = false, tab = false, blank = false, semicolon = false, custom = false;
};
QString SeparatorsToCsv(const QString &text, int quoteMode, const SeparatorSet &separators, bool collapseRuns,
                        const QString &customSeparator);
QStringList ControlCharNames();
QString DateStamp(const QDateTime &time, bool withTime);
QString JoinPath(const QString &folder, const QString &name);
QString FileTitle(const QString &path);
QStringList ListFiles(const QString &pattern);

// Evaluates formula with every x replaced by value; a non-numeric value comes back unchanged.
// An invalid or non-finite result gives ok = false and an empty text.
QString ApplyValueFormula(const QString &formula, const QString &value, bool *ok = nullptr);
// Evaluates a plain arithmetic expression; false when it fails or is not finite.
bool EvaluateExpression(const QString &expression, double &result);

// Text files from outside: UTF-8, or GB18030 when the bytes are not valid UTF-8.
QString DecodeText(const QByteArray &bytes);

// File-dialog filter entries are "description|pattern"; FilterList is a comma-separated list of them.
QStringList SplitFilterList(const QString &filterText);
// Extension of an entry's pattern: the text starting two characters after "|" ("*.xls" -> ".xls").
QString FilterExtension(const QString &entry);
// Appends the chosen filter's extension when the name's extension differs (".*" patterns excepted).
QString ApplyFilterExtension(const QString &path, const QString &entry);
// Text that Ctrl+C copies from a message box.
QString MessageBoxCopyText(const QString &title, const QString &message, const QStringList &buttons);
