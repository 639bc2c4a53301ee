/*
 * Builds report sheets in a ReportSheet: styled and merged cells, bordered tables, a title and
 * pictures, with rows and columns sized to their content. LayoutChartReport ties these together.
 * It transposes the table when asked, resets and sizes the sheet, and writes the data table and an
 * optional info table with WriteReportTable. It then fits columns and rows with FitReportSheet,
 * places the chart with PutChartPicture, and writes the title last, because the title's span is
 * measured from the fitted column widths. SwapReportPictures later attaches or drops the SVG twins
 * of pictures placed by InsertReportPicture.
 */
#include "reports/reporthelpers.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "reports/reportpaint.h"

namespace {
// Header and data backgrounds of the table written by LayoutChartReport.
const QColor SkyBlue(166, 202, 240), MoneyGreen(192, 220, 192);

// Only the line style of the outer edges is set, so other border fields are kept. A corner cell
// takes two edges, and a one-cell range takes all four.
void Box(ReportSheet &s, const QRect &range, ReportLine outer) {
  for (int c = range.left(); c <= range.right(); ++c) {
    s.cellForWrite(c, range.top()).borders[rsTop].style = outer;
    s.cellForWrite(c, range.bottom()).borders[rsBottom].style = outer;
  }
  for (int r = range.top(); r <= range.bottom(); ++r) {
    s.cellForWrite(range.left(), r).borders[rsLeft].style = outer;
    s.cellForWrite(range.right(), r).borders[rsRight].style = outer;
  }
}

// Returns false on a missing or invalid file, and then out is left as it was.
bool LoadVector(const QString &svgPath, QPicture &out) {
  if (!QFileInfo::exists(svgPath)) return false;
  QSvgRenderer svg(svgPath);
  if (!svg.isValid()) return false;
  QPicture pic;
  QPainter p(&pic);
  svg.render(&p, QRectF(QPointF(0, 0), svg.defaultSize()));
  p.end();
  // The whole frame, margins included, so that it maps onto the raster twin one to one (the
  // recorded bounds hug the ink and would enlarge the formula past its cell's edge).
  pic.setBoundingRect(QRect(QPoint(0, 0), svg.defaultSize()));
  out = pic;
  return true;
}

// "a/chart.v1.png" gives "a/chart.v1.svg": only the last suffix is replaced.
QString VectorTwin(const QString &path) {
  const QFileInfo fi(path);
  return fi.path() + "/" + fi.completeBaseName() + ".svg";
}
}  // namespace

// An end before the start is raised to the start, so it means a single cell. The whole top-left
// cell is overwritten by look, so a picture held there is replaced. Inner right and bottom borders
// are cleared, because the cells on the range's outer edges carry the borders.
void SetReportCell(ReportSheet &sheet, int col, int row, const ReportCell &look, const QString &text,
                   int endCol, int endRow) {
  endCol = std::max(col, endCol);
  endRow = std::max(row, endRow);
  if (endCol > col || endRow > row) sheet.merge(QRect(QPoint(col, row), QPoint(endCol, endRow)));
  ReportCell &c = sheet.cellForWrite(col, row);
  c = look;
  c.text = text;
  if (endCol > col) c.borders[rsRight] = ReportBorder();
  if (endRow > row) c.borders[rsBottom] = ReportBorder();
  // The borders of a range are drawn on its outer edges: the cells at those edges carry them.
  if (endCol > col || endRow > row)
    for (int x = col; x <= endCol; ++x)
      for (int y = row; y <= endRow; ++y) {
        if (x == col && y == row) continue;
        ReportCell &o = sheet.cellForWrite(x, y);
        o.background = look.background;
        o.borders[rsLeft] = x == col ? look.borders[rsLeft] : ReportBorder();
        o.borders[rsRight] = x == endCol ? look.borders[rsRight] : ReportBorder();
        o.borders[rsTop] = y == row ? look.borders[rsTop] : ReportBorder();
        o.borders[rsBottom] = y == endRow ? look.borders[rsBottom] : ReportBorder();
      }
}

