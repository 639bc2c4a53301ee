#include "workbook/workbookops.h"

#include <algorithm>

#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"

void PrepareWorkbook(Workbook &book, int precision) {
  book.removeAllSheets();
  book.setProjectEncoding(QString());
  book.setRowHeadingWidth(60);
  book.setPrecision(precision);
}

namespace {
Sheet *NewSheet(Workbook &book, int position, const QString &caption, const QString &kind, bool absRows,
                bool absCols, int frozenRows, int frozenCols) {
  EditScope scope(&book);
  Sheet *s = book.insertSheet(position);
  s->setCaption(caption.isEmpty() ? QStringLiteral("Sheet%1").arg(book.sheetCount()) : caption);
  s->setDataFormat(kind);
  s->setAbsoluteHeadings(absCols, absRows);
  s->setFrozenCounts(frozenCols, frozenRows);
  s->setGridVisibility(!s->isStudySheet(), !s->isStudySheet());
  book.setActiveIndex(book.indexOf(s));
  s->setActiveCell(0, 0);
  return s;
}
}  // namespace

Sheet *AddSheet(Workbook &book, const QString &caption, const QString &kind, bool absoluteRowHeadings,
                bool absoluteColHeadings, int frozenRowCount, int frozenColCount) {
  return NewSheet(book, book.sheetCount(), caption, kind, absoluteRowHeadings, absoluteColHeadings,
                  frozenRowCount, frozenColCount);
}

Sheet *InsertSheetAfterActive(Workbook &book, const QString &caption, const QString &kind,
                              bool absoluteRowHeadings, bool absoluteColHeadings, int frozenRowCount,
                              int frozenColCount) {
  return NewSheet(book, book.activeIndex() + 1, caption, kind, absoluteRowHeadings, absoluteColHeadings,
                  frozenRowCount, frozenColCount);
}

Sheet *AddSingleTitleSheet(Workbook &book, bool insertAfterActive) {
  return insertAfterActive
             ? InsertSheetAfterActive(book, QString(), SheetKinds::SingleTitle, false, false, 1, 0)
             : AddSheet(book, QString(), SheetKinds::SingleTitle, false, false, 1, 0);
}

Sheet *AddMultiTitleSheet(Workbook &book, bool insertAfterActive) {
  return insertAfterActive
             ? InsertSheetAfterActive(book, QString(), SheetKinds::MultiTitle, false, false, 4, 0)
             : AddSheet(book, QString(), SheetKinds::MultiTitle, false, false, 4, 0);
}

void SetFrozenFromActiveCell(Sheet &sheet) { sheet.setFrozenCounts(sheet.activeCol(), sheet.activeRow()); }

bool DeleteActiveSheet(Workbook &book) {
  if (book.sheetCount() <= 1) {
    ShowInfo(LangText("OneSheetAtLeastNeeded"));
    return false;
  }
  if (AskYesNo(LangText("IfDeleteDataSheet")) == mrNo) return false;
  book.removeSheet(book.activeIndex());
  return true;
}

bool RenameActiveSheet(Workbook &book) {
  Sheet *s = book.activeSheet();
  if (!s) return false;
  QString answer;
  if (!InputTextBox(LangText("InputBox"), LangText("NeedSheetName"), s->caption(), QChar(0), answer))
    return false;
  if (answer.isEmpty()) {
    ShowInfo(LangText("NameEmpty"));
    return false;
  }
  if (answer.compare(s->caption(), Qt::CaseInsensitive) == 0) return false;
  for (int i = 0; i < book.sheetCount(); ++i)
    if (book.sheet(i) != s && book.sheet(i)->caption().compare(answer, Qt::CaseInsensitive) == 0) {
      ShowInfo(LangText("NameExists"));
      return false;
    }
  EditScope scope(&book);
  s->setCaption(answer);
  return true;
}

QString FormatInts(const QString &format, std::initializer_list<long long> values) {
  QString out;
  auto it = values.begin();
  for (int i = 0; i < format.size(); ++i) {
    const QChar ch = format[i];
    if (ch == '%' && i + 1 < format.size()) {
      const QChar next = format[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next == 'd' || next == 'u' || next == 's') {
        out += it != values.end() ? QString::number(*it++) : QString();
        ++i;
        continue;
      }
    }
    out += ch;
  }
  return out;
}

