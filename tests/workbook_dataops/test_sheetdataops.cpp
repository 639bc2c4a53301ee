#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/appsettings.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "workbook/cellrules.h"
#include "workbook/sheet.h"
#include "workbook/sheetdataops.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

// Without a loaded language LangText gives the key, so messages are checked by key.
namespace {
struct DataOps : ::testing::Test {
  QTemporaryDir dir;
  ScopedMessageRecorder messages;
  Workbook book;
  void SetUp() override {
    ClearLanguageStrings();
    SetProgramFolders(dir.path(), dir.path());
    PrepareWorkbook(book, 4);
  }
  // Column texts of rows from..to-1.
  static QStringList Column(const Sheet &s, int col, int from, int to) {
    QStringList out;
    for (int r = from; r < to; ++r) out << s.text(col, r);
    return out;
  }
  Sheet *multiTitle(const QString &caption, int dataRows) {
    Sheet *s = AddMultiTitleSheet(book);
    s->setCaption(caption);
    const QStringList head = {"Dia", "10", "11", "9"};
    for (int r = 0; r < 4; ++r) {
      s->setText(0, r, head[r]);
      s->setText(1, r, "W" + head[r]);
    }
    for (int i = 0; i < dataRows; ++i) {
      s->setText(0, 4 + i, QString::number(i + 1));
      s->setText(1, 4 + i, QString::number(100 + i));
    }
    book.undoStack()->clear();
    return s;
  }
};
}  // namespace

TEST_F(DataOps, SplitMakesSheetsOfNRowsWithCaptionsAndHeaders) {
  struct Case {
    int rows, n;
    QList<int> sizes;
  };
  for (const Case &c : {Case{12, 5, {5, 5, 2}}, Case{10, 5, {5, 5}}, Case{3, 7, {3}}}) {
    SCOPED_TRACE(c.rows);
    PrepareWorkbook(book, 4);
    Sheet *src = multiTitle("Line A", c.rows);
    EXPECT_EQ(SplitActiveSheet(book, c.n), c.sizes.size());
    ASSERT_EQ(book.sheetCount(), 1 + c.sizes.size());
    int first = 1;
    for (int g = 0; g < c.sizes.size(); ++g) {
      const Sheet *s = book.sheet(1 + g);
      EXPECT_EQ(s->caption(), QStringLiteral("Line A - %1").arg(g + 1));
      EXPECT_EQ(s->dataFormat(), SheetKinds::MultiTitle);
      EXPECT_EQ(Column(*s, 0, 0, 4), QStringList({"Dia", "10", "11", "9"}));
      EXPECT_EQ(s->usedRowCount(), 4 + c.sizes[g]);
      EXPECT_EQ(s->text(0, 4), QString::number(first));
      EXPECT_EQ(s->text(1, 4), QString::number(99 + first));
      first += c.sizes[g];
    }
    EXPECT_EQ(src->usedRowCount(), 4 + c.rows);
    // One undo step takes every new sheet away.
    EXPECT_EQ(book.undoStack()->count(), 1);
    book.undoStack()->undo();
    EXPECT_EQ(book.sheetCount(), 1);
  }
}

TEST_F(DataOps, SplitRefusesAnswersThatAreNotPositiveIntegers) {
  multiTitle("S", 12);
  for (const char *answer : {"0", "-3", "2.5", "abc"}) {
    messages.recorder.inputAnswers = {answer};
    EXPECT_FALSE(SplitCommand(book)) << answer;
  }
  EXPECT_EQ(messages.recorder.infos, QStringList(4, "SplitCountInvalid"));
  messages.recorder.inputAccept = false;
  EXPECT_FALSE(SplitCommand(book));
  EXPECT_EQ(book.sheetCount(), 1);
  messages.recorder.inputAccept = true;
  messages.recorder.inputAnswers = {" 4 "};
  EXPECT_TRUE(SplitCommand(book));
  EXPECT_EQ(book.sheetCount(), 4);
  // A sheet without data columns.
  AddSingleTitleSheet(book);
  messages.recorder.infos.clear();
  EXPECT_FALSE(SplitCommand(book));
  EXPECT_EQ(messages.recorder.infos, QStringList({"NoData"}));
}

