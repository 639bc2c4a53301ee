#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include "app/missingvalue.h"
#include "compute/analysisrequest.h"
#include "workbook/workbook.h"

class Sheet;
class TChartPage;
class TChartV;

// The items of an analysis as the settings dialog collected them: a copy of its item grid and
// options. A navigation chart window keeps its own copy, so a later chart command, which resets
// the shared dialog, does not change what an open window steps through.
//
// Rows and columns are numbered as in the dialog's grid: item rows from 2, column 1 the first
// reference column.
struct AnalysisItems {
  enum class Subgroups { EachColumn, Rows, Columns };
  struct Cell {
    QString text;
    int sheetCol = -1;  // reference cells: the sheet column they stand for
  };

  int kind = 4;
  QString caption;
  QPointer<Workbook> book;
  Sheet *sheet = nullptr;  // valid only while it is still a page of `book` (see dataSheet)
  Subgroups subgroups = Subgroups::EachColumn;
  bool byTolerance = false;
  bool byRange = false, byStdDev = false;  // neither: pooled
  bool mergeCharts = false;
  int stageColumn =
      -1;  // control charts (one column each or each row a subgroup): sheet column of the stage labels
  int subgroupIdCol = -1;  // subgroups from this sheet column's IDs (-1: of the item's size)
  int timeColumn = -1;     // variables control charts: sheet column of the readings' times (-1: none)
  // Z-MR: the sheet columns of the part numbers and of the parts' targets (-1: none).
  int partColumn = -1, targetColumn = -1;
  // The analysis options as the request carries them (locked limits, capability model and bounds,
  // the time-weighted charts' settings, keeping incomplete subgroups): every item's request starts
  // from this one, so an option is declared once, in AnalysisRequest.
  AnalysisRequest options;
  QVector<QVector<Cell>> rows;  // rows[r - 2][c] is grid cell (c, r)

  int firstRow() const { return 2; }
  int lastRow() const { return rows.size() + 1; }
  int gridRowCount() const { return rows.size() + 2; }  // as the grid counts, hidden rows included
  bool hasRow(int row) const { return row >= 2 && row - 2 < rows.size(); }
  Cell cell(int row, int col) const;
  QString text(int row, int col) const { return cell(row, col).text; }
  int columnCount() const;
  // The sheet the items refer to, or null when it was deleted or its workbook closed.
  const Sheet *dataSheet() const;
};

// Specification and rules of an item row (merged modes: row 2).
struct ItemSpec {
  QString ruleText;
  double usl = MissingValue, target = MissingValue, lsl = MissingValue;
};
ItemSpec ReadSpecOfItem(const AnalysisItems &items, int row);
// 1 range, 2 standard deviation, 3 pooled; always 1 for individuals.
int SigmaMethodFor(const AnalysisItems &items, int subgroupSize);
// " , "-joined names, or first " , ... , " last for more than five.
QString MergedItemList(const QStringList &names);

// What a builder did. Failed: a reader refused the data (it showed its message) or nothing was
// read; the window keeps its title and an empty chart.
struct BuildResult {
  bool read = false;   // the data were read and handed over
  bool drawn = false;  // Draw succeeded
  QString title;
  QString drawKey;
};

// One item row into `chart`: caption - name, subgroups down the column.
BuildResult BuildVariablesItem(const AnalysisItems &items, int row, TChartV &chart, TChartPage *page);
// All item rows into one chart: each sheet row a subgroup, or each column a subgroup.
BuildResult BuildVariablesByRows(const AnalysisItems &items, TChartV &chart, TChartPage *page);
BuildResult BuildVariablesByColumns(const AnalysisItems &items, TChartV &chart, TChartPage *page);
