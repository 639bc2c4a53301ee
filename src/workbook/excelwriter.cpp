#include "workbook/excelwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <vector>

#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "workbook/cellstyle.h"
#include "workbook/excelwriterlib.h"
#include "workbook/outputfile.h"
#include "workbook/sheet.h"
#include "workbook/styletable.h"
#include "workbook/workbook.h"

namespace {

constexpr int MaxSheetNameLength = 31;
constexpr int MaxStringLength = 32767;
// Up to this many cells an area is written cell by cell, created or not.
constexpr qint64 DenseAreaLimit = 4 * 1000 * 1000;

// An Excel-valid, unique worksheet name for a caption.
QString SheetName(const QString &caption, int index, QSet<QString> &used) {
  QString name = caption;
  for (QChar &c : name)
    if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
  while (name.startsWith('\'')) name.remove(0, 1);
  while (name.endsWith('\'')) name.chop(1);
  auto truncate = [](QString s, int n) {
    if (s.size() > n) {
      s.truncate(n);
      if (s.at(n - 1).isHighSurrogate()) s.chop(1);
    }
    return s;
  };
  name = truncate(name, MaxSheetNameLength);
  if (name.trimmed().isEmpty()) name = QStringLiteral("Sheet%1").arg(index + 1);
  if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0) name += QLatin1Char('_');
  QString candidate = name;
  for (int n = 2; used.contains(candidate.toLower()); ++n) {
    const QString suffix = QStringLiteral("(%1)").arg(n);
    candidate = truncate(name, MaxSheetNameLength - int(suffix.size())) + suffix;
  }
  used.insert(candidate.toLower());
  return candidate;
}

// Whether a cell text goes out as a number: only when the number reads back as the same text,
// apart from trailing zeros after the point, whose count `decimals` then keeps in the format.
bool AsNumber(const QString &text, double &value, int &decimals) {
  decimals = -1;
  if (text.isEmpty() || text.size() > 40 || !IsNumericText(text)) return false;
  bool ok = false;
  value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return false;
  const int dot = text.indexOf('.');
  QString stripped = text;
  if (dot >= 0) {
    while (stripped.endsWith('0')) stripped.chop(1);
    if (stripped.endsWith('.')) stripped.chop(1);
  }
  if (ShortestText(value) != stripped) return false;
  if (stripped != text) decimals = int(text.size()) - dot - 1;
  return true;
}

lxw_color_t Rgb(int paletteIndex) { return lxw_color_t(PaletteColour(paletteIndex).rgb() & 0xFFFFFF); }

uint8_t BorderType(uint8_t style) {
  switch (style) {
    case bsThin:
      return LXW_BORDER_THIN;
    case bsMedium:
      return LXW_BORDER_MEDIUM;
    case bsThick:
      return LXW_BORDER_THICK;
    case bsDashed:
      return LXW_BORDER_DASHED;
    case bsDotted:
      return LXW_BORDER_DOTTED;
    case bsDouble:
      return LXW_BORDER_DOUBLE;
    default:
      return LXW_BORDER_NONE;
  }
}

class Writer {
 public:
  Writer(const ExcelWriterLib &x, lxw_workbook *wb) : m_x(x), m_wb(wb) {}