TEST_F(DataOps, SortToNewSheetLeavesTheSourceAndSortsNumbersAndTextsStably) {
  Sheet *src = AddSingleTitleSheet(book);
  src->setCaption("Src");
  const QStringList a = {"Key", "10", "9", "b", "10", "A", "100", "9"};
  const QStringList b = {"Id", "r1", "r2", "r3", "r4", "r5", "r6", "r7"};
  for (int r = 0; r < a.size(); ++r) {
    src->setText(2, r, a[r]);
    src->setText(3, r, b[r]);
    src->setText(4, r, "untouched");
  }
  book.undoStack()->clear();
  Sheet *out = SortDataRect(book, *src, QRect(QPoint(2, 1), QPoint(3, 7)), {true, true}, true);
  ASSERT_NE(out, src);
  EXPECT_EQ(Column(*src, 2, 0, 8), a);
  EXPECT_EQ(Column(*src, 3, 0, 8), b);
  EXPECT_EQ(out->dataFormat(), SheetKinds::SingleTitle);
  // Numbers numerically before texts; equal keys keep their order (r1 before r4).
  EXPECT_EQ(Column(*out, 0, 0, 8), QStringList({"Key", "9", "9", "10", "10", "100", "A", "b"}));
  EXPECT_EQ(Column(*out, 1, 0, 8), QStringList({"Id", "r2", "r7", "r1", "r4", "r6", "r5", "r3"}));
  EXPECT_TRUE(out->text(2, 1).isEmpty());
  EXPECT_EQ(book.undoStack()->count(), 1);

  // In place, descending on the first key, ascending on the second.
  book.setActiveIndex(book.indexOf(src));
  SortDataRect(book, *src, QRect(QPoint(2, 1), QPoint(3, 7)), {false, true}, false);
  EXPECT_EQ(Column(*src, 2, 1, 8), QStringList({"b", "A", "100", "10", "10", "9", "9"}));
  EXPECT_EQ(Column(*src, 3, 1, 8), QStringList({"r3", "r5", "r6", "r1", "r4", "r2", "r7"}));
  EXPECT_EQ(src->text(4, 1), "untouched");
  book.undoStack()->undo();
  EXPECT_EQ(Column(*src, 2, 0, 8), a);
}

TEST_F(DataOps, ReplenishFillsOnlyEmptyCellsAndSkipsTextColumns) {
  Sheet *s = multiTitle("R", 0);
  // Column 0: numbers with gaps; column 1: a text among the numbers; column 2: no numbers.
  const QStringList c0 = {"10.00", "", "12.00", "", ""};
  const QStringList c1 = {"5", "", "x", "", ""};
  for (int i = 0; i < c0.size(); ++i) {
    s->setText(0, 4 + i, c0[i]);
    s->setText(1, 4 + i, c1[i]);
  }
  s->setText(2, 0, "Empty");
  ASSERT_TRUE(ReplenishData(*s, 0, 2, 9, AppSettingDefault("ReplenishDataFormula")));
  for (int r : {4, 6}) EXPECT_EQ(s->text(0, r), c0[r - 4]);
  for (int r : {5, 7, 8, 9}) {
    const double v = TextToFloatOrMissing(s->text(0, r));
    EXPECT_NEAR(v, 11.0, 11.0 * 5e-6) << r;
  }
  EXPECT_EQ(Column(*s, 1, 4, 10), QStringList({"5", "", "x", "", "", ""}));
  EXPECT_EQ(Column(*s, 2, 4, 10), QStringList(6, QString()));
  EXPECT_TRUE(messages.recorder.infos.isEmpty());

  // Every placeholder, with fixed random numbers; lower-case forms count too.
  for (int r : {5, 7, 8, 9}) s->setText(0, r, "");
  double next = 0.25;
  ASSERT_TRUE(ReplenishData(*s, 0, 0, 5, "%t + %U - %L + %m + %R * 4 + %r", [&] {
    const double v = next;
    next += 0.5;
    return v;
  }));
  EXPECT_EQ(s->text(0, 5), "24.75");  // 10 + 11 - 9 + 11 + 0.25 * 4 + 0.75

  // A formula that does not evaluate writes nothing.
  s->setText(0, 5, "");
  book.undoStack()->clear();
  EXPECT_FALSE(ReplenishData(*s, 0, 0, 5, "%M * ("));
  EXPECT_EQ(messages.recorder.infos, QStringList({"WrongExpression"}));
  EXPECT_TRUE(s->text(0, 5).isEmpty());
  EXPECT_EQ(book.undoStack()->count(), 0);
}

// A replenished value has as many decimals as the column's readings, never 17 digits.
TEST_F(DataOps, ReplenishWritesTheColumnsDecimals) {
  const struct {
    QStringList readings;
    const char *written;  // %M + 0.003919199 for the missing fourth reading
  } cases[] = {
      {{"25.000", "25.010", "24.990"}, "25.004"},
      {{"25.0", "25.01", "24.990"}, "25.004"},  // the most decimals any reading has
      {{"25", "26", "24"}, "25"},
  };
  for (const auto &c : cases) {
    Sheet *s = multiTitle("D", 0);
    for (int i = 0; i < c.readings.size(); ++i) s->setText(0, 4 + i, c.readings[i]);
    ASSERT_TRUE(ReplenishData(*s, 0, 0, 7, "%M + %R", [] { return 0.003919199; }));
    EXPECT_EQ(s->text(0, 7), c.written) << c.readings.join(' ').toStdString();
  }
}

