#include "workbook/sheetdataops.h"

#include <QRandomGenerator>
#include <algorithm>

#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "workbook/cellrules.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// A number for a formula: negatives in brackets, so "x - %L" never becomes "x--3".
QString FormulaNumber(double v) {
  const QString t = ShortestText(v);
  return v < 0 ? '(' + t + ')' : t;
}

// Copies text and style of a block of cells.
void CopyCells(const Sheet &from, const QRect &rect, Sheet &to, int col, int row) {
  for (int c = rect.left(); c <= rect.right(); ++c)
    for (int r = rect.top(); r <= rect.bottom(); ++r) {
      const Cell *cell = from.cell(c, r);
      if (!cell) continue;
      const int tc = col + c - rect.left(), tr = row + r - rect.top();
      to.setText(tc, tr, cell->text());
      if (cell->style) to.setStyleIndex(tc, tr, cell->style);
    }
}

QRect UsedClip(const Sheet &s, const QRect &r) {
  return r.normalized().intersected(QRect(0, 0, s.usedColCount(), s.usedRowCount()));
}

double NextRandom(const std::function<double()> &random) {
  return random ? random() : QRandomGenerator::global()->generateDouble();
}
}  // namespace

// ---- sort --------------------------------------------------------------------------------------

Sheet *SortDataRect(Workbook &book, Sheet &source, const QRect &rect, const QVector<bool> &ascending,
                    bool toNewSheet) {
  const QRect r = UsedClip(source, rect);
  if (r.isEmpty()) return nullptr;
  EditScope scope(&book);
  Sheet *target = &source;
  QRect sortRect = r;
  if (toNewSheet) {
    target = AddSheet(book, QString(), SheetKinds::SingleTitle, false, false, 1, 0);
    for (int c = r.left(); c <= r.right(); ++c) target->setText(c - r.left(), 0, source.text(c, 0));
    CopyCells(source, r, *target, 0, 1);
    sortRect = QRect(0, 1, r.width(), r.height());
  }
  QVector<SortKey> keys;
  for (int i = 0; i < sortRect.width(); ++i)
    keys.append({sortRect.left() + i, i < ascending.size() ? ascending[i] : true});
  target->sortRows(sortRect, keys);
  return target;
}

// ---- split -------------------------------------------------------------------------------------

int SplitSheetCount(int dataRows, int n) {
  if (n < 1 || dataRows <= 0) return 0;
  return dataRows / n + (dataRows % n != 0 ? 1 : 0);
}

int SplitActiveSheet(Workbook &book, int n) {
  Sheet *src = book.activeSheet();
  if (!src || n < 1) return 0;
  const int frozenRows = src->frozenRowCount(), frozenCols = src->frozenColCount();
  const int usedCols = src->usedColCount();
  const int count = SplitSheetCount(src->usedRowCount() - frozenRows, n);
  if (count == 0) return 0;
  BusyScope busy(LangText("ProcessingDataNow"));
  EditScope scope(&book);
  const QString caption = src->caption();
  const bool single = src->isSingleTitle();
  for (int g = 0; g < count; ++g) {
    Sheet *s = AddSheet(book, QStringLiteral("%1 - %2").arg(caption).arg(g + 1),
                        single ? SheetKinds::SingleTitle : SheetKinds::MultiTitle, false, false,
                        single ? 1 : 4, frozenCols);
    if (frozenRows > 0 && usedCols > 0) CopyCells(*src, QRect(0, 0, usedCols, frozenRows), *s, 0, 0);
    const int first = frozenRows + g * n;
    const int last = std::min(first + n, src->usedRowCount()) - 1;
    if (usedCols > frozenCols)
      CopyCells(*src, QRect(QPoint(frozenCols, first), QPoint(usedCols - 1, last)), *s, frozenCols,
                s->frozenRowCount());
  }
  return count;
}

bool SplitCommand(Workbook &book) {
  const Sheet *s = book.activeSheet();
  if (!s || s->frozenColCount() >= s->usedColCount()) {
    ShowInfo(LangText("NoData"));
    return false;
  }
  QString answer;
  if (!InputTextBox(LangText("InputBox"), LangText("SplitLine"), QStringLiteral("5"), QChar(0), answer))
    return false;
  answer = answer.trimmed();
  if (answer.isEmpty()) return false;
  const int n = IsIntegerText(answer) ? TextToIntOrMissing(answer) : 0;
  if (n < 1 || n == MissingInt) {
    ShowInfo(LangText("SplitCountInvalid"));
    return false;
  }
  return SplitActiveSheet(book, n) > 0;
}

// ---- replenish ---------------------------------------------------------------------------------

namespace {
// Decimals written in a number text ("25.0040" has 4, "12" none); -1 for an exponent form.
int DecimalsOfNumberText(const QString &t) {
  if (t.contains('e', Qt::CaseInsensitive)) return -1;
  const int dot = t.indexOf('.');
  return dot < 0 ? 0 : int(t.size()) - dot - 1;
}
}  // namespace

