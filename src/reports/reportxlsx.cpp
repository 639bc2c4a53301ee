#include "reports/reportxlsx.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "reports/reportpaint.h"
#include "reports/reportsheet.h"
#include "workbook/cellstyle.h"
#include "workbook/excelwriterlib.h"

namespace {
// The nearest colour of the spreadsheet palette, as 0xRRGGBB.
lxw_color_t PaletteRgb(const QColor &c) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 56; ++i) {
    const QColor p = PaletteColour(i);
    const long d = long(p.red() - c.red()) * (p.red() - c.red()) +
                   long(p.green() - c.green()) * (p.green() - c.green()) +
                   long(p.blue() - c.blue()) * (p.blue() - c.blue());
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return lxw_color_t(PaletteColour(best).rgb() & 0xFFFFFF);
}

uint8_t LineOf(ReportLine l) {
  switch (l) {
    case ReportLine::None:
      return LXW_BORDER_NONE;
    case ReportLine::Single:
      return LXW_BORDER_THIN;
    case ReportLine::Medium:
      return LXW_BORDER_MEDIUM;
    case ReportLine::Double:
      return LXW_BORDER_DOUBLE;
  }
  return LXW_BORDER_NONE;
}

// One format per distinct look (libxlsxwriter keeps every format it is given).
class Formats {
 public:
  Formats(const ExcelWriterLib &x, lxw_workbook *wb, bool keepDefaultFont)
      : m_x(x), m_wb(wb), m_keep(keepDefaultFont) {}

  // `decimals` >= 0 gives the number format that shows that many decimals.
  lxw_format *get(const ReportCell &c, const ReportBorder borders[4], int decimals = -1) {
    QString key = QStringLiteral("%1|%2|%3%4%5|%6|%7|%8|%9|%10|%11|%12|%13")
                      .arg(c.fontName)
                      .arg(c.fontSize)
                      .arg(c.bold)
                      .arg(c.italic)
                      .arg(c.underline)
                      .arg(c.fontColour.rgb())
                      .arg(c.background.isValid() ? qint64(c.background.rgb()) : -1)
                      .arg(int(c.hAlign))
                      .arg(int(c.vAlign))
                      .arg(c.indent)
                      .arg(int(c.wrap))
                      .arg(int(c.isPicture))
                      .arg(decimals);
    for (int i = 0; i < 4; ++i)
      key += QStringLiteral("|%1:%2").arg(int(borders[i].style)).arg(borders[i].colour.rgb());
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd()) return *it;
    lxw_format *f = m_x.workbook_add_format(m_wb);
    if (!c.fontName.isEmpty()) m_x.format_set_font_name(f, c.fontName.toUtf8().constData());
    if (c.fontSize > 0)
      m_x.format_set_font_size(f, c.fontSize);
    else if (!m_keep)
      m_x.format_set_font_size(f, 9);
    if (decimals > 0) m_x.format_set_num_format(f, DecimalPattern(decimals).toLatin1().constData());
    if (c.bold) m_x.format_set_bold(f);
    if (c.italic) m_x.format_set_italic(f);
    if (c.underline) m_x.format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (c.fontColour.isValid() && c.fontColour != Qt::black)
      m_x.format_set_font_color(f, lxw_color_t(c.fontColour.rgb() & 0xFFFFFF));
    if (c.background.isValid()) {
      m_x.format_set_pattern(f, LXW_PATTERN_SOLID);
      m_x.format_set_bg_color(f, PaletteRgb(c.background));
    }
    if (c.hAlign & Qt::AlignRight)
      m_x.format_set_align(f, LXW_ALIGN_RIGHT);
    else if (c.hAlign & Qt::AlignHCenter)
      m_x.format_set_align(f, LXW_ALIGN_CENTER);
    else
      m_x.format_set_align(f, LXW_ALIGN_LEFT);
    if (c.vAlign & Qt::AlignTop)
      m_x.format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    else if (c.vAlign & Qt::AlignBottom)
      m_x.format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
    else
      m_x.format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (c.wrap == ReportWrap::WrapWords) m_x.format_set_text_wrap(f);
    if (c.wrap == ReportWrap::Ellipsis) m_x.format_set_shrink(f);
    if (c.indent >= 8) m_x.format_set_indent(f, uint8_t(std::min(15, c.indent / 8)));
    m_x.format_set_left(f, LineOf(borders[rsLeft].style));
    m_x.format_set_top(f, LineOf(borders[rsTop].style));
    m_x.format_set_right(f, LineOf(borders[rsRight].style));
    m_x.format_set_bottom(f, LineOf(borders[rsBottom].style));
    if (borders[rsLeft].style != ReportLine::None)
      m_x.format_set_left_color(f, PaletteRgb(borders[rsLeft].colour));
    if (borders[rsTop].style != ReportLine::None)
      m_x.format_set_top_color(f, PaletteRgb(borders[rsTop].colour));
    if (borders[rsRight].style != ReportLine::None)
      m_x.format_set_right_color(f, PaletteRgb(borders[rsRight].colour));
    if (borders[rsBottom].style != ReportLine::None)
      m_x.format_set_bottom_color(f, PaletteRgb(borders[rsBottom].colour));
    m_cache.insert(key, f);
    return f;
  }

 private:
  const ExcelWriterLib &m_x;
  lxw_workbook *m_wb;
  bool m_keep;
  QHash<QString, lxw_format *> m_cache;
};