void WriteReportTable(ReportSheet &sheet, int firstCol, int firstRow, const QColor &dataColour,
                      const QColor &headerColour, int headerRows, int headerCols, const ReportTable &table) {
  // The widest row sets the width; missing cells of shorter rows are written empty through value.
  int width = 0;
  for (const QStringList &row : table) width = std::max(width, int(row.size()));
  const int height = int(table.size());
  if (width == 0 || height == 0) return;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      ReportCell &c = sheet.cellForWrite(firstCol + i, firstRow + j);
      c = ReportCell();
      c.text = table[j].value(i);
      c.indent = 5;
      // A cell is a header when it lies in the first headerRows rows or the first headerCols
      // columns, so the top-left block counts as header too.
      const bool header = j < headerRows || i < headerCols;
      c.bold = header;
      c.background = header ? headerColour : dataColour;
      for (auto &b : c.borders) b.style = ReportLine::Single;
      // The medium line between the header and the data is set on the cells on both sides of it.
      if (j == headerRows - 1) c.borders[rsBottom].style = ReportLine::Medium;
      if (j == headerRows && headerRows > 0) c.borders[rsTop].style = ReportLine::Medium;
      if (i == headerCols - 1) c.borders[rsRight].style = ReportLine::Medium;
      if (i == headerCols && headerCols > 0) c.borders[rsLeft].style = ReportLine::Medium;
    }
  // The outer frame goes on after every cell is styled, so it overrides the single lines at the
  // edges.
  Box(sheet, QRect(firstCol, firstRow, width, height), ReportLine::Medium);
}

void WriteReportTitle(ReportSheet &sheet, const QString &title) {
  ReportCell look;
  look.fontSize = 15;
  look.bold = true;
  look.hAlign = Qt::AlignHCenter;
  look.vAlign = Qt::AlignVCenter;
  look.background = Qt::white;
  // Centred over the table, but never further right than a window or a page is wide: a data
  // report of a hundred readings would put it out of sight.
  constexpr int widest = 960;
  // The title spans from column 1 and adds columns while the total stays within 960. With widths
  // of 100 it spans columns 1 to 9, because a tenth would make 1000.
  const int last = std::max(1, sheet.colCount() - 2);
  int end = 1, width = sheet.colWidth(1);
  while (end < last && width + sheet.colWidth(end + 1) <= widest) width += sheet.colWidth(++end);
  SetReportCell(sheet, 1, 1, look, title, end, 1);
}

void FitReportSheet(ReportSheet &sheet) {
  QVector<double> widths(sheet.colCount(), sheet.defaultColWidth),
      heights(sheet.rowCount(), sheet.defaultRowHeight);
  for (const auto &entry : sheet.cells()) {
    // Cells are keyed by (row, column), the reverse of the sheet's (column, row) calls.
    const int row = entry.first.first, col = entry.first.second;
    if (row >= sheet.rowCount() || col >= sheet.colCount()) continue;
    const QRect m = sheet.mergeAt(col, row);
    const ReportCell &c = entry.second;
    // A picture merged along its row still sets the row's height, so it is never cut.
    if (c.isPicture && m.height() == 1 && m.topLeft() == QPoint(col, row))
      heights[row] = std::max(heights[row], double(c.picture.height()));
    // Other merged cells do not size their columns or rows.
    if (m.width() > 1 || m.height() > 1) continue;
    double w = 0, h = 0;
    if (c.isPicture) {
      w = c.picture.width();
      h = c.picture.height();
    } else if (!c.text.isEmpty()) {
      const QFontMetricsF fm(ReportCellFont(sheet, c));
      const QStringList lines = c.text.split('\n');
      for (const QString &l : lines) w = std::max(w, fm.horizontalAdvance(l));
      // The indent of the widest line plus 4 is added to the text's width.
      w += c.indent + 4;  // the text keeps clear of a medium border on either side
      h = fm.height() * lines.size();
    }
    widths[col] = std::max(widths[col], w);
    heights[row] = std::max(heights[row], h);
  }
  // Widths are applied before the merge pass, which measures wrapped text against these new
  // widths.
  for (int c = 0; c < sheet.colCount(); ++c) sheet.setColWidth(c, int(std::ceil(widths[c])) + 8);
  // A word-wrapped text merged along one row still gets the lines it needs, so nothing is cut.
  for (const QRect &m : sheet.merges()) {
    const ReportCell &c = sheet.cell(m.left(), m.top());
    if (m.height() != 1 || c.wrap != ReportWrap::WrapWords || c.text.isEmpty() || m.top() >= sheet.rowCount())
      continue;
    // The top-left cell's indent and 5 more are taken off the merged width; the available width is
    // kept at 10 or more.
    double width = -c.indent - 5;
    for (int col = m.left(); col <= m.right(); ++col) width += sheet.colWidth(col);
    const QRectF need = QFontMetricsF(ReportCellFont(sheet, c))
                            .boundingRect(QRectF(0, 0, std::max(10.0, width), 1e6), Qt::TextWordWrap, c.text);
    heights[m.top()] = std::max(heights[m.top()], need.height());
  }
  for (int r = 0; r < sheet.rowCount(); ++r) sheet.setRowHeight(r, int(std::ceil(heights[r])) + 8);
}

