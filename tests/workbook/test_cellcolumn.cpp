#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <map>

#include "workbook/cellcolumn.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/sheetcsv.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// What a column should hold: text and style by row; rows without an entry are blank.
struct Expected {
  std::map<int, std::pair<QByteArray, uint16_t>> cells;

  void set(int row, const QByteArray &t) {
    auto &c = cells[row];
    c.first = t;
    if (c.first.isEmpty() && c.second == 0) cells.erase(row);
  }
  void insertRows(int row, int count) {
    std::map<int, std::pair<QByteArray, uint16_t>> out;
    for (auto &[r, c] : cells) out[r >= row ? r + count : r] = c;
    cells.swap(out);
  }
  void removeRows(int row, int count) {
    std::map<int, std::pair<QByteArray, uint16_t>> out;
    for (auto &[r, c] : cells)
      if (r < row)
        out[r] = c;
      else if (r >= row + count)
        out[r - count] = c;
    cells.swap(out);
  }
};

QByteArray TextAt(const CellColumn &col, int row) {
  const Cell *c = col.at(row);
  return c ? c->utf8() : QByteArray();
}

// Compares every expected row, the rows around them and a few probes, and the run layout.
void ExpectSame(const CellColumn &col, const Expected &e, QRandomGenerator &rng, const char *where) {
  SCOPED_TRACE(where);
  int held = 0, last = -1;
  for (const auto &[r, c] : e.cells) {
    ASSERT_EQ(TextAt(col, r), c.first) << "row " << r;
    ASSERT_EQ(col.styleAt(r), c.second) << "row " << r;
    if (!c.first.isEmpty()) {
      ++held;
      last = r;
    }
    for (int near : {r - 1, r + 1})
      if (near >= 0 && !e.cells.count(near)) {
        ASSERT_TRUE(col.isEmptyAt(near)) << "row " << near;
      }
  }
  for (int k = 0; k < 20; ++k) {
    const int r = int(rng.bounded(4000));
    if (!e.cells.count(r)) {
      ASSERT_TRUE(col.isEmptyAt(r) && col.styleAt(r) == 0) << "row " << r;
    }
  }
  EXPECT_EQ(col.nonEmptyCount(), held);
  EXPECT_EQ(col.lastNonEmptyRow(), last);
  for (int i = 0; i < col.runCount(); ++i) {
    EXPECT_FALSE(col.run(i).cells.empty());
    if (i > 0) {
      EXPECT_LE(col.run(i - 1).end(), col.run(i).start);
    }
  }
}
}  // namespace

// Random edits in clusters and far away, with row inserts, removals (taken out and put back) and
// reorders, always hold exactly what a plain row -> cell map holds.
TEST(CellColumnRuns, RandomEditsMatchAPlainMap) {
  QRandomGenerator rng(7);
  CellColumn col;
  Expected e;
  auto randomRow = [&]() -> int {
    switch (rng.bounded(4)) {
      case 0:
        return int(rng.bounded(1 << 29));  // far away
      case 1:
        return 1000 + int(rng.bounded(40));  // a cluster
      default:
        return int(rng.bounded(3000));
    }
  };
  for (int step = 0; step < 3000; ++step) {
    const int row = randomRow();
    switch (rng.bounded(8)) {
      case 0:
      case 1:
      case 2: {
        const QByteArray t = QByteArray::number(step) + QByteArray(int(rng.bounded(20)), 'x');
        col.setText(row, t.constData(), int(t.size()));
        e.set(row, t);
        break;
      }
      case 3:
        col.setText(row, "", 0);
        e.set(row, QByteArray());
        break;
      case 4: {
        const uint16_t st = uint16_t(1 + rng.bounded(5));
        col.setStyle(row, st);
        e.cells[row].second = st;
        break;
      }
      case 5: {
        const int count = 1 + int(rng.bounded(rng.bounded(2) ? 10 : 200));
        col.insertRows(row % 3000, count);
        e.insertRows(row % 3000, count);
        break;
      }
      case 6: {
        const int at = row % 3000, count = 1 + int(rng.bounded(rng.bounded(2) ? 10 : 300));
        CellColumn removed;
        col.removeRows(at, count, &removed);
        Expected before = e;
        e.removeRows(at, count);
        ExpectSame(col, e, rng, "after removal");
        if (rng.bounded(2)) {  // undo: the cells come back where they were
          col.insertCells(at, count, removed);
          e = before;
        }
        break;
      }
      case 7: {
        const int top = row % 3000, n = 1 + int(rng.bounded(60));
        std::vector<int> perm(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) perm[size_t(i)] = i;
        for (int i = n - 1; i > 0; --i) std::swap(perm[size_t(i)], perm[size_t(rng.bounded(i + 1))]);
        col.permuteRows(top, perm);
        std::map<int, std::pair<QByteArray, uint16_t>> moved;
        for (int i = 0; i < n; ++i) {
          auto it = e.cells.find(top + perm[size_t(i)]);
          if (it != e.cells.end()) moved[top + i] = it->second;
        }
        for (int i = 0; i < n; ++i) e.cells.erase(top + i);
        e.cells.insert(moved.begin(), moved.end());
        break;
      }
    }
    if (step % 50 == 0) ExpectSame(col, e, rng, "during edits");
    if (::testing::Test::HasFatalFailure()) return;
  }
  ExpectSame(col, e, rng, "at the end");
  col.shrink();
  ExpectSame(col, e, rng, "after shrink");
}