// How a report text goes into a cell: as a number when the number shows as the same text (with
// its decimals as the cell's number format: "4.50" is 4.5 shown with two decimals), else as the
// text itself ("001", "+5", ".5", "1.0e3" stay texts).
bool AsNumber(const QString &text, double &value, int &decimals) {
  if (!IsNumericText(text)) return false;
  value = TextToFloatOrMissing(text);
  if (!IsValidValue(value)) return false;
  const int dot = text.indexOf('.');
  decimals = dot < 0 ? 0 : int(text.size()) - dot - 1;
  if (dot == 0 || (dot > 0 && decimals == 0)) return false;
  return (decimals == 0 ? ShortestText(value) : FormatFloat(DecimalPattern(decimals), value)) == text;
}

// Borders of the cell at (col,row) inside `range`: only the range's outer edges, taken from the
// cells on those edges.
void RangeBorders(const ReportSheet &s, const QRect &range, int col, int row, ReportBorder out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = ReportBorder();
  if (col == range.left()) out[rsLeft] = s.cell(col, row).borders[rsLeft];
  if (col == range.right()) out[rsRight] = s.cell(col, row).borders[rsRight];
  if (row == range.top()) out[rsTop] = s.cell(col, row).borders[rsTop];
  if (row == range.bottom()) out[rsBottom] = s.cell(col, row).borders[rsBottom];
}