bool ReplenishData(Sheet &sheet, int left, int right, int bottom, const QString &formula,
                   const std::function<double()> &random) {
  struct Write {
    int col, row;
    QString text;
  };
  std::vector<Write> writes;
  const int used = sheet.usedRowCount();
  for (int c = left; c <= right; ++c) {
    double sum = 0;
    int count = 0, decimals = -1;
    bool text = false;
    for (int r = 4; r < used && !text; ++r) {
      const QString t = sheet.text(c, r).trimmed();
      if (t.isEmpty()) continue;
      if (!IsNumericText(t)) text = true;
      sum += TextToFloatOrMissing(t);
      ++count;
      decimals = std::max(decimals, DecimalsOfNumberText(t));
    }
    if (text || count == 0) continue;
    QString f = formula;
    const std::pair<const char *, double> marks[] = {
        {"%T", TextToFloatOrMissing(sheet.text(c, 1).trimmed())},
        {"%U", TextToFloatOrMissing(sheet.text(c, 2).trimmed())},
        {"%L", TextToFloatOrMissing(sheet.text(c, 3).trimmed())},
        {"%M", sum / count},
    };
    for (const auto &[mark, value] : marks)
      f.replace(QLatin1String(mark), FormulaNumber(value), Qt::CaseInsensitive);
    f.remove(' ');
    for (int r = 4; r <= bottom; ++r) {
      if (!sheet.text(c, r).isEmpty()) continue;
      QString e = f;
      e.replace(QStringLiteral("%R"), FormulaNumber(NextRandom(random)));
      e.replace(QStringLiteral("%r"), FormulaNumber(NextRandom(random)));
      double v = 0;
      if (!EvaluateExpression(e, v)) {
        ShowInfo(LangText("WrongExpression"));
        return false;
      }
      // As many decimals as the column's readings have: a made-up value looks like a reading.
      writes.push_back({c, r, decimals >= 0 ? QString::number(v, 'f', decimals) : ShortestText(v)});
    }
  }
  if (writes.empty()) return true;
  EditScope scope(sheet.book());
  for (const Write &w : writes) PutCellValue(sheet, w.col, w.row, w.text);
  return true;
}

// ---- adjust ------------------------------------------------------------------------------------

AdjustFormulas ReadAdjustFormulas(int section) {
  const QString name = QStringLiteral("Sample%1").arg(section);
  auto read = [&](const char *key) { return IniReadString(SettingsFile(), name, QLatin1String(key), "0"); };
  AdjustFormulas f;
  f.f1 = read("F1");
  f.f2 = read("F2");
  f.f1d = read("F1D");
  f.f1u = read("F1U");
  f.f2d = read("F2D");
  f.f2u = read("F2U");
  return f;
}

namespace {
bool EvaluateAdjust(const QString &formula, double x, double lsl, double usl, double &out) {
  QString e = formula.toUpper();
  e.replace(QStringLiteral("LSL"), FormulaNumber(lsl));
  e.replace(QStringLiteral("USL"), FormulaNumber(usl));
  e.replace(QStringLiteral("X"), FormulaNumber(x));
  return EvaluateExpression(e, out);
}
}  // namespace

bool AdjustData(Sheet &sheet, const AdjustFormulas &formulas) {
  struct Write {
    int col;
    QString text;
  };
  std::vector<Write> writes;
  for (int c = sheet.frozenColCount(); c < sheet.usedColCount(); ++c) {
    std::vector<double> values;
    if (!ReadColumnNumbers(sheet, c, QStringLiteral("-0+"), values)) return false;
    if (values.size() % 5 == 0) continue;
    const double x = values.front();
    const double u = TextToFloatOrMissing(sheet.text(c, 2).trimmed());
    const double l = TextToFloatOrMissing(sheet.text(c, 3).trimmed());
    double v = TextToFloatOrMissing(sheet.text(c, 4).trimmed());
    double t1 = 0, t2 = 0;
    bool ok = EvaluateAdjust(formulas.f1, x, l, u, t1) && EvaluateAdjust(formulas.f2, x, l, u, t2);
    if (ok) {
      if (v < t1)
        ok = EvaluateAdjust(formulas.f1d, x, l, u, v);
      else if (v < l)
        ok = EvaluateAdjust(formulas.f1u, x, l, u, v);
      else if (u < v && v <= t2)
        ok = EvaluateAdjust(formulas.f2d, x, l, u, v);
      else if (v > t2)
        ok = EvaluateAdjust(formulas.f2u, x, l, u, v);
    }
    if (!ok) {
      ShowInfo(LangText("WrongExpression"));
      return false;
    }
    writes.push_back({c, FormatValue(DecimalPattern(DecimalPlaces(values)), v)});
  }
  if (writes.empty()) return true;
  EditScope scope(sheet.book());
  for (const Write &w : writes) PutCellValue(sheet, w.col, 4, w.text);
  return true;
}

bool AdjustCommand(Workbook &book) {
  Sheet *s = book.activeSheet();
  if (!s) return false;
  QString answer;
  if (!InputTextBox(LangText("InputBox"), LangText("AdjustDataSection"), QStringLiteral("1"), QChar(0),
                    answer))
    return false;
  answer = answer.trimmed();
  if (answer.isEmpty()) return false;
  const int section = IsIntegerText(answer) ? TextToIntOrMissing(answer) : 0;
  if (section < 1 || section > 4) {
    ShowInfo(LangText("InvalidData"));
    return false;
  }
  return AdjustData(*s, ReadAdjustFormulas(section));
}