  // Format of a cell of a single-header sheet: its own style, plus the decimals of a number.
  lxw_format *styled(uint16_t styleIndex, int decimals) {
    if (styleIndex == 0 && decimals < 0) return nullptr;
    const quint64 key = (quint64(styleIndex) << 8) | quint64(decimals + 1);
    if (lxw_format *f = m_styled.value(key)) return f;
    lxw_format *f = m_x.workbook_add_format(m_wb);
    const CellStyle &s = StyleTable::instance().style(styleIndex);
    if (s.fontColour >= 0) m_x.format_set_font_color(f, Rgb(s.fontColour));
    if (s.fontSize > 0) m_x.format_set_font_size(f, s.fontSize);
    if (s.fontStyle & fsBold) m_x.format_set_bold(f);
    if (s.fontStyle & fsItalic) m_x.format_set_italic(f);
    if (s.fontStyle & fsUnderline) m_x.format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (s.fontStyle & fsStrikeOut) m_x.format_set_font_strikeout(f);
    if (s.backColour >= 0) {
      m_x.format_set_pattern(f, LXW_PATTERN_SOLID);
      m_x.format_set_bg_color(f, Rgb(s.backColour));
    }
    if (s.hAlign == haLeft)
      m_x.format_set_align(f, LXW_ALIGN_LEFT);
    else if (s.hAlign == haCenter)
      m_x.format_set_align(f, LXW_ALIGN_CENTER);
    else if (s.hAlign == haRight)
      m_x.format_set_align(f, LXW_ALIGN_RIGHT);
    if (s.vAlign == vaCenter)
      m_x.format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    else if (s.vAlign == vaTop)
      m_x.format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    if (!s.formatText.isEmpty())
      m_x.format_set_num_format(f, s.formatText.toUtf8().constData());
    else if (decimals > 0)
      m_x.format_set_num_format(f, decimalFormat(decimals).constData());
    setBorders(f, s);
    m_styled.insert(key, f);
    return f;
  }

  // The uniform format of the cell-by-cell sheets.
  lxw_format *plain(int decimals) {
    if (lxw_format *f = m_plain.value(decimals)) return f;
    lxw_format *f = m_x.workbook_add_format(m_wb);
    m_x.format_set_font_size(f, 8);
    m_x.format_set_font_color(f, LXW_COLOR_BLACK);
    m_x.format_set_pattern(f, LXW_PATTERN_SOLID);
    m_x.format_set_bg_color(f, LXW_COLOR_WHITE);
    m_x.format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    m_x.format_set_border(f, LXW_BORDER_THIN);
    m_x.format_set_border_color(f, Rgb(15));
    if (decimals > 0) m_x.format_set_num_format(f, decimalFormat(decimals).constData());
    m_plain.insert(decimals, f);
    return f;
  }

  // The uniform format with a cell's own number format, so a number shows as on the grid.
  lxw_format *plainFormatted(const QString &formatText) {
    if (lxw_format *f = m_plainFormatted.value(formatText)) return f;
    lxw_format *f = m_x.workbook_add_format(m_wb);
    m_x.format_set_font_size(f, 8);
    m_x.format_set_font_color(f, LXW_COLOR_BLACK);
    m_x.format_set_pattern(f, LXW_PATTERN_SOLID);
    m_x.format_set_bg_color(f, LXW_COLOR_WHITE);
    m_x.format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    m_x.format_set_border(f, LXW_BORDER_THIN);
    m_x.format_set_border_color(f, Rgb(15));
    m_x.format_set_num_format(f, formatText.toUtf8().constData());
    m_plainFormatted.insert(formatText, f);
    return f;
  }

  // Writes one cell; false when the library refuses it.
  bool cell(lxw_worksheet *ws, int row, int col, const QString &text, lxw_format *format, bool uniform,
            uint16_t styleIndex) {
    double value = 0;
    int decimals = -1;
    lxw_error rc;
    if (AsNumber(text, value, decimals)) {
      const QString &own = StyleTable::instance().style(styleIndex).formatText;
      lxw_format *f = uniform ? (own.isEmpty() || decimals > 0 ? plain(decimals) : plainFormatted(own))
                              : (decimals > 0 ? styled(styleIndex, decimals) : format);
      rc = m_x.worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), value, f);
    } else if (!text.isEmpty()) {
      QString t = text;
      if (t.size() > MaxStringLength) {
        t.truncate(MaxStringLength);  // Excel's limit per cell
        if (t.back().isHighSurrogate()) t.chop(1);
      }
      rc = m_x.worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), t.toUtf8().constData(), format);
    } else if (format) {
      rc = m_x.worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(col), format);
    } else {
      return true;
    }
    return rc == LXW_NO_ERROR;
  }

 private:
  static QByteArray decimalFormat(int decimals) { return "0." + QByteArray(std::min(decimals, 30), '0'); }
  void setBorders(lxw_format *f, const CellStyle &s) {
    void (*const setStyle[4])(lxw_format *, uint8_t) = {m_x.format_set_left, m_x.format_set_top,
                                                        m_x.format_set_right, m_x.format_set_bottom};
    void (*const setColour[4])(lxw_format *, lxw_color_t) = {
        m_x.format_set_left_color, m_x.format_set_top_color, m_x.format_set_right_color,
        m_x.format_set_bottom_color};
    for (int side = 0; side < 4; ++side) {
      if (s.borderStyle[side] == bsNone) continue;
      setStyle[side](f, BorderType(s.borderStyle[side]));
      if (s.borderColour[side] >= 0) setColour[side](f, Rgb(s.borderColour[side]));
    }
  }

  const ExcelWriterLib &m_x;
  lxw_workbook *m_wb;
  QHash<quint64, lxw_format *> m_styled;
  QHash<int, lxw_format *> m_plain;
  QHash<QString, lxw_format *> m_plainFormatted;
};