bool WriteSheet(const ExcelWriterLib &x, lxw_workbook *wb, lxw_worksheet *ws, const ReportSheet &s,
                bool keepFont, std::vector<QByteArray> &pictures) {
  Formats formats(x, wb, keepFont);
  x.worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
  const double inch = 25.4;
  x.worksheet_set_margins(ws, s.printMargins.left() / inch, s.printMargins.right() / inch,
                          s.printMargins.top() / inch, s.printMargins.bottom() / inch);
  if (s.printScale >= 10 && s.printScale <= 400) x.worksheet_set_print_scale(ws, uint16_t(s.printScale));
  for (int c = 0; c < s.colCount(); ++c)
    x.worksheet_set_column_pixels(ws, c, c, uint32_t(s.colWidth(c)), nullptr);
  for (int r = 0; r < s.rowCount(); ++r) x.worksheet_set_row_pixels(ws, r, uint32_t(s.rowHeight(r)), nullptr);
  QSet<qint64> written;  // top-left cells of the ranges already written
  for (int col = 0; col < s.colCount(); ++col)
    for (int row = 0; row < s.rowCount(); ++row) {
      const QRect range = s.mergeAt(col, row);
      const bool merged = range.width() > 1 || range.height() > 1;
      if (merged && range.topLeft() != QPoint(col, row)) continue;  // covered: written with its range
      if (!s.hasCell(col, row) && !merged) continue;
      if (written.contains((qint64(range.left()) << 32) | range.top())) continue;
      written.insert((qint64(range.left()) << 32) | range.top());
      const ReportCell &c = s.cell(col, row);
      ReportBorder borders[4];
      if (c.isPicture && !c.picture.isNull()) {
        QImage img = c.picture;
        img.setDotsPerMeterX(3780);  // 96 dpi: libxlsxwriter sizes the picture by it
        img.setDotsPerMeterY(3780);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        pictures.push_back(png);
        int w = 0, h = 0;
        for (int k = range.left(); k <= range.right(); ++k) w += s.colWidth(k);
        for (int k = range.top(); k <= range.bottom(); ++k) h += s.rowHeight(k);
        // As on screen: the picture's own size, made smaller (never wider or taller alone) where
        // its range cannot hold it. A chart keeps its own size.
        lxw_image_options opt = {};
        double scale = 1;
        if (!c.hint.isEmpty() && img.width() > 0 && img.height() > 0)
          scale = std::min({1.0, double(w) / img.width(), double(h) / img.height()});
        opt.x_scale = opt.y_scale = scale;
        if (x.worksheet_insert_image_buffer_opt(
                ws, row, col, reinterpret_cast<const unsigned char *>(pictures.back().constData()),
                size_t(pictures.back().size()), &opt) != LXW_NO_ERROR)
          return false;
      }
      // The top-left cell stands for the whole range: it carries all four outer edges (readers
      // take a merged range's frame from it), the other cells their own share of the edges.
      borders[rsLeft] = c.borders[rsLeft];
      borders[rsTop] = c.borders[rsTop];
      borders[rsRight] = s.cell(range.right(), range.top()).borders[rsRight];
      borders[rsBottom] = s.cell(range.left(), range.bottom()).borders[rsBottom];
      lxw_format *f = formats.get(c, borders);
      const QString text = c.isPicture ? QString() : c.text;
      if (merged && x.worksheet_merge_range(ws, range.top(), range.left(), range.bottom(), range.right(), "",
                                            f) != LXW_NO_ERROR)
        return false;
      // Then every other cell of the range gets the range's outer borders on its edges, so each
      // edge is drawn whole (the merge gave them the top-left cell's look).
      for (int rc = range.left(); rc <= range.right(); ++rc)
        for (int rr = range.top(); rr <= range.bottom(); ++rr) {
          if (rc == col && rr == row) continue;
          ReportBorder b[4];
          RangeBorders(s, range, rc, rr, b);
          ReportCell look = c;
          look.isPicture = false;
          x.worksheet_write_blank(ws, rr, rc, formats.get(look, b));
        }
      double value = 0;
      int decimals = 0;
      if (!text.isEmpty() && AsNumber(text, value, decimals))
        x.worksheet_write_number(ws, row, col, value, formats.get(c, borders, decimals));
      else if (!text.isEmpty())
        x.worksheet_write_string(ws, row, col, text.toUtf8().constData(), f);
      else if (!merged)
        x.worksheet_write_blank(ws, row, col, f);
    }
  return true;
}
}  // namespace

bool ExportReportToXls(const ReportSheet &sheet, const QString &path, bool keepDefaultFont, QString *error) {
  auto fail = [error](const QString &text) {
    if (error) *error = text;
    return false;
  };
  QString why;
  const ExcelWriterLib *lib = LoadExcelWriterLib(&why);
  if (!lib) return fail(why);
  QString tmpPath;
  if (!StartFileBeside(path, tmpPath, why)) return fail(why);
  lxw_workbook_options options = {};
  lxw_workbook *wb = lib->workbook_new_opt(QFile::encodeName(tmpPath).constData(), &options);
  if (!wb) {
    QFile::remove(tmpPath);
    return fail(QStringLiteral("cannot create the workbook"));
  }
  std::vector<QByteArray> pictures;  // alive until the workbook is closed
  lxw_worksheet *ws = lib->workbook_add_worksheet(wb, "Report");
  const bool ok = ws && WriteSheet(*lib, wb, ws, sheet, keepDefaultFont, pictures);
  const lxw_error rc = lib->workbook_close(wb);
  if (!ok || rc != LXW_NO_ERROR) {
    QFile::remove(tmpPath);
    return fail(ok ? QString::fromUtf8(lib->lxw_strerror(rc))
                   : QStringLiteral("the report could not be written"));
  }
  if (!ReplaceWithFile(tmpPath, path, why)) return fail(why);
  return true;
}
