#pragma once
#include "reports/reporthelpers.h"

class QWidget;
class Sheet;
class TfrmCharts;
class TfrmMain;
class TfrmReport;

// The chart window's report: the GRR report for a GRR window, otherwise the report options and
// the chart's result table, information and picture laid out; shown in the report window.
// `show` false builds without showing (tests) with the default options, the result table with
// each row's workings when `workings`; the window is returned either way (null when cancelled),
// owned by the caller when not shown.
TfrmReport *ShowChartReport(TfrmCharts *window, bool show = true, bool workings = false);
// How each cell of the chart window's result table was obtained (control charts), by row and
// column as the table; empty for the other kinds.
QVector<QStringList> ChartResultWorkings(TfrmCharts *window);
// The chart window's result table for its kind (header row first); empty when there is none.
ReportTable ChartResultTable(TfrmCharts *window);
// One entry per used column of the sheet: its texts from row 0 to the last used row.
ReportTable SheetCellTable(const Sheet &sheet);
// The general report command of the main window.
void RegisterReportCommands(TfrmMain &main);