// Excel column width in characters for a width in pixels (7 px per character at the default font,
// plus 5 px of padding).
double WidthInChars(int px) { return std::max(0.0, (px - 5) / 7.0); }

// A single-header sheet writes its used block, any other sheet its cell area.
int WrittenRows(const Sheet &sheet) {
  return sheet.isSingleTitle() ? sheet.usedRowCount() : sheet.areaRowCount();
}

bool WriteSheet(const ExcelWriterLib &m_x, Writer &w, lxw_worksheet *ws, const Sheet &sheet) {
  const bool block = sheet.isSingleTitle();
  const int cols = block ? sheet.usedColCount() : sheet.areaColCount();
  const int rows = WrittenRows(sheet);
  for (auto it = sheet.columnWidths().constBegin(); it != sheet.columnWidths().constEnd(); ++it)
    if (it.key() < cols && it.value() >= 0)
      m_x.worksheet_set_column(ws, lxw_col_t(it.key()), lxw_col_t(it.key()), WidthInChars(it.value()),
                               nullptr);
  lxw_format *uniform = block ? nullptr : w.plain(-1);
  auto put = [&](int r, int c) {
    const Cell *cell = sheet.cell(c, r);
    const QString text = cell ? cell->text() : QString();
    const uint16_t style = cell ? cell->style : 0;
    lxw_format *format = block ? w.styled(style, -1) : uniform;
    return w.cell(ws, r, c, text, format, !block, style);
  };
  // Rows in order: the library streams them to disk instead of keeping the sheet in memory.
  if (qint64(rows) * cols <= DenseAreaLimit) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (!put(r, c)) return false;
    return true;
  }
  // A far-flung area (a cell near the last column and another near the last row) is mostly cells
  // that were never created: only cells with a text or a style are written, so the work follows
  // the data.
  // Stored cells are merged across columns into row order (rows first, then columns).
  struct Cursor {
    int row, col, run, offset;
    bool operator>(const Cursor &o) const { return row != o.row ? row > o.row : col > o.col; }
  };
  auto advance = [&](Cursor &k) {
    const CellColumn *column = sheet.column(k.col);
    for (; k.run < column->runCount(); ++k.run, k.offset = 0) {
      const CellColumn::Run &run = column->run(k.run);
      for (; k.offset < int(run.cells.size()); ++k.offset) {
        const Cell &cell = run.cells[size_t(k.offset)];
        if (!cell.isEmpty() || cell.style != 0) {
          k.row = run.start + k.offset;
          return k.row < rows;
        }
      }
    }
    return false;
  };
  std::priority_queue<Cursor, std::vector<Cursor>, std::greater<Cursor>> next;
  for (int c = 0; c < std::min(cols, sheet.columnCount()); ++c) {
    if (!sheet.column(c)) continue;
    Cursor k{0, c, 0, 0};
    if (advance(k)) next.push(k);
  }
  while (!next.empty()) {
    Cursor k = next.top();
    next.pop();
    if (!put(k.row, k.col)) return false;
    ++k.offset;
    if (advance(k)) next.push(k);
  }
  return true;
}

}  // namespace

