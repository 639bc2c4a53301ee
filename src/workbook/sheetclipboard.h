#pragma once
#include <QRect>
#include <QString>

class Sheet;

// Clipboard exchange as tab-separated text, the form spreadsheets use: rows end with a line
// break, cells are separated by tabs, a cell holding a tab, line break or double quote is
// enclosed in double quotes with inner quotes doubled.
QString CopyTabText(const Sheet &sheet, const QRect &range);
// Pastes at (col,row) as one undo step, with the cell style rules on every written cell.
// Returns the rectangle written (empty when the text holds no cell).
QRect PasteTabText(Sheet &sheet, int col, int row, const QString &text);
