#pragma once
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QPicture>
#include <QRect>
#include <QString>
#include <QVector>
#include <map>

// Line styles, wrap modes and sides of report cells.
enum class ReportLine { None, Single, Medium, Double };
enum class ReportWrap { None, Ellipsis, WrapWords };
enum ReportSide { rsLeft = 0, rsTop = 1, rsRight = 2, rsBottom = 3 };

struct ReportBorder {
  ReportLine style = ReportLine::None;
  QColor colour = Qt::black;
  bool operator==(const ReportBorder &o) const { return style == o.style && colour == o.colour; }
};

// One cell of a report sheet: a text or a picture with its look.
struct ReportCell {
  QString text;
  // Picture cells: the picture shown on screen, optionally a vector twin for print and PDF, and
  // the file it came from (empty for pictures made in memory, such as charts).
  bool isPicture = false;
  QImage picture;
  QPicture vector;
  QString hint;

  QString fontName;  // empty: the sheet's font
  int fontSize = 9;
  bool bold = false, italic = false, underline = false;
  QColor fontColour = Qt::black;
  QColor background;  // invalid: none
  Qt::Alignment hAlign = Qt::AlignLeft;
  Qt::Alignment vAlign = Qt::AlignVCenter;
  int indent = 0;  // pixels
  ReportWrap wrap = ReportWrap::None;
  ReportBorder borders[4];
};

// The sheet a report is laid out on: cells addressed by 0-based column and row, merged
// rectangular ranges, sizes in pixels, headings, print margins (millimetres) and print scale.
class ReportSheet {
 public:
  int colCount() const { return m_cols; }
  int rowCount() const { return m_rows; }
  void setColCount(int n);
  void setRowCount(int n);
  // Grows (never shrinks) to hold the cell.
  void ensureSize(int cols, int rows);

  int defaultColWidth = 64;
  int defaultRowHeight = 18;
  int colWidth(int col) const { return m_widths.value(col, defaultColWidth); }
  int rowHeight(int row) const { return m_heights.value(row, defaultRowHeight); }
  void setColWidth(int col, int px) { m_widths.insert(col, px); }
  void setRowHeight(int row, int px) { m_heights.insert(row, px); }
  // Inserting and deleting whole rows and columns move cells, sizes and merges with them.
  void insertRows(int row, int count);
  void removeRows(int row, int count);
  void insertCols(int col, int count);
  void removeCols(int col, int count);

  const ReportCell &cell(int col, int row) const;
  ReportCell &cellForWrite(int col, int row);  // grows the sheet
  bool hasCell(int col, int row) const { return m_cells.count({row, col}) > 0; }
  const std::map<std::pair<int, int>, ReportCell> &cells() const { return m_cells; }  // (row, col)

  // Merged ranges; a new range replaces any it overlaps.
  const QVector<QRect> &merges() const { return m_merges; }
  void merge(const QRect &range);
  void unmerge(const QRect &range);       // every range overlapping it
  QRect mergeAt(int col, int row) const;  // the cell itself when not merged
  // Top-left cell of the range the cell belongs to.
  QPoint ownerOf(int col, int row) const { return mergeAt(col, row).topLeft(); }

  // Removes cells, merges and sizes; counts 0.
  void clear();

  bool columnHeadings = false, rowHeadings = false;
  int headingRowHeight = 25, headingColWidth = 30;
  QMarginsF printMargins{10, 10, 10, 10};  // millimetres
  int printScale = 100;                    // percent
  QString fontName;                        // empty: the application font

  bool hasPictures() const;

 private:
  int m_cols = 0, m_rows = 0;
  QHash<int, int> m_widths, m_heights;
  std::map<std::pair<int, int>, ReportCell> m_cells;
  QVector<QRect> m_merges;
};
