/*
 * Applies the program's cell rules on top of the sheet: plain text access, the style rules that
 * follow a write (header alignment, number format, limit colouring), range style setters and the
 * text the grid shows for a cell. PutCellValue writes the text and then calls ApplyCellStyleRules.
 * The range setters all go through ForRange, which reads, edits and writes back each cell's whole
 * style. Each function that changes the sheet opens an EditScope on its book before it changes
 * anything, including when one of them calls another.
 */
#include "workbook/cellrules.h"

#include <cmath>
#include <vector>

#include "app/numbertext.h"
#include "workbook/sheet.h"
#include "workbook/styletable.h"
#include "workbook/workbook.h"

QString GetCellText(const Sheet &sheet, int col, int row) { return sheet.text(col, row); }

void SetCellText(Sheet &sheet, int col, int row, const QString &text) { sheet.setText(col, row, text); }

// The value and both limits are trimmed first. The upper limit is checked before the lower one,
// and a limit that is not numeric is skipped. With upper "5" and lower "1": "5.2" gives red, "0.5"
// gives fuchsia and "3" gives black.
int LimitColourFor(const QString &value, const QString &upperLimit, const QString &lowerLimit) {
  const QString v = value.trimmed();
  if (!IsNumericText(v)) return -1;
  const double x = TextToFloatOrMissing(v);
  const QString u = upperLimit.trimmed();
  const QString l = lowerLimit.trimmed();
  if (IsNumericText(u) && x > TextToFloatOrMissing(u)) return palRed;
  if (IsNumericText(l) && x < TextToFloatOrMissing(l)) return palFuchsia;
  return palBlack;
}

namespace {
// Missing or empty cells and non-numeric texts keep their style. Only the font colour of the
// existing style is replaced.
void ColourByLimits(Sheet &sheet, int col, int row, const QString &usl, const QString &lsl) {
  const Cell *c = sheet.cell(col, row);
  if (!c || c->isEmpty()) return;
  const int colour = LimitColourFor(c->text(), usl, lsl);
  if (colour < 0) return;
  sheet.setStyleIndex(col, row, StyleTable::instance().withFontColour(c->style, int8_t(colour)));
}
}  // namespace

void ApplyCellStyleRules(Sheet &sheet, int col, int row, bool fromSerialFeed) {
  if (col < 0 || row < 0) return;
  EditScope scope(sheet.book());
  StyleTable &table = StyleTable::instance();
  uint16_t st = sheet.styleIndex(col, row);
  // Frozen columns and the header row are centred. Other cells take the as-typed format unless the
  // sheet is single-title and the value did not come from the serial feed, in which case they take
  // the general format.
  if (col < sheet.frozenColCount() || row == 0) {
    st = table.withHAlign(st, haCenter);
  } else {
    const int16_t fmt =
        (!sheet.isSingleTitle() || fromSerialFeed) ? NumberFormatAsTyped : NumberFormatGeneral;
    st = table.withNumberFormat(st, fmt);
  }
  sheet.setStyleIndex(col, row, st);
  // Limit colouring applies only to multi-title sheets. Row 2 of the column holds the upper limit
  // and row 3 the lower one.
  if (!sheet.isMultiTitle()) return;
  const QString usl = sheet.text(col, 2);
  const QString lsl = sheet.text(col, 3);
  // Rows 1 to 3 are painted green. Editing row 2 or 3 changes a limit, so every held value from
  // row 4 down is recoloured against the new limits.
  if (row >= 1 && row <= 3) {
    sheet.setStyleIndex(col, row, table.withFontColour(sheet.styleIndex(col, row), palGreen));
    if (row >= 2) {
      // Rows with a value only: a column with one far cell is not walked row by row.
      std::vector<int> rows;
      if (const CellColumn *column = sheet.column(col))
        for (int i = column->firstRunAfter(4); i < column->runCount(); ++i) {
          const CellColumn::Run &run = column->run(i);
          // Rows at or past the sheet's area row count are not coloured, even when the column
          // stores cells there.
          const int last = std::min(sheet.areaRowCount(), run.end());
          for (int r = std::max(4, run.start); r < last; ++r)
            if (!run.cells[size_t(r - run.start)].isEmpty()) rows.push_back(r);
        }
      for (int r : rows) ColourByLimits(sheet, col, r, usl, lsl);
    }
  } else {
    ColourByLimits(sheet, col, row, usl, lsl);
  }
}

