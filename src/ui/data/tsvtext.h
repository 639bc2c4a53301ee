#pragma once
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class Sheet;

// Tab-separated clipboard text as spreadsheets exchange it: cells separated by tabs, rows by
// line ends; a cell holding a tab, a line end or a leading quote is quoted, quotes doubled.
QString TsvFromRange(const Sheet &sheet, const QRect &range);
QString TsvQuote(const QString &cell);
// Rows of cells; CR LF, LF and CR all end a row; one trailing line end is not an empty row.
QVector<QStringList> ParseTsv(const QString &text);
