// The instrument readers that take Excel workbooks.
#include <QFileInfo>

#include "acquisition/importdatalines.h"
#include "acquisition/importers.h"
#include "acquisition/importsheet.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/texts.h"
#include "workbook/cellrules.h"
#include "workbook/cellstyle.h"
#include "workbook/excelreader.h"
#include "workbook/workbook.h"

namespace {
// Returns the text at a row and column of the row list, or a null QString when either index falls
// outside it. Readers can therefore probe fixed cells, such as row 5 column 0, on a sheet of any
// shape without checking its size first.
QString At(const std::vector<QStringList> &rows, int row, int col) {
  if (row < 0 || row >= int(rows.size())) return QString();
  const QStringList &r = rows[size_t(row)];
  return col >= 0 && col < r.size() ? r[col] : QString();
}

// Returns true only when ReadExcelWorkbook filled `wb`. A csv or txt file must first pass the
// instrument text read, which also enforces that reader's size and binary-control checks; the
// lines it yields are not used further.
bool ReadWorkbook(const QString &path, ImportedWorkbook &wb) {
  // A FIFO or a device would block the reader or never end.
  if (!InputLimits::IsRegularFile(path)) return false;
  // A text file passes for a one-sheet workbook; binary bytes behind a text extension do not.
  const QString ext = QFileInfo(path).suffix().toLower();
  QStringList lines;
  if ((ext == u"csv" || ext == u"txt") && !ReadTextFileLines(path, lines)) return false;
  QString error;
  // The error text the workbook reader writes is dropped; callers report only the file-failed
  // message for the path.
  return ReadExcelWorkbook(path, wb, &error);
}

// Row labels of the importer sheets and "Sample n" below them, centred.
void WriteRowLabels(Sheet &sheet) {
  // Column 0, rows 0 to 3 get the language texts for these four keys, in this order.
  const char *keys[] = {"Items", "Target", "USL", "LSL"};
  for (int r = 0; r < 4; ++r) {
    SetCellText(sheet, 0, r, LangText(keys[r]));
    SetAlignment(sheet, 0, r, haCenter, vaCenter);
  }
}
// Numbers the data rows from row 4 up to the used row count, so row 4 gets "Sample 1" and row 7
// gets "Sample 4". Rows past the used count stay unlabelled, so this must run after all values are
// placed.
void WriteSampleLabels(Sheet &sheet, bool centred) {
  const QString sample = LangText("Sample");
  const int last = sheet.usedRowCount();
  for (int r = 4; r < last; ++r) {
    SetCellText(sheet, 0, r, QStringLiteral("%1 %2").arg(sample).arg(r - 3));
    if (centred) SetAlignment(sheet, 0, r, haCenter, vaCenter);
  }
}

// Readers F and G: a new multi-header sheet filled from each sheet that `rowsOf` selects.
template <class PerWorkbook>
bool ImportExcelFiles(Workbook &book, const QStringList &paths, PerWorkbook perWorkbook) {
  // The busy window stays up for the whole call, across every file.
  BusyScope busy(LangText("ProcessingDataNow"));
  ImportSheet out(SheetKinds::MultiTitle);
  int files = 0;
  for (const QString &path : paths) {
    // Blank paths are skipped and do not count as files.
    if (path.trimmed().isEmpty()) continue;
    ImportedWorkbook wb;
    // The first unreadable file ends the whole import; nothing is committed because `out` is never
    // taken.
    if (!ReadWorkbook(path, wb)) {
      ShowInfo(FileOpFailedText(path));
      return false;
    }
    out.sheet().setAddString(path);
    perWorkbook(out, wb);
    // Overflow is checked once per workbook, after all of its rows are placed, and stops the
    // import with the book unchanged.
    if (out.overflowed()) {
      ShowImportTooLarge();
      return false;
    }
    ++files;
  }
  // With no non-blank path the result is false and no message is shown.
  if (files == 0) return false;
  if (out.usedCols() == 0) return ImportFoundNothing();
  CommitImportedSheet(book, out.take());
  book.setPrecision(5);
  return true;
}
}  // namespace