// A column filled row after row is one block, whichever way it was filled, and costs its cells.
TEST(CellColumnRuns, DenseColumnsStayOneBlock) {
  constexpr int Rows = 100000;
  for (const bool upwards : {false, true}) {
    CellColumn col;
    for (int i = 0; i < Rows; ++i) {
      const int r = upwards ? Rows - 1 - i : i;
      col.setText(r, "12.5", 4);
    }
    col.shrink();
    EXPECT_EQ(col.nonEmptyCount(), Rows);
    EXPECT_EQ(col.lastNonEmptyRow(), Rows - 1);
    if (!upwards) {
      EXPECT_EQ(col.runCount(), 1);
    }
    EXPECT_LE(col.runCount(), Rows / 200);  // bottom-up filling leaves few blocks
    EXPECT_LT(col.memoryBytes(), size_t(Rows) * sizeof(Cell) * 11 / 10);
  }
}

// One cell at the sheet's last address costs next to nothing, and so do inserting rows above it,
// removing rows, undoing both, and saving the sheet as a project or text file.
TEST(SparseSheet, OneFarCellCostsLittleThroughEditsAndFiles) {
  constexpr size_t Budget = 1 << 20;
  Workbook book;
  PrepareWorkbook(book, 1);
  Sheet *s = AddSingleTitleSheet(book);
  const int farCol = Sheet::MaxCols - 1, farRow = 1048575;
  s->setText(farCol, farRow, QStringLiteral("7.25"));
  s->setText(0, 0, QStringLiteral("A"));
  EXPECT_LT(s->memoryBytes(), Budget);
  EXPECT_EQ(s->usedRowCount(), farRow + 1);
  EXPECT_EQ(s->usedColCount(), farCol + 1);

  s->insertRows(1, 5000);
  EXPECT_EQ(s->text(farCol, farRow + 5000), QStringLiteral("7.25"));
  s->removeRows(10, 1000000);
  EXPECT_EQ(s->text(farCol, farRow + 5000 - 1000000), QStringLiteral("7.25"));
  EXPECT_LT(s->memoryBytes(), Budget);
  book.undoStack()->undo();
  book.undoStack()->undo();
  EXPECT_EQ(s->text(farCol, farRow), QStringLiteral("7.25"));
  EXPECT_EQ(s->text(0, 0), QStringLiteral("A"));
  EXPECT_LT(s->memoryBytes(), Budget);

  s->sortRows(QRect(farCol, 1, 1, farRow), {SortKey{farCol, true}});  // the value moves to the top
  EXPECT_EQ(s->text(farCol, 1), QStringLiteral("7.25"));
  EXPECT_LT(s->memoryBytes(), Budget);
  book.undoStack()->undo();
  EXPECT_EQ(s->text(farCol, farRow), QStringLiteral("7.25"));

  s->insertCols(0, 3);  // the far column moves past the last one: the cell goes with it or stays
  book.undoStack()->undo();
  EXPECT_EQ(s->text(farCol, farRow), QStringLiteral("7.25"));

  QTemporaryDir dir;
  const QString vnx = dir.filePath(QStringLiteral("far.vnx"));
  const QString csv = dir.filePath(QStringLiteral("far.csv"));
  ASSERT_TRUE(SaveProject(book, vnx));
  ASSERT_TRUE(ExportSheetCsv(*s, csv));
  EXPECT_LT(QFile(csv).size(), 4 << 20);

  Workbook back;
  ASSERT_TRUE(OpenProject(back, vnx));
  const Sheet *b = back.sheet(0);
  EXPECT_EQ(b->text(farCol, farRow), QStringLiteral("7.25"));
  EXPECT_EQ(b->text(0, 0), QStringLiteral("A"));
  EXPECT_LT(b->memoryBytes(), Budget);

  Sheet fromCsv;
  QString error;
  ASSERT_TRUE(ImportSheetCsv(csv, fromCsv, &error)) << error.toStdString();
  EXPECT_EQ(fromCsv.text(farCol, farRow), QStringLiteral("7.25"));
  EXPECT_LT(fromCsv.memoryBytes(), Budget);
}

// Cells down the last row of a thousand columns cost by the cells, not by a million rows each.
TEST(SparseSheet, FarRowAcrossManyColumns) {
  Sheet s;
  for (int c = 0; c < 1000; ++c) s.columnForWrite(c).setText(Sheet::MaxRows - 1, "1", 1);
  s.growArea(1000, Sheet::MaxRows);
  EXPECT_LT(s.memoryBytes(), size_t(1000) * 200);
  EXPECT_EQ(s.usedRowCount(), Sheet::MaxRows);
  EXPECT_EQ(s.text(999, Sheet::MaxRows - 1), QStringLiteral("1"));
  EXPECT_TRUE(s.isEmptyCell(999, Sheet::MaxRows - 2));
}