SheetStatus RefreshSheetStatus(Workbook &book, int sheetIndex) {
  SheetStatus st;
  const Sheet *s = book.sheet(sheetIndex);
  if (!s) return st;
  const long long cols = std::max(0, s->usedColCount() - s->frozenColCount());
  const long long rows = std::max(0, s->usedRowCount() - s->frozenRowCount());
  st.replenishVisible = s->isMultiTitle();
  if (s->isMultiTitle()) {
    const QString counts = FormatInts(LangText("TotalColRow2"), {cols, rows});
    if (s->addString().trimmed().isEmpty()) {
      st.caption = LangText("Data");
      st.status = counts;
    } else {
      st.caption = LangText("Data") + " " + LangText("Colon") + " " + s->addString();
      st.status = s->addString() + " " + LangText("LeftBracket") + counts + LangText("RightBracket");
    }
  } else {
    // The rows below the header row, each a reading or lot (30 lots: 30 rows).
    st.status = FormatInts(LangText("TotalColRow1"), {rows, cols});
  }
  emit book.statusChanged(st.caption, st.status);
  return st;
}

QString CornerLabel(const QString &enterDir) {
  if (enterDir == "L") return LangText("DirLeft");
  if (enterDir == "R") return LangText("DirRight");
  if (enterDir == "U") return LangText("DirUp");
  return LangText("DirDown");
}

QString ApplyDirectionLabel(Workbook &book) {
  book.setEnterDir(Run().enterDir);
  return CornerLabel(book.enterDir());
}

QString CycleEnterDirection(Workbook &book) {
  // From the setting as typed: any value other than D, L and R goes back to D.
  const QString cur = Run().enterDir;
  const QString next = cur == "D" ? "L" : cur == "L" ? "R" : cur == "R" ? "U" : "D";
  Run().enterDir = next;
  SetAppSetting("EnterDir", next);
  book.setEnterDir(next);
  return CornerLabel(next);
}

void MoveAfterEnter(Workbook &book) {
  Sheet *s = book.activeSheet();
  if (!s) return;
  int c = s->activeCol(), r = s->activeRow();
  const QString d = book.enterDir();
  if (d == "L")
    c = std::max(0, c - 1);
  else if (d == "R")
    c = c + 1;
  else if (d == "U")
    r = std::max(0, r - 1);
  else
    r = r + 1;
  if (ActiveCellAllowed(*s, c, r)) s->setActiveCell(c, r);
}

QStringList MultiTitleHeadingLabels() {
  return {LangText("Items"), LangText("Target"), LangText("USL"), LangText("LSL")};
}

QString ColumnLetters(int index) {
  QString s;
  for (int n = index + 1; n > 0; n = (n - 1) / 26) s.prepend(QChar('A' + (n - 1) % 26));
  return s;
}

QString ColumnHeadingText(const Sheet &sheet, int col) {
  if (sheet.absoluteColHeadings()) return ColumnLetters(col);
  if (col < sheet.frozenColCount()) return QString();
  return ColumnLetters(col - sheet.frozenColCount());
}

QString RowHeadingText(const Sheet &sheet, int row) {
  if (sheet.isMultiTitle() && row >= 0 && row < 4) return MultiTitleHeadingLabels().value(row);
  if (sheet.isSingleTitle() && row == 0) return QString();
  if (sheet.absoluteRowHeadings()) return QString::number(row + 1);
  if (row < sheet.frozenRowCount()) return QString();
  return QString::number(row - sheet.frozenRowCount() + 1);
}

bool ActiveCellAllowed(const Sheet &sheet, int col, int row) {
  if (col < 0 || row < 0) return false;
  if (!sheet.isStudySheet()) return col < Sheet::MaxCols && row < Sheet::MaxRows;
  const int lastCol = sheet.areaColCount() - 1;
  const int lastRow = sheet.areaRowCount() - 1;
  // The settings beside the caption block (a GRR study's method and tolerance, a type-1 study's
  // spread) are typed into like the other header values.
  if (IsStudySettingCell(sheet, col, row)) return true;
  if (col == 0 || row == 0 || col >= lastCol || row >= lastRow) return false;
  if (row >= 1 && row <= 4 && col >= 9 && col <= lastCol - 1) return false;
  return true;
}