// Reads column A of the first sheet line by line. A line containing "( mm )" names the group used
// by the lines after it. Any other line is split at runs of five blanks into "key=value" items,
// and each item goes to the column named "group(key)". For example, group "Circle1" and the line
// "X=1.2     Y=3.4" give columns "Circle1(X)" and "Circle1(Y)". A name's first value sits at the
// frozen row count; each repeat goes to the first empty cell below.
bool ImportMitutoyoFile(Workbook &book, const QString &path) {
  BusyScope busy(LangText("ProcessingDataNow"));
  ImportedWorkbook wb;
  if (!ReadWorkbook(path, wb)) {
    ShowInfo(FileOpFailedText(path));
    return false;
  }
  ImportSheet out(QStringLiteral("Mitutoyo"));
  Sheet &sheet = out.sheet();
  sheet.setAddString(path);
  WriteRowLabels(sheet);
  QHash<QString, int> names;   // full name -> column
  std::vector<int> firstFree;  // per column: no empty data cell above this row
  QString group;
  bool anyValue = false;
  const std::vector<QStringList> rows =
      wb.sheets.empty() ? std::vector<QStringList>() : ImportedSheetRows(wb.sheets.front());
  const QString fiveBlanks(5, ' ');
  for (size_t r = 0; r < rows.size(); ++r) {
    const QString text = At(rows, int(r), 0).trimmed();
    // A group line only sets the group; it places no value.
    const int mm = text.indexOf(QLatin1String("( mm )"));
    if (mm >= 0) {
      group = text.left(mm).trimmed();
      continue;
    }
    for (const QString &item : text.split(fiveBlanks)) {
      const int eq = item.indexOf('=');
      // A piece without '=' is skipped.
      if (eq < 0) continue;
      const QString name = group + "(" + item.left(eq).trimmed() + ")";
      const QString value = item.mid(eq + 1).trimmed();
      if (!value.isEmpty()) anyValue = true;
      auto it = names.find(name);
      if (it == names.end()) {
        const int c = out.usedCols();
        names.insert(name, c);
        out.put(c, 0, name);
        // A new name's header goes in row 0 and its first value goes at the first row below the
        // frozen rows.
        out.put(c, sheet.frozenRowCount(), value);
      } else {
        const int c = *it;
        // Entries are added lazily and start at the frozen row count. A stored row only moves
        // down, so each repeat of a name resumes its scan where the previous one stopped instead
        // of scanning from the top.
        if (int(firstFree.size()) <= c) firstFree.resize(size_t(c) + 1, sheet.frozenRowCount());
        int &row = firstFree[size_t(c)];
        while (!sheet.isEmptyCell(c, row) && row < Sheet::MaxRows) ++row;
        out.put(c, row, value);
      }
      // Checked after every value, so the first overflowing put aborts with nothing committed.
      if (out.overflowed()) {
        ShowImportTooLarge();
        return false;
      }
    }
  }
  // The label column is written first, so only the items tell whether anything was found.
  if (names.isEmpty() || !anyValue) return ImportFoundNothing();
  // The block starts at column 1, row 1 and leaves column 0 and row 0 out. For example, 4 used
  // columns and 10 used rows give the 3-by-9 block from (1,1). An empty block is not formatted.
  const QRect used(1, 1, std::max(0, out.usedCols() - 1), std::max(0, sheet.usedRowCount() - 1));
  if (used.width() > 0 && used.height() > 0) SetNumberFormat(sheet, used, NumberFormatAsTyped);
  WriteSampleLabels(sheet, true);
  CommitImportedSheet(book, out.take());
  book.setPrecision(4);
  return true;
}

// Uses only the first sheet and skips its first three rows. From each later row it takes the item
// name from column 8, limits from the tolerances in columns 3 to 5, and one value from column 2.
bool ImportWxExcelFiles(Workbook &book, const QStringList &paths) {
  return ImportExcelFiles(book, paths, [](ImportSheet &out, const ImportedWorkbook &wb) {
    if (wb.sheets.empty()) return;
    const std::vector<QStringList> rows = ImportedSheetRows(wb.sheets.front());
    for (int r = 3; r < int(rows.size()); ++r) {
      const ItemLimits lim =
          LimitsFromTolerances(At(rows, r, 3), At(rows, r, 4).trimmed(), At(rows, r, 5).trimmed());
      out.placeItemValue(At(rows, r, 8).trimmed(), lim.target, lim.usl, lim.lsl, {At(rows, r, 2).trimmed()});
    }
  });
}

// Takes every sheet whose A6 is empty and every row from the seventh on. Column 0 names the item,
// and columns 1 to 3 give the limits.
bool ImportSpecificExcelFiles(Workbook &book, const QStringList &paths) {
  return ImportExcelFiles(book, paths, [](ImportSheet &out, const ImportedWorkbook &wb) {
    for (const ImportedSheet &s : wb.sheets) {
      const std::vector<QStringList> rows = ImportedSheetRows(s);
      if (!At(rows, 5, 0).isEmpty()) continue;  // a sheet with anything in A6 is another layout
      for (int r = 6; r < int(rows.size()); ++r) {
        QStringList values;
        // Values are read from columns 7 to 28, left to right.
        for (int c = 7; c <= 28; ++c) {
          const QString v = At(rows, r, c).trimmed();
          double x = 0;
          // Reading stops at the first cell that is not a number. If columns 7 and 8 hold numbers
          // and 9 is blank, the row gives two values and anything after the gap is dropped.
          if (!ConvertNumber(v, x)) break;
          values << v;
        }
        const ItemLimits lim = LimitsFromTolerances(At(rows, r, 1), At(rows, r, 2), At(rows, r, 3));
        out.placeItemValue(At(rows, r, 0).trimmed(), lim.target, lim.usl, lim.lsl, values);
      }
    }
  });
}