void PutCellValue(Sheet &sheet, int col, int row, const QString &text, bool fromSerialFeed) {
  EditScope scope(sheet.book());
  sheet.setText(col, row, text);
  ApplyCellStyleRules(sheet, col, row, fromSerialFeed);
}

namespace {
template <class F>
void ForRange(Sheet &sheet, const QRect &range, F f) {
  // The rectangle is normalized and clipped to the sheet's bounds. Every cell in it gets a style
  // written, empty ones included.
  const QRect r = range.normalized().intersected(QRect(0, 0, Sheet::MaxCols, Sheet::MaxRows));
  EditScope scope(sheet.book());
  for (int c = r.left(); c <= r.right(); ++c)
    for (int row = r.top(); row <= r.bottom(); ++row) {
      CellStyle s = sheet.style(c, row);
      f(s);
      sheet.setStyle(c, row, s);
    }
}
}  // namespace

void CellBackColour(Sheet &sheet, const QRect &range, int paletteIndex) {
  ForRange(sheet, range, [&](CellStyle &s) { s.backColour = int8_t(paletteIndex); });
}

void SetFontColour(Sheet &sheet, const QRect &range, int paletteIndex) {
  ForRange(sheet, range, [&](CellStyle &s) { s.fontColour = int8_t(paletteIndex); });
}

void SetNumberFormat(Sheet &sheet, const QRect &range, int builtInFormat) {
  ForRange(sheet, range, [&](CellStyle &s) {
    s.numberFormat = int16_t(builtInFormat);
    // The pattern is cleared because a set formatText overrides numberFormat.
    s.formatText.clear();
  });
}

void SetNumberFormat(Sheet &sheet, const QRect &range, const QString &pattern) {
  ForRange(sheet, range, [&](CellStyle &s) { s.formatText = pattern; });
}

void SetAlignment(Sheet &sheet, int col, int row, int hAlign, int vAlign) {
  ForRange(sheet, QRect(col, row, 1, 1), [&](CellStyle &s) {
    s.hAlign = int8_t(hAlign);
    s.vAlign = int8_t(vAlign);
  });
}

void SetCellFull(Sheet &sheet, int col1, int row1, int col2, int row2, const QString &text, int fontSize,
                 int fontStyle, int fontColour, int backColour, int numberFormat, int hAlign, int vAlign,
                 const BorderSpec borders[4]) {
  EditScope scope(sheet.book());
  const QRect range = QRect(QPoint(col1, row1), QPoint(col2, row2)).normalized();
  // A single cell is never merged.
  if (range.width() > 1 || range.height() > 1) sheet.mergeRange(range);
  sheet.setText(range.left(), range.top(), text);
  ForRange(sheet, range, [&](CellStyle &s) {
    // The size is clamped to 0..255 to fit the byte field. For example, 300 becomes 255.
    s.fontSize = uint8_t(std::clamp(fontSize, 0, 255));
    s.fontStyle = uint8_t(fontStyle);
    s.fontColour = int8_t(fontColour);
    s.backColour = int8_t(backColour);
    s.numberFormat = int16_t(numberFormat);
    s.formatText.clear();
    s.hAlign = int8_t(hAlign);
    s.vAlign = int8_t(vAlign);
    if (borders)
      for (int i = 0; i < 4; ++i) {
        s.borderStyle[i] = uint8_t(borders[i].style);
        s.borderColour[i] = int8_t(borders[i].colour);
      }
  });
}

QString DisplayText(const Sheet &sheet, int col, int row, int precision) {
  const Cell *c = sheet.cell(col, row);
  if (!c || c->isEmpty()) return QString();
  const QString t = c->text();
  const CellStyle &s = StyleTable::instance().style(c->style);
  // Text is shown as typed when the style is as-typed with no pattern, when the text is not
  // numeric, or when the format is a built-in one other than general.
  if (s.formatText.isEmpty() && s.numberFormat == NumberFormatAsTyped) return t;
  if (!IsNumericText(t)) return t;
  const double x = TextToFloatOrMissing(t);
  if (!s.formatText.isEmpty()) return FormatFloat(s.formatText, x);
  if (s.numberFormat != NumberFormatGeneral) return t;
  // General: at most `precision` decimals, trailing zeros dropped.
  QString out = FormatFloat(precision > 0 ? "0." + QString(precision, '#') : "0", x);
  // A small negative value such as "-0.0001" at precision 3 rounds to "-0", which is shown as "0".
  if (out == "-0") out = "0";
  return out;
}