TEST_F(DataOps, AdjustRewritesTheFirstReadingByTheRulesOfTheChosenSection) {
  // Section 2: T1 = LSL - 1, T2 = USL + 1; below T1 -> X*0+1, below LSL -> LSL, above USL up to
  // T2 -> USL, above T2 -> 99.
  const QString ini = SettingsFile();
  const std::pair<const char *, const char *> formulas[] = {
      {"F1", "LSL-1"}, {"F2", "USL+1"}, {"F1D", "X*0+1"}, {"F1U", "LSL"}, {"F2D", "usl"}, {"F2U", "99"}};
  for (const auto &[k, v] : formulas) IniWriteString(ini, "Sample2", k, v);
  Sheet *s = multiTitle("A", 0);
  // USL 11, LSL 9 in every column; row 4 the reading to adjust.
  const QStringList firsts = {"7.5", "8.50", "10", "11.5", "13", "8.5"};
  for (int c = 0; c < firsts.size(); ++c) {
    s->setText(c, 2, "11");
    s->setText(c, 3, "9");
    s->setText(c, 4, firsts[c]);
    s->setText(c, 5, "10.25");
  }
  // The last column holds five numbers: left alone.
  for (int r = 6; r < 9; ++r) s->setText(5, r, "10");
  ASSERT_TRUE(AdjustData(*s, ReadAdjustFormulas(2)));
  QStringList row4;
  for (int c = 0; c < firsts.size(); ++c) row4 << s->text(c, 4);
  EXPECT_EQ(row4, QStringList({"1.00", "9.00", "10.00", "11.00", "99.00", "8.5"}));

  // A text in a data column ends the command with the reader's message.
  s->setText(0, 6, "bad");
  messages.recorder.inputAnswers = {"2"};
  EXPECT_FALSE(AdjustCommand(book));
  ASSERT_EQ(messages.recorder.infos.size(), 1);
  EXPECT_EQ(messages.recorder.infos[0].section('\n', 0, 0), "MustBeNumeric");
  messages.recorder.inputAnswers = {"5"};
  EXPECT_FALSE(AdjustCommand(book));
  EXPECT_EQ(messages.recorder.infos.last(), "InvalidData");
}

namespace {
// A GRR form as the study sheet lays it out: T testers, n samples, r trials; readings white,
// computed cells and labels in other colours, and one margin column and row around the form.
Sheet *GRRForm(Workbook &book, int testers, int samples, int trials) {
  Sheet *s = AddSheet(book, "GRR", SheetKinds::MSAForm, false, false, 0, 0);
  s->setText(8, 1, QString::number(testers));
  s->setText(8, 2, QString::number(samples));
  s->setText(8, 3, QString::number(trials));
  for (int t = 0; t < testers; ++t) {
    const int b = 5 + t * (trials + 3);
    s->setText(1, b, QStringLiteral("Tester %1").arg(t + 1));
    for (int k = 0; k < trials; ++k)
      CellBackColour(*s, QRect(GRRReadingCol(0), GRRReadingRow(t, trials, k), samples, 1), palWhite);
    CellBackColour(*s, QRect(3, b + trials + 1, samples + 1, 2), 22);
  }
  const int lastRow = 5 + testers * (trials + 3);
  s->setStyle(samples + 4, lastRow, CellStyle{});
  book.undoStack()->clear();
  return s;
}
QStringList Readings(const Sheet &s, int testers, int samples, int trials) {
  QStringList out;
  for (int t = 0; t < testers; ++t)
    for (int k = 0; k < trials; ++k)
      for (int p = 0; p < samples; ++p) out << s.text(GRRReadingCol(p), GRRReadingRow(t, trials, k));
  return out;
}
}  // namespace