QString SheetLayoutText(const Workbook &book) {
  QStringList sheets;
  for (int i = 0; i < book.sheetCount(); ++i) {
    const Sheet &s = *book.sheet(i);
    sheets << QStringLiteral("%1;%2;%3;%4;%5")
                  .arg(s.dataFormat())
                  .arg(s.frozenColCount())
                  .arg(s.frozenRowCount())
                  .arg(s.absoluteColHeadings() ? 1 : 0)
                  .arg(s.absoluteRowHeadings() ? 1 : 0);
  }
  return sheets.join('|');
}

int FirstSheetOverExcelRows(const Workbook &book) {
  for (int i = 0; i < book.sheetCount(); ++i)
    if (WrittenRows(*book.sheet(i)) > ExcelRowLimit) return i;
  return -1;
}

bool SaveWorkbookAsXlsx(const Workbook &book, const QString &path, QString *error) {
  auto fail = [error](const QString &text) {
    if (error) *error = text;
    return false;
  };
  const int tooLong = FirstSheetOverExcelRows(book);
  if (tooLong >= 0)
    return fail(QStringLiteral("sheet \"%1\" has %2 rows; an Excel worksheet holds at most %3")
                    .arg(book.sheet(tooLong)->caption())
                    .arg(WrittenRows(*book.sheet(tooLong)))
                    .arg(ExcelRowLimit));
  QString why;
  const ExcelWriterLib *lib = LoadExcelWriterLib(&why);
  if (!lib) return fail(why);
  const ExcelWriterLib &m_x = *lib;
  if (!CheckOutputFile(path, &why)) return fail(why);
  // The library writes by name: into scratch space that vanishes with the process, then copied
  // into place as every other format is saved.
  ScratchFile scratch;
  if (!scratch.create(&why)) return fail(why);
  qint64 cells = 0;
  for (int i = 0; i < book.sheetCount(); ++i)
    cells += qint64(book.sheet(i)->areaColCount()) * book.sheet(i)->areaRowCount();
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = cells > 20 * 1000 * 1000 ? LXW_TRUE : LXW_FALSE;
  lxw_workbook *wb = m_x.workbook_new_opt(QFile::encodeName(scratch.name()).constData(), &options);
  if (!wb) return fail(QStringLiteral("cannot create the workbook"));
  Writer writer(m_x, wb);
  // The data sheets' kinds and header rows, so that opening the file here again restores them.
  m_x.workbook_set_custom_property_string(wb, kSheetLayoutProperty,
                                          SheetLayoutText(book).toUtf8().constData());
  QSet<QString> used;
  bool ok = true;
  for (int i = 0; i < book.sheetCount() && ok; ++i) {
    const Sheet &sheet = *book.sheet(i);
    lxw_worksheet *ws =
        m_x.workbook_add_worksheet(wb, SheetName(sheet.caption(), i, used).toUtf8().constData());
    if (!ws) {
      ok = false;
      break;
    }
    if (i == book.activeIndex()) m_x.worksheet_activate(ws);
    ok = WriteSheet(m_x, writer, ws, sheet);
  }
  const lxw_error rc = m_x.workbook_close(wb);
  if (!ok || rc != LXW_NO_ERROR)
    return fail(ok ? QString::fromUtf8(m_x.lxw_strerror(rc))
                   : QStringLiteral("a sheet could not be written"));
  if (!scratch.copyTo(path, &why)) return fail(why);
  return true;
}

bool SaveExcelWorkbook(const Workbook &book, const QString &path) {
  const int tooLong = FirstSheetOverExcelRows(book);
  if (tooLong >= 0) {
    ShowInfo(LangText("ExcelRowLimit").arg(book.sheet(tooLong)->caption()).arg(ExcelRowLimit));
    return false;
  }
  BusyScope busy(LangText("SavingFileNow"));
  if (SaveWorkbookAsXlsx(book, path)) return true;
  ShowInfo(LangText("SaveFileFailed"));
  return false;
}
