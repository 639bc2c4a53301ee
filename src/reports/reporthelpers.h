#pragma once
#include <QColor>
#include <QImage>
#include <QPicture>
#include <QString>
#include <QStringList>
#include <QVector>

#include "reports/reportsheet.h"

// A table as rows of texts (row 0 the header unless said otherwise).
using ReportTable = QVector<QStringList>;

// Sets the look and text of (col,row), merged to (endCol,endRow) when that is larger.
void SetReportCell(ReportSheet &sheet, int col, int row, const ReportCell &look, const QString &text,
                   int endCol = -1, int endRow = -1);
// Each entry of `table` becomes one row from (firstCol, firstRow): 9 pt black, left and centred,
// indent 5; header cells (the first headerRows rows and headerCols columns) bold on headerColour,
// the rest on dataColour; medium lines around the table and after the header rows and columns,
// thin lines elsewhere.
void WriteReportTable(ReportSheet &sheet, int firstCol, int firstRow, const QColor &dataColour,
                      const QColor &headerColour, int headerRows, int headerCols, const ReportTable &table);
// Row 1, columns 1 .. count - 2: the title, 15 pt bold, centred, on white, no lines.
void WriteReportTitle(ReportSheet &sheet, const QString &title);
// Each row height and column width becomes the largest of the default and its tallest / widest
// unmerged cell (texts by their lines, pictures by their size) plus 8 pixels; a word-wrapped text
// or a picture merged along one row also sets that row's height, so neither is cut.
void FitReportSheet(ReportSheet &sheet);
void ResetReportSheet(ReportSheet &sheet);
void NumberReportHeadings(ReportSheet &sheet, int headingRowHeight, int headingColWidth);
// Makes the range one picture cell loaded from `path` (PNG, JPEG, BMP or SVG; a vector twin with
// the extension ".svg" is used for print when it exists); false and nothing changed when the
// file cannot be read.
bool InsertReportPicture(ReportSheet &sheet, int col, int row, const QString &path, int endCol = -1,
                         int endRow = -1, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// Picture cells loaded from files: their vector twins (".svg" beside the picture) for print and
// PDF (true), or back to the screen pictures alone (false).
void SwapReportPictures(ReportSheet &sheet, bool toVector);
// A chart picture at (col,row): the row as high as the picture, merged over as many columns as
// its width needs (the sheet grows to keep two columns after it).
void PutChartPicture(ReportSheet &sheet, const QImage &picture, const QPicture &vector, int col, int row);

// The report of a chart window or a data sheet. mode 1 chart only, 2 data only, 3 both;
// direction 1 horizontal, 2 vertical (the table transposed, header rows and columns swapped);
// `info` the 9 rows of additional information (title, value), used when addInfo.
struct ChartReportOptions {
  QString title;
  int mode = 3;
  int direction = 1;
  bool addInfo = true;
  ReportTable info;
  bool workings = false;  // a control chart's result table with a last column of each row's workings
};
void LayoutChartReport(ReportSheet &sheet, const ChartReportOptions &options, const QImage &chart,
                       const QPicture &chartVector, int headerRows, int headerCols, ReportTable table);
ReportTable TransposeReportTable(const ReportTable &table);
// The table with one more column, `header` over it: each row's workings (`explain`, by row and
// column as the table) joined one per line, left to right; empty where the row has none.
ReportTable AddWorkingsColumn(const ReportTable &table, const QVector<QStringList> &explain,
                              const QString &header);