TEST_F(DataOps, CopyToGRRFillsWhiteCellsAndContinuesWhereItStopped) {
  Sheet *src = multiTitle("Src", 0);
  // 2 testers x 3 samples x 2 trials = 12 input cells.
  Sheet *form = GRRForm(book, 2, 3, 2);
  int recalcs = 0;
  RegisterStudyForm(SheetKinds::MSAForm, {nullptr, [&](Sheet &) { ++recalcs; }, nullptr, nullptr});
  form->setAddString("Note=kept");

  // Fewer values: 5 of 12 cells, horizontally; the position of the sixth is recorded.
  CopyToGRRSheet(book, *form, {"1", "2", "x", "4", "5"}, {});
  EXPECT_EQ(Readings(*form, 2, 3, 2).mid(0, 6), QStringList({"1", "2", "", "4", "5", ""}));
  EXPECT_EQ(GetKeyValue(form->addString(), "StartColForCopy"), "5");
  EXPECT_EQ(GetKeyValue(form->addString(), "StartRowForCopy"), "7");
  EXPECT_EQ(GetKeyValue(form->addString(), "Note"), "kept");
  EXPECT_EQ(book.activeSheet(), form);
  EXPECT_EQ(recalcs, 1);

  // Continuing: the sixth cell, then the following rows from the form's first column.
  CopyToGRROptions cont;
  cont.append = true;
  CopyToGRRSheet(book, *form, {"6", "7", "8", "9"}, cont);
  EXPECT_EQ(Readings(*form, 2, 3, 2).mid(0, 10),
            QStringList({"1", "2", "", "4", "5", "6", "7", "8", "9", ""}));
  EXPECT_EQ(GetKeyValue(form->addString(), "StartColForCopy"), "3");
  EXPECT_EQ(GetKeyValue(form->addString(), "StartRowForCopy"), "12");
  // Computed cells and labels were passed over.
  EXPECT_EQ(form->text(3, 8), "");
  EXPECT_EQ(form->text(1, 5), "Tester 1");

  // More values than cells: the form fills, the position stays as it was.
  const QString before = form->addString();
  QStringList many;
  for (int i = 0; i < 20; ++i) many << QString::number(100 + i);
  CopyToGRRSheet(book, *form, many, {});
  EXPECT_EQ(Readings(*form, 2, 3, 2), many.mid(0, 12));
  EXPECT_EQ(form->addString(), before);

  // Vertically: down each column, tester blocks one after the other.
  CopyToGRROptions vert;
  vert.horizontal = false;
  CopyToGRRSheet(book, *form, many.mid(0, 5), vert);
  EXPECT_EQ(form->text(3, 6), "100");
  EXPECT_EQ(form->text(3, 7), "101");
  EXPECT_EQ(form->text(3, 11), "102");
  EXPECT_EQ(form->text(3, 12), "103");
  EXPECT_EQ(form->text(4, 6), "104");
  EXPECT_EQ(GetKeyValue(form->addString(), "StartColForCopy"), "4");
  EXPECT_EQ(GetKeyValue(form->addString(), "StartRowForCopy"), "7");
  // Each copy is one undo step.
  book.undoStack()->undo();
  EXPECT_EQ(form->text(3, 11), "106");
  UnregisterStudyForm(SheetKinds::MSAForm);
  (void)src;
}

TEST_F(DataOps, SelectionValuesComeColumnByColumnOrRowByRowFromTheDataArea) {
  Sheet *s = multiTitle("V", 3);  // column 0: 1 2 3, column 1: 100 101 102
  const QRect all(0, 0, 5, Sheet::MaxRows);
  EXPECT_EQ(SelectionValues(*s, all, true), QStringList({"1", "2", "3", "100", "101", "102"}));
  EXPECT_EQ(SelectionValues(*s, all, false), QStringList({"1", "100", "2", "101", "3", "102"}));
  EXPECT_TRUE(SelectionValues(*s, QRect(0, 0, 2, 4), true).isEmpty());
}

TEST_F(DataOps, FindHonoursMatchCaseAndWholeCellAndWrapsOverSheets) {
  Sheet *a = AddSingleTitleSheet(book);
  Sheet *b = AddSingleTitleSheet(book);
  a->setText(1, 1, "abc");
  a->setText(3, 2, "xAbcx");
  b->setText(0, 3, "Abc");
  int sheet = 0, col = 0, row = 0;
  FindOptions cs;
  cs.matchCase = true;
  ASSERT_TRUE(FindInWorkbook(book, "Abc", cs, sheet, col, row, true));
  EXPECT_EQ(QList<int>({sheet, col, row}), QList<int>({0, 3, 2}));
  cs.matchCell = true;
  ASSERT_TRUE(FindInWorkbook(book, "Abc", cs, sheet, col, row, false));
  EXPECT_EQ(QList<int>({sheet, col, row}), QList<int>({1, 0, 3}));
  // Around the end back to the first sheet; the cell itself comes last.
  FindOptions any;
  ASSERT_TRUE(FindInWorkbook(book, "ABC", any, sheet, col, row, false));
  EXPECT_EQ(QList<int>({sheet, col, row}), QList<int>({0, 1, 1}));
  ASSERT_TRUE(FindInWorkbook(book, "aBc", FindOptions{false, true}, sheet, col, row, false));
  EXPECT_EQ(QList<int>({sheet, col, row}), QList<int>({1, 0, 3}));
  sheet = 1, col = 0, row = 3;
  ASSERT_TRUE(FindInWorkbook(book, "Abc", FindOptions{true, true}, sheet, col, row, false));
  EXPECT_EQ(QList<int>({sheet, col, row}), QList<int>({1, 0, 3}));
  EXPECT_FALSE(FindInWorkbook(book, "zzz", any, sheet, col, row, false));
  EXPECT_FALSE(FindInWorkbook(book, "", any, sheet, col, row, false));
}