void ResetReportSheet(ReportSheet &sheet) { sheet.clear(); }

void NumberReportHeadings(ReportSheet &sheet, int headingRowHeight, int headingColWidth) {
  sheet.headingRowHeight = headingRowHeight;
  sheet.headingColWidth = headingColWidth;
}

// An SVG is drawn into an image at its default size. Other formats are read with a 256 MB
// allocation limit. On failure the function returns false and the sheet is unchanged. Unlike
// SetReportCell, the cell's other styling is kept. The path is kept as the hint that
// SwapReportPictures uses.
bool InsertReportPicture(ReportSheet &sheet, int col, int row, const QString &path, int endCol, int endRow,
                         Qt::Alignment align) {
  QImage image;
  QPicture vector;
  if (path.endsWith(".svg", Qt::CaseInsensitive)) {
    QSvgRenderer svg(path);
    if (!svg.isValid() || svg.defaultSize().isEmpty()) return false;
    image = QImage(svg.defaultSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg.render(&p);
    p.end();
  } else {
    QImageReader reader(path);
    reader.setAllocationLimit(256);  // megabytes: a hostile header cannot ask for more
    if (!reader.read(&image) || image.isNull()) return false;
  }
  endCol = std::max(col, endCol);
  endRow = std::max(row, endRow);
  if (endCol > col || endRow > row) sheet.merge(QRect(QPoint(col, row), QPoint(endCol, endRow)));
  ReportCell &c = sheet.cellForWrite(col, row);
  c.text.clear();
  c.isPicture = true;
  c.picture = image;
  c.vector = QPicture();
  c.hint = path;
  c.indent = 0;
  c.hAlign = align & Qt::AlignHorizontal_Mask;
  c.vAlign = align & Qt::AlignVertical_Mask;
  return true;
}

// Only cells with a hint, which InsertReportPicture sets, are visited. The vector is cleared when
// toVector is false or no twin loads, so only the raster image remains.
void SwapReportPictures(ReportSheet &sheet, bool toVector) {
  for (int r = 0; r < sheet.rowCount(); ++r)
    for (int c = 0; c < sheet.colCount(); ++c) {
      if (!sheet.hasCell(c, r) || !sheet.cell(c, r).isPicture || sheet.cell(c, r).hint.isEmpty()) continue;
      ReportCell &cell = sheet.cellForWrite(c, r);
      if (!toVector || !LoadVector(VectorTwin(cell.hint), cell.vector)) cell.vector = QPicture();
    }
}

// Columns are added until their widths cover the picture, keeping at least two spare columns past
// the end. A 500-wide picture over columns 100 wide merges five columns. The cell is reset, so any
// earlier text or style there is lost.
void PutChartPicture(ReportSheet &sheet, const QImage &picture, const QPicture &vector, int col, int row) {
  sheet.ensureSize(col + 2, row + 2);
  sheet.setRowHeight(row, picture.height());
  int end = col, sum = sheet.colWidth(col);
  while (sum < picture.width()) {
    ++end;
    if (end >= sheet.colCount() - 2) sheet.setColCount(end + 3);
    sum += sheet.colWidth(end);
  }
  if (end > col) sheet.merge(QRect(QPoint(col, row), QPoint(end, row)));
  ReportCell &c = sheet.cellForWrite(col, row);
  c = ReportCell();
  c.isPicture = true;
  c.picture = picture;
  c.vector = vector;
}

// The output has one row per input column; cells missing from short input rows become empty.
ReportTable TransposeReportTable(const ReportTable &table) {
  int width = 0;
  for (const QStringList &row : table) width = std::max(width, int(row.size()));
  ReportTable out(width);
  for (int i = 0; i < width; ++i)
    for (const QStringList &row : table) out[i] << row.value(i);
  return out;
}

// Rows are padded to the widest one. Row 0 takes the header. Every other row takes the non-empty
// explanations of its cells, one per line, from the matching row of explain; a missing row gives
// an empty cell.
ReportTable AddWorkingsColumn(const ReportTable &table, const QVector<QStringList> &explain,
                              const QString &header) {
  if (table.isEmpty()) return table;
  int width = 0;
  for (const QStringList &row : table) width = std::max(width, int(row.size()));
  ReportTable out = table;
  for (int r = 0; r < out.size(); ++r) {
    QStringList &row = out[r];
    while (row.size() < width) row << QString();
    if (r == 0) {
      row << header;
      continue;
    }
    QStringList how;
    const QStringList workings = explain.value(r);
    for (int c = 0; c < width && c < workings.size(); ++c)
      if (!workings[c].isEmpty()) how << workings[c];
    row << how.join(QLatin1Char('\n'));
  }
  return out;
}

void LayoutChartReport(ReportSheet &sheet, const ChartReportOptions &o, const QImage &chart,
                       const QPicture &chartVector, int headerRows, int headerCols, ReportTable table) {
  // Direction 2 transposes the table, so the header rows and columns swap roles.
  if (o.direction == 2) {
    table = TransposeReportTable(table);
    std::swap(headerRows, headerCols);
  }
  int width = 0;
  for (const QStringList &row : table) width = std::max(width, int(row.size()));
  // With info shown, the table is padded to the nine rows the info table takes beside it.
  if (o.addInfo && o.mode != 1 && table.size() < 9) table.resize(9, QStringList());
  for (QStringList &row : table)
    while (row.size() < width) row << QString();
  ResetReportSheet(sheet);
  // Mode 1 writes no table and keeps 5 rows. Mode 3 starts the table at row 5 instead of 3, with 6
  // spare rows instead of 4. Mode 2 writes no chart.
  const int start = o.mode == 3 ? 5 : 3;
  sheet.setRowCount(o.mode == 1 ? 5 : int(table.size()) + (o.mode == 3 ? 6 : 4));
  sheet.setColCount(width + 2);
  if (o.mode != 1) {
    WriteReportTable(sheet, 1, start, MoneyGreen, SkyBlue, headerRows, headerCols, table);
    if (o.addInfo) {
      sheet.setColCount(sheet.colCount() + 2);
      // The info table takes the two columns just added, before the single spare column at the
      // right.
      const int infoCol = sheet.colCount() - 3;
      ReportTable info = o.info;
      info.resize(9);
      for (QStringList &r : info) r = QStringList{r.value(0), r.value(1)};
      WriteReportTable(sheet, infoCol, start, Qt::white, Qt::white, 1, 0, info);
      // Below the nine info rows, a framed blank block fills down to the second-last row, but only
      // when the sheet has room for it.
      if (start + 10 < sheet.rowCount()) {
        ReportCell blank;
        blank.background = Qt::white;
        for (auto &b : blank.borders) b.style = ReportLine::Medium;
        SetReportCell(sheet, infoCol, start + 9, blank, QString(), infoCol + 1, sheet.rowCount() - 2);
      }
    }
  }
  FitReportSheet(sheet);
  if (o.mode != 2 && !chart.isNull()) PutChartPicture(sheet, chart, chartVector, 1, 3);
  WriteReportTitle(sheet, o.title);
}
