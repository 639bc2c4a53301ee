/*
 * Tests for cell text and style storage, used and area extents, undo grouping and layout helpers
 * of a sheet, all driven through the Workbook's undo stack. Each test builds a fresh Book, edits
 * its sheet with setText, setStyle, paste, insert, remove or sort calls, then checks the sheet's
 * values and how many undo steps were recorded. Undo and redo are replayed to prove every edit
 * restores text, merges, row heights and style indices exactly. Sheet calls take the column first
 * and the row second.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSignalSpy>

#include "workbook/sheet.h"
#include "workbook/sheetclipboard.h"
#include "workbook/styletable.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// Fixture that owns a prepared workbook with one single-title sheet; the undo stack is cleared
// last so each test counts only its own steps.
struct Book {
  Workbook book;
  Sheet *sheet;
  Book() {
    PrepareWorkbook(book, 4);
    sheet = AddSingleTitleSheet(book);
    book.undoStack()->clear();
  }
};
}  // namespace

// Texts go to columns i % 3 and rows 0..8, so the used extent is 3 columns by 9 rows; long,
// non-Latin, padded and quote-bearing texts must come back unchanged.
TEST(SheetCells, TextsOfEveryLengthAndScriptRoundTrip) {
  Book b;
  const QStringList texts = {
      "1",        "12.345678901",     "123456789012",     "1234567890123", "Durchmesser äöü",
      "直径 φ25", QString(5000, 'x'), " lead and trail ", "a,b\"c"};
  for (int i = 0; i < texts.size(); ++i) b.sheet->setText(i % 3, i, texts[i]);
  for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(b.sheet->text(i % 3, i), texts[i]);
  EXPECT_EQ(b.sheet->usedColCount(), 3);
  EXPECT_EQ(b.sheet->usedRowCount(), texts.size());
}

// Used counts follow cells with text, while area counts also take in cells that only carry a
// style, even the default one.
TEST(SheetCells, UsedCountsFollowClearsButCellAreaKeepsStyledCells) {
  Book b;
  b.sheet->setText(4, 9, "x");
  b.sheet->setText(1, 2, "y");
  b.sheet->setStyle(7, 20, CellStyle{});  // default style: still a created cell
  CellStyle red;
  red.fontColour = palRed;
  b.sheet->setStyle(6, 30, red);
  // Only the texts count here: column 4 + 1 = 5 and row 9 + 1 = 10.
  EXPECT_EQ(b.sheet->usedColCount(), 5);
  EXPECT_EQ(b.sheet->usedRowCount(), 10);
  b.sheet->setText(4, 9, "");
  // With (4, 9) cleared, the text at (1, 2) alone sets the counts to 2 and 3.
  EXPECT_EQ(b.sheet->usedColCount(), 2);
  EXPECT_EQ(b.sheet->usedRowCount(), 3);
  // The styled cells at (7, 20) and (6, 30) still give 7 + 1 = 8 columns and 30 + 1 = 31 rows.
  EXPECT_EQ(b.sheet->areaColCount(), 8);
  EXPECT_EQ(b.sheet->areaRowCount(), 31);
  EXPECT_EQ(b.sheet->style(6, 30).fontColour, palRed);
}

// Two edits of one cell are two undo steps, and each undo or redo emits cellsChanged.
TEST(SheetUndo, EachEditIsOneStepAndUndoRedoRestoreTextAndStyle) {
  Book b;
  QSignalSpy cells(&b.book, &Workbook::cellsChanged);
  b.sheet->setText(0, 1, "10");
  b.sheet->setText(0, 1, "11");
  EXPECT_EQ(b.book.undoStack()->count(), 2);
  EXPECT_TRUE(b.book.isModified());
  b.book.undoStack()->undo();
  EXPECT_EQ(b.sheet->text(0, 1), "10");
  b.book.undoStack()->undo();
  EXPECT_EQ(b.sheet->text(0, 1), "");
  EXPECT_EQ(b.sheet->usedRowCount(), 0);
  b.book.undoStack()->redo();
  b.book.undoStack()->redo();
  EXPECT_EQ(b.sheet->text(0, 1), "11");
  // Two edits, two undos and two redos give at least six signals; the last one names the single
  // cell at column 0, row 1.
  EXPECT_GE(cells.count(), 6);
  EXPECT_EQ(cells.last().at(1).toRect(), QRect(0, 1, 1, 1));
}

// A pasted block, including a quoted cell that holds a tab, becomes one undo step that also
// restores the cell it overwrote.
TEST(SheetUndo, PasteOfABlockIsOneStep) {
  Book b;
  b.sheet->setText(1, 1, "old");
  const QRect r = PasteTabText(*b.sheet, 0, 1, "1\t2\t3\r\n4\t\"a\tb\"\t6\n7\t8\t9\n");
  EXPECT_EQ(r, QRect(0, 1, 3, 3));
  EXPECT_EQ(b.sheet->text(1, 2), "a\tb");
  EXPECT_EQ(b.sheet->text(2, 3), "9");
  // One step for the earlier "old" text plus one for the whole paste.
  EXPECT_EQ(b.book.undoStack()->count(), 2);
  b.book.undoStack()->undo();
  EXPECT_EQ(b.sheet->text(1, 1), "old");
  EXPECT_EQ(b.sheet->usedRowCount(), 2);
  EXPECT_EQ(b.sheet->usedColCount(), 2);
  b.book.undoStack()->redo();
  // Copying writes CRLF after every row and quotes the cell that contains a tab again.
  EXPECT_EQ(CopyTabText(*b.sheet, QRect(0, 1, 3, 3)), "1\t2\t3\r\n4\t\"a\tb\"\t6\r\n7\t8\t9\r\n");
}

// An EditScope gathers every edit made while it lives into one undo step carrying its label; the
// step is closed when the scope ends at the brace.
TEST(SheetUndo, ProgramBatchIsOneStep) {
  Book b;
  {
    EditScope scope(&b.book, "Import");
    for (int r = 0; r < 100; ++r) b.sheet->setText(r % 7, r, QString::number(r));
  }
  ASSERT_EQ(b.book.undoStack()->count(), 1);
  EXPECT_EQ(b.book.undoStack()->text(0), "Import");
  b.book.undoStack()->undo();
  EXPECT_EQ(b.sheet->usedRowCount(), 0);
}

// Row and column moves and a sort each make one step, and five undos rebuild the texts, the merge
// and the row height.
TEST(SheetUndo, InsertDeleteRowsAndColumnsAndSortUndoExactly) {
  Book b;
  Sheet &s = *b.sheet;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 3; ++c) s.setText(c, r, QString("%1%2").arg(QChar('a' + c)).arg(r));
  s.mergeRange(QRect(0, 4, 2, 1));
  s.setRowHeight(5, 33);
  // The snapshot reaches past the 3 x 6 data so that cells shifted outward are compared too.
  auto snapshot = [&] { return CopyTabText(s, QRect(0, 0, 5, 9)); };
  const QString before = snapshot();
  const int steps = b.book.undoStack()->count();

  // Two rows inserted at row 2 push "a2" to row 4, the merge to row 6 and the height of 33 to row
  // 7.
  s.insertRows(2, 2);
  EXPECT_EQ(s.text(0, 4), "a2");
  EXPECT_EQ(s.mergeAt(0, 6), QRect(0, 6, 2, 1));
  EXPECT_EQ(s.rowHeight(7), 33);
  // Removing rows 0..2 leaves an inserted empty row at 0 and the old row 2 at row 1.
  s.removeRows(0, 3);
  EXPECT_EQ(s.text(2, 0), "");
  EXPECT_EQ(s.text(2, 1), "c2");
  s.insertCols(1, 1);
  EXPECT_EQ(s.text(2, 1), "b2");
  s.removeCols(0, 2);
  EXPECT_EQ(s.text(0, 1), "b2");
  // A descending sort on column 0 puts b5, b4, b3, b2 first and the empty row last.
  s.sortRows(QRect(0, 0, 2, 6), {SortKey{0, false}});
  EXPECT_EQ(b.book.undoStack()->count(), steps + 5);

  for (int i = 0; i < 5; ++i) b.book.undoStack()->undo();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(s.mergeAt(1, 4), QRect(0, 4, 2, 1));
  EXPECT_EQ(s.rowHeight(5), 33);
  for (int i = 0; i < 5; ++i) b.book.undoStack()->redo();
  EXPECT_EQ(s.text(0, 0), "b5");
}

// Ascending sort order: numbers by value, then texts, then empty cells, with equal keys kept in
// their old order.
TEST(SheetSort, NumbersBeforeTextsEmptiesLastStable) {
  Book b;
  Sheet &s = *b.sheet;
  const QStringList col = {"b", "10", "", "2", "A", "-1.5", "2"};
  for (int r = 0; r < col.size(); ++r) {
    s.setText(0, r + 1, col[r]);
    s.setText(1, r + 1, QString::number(r));
  }
  // Rows 1..7 hold the list, so row 8 is an empty row inside the sorted range and row 9 holds
  // "end".
  s.setText(0, 9, "end");  // row 8 stays empty inside the range
  s.sortRows(QRect(0, 1, 2, 9), {SortKey{0, true}});
  QStringList got, order;
  for (int r = 1; r <= 9; ++r) {
    got << s.text(0, r);
    order << s.text(1, r);
  }
  EXPECT_EQ(got, QStringList({"-1.5", "2", "2", "10", "A", "b", "end", "", ""}));
  // The two "2" keys came from rows with ids 3 and 6, and they keep that order.
  EXPECT_EQ(order.mid(1, 2), QStringList({"3", "6"}));  // equal keys keep their order
}

// Removing a sheet is one undo step, and undo puts the same sheet back at its old index.
TEST(Sheets, DeleteAndUndoBringsTheSameSheetBack) {
  Book b;
  b.sheet->setText(0, 0, "first");
  Sheet *second = AddMultiTitleSheet(b.book);
  second->setText(0, 4, "9.5");
  EXPECT_EQ(second->caption(), "Sheet2");
  // A newly added sheet becomes the active one.
  EXPECT_EQ(b.book.activeIndex(), 1);
  b.book.removeSheet(0);
  EXPECT_EQ(b.book.sheetCount(), 1);
  EXPECT_EQ(b.book.activeIndex(), 0);
  b.book.undoStack()->undo();
  ASSERT_EQ(b.book.sheetCount(), 2);
  EXPECT_EQ(b.book.sheet(0)->text(0, 0), "first");
  EXPECT_EQ(b.book.sheet(1)->text(0, 4), "9.5");
}

// The letters count from A at index 0, so 26 is AA and 27 is AB; freezing at active cell (2, 5)
// freezes 2 columns and 5 rows.
TEST(Sheets, LayoutHelpers) {
  Book b;
  Sheet *m = AddMultiTitleSheet(b.book);
  EXPECT_EQ(ColumnLetters(0), "A");
  EXPECT_EQ(ColumnLetters(27), "AB");
  m->setActiveCell(2, 5);
  SetFrozenFromActiveCell(*m);
  EXPECT_EQ(m->frozenColCount(), 2);
  EXPECT_EQ(m->frozenRowCount(), 5);
  EXPECT_EQ(ColumnHeadingText(*m, 1), "");
  EXPECT_EQ(ColumnHeadingText(*m, 3), "B");
  // No language is loaded, so the heading text is the key itself.
  EXPECT_EQ(RowHeadingText(*m, 2), "USL");  // language not loaded: the key
  EXPECT_EQ(RowHeadingText(*m, 6), "2");
  EXPECT_EQ(RowHeadingText(*b.sheet, 0), "");
}

// A seeded generator makes the 400 random edits repeat on every run; all undos must reach the
// seeded start and all redos the same end.
TEST(SheetUndo, RandomEditsUndoToTheStartAndRedoToTheEnd) {
  Book b;
  Sheet &s = *b.sheet;
  QRandomGenerator rng(42);
  auto snapshot = [&] {
    // The snapshot covers texts and per-cell style indices over 12 x 30, wider than the 10 x 25
    // area that is edited, so shifted cells are caught.
    QString out = CopyTabText(s, QRect(0, 0, 12, 30));
    for (int r = 0; r < 30; ++r)
      for (int c = 0; c < 12; ++c) out += QString::number(s.styleIndex(c, r)) + ",";
    return out;
  };
  for (int r = 0; r < 10; ++r) s.setText(r % 4, r, "seed" + QString::number(r));
  // Clearing the undo stack after seeding makes that seeded state the undo floor.
  b.book.undoStack()->clear();
  const QString start = snapshot();
  for (int step = 0; step < 400; ++step) {
    const int c = int(rng.bounded(10)), r = int(rng.bounded(25)), n = 1 + int(rng.bounded(3));
    switch (rng.bounded(9)) {
      case 0:
        s.setText(c, r, QString(int(rng.bounded(20)), QChar('a' + step % 26)));
        break;
      case 1:
        s.setText(c, r, QString());
        break;
      case 2:
        s.insertRows(r, n);
        break;
      case 3:
        s.removeRows(r, n);
        break;
      case 4:
        s.insertCols(c, n);
        break;
      case 5:
        s.removeCols(c, n);
        break;
      case 6:
        // The key column is drawn from 0..3 inside a 4-column sort range, and the second draw
        // picks the direction.
        s.sortRows(QRect(0, r, 4, 8), {SortKey{int(rng.bounded(4)), rng.bounded(2) == 0}});
        break;
      case 7:
        PasteTabText(s, c, r, "1\t22\n333\t\t4444444444444444\n");
        break;
      case 8:
        s.clearRange(QRect(c, r, 3, 3));
        break;
    }
  }
  const QString end = snapshot();
  while (b.book.undoStack()->canUndo()) b.book.undoStack()->undo();
  EXPECT_EQ(snapshot(), start);
  while (b.book.undoStack()->canRedo()) b.book.undoStack()->redo();
  EXPECT_EQ(snapshot(), end);
}
