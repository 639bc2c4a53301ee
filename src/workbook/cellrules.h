#pragma once
#include <QRect>
#include <QString>

#include "workbook/cellstyle.h"

class Sheet;

// Plain cell access.
QString GetCellText(const Sheet &sheet, int col, int row);
void SetCellText(Sheet &sheet, int col, int row, const QString &text);

// Writes the text, then applies the cell style rules. Every program-generated value goes
// through here; `fromSerialFeed` marks a reading from the serial collection.
void PutCellValue(Sheet &sheet, int col, int row, const QString &text, bool fromSerialFeed = false);
// The style rules alone (end of an edit in the grid).
void ApplyCellStyleRules(Sheet &sheet, int col, int row, bool fromSerialFeed = false);
// Palette index of the font for a value under the limit colouring of a multi-header column;
// -1 when the value is not numeric (the cell keeps its colour).
int LimitColourFor(const QString &value, const QString &upperLimit, const QString &lowerLimit);

// Style services of the report and study-form builders.
void CellBackColour(Sheet &sheet, const QRect &range, int paletteIndex);
void SetFontColour(Sheet &sheet, const QRect &range, int paletteIndex);
void SetNumberFormat(Sheet &sheet, const QRect &range, int builtInFormat);
void SetNumberFormat(Sheet &sheet, const QRect &range, const QString &pattern);
void SetAlignment(Sheet &sheet, int col, int row, int hAlign, int vAlign);
struct BorderSpec {
  int style = bsNone;
  int colour = -1;
};
// Writes text and style to (col1,row1); a range wider than one cell is merged first and the
// borders are then set on every cell of it.
void SetCellFull(Sheet &sheet, int col1, int row1, int col2, int row2, const QString &text, int fontSize,
                 int fontStyle, int fontColour, int backColour, int numberFormat, int hAlign, int vAlign,
                 const BorderSpec borders[4]);

// What the grid shows for a cell: numbers in the general format with at most `precision`
// decimals, a custom pattern applied, format 12 the typed text.
QString DisplayText(const Sheet &sheet, int col, int row, int precision);
