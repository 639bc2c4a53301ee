#pragma once
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class Sheet;

// Clipboard exchange as tab-separated text, the form spreadsheets use: cells separated by tabs,
// rows ending with CR LF; a cell holding a tab, a line end or a leading quote is enclosed in
// double quotes with inner quotes doubled.
QString CopyTabText(const Sheet &sheet, const QRect &range);
// Rows of cells; CR LF, LF and CR all end a row; one trailing line end is not an empty row.
// A quote that is never closed is plain text, so it cannot swallow the rest of the text.
QVector<QStringList> ParseTabText(const QString &text);
// Pastes at (col,row) as one undo step, with the cell style rules on every written cell.
// Returns the rectangle written (empty when the text holds no cell).
QRect PasteTabText(Sheet &sheet, int col, int row, const QString &text);
