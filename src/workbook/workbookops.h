#pragma once
#include <QString>
#include <QStringList>

class Sheet;
class Workbook;

// Removes all sheets and sets the display precision (row-heading width 60, no undo history).
void PrepareWorkbook(Workbook &book, int precision);
// Appends a sheet, sets its record, makes it active with the active cell at (0,0). An empty
// caption gives "Sheet" followed by the new page count.
Sheet *AddSheet(Workbook &book, const QString &caption, const QString &kind, bool absoluteRowHeadings,
                bool absoluteColHeadings, int frozenRowCount, int frozenColCount);
// The same, placed just after the active sheet.
Sheet *InsertSheetAfterActive(Workbook &book, const QString &caption, const QString &kind,
                              bool absoluteRowHeadings, bool absoluteColHeadings, int frozenRowCount,
                              int frozenColCount);
// The main window's add commands: single-header (1 header row) and multi-header (4) sheets.
Sheet *AddSingleTitleSheet(Workbook &book, bool insertAfterActive = false);
Sheet *AddMultiTitleSheet(Workbook &book, bool insertAfterActive = false);

void SetFrozenFromActiveCell(Sheet &sheet);
// Both ask and report through the message service; true when the workbook changed.
bool DeleteActiveSheet(Workbook &book);
bool RenameActiveSheet(Workbook &book);

// Texts of the data window for a sheet: caption (empty = leave unchanged) and the first
// status panel; the replenish command shows only on multi-header sheets.
struct SheetStatus {
  QString caption;
  QString status;
  bool replenishVisible = false;
};
SheetStatus RefreshSheetStatus(Workbook &book, int sheetIndex);
// "%d" placeholders filled in order.
QString FormatInts(const QString &format, std::initializer_list<long long> values);

// Enter direction: from the settings, and the corner-click cycle D -> L -> R -> U -> D (saved).
QString ApplyDirectionLabel(Workbook &book);
QString CycleEnterDirection(Workbook &book);
QString CornerLabel(const QString &enterDir);
// Moves the active cell of the active sheet one step in the enter direction.
void MoveAfterEnter(Workbook &book);

// Heading texts of the grid.
QStringList MultiTitleHeadingLabels();
QString ColumnLetters(int index);  // 0 -> "A", 26 -> "AA"
QString ColumnHeadingText(const Sheet &sheet, int col);
QString RowHeadingText(const Sheet &sheet, int row);
// Whether the active cell may move to (col,row); only study sheets refuse cells.
bool ActiveCellAllowed(const Sheet &sheet, int col, int row);