// ---- copy to a GRR sheet -----------------------------------------------------------------------

QStringList SelectionValues(const Sheet &source, const QRect &selection, bool transpose) {
  QRect r = UsedClip(source, selection);
  if (r.isEmpty()) return {};
  r.setLeft(std::max(r.left(), source.frozenColCount()));
  r.setTop(std::max(r.top(), source.frozenRowCount()));
  QStringList values;
  if (r.isEmpty()) return values;
  if (transpose) {
    for (int c = r.left(); c <= r.right(); ++c)
      for (int row = r.top(); row <= r.bottom(); ++row) values << source.text(c, row).trimmed();
  } else {
    for (int row = r.top(); row <= r.bottom(); ++row)
      for (int c = r.left(); c <= r.right(); ++c) values << source.text(c, row).trimmed();
  }
  return values;
}

void CopyToGRRSheet(Workbook &book, Sheet &target, const QStringList &values,
                    const CopyToGRROptions &options) {
  int startCol = GRRFirstInputCol, startRow = GRRFirstInputRow;
  if (options.append) {
    const QString add = target.addString();
    const QString c = GetKeyValue(add, QStringLiteral("StartColForCopy"), "3").trimmed();
    const QString r = GetKeyValue(add, QStringLiteral("StartRowForCopy"), "6").trimmed();
    // A damaged position starts the form again rather than writing somewhere unexpected.
    if (IsIntegerText(c) && IsIntegerText(r) && TextToIntOrMissing(c) >= 0 && TextToIntOrMissing(r) >= 0) {
      startCol = TextToIntOrMissing(c);
      startRow = TextToIntOrMissing(r);
    }
  }
  const int lastCol = target.areaColCount() - 1, lastRow = target.areaRowCount() - 1;
  BusyScope busy(LangText("ProcessingDataNow"));
  EditScope scope(&book);
  int next = 0;
  bool stopped = false;
  // Walks the cells from the start in fill order. The first line starts at the start cell;
  // the following ones at the form's first input column (row), so a continued fill reaches
  // every remaining cell of the form.
  auto visit = [&](int c, int r) {
    if (target.style(c, r).backColour != palWhite) return true;
    if (next >= values.size()) {
      QString add = SetKeyValue(target.addString(), QStringLiteral("StartColForCopy"), QString::number(c));
      target.setAddString(SetKeyValue(add, QStringLiteral("StartRowForCopy"), QString::number(r)));
      stopped = true;
      return false;
    }
    const QString &v = values[next++];
    PutCellValue(target, c, r, IsNumericText(v) ? v : QString());
    return true;
  };
  if (options.horizontal) {
    for (int r = startRow; r <= lastRow && !stopped; ++r)
      for (int c = r == startRow ? startCol : std::min(startCol, GRRFirstInputCol); c <= lastCol; ++c)
        if (!visit(c, r)) break;
  } else {
    for (int c = startCol; c <= lastCol && !stopped; ++c)
      for (int r = c == startCol ? startRow : std::min(startRow, GRRFirstInputRow); r <= lastRow; ++r)
        if (!visit(c, r)) break;
  }
  RecalcStudySheet(target);
  book.setActiveIndex(book.indexOf(&target));
}

// ---- find --------------------------------------------------------------------------------------

bool CellMatches(const QString &cellText, const QString &text, const FindOptions &options) {
  const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (options.matchCell) return cellText.compare(text, cs) == 0;
  return cellText.contains(text, cs);
}

bool FindInWorkbook(const Workbook &book, const QString &text, const FindOptions &options, int &sheet,
                    int &col, int &row, bool inclusive) {
  const int sheets = book.sheetCount();
  if (text.isEmpty() || sheets == 0) return false;
  const int s0 = std::clamp(sheet, 0, sheets - 1);
  // Every sheet once from the start sheet, and the start sheet's cells before the start again.
  for (int k = 0; k <= sheets; ++k) {
    const int si = (s0 + k) % sheets;
    const Sheet *s = book.sheet(si);
    const int cols = std::max(s->areaColCount(), s->usedColCount());
    const int rows = std::max(s->areaRowCount(), s->usedRowCount());
    long long from = 0, to = (long long)cols * rows;  // cell numbers, row after row
    if (k == 0) from = (long long)row * cols + col + (inclusive ? 0 : 1);
    if (k == sheets) to = std::min(to, (long long)row * cols + col + (inclusive ? 0 : 1));
    for (long long i = std::max(0LL, from); i < to; ++i) {
      const int r = int(i / cols), c = int(i % cols);
      const Cell *cell = s->cell(c, r);
      if (!cell || cell->isEmpty()) continue;
      if (CellMatches(cell->text(), text, options)) {
        sheet = si;
        col = c;
        row = r;
        return true;
      }
    }
  }
  return false;
}
