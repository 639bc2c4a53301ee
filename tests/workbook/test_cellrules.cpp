/*
 * Checks how a workbook's sheets treat what is typed into them and how data is read back out of
 * their columns. Each test builds its own Workbook and adds sheets to it with AddSingleTitleSheet,
 * AddMultiTitleSheet or AddSheet. Values go in either through PutCellValue, after which styles are
 * checked, or through Sheet::setText. The column readers are then run over those cells, and the
 * messages they raise are caught by a ScopedMessageRecorder; the first line of each message is the
 * untranslated key. The WithLanguage fixture loads a small language file so that workbook
 * operations produce readable status texts, names, questions and direction labels.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "workbook/cellrules.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"
#include "workbook/styletable.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// Writes texts down one column through setText, the first at firstRow and each next one a row
// lower; an empty list writes nothing.
void Column(Sheet &s, int col, int firstRow, const QStringList &texts) {
  for (int i = 0; i < texts.size(); ++i) s.setText(col, firstRow + i, texts[i]);
}
}  // namespace

// On a multi-title sheet the tests treat row 2 as the upper limit and row 3 as the lower limit,
// and readings start at row 4. With limits 10 and 5, the reading 11 lies above and turns red, 4
// lies below and turns fuchsia, and 7 lies between and turns black.
TEST(CellRules, MultiTitleLimitColouringAndRecolouringOnLimitChange) {
  Workbook book;
  Sheet *s = AddMultiTitleSheet(book);
  PutCellValue(*s, 0, 0, "Bore");
  PutCellValue(*s, 0, 2, "10");
  PutCellValue(*s, 0, 3, "5");
  PutCellValue(*s, 0, 4, "11");
  PutCellValue(*s, 0, 5, "4");
  PutCellValue(*s, 0, 6, "7");
  PutCellValue(*s, 0, 7, "n/a");
  // The two limit cells themselves are shown in green.
  EXPECT_EQ(s->style(0, 2).fontColour, palGreen);
  EXPECT_EQ(s->style(0, 3).fontColour, palGreen);
  EXPECT_EQ(s->style(0, 4).fontColour, palRed);
  EXPECT_EQ(s->style(0, 5).fontColour, palFuchsia);
  EXPECT_EQ(s->style(0, 6).fontColour, palBlack);
  EXPECT_EQ(s->style(0, 7).fontColour, -1);  // not numeric: left alone
  // The title in row 0 is centred, and readings keep the number format they were typed in.
  EXPECT_EQ(s->style(0, 0).hAlign, haCenter);
  EXPECT_EQ(s->style(0, 4).numberFormat, NumberFormatAsTyped);

  // Raising the upper limit to 12 puts 11 back inside, so it turns black; 4 is still under 5 and
  // stays fuchsia.
  PutCellValue(*s, 0, 2, "12");
  EXPECT_EQ(s->style(0, 4).fontColour, palBlack);
  EXPECT_EQ(s->style(0, 5).fontColour, palFuchsia);
  // With the lower limit cleared, nothing is below any more, so 4 turns black.
  PutCellValue(*s, 0, 3, "");  // no lower limit any more
  EXPECT_EQ(s->style(0, 5).fontColour, palBlack);
  // The whole re-colouring is one undo step.
  book.undoStack()->undo();
  // A single undo restores both the cleared limit and the fuchsia colour, so the re-colouring is
  // part of the same undo step as the limit edit.
  EXPECT_EQ(s->style(0, 5).fontColour, palFuchsia);
}

// A single-title sheet centres its title but does not colour numbers, because -1 means no colour
// set. Numbers keep the General format, so the display precision passed to DisplayText rounds
// 3.14159265 to 3.1416 at four places.
TEST(CellRules, SingleTitleFormatsAndDisplayPrecision) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  PutCellValue(*s, 0, 0, "Torque");
  PutCellValue(*s, 0, 1, "3.14159265");
  EXPECT_EQ(s->style(0, 0).hAlign, haCenter);
  EXPECT_EQ(s->style(0, 1).numberFormat, NumberFormatGeneral);
  EXPECT_EQ(s->style(0, 1).fontColour, -1);
  EXPECT_EQ(DisplayText(*s, 0, 1, 4), "3.1416");
  PutCellValue(*s, 0, 2, "3.14159265", true);  // serial feed: shown as typed
  EXPECT_EQ(DisplayText(*s, 0, 2, 4), "3.14159265");
  // An explicit number format takes over from the display precision: "0.00" shows two places.
  SetNumberFormat(*s, QRect(0, 1, 1, 1), QString("0.00"));
  EXPECT_EQ(DisplayText(*s, 0, 1, 4), "3.14");
}

// SetCellFull merges a block three columns wide and two rows high, starting at column 1, row 1.
// Asking mergeAt about any cell inside it, such as (2,2), returns the whole block.
TEST(CellRules, SetCellFullMergesAndBordersEveryCell) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  // The test expects the bsMedium entry to show on the right edge of the bottom-right cell (3,2),
  // while the block's font and background colour reach every cell of it.
  BorderSpec borders[4] = {{bsThin, 0}, {bsThin, 0}, {bsMedium, 4}, {bsThin, 0}};
  SetCellFull(*s, 1, 1, 3, 2, "Title", 12, fsBold, palBlue, palYellow, 0, haCenter, vaCenter, borders);
  EXPECT_EQ(s->mergeAt(2, 2), QRect(1, 1, 3, 2));
  EXPECT_EQ(s->text(1, 1), "Title");
  EXPECT_EQ(s->style(3, 2).borderStyle[bdRight], bsMedium);
  EXPECT_EQ(s->style(3, 2).backColour, palYellow);
  EXPECT_EQ(s->style(1, 1).fontStyle, fsBold);
  // Adding the sheet is one undo step, and the whole SetCellFull call is a second one.
  EXPECT_EQ(book.undoStack()->count(), 2);  // sheet added, then one step
}

// The rule string says which signs a column allows. "+" refuses a zero, "0+" takes a zero but
// refuses negatives, and "-0+" takes any sign. An exponent such as "1E3" or a word such as "abc"
// is refused as not numeric under every rule.
TEST(ColumnReaders, SignRulesAndMessages) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  struct Case {
    QStringList cells;
    QString rule;
    bool ok;
    QString message;
  } cases[] = {
      {{"1", "0", "2"}, "+", false, "MustBeZeroU"},  {{"1", "0", "2"}, "0+", true, ""},
      {{"1", "-1"}, "0+", false, "MustBeZeroAndU"},  {{"1", "-1"}, "-0+", true, ""},
      {{"2", "1E3"}, "-0+", false, "MustBeNumeric"}, {{"2", "abc"}, "+", false, "MustBeNumeric"},
  };
  for (const Case &c : cases) {
    // The first two columns are cleared for each case, so that cells left by a longer earlier case
    // cannot join this one's data.
    s->clearRange(QRect(0, 0, 2, 20));
    // Row 0 is the title row on a single-title sheet, so data starts at row 1.
    s->setText(0, 0, "title");
    Column(*s, 0, 1, c.cells);
    ScopedMessageRecorder rec;
    std::vector<double> v;
    EXPECT_EQ(ReadColumnNumbers(*s, 0, c.rule, v), c.ok) << c.cells.join(' ').toStdString();
    // value(0) is empty when nothing was raised, which matches the empty message given for the
    // cases that pass; only the key on the first line is compared.
    EXPECT_EQ(rec.recorder.infos.value(0).section('\n', 0, 0), c.message);
  }
}

// A refused cell is named as the grid shows it: sheet, column letter, row number and the text.
TEST(ColumnReaders, RefusalNamesTheCell) {
  // The values sit in rows 4 to 6 of a multi-title sheet, under its title and limit rows. "n/a" is
  // the third of them, and the message gives its row as "3".
  Workbook book;
  Sheet *s = AddMultiTitleSheet(book);
  s->setCaption(QStringLiteral("Lot 7"));
  Column(*s, 1, 4, {"1.5", "2.5", "n/a"});
  ScopedMessageRecorder rec;
  std::vector<double> v;
  EXPECT_FALSE(ReadColumnNumbersByRow(*s, 1, "-0+", v));
  // Reading stops at the first refused cell, so exactly one message is raised.
  ASSERT_EQ(rec.recorder.infos.size(), 1);
  const QStringList lines = rec.recorder.infos[0].split('\n');
  EXPECT_EQ(lines.value(0), "MustBeNumeric");
  // Untranslated key: the arguments follow it in order.
  EXPECT_EQ(lines.value(1), QStringLiteral("BadCellAt").arg("Lot 7", ColumnHeadingText(*s, 1), "3", "n/a"));
  // Column index 1 is headed "B", as it is on the grid.
  EXPECT_EQ(ColumnHeadingText(*s, 1), "B");
}

// The number reader trims each cell and skips both empty and whitespace-only cells, so the column
// yields {3, 4.5}.
TEST(ColumnReaders, SkipsEmptiesTrimsAndReadsIntegers) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  Column(*s, 0, 0, {"title", " 3 ", "", "4.5", "  "});
  std::vector<double> v;
  ASSERT_TRUE(ReadColumnNumbers(*s, 0, "+", v));
  EXPECT_EQ(v, std::vector<double>({3, 4.5}));
  ScopedMessageRecorder rec;
  std::vector<int> iv;
  // The integer reader refuses 4.5 with MustBeInteger, while "0+" lets the second column's 0
  // through.
  EXPECT_FALSE(ReadColumnIntegers(*s, 0, "+", iv));
  ASSERT_EQ(rec.recorder.infos.size(), 1);
  EXPECT_EQ(rec.recorder.infos[0].section('\n', 0, 0), "MustBeInteger");
  Column(*s, 1, 0, {"n", "5", "0"});
  EXPECT_TRUE(ReadColumnIntegers(*s, 1, "0+", iv));
  EXPECT_EQ(iv, std::vector<int>({5, 0}));
  // The text reader drops the empty cell, but keeps whitespace-only and padded texts exactly as
  // they were typed.
  EXPECT_EQ(ReadColumnTexts(*s, 0), QStringList({" 3 ", "4.5", "  "}));
  Sheet *empty = AddSingleTitleSheet(book);
  // A sheet with no data reads as a success that holds no values.
  EXPECT_TRUE(ReadColumnNumbers(*empty, 0, "+", v));
  EXPECT_TRUE(v.empty());
}

// Cells holding plain ASCII numbers are parsed from their bytes; every cell must read exactly
// as the text rules read its trimmed text (numbers, integers, blanks and refusals alike).
TEST(ColumnReaders, ByteParsingAgreesWithTheTextRules) {
  // The texts cover signs, bare dots, leading zeros, surrounding whitespace, exponents,
  // separators, hex, words, non-ASCII blanks and digits, integers at and beyond the int range, and
  // very long fractions.
  const QStringList cells = {
      "12.5",
      " 7 ",
      "+3",
      "-0.25",
      ".5",
      "5.",
      "-.5",
      "0",
      "-0",
      "007",
      "\t42\r\n",
      "123456789.0123456789",  // longer than a cell holds inline
      "1e3",
      "1E3",
      "--1",
      "+-1",
      "+",
      "-",
      ".",
      "1.2.3",
      "1,5",
      "0x1A",
      "nan",
      "inf",
      "12a",
      "\u00a012\u00a0",
      "\u3000",
      QString::fromUtf8("\xef\xbc\x95"),  // NBSP, ideographic blank, fullwidth 5
      "2147483647",
      "2147483648",
      "-2147483647",
      "-999999999",
      "99999999999999999999",
      "  ",
      "0.1000000000000000055511151231257827",
  };
  // Each text gets a fresh workbook, so no earlier cell or colour carries over into the next case.
  for (const QString &text : cells) {
    SCOPED_TRACE(text.toStdString());
    Workbook book;
    Sheet *s = AddSingleTitleSheet(book);
    s->setText(0, 1, text);
    s->setText(0, 2, "1");  // the cell under test is never the column's end
    // The text rules are given the trimmed text, and every reader has to agree with them.
    const QString t = text.trimmed();
    ScopedMessageRecorder rec;
    std::vector<double> v;
    const bool numberOk = ReadColumnNumbersByRow(*s, 0, "-0+", v);
    // A blank cell read by row yields MissingValue in its place instead of being skipped, so the
    // positions of later rows are kept.
    if (t.isEmpty()) {
      ASSERT_TRUE(numberOk);
      EXPECT_EQ(v.front(), MissingValue);
    } else {
      // A non-blank cell reads as a number exactly when IsNumericText accepts it, and its value is
      // the one TextToFloatOrMissing gives.
      ASSERT_EQ(numberOk, IsNumericText(t));
      if (numberOk) {
        EXPECT_EQ(v.front(), TextToFloatOrMissing(t));
      }
    }
    std::vector<int> iv;
    const bool integerOk = ReadColumnIntegersByRow(*s, 0, "-0+", iv);
    // An integer text also has to convert to something other than MissingInt, so an integer text
    // that does not fit counts as refused.
    const bool integerText = IsIntegerText(t) && TextToIntOrMissing(t) != MissingInt;
    ASSERT_EQ(integerOk, t.isEmpty() || integerText);
    if (integerOk) {
      EXPECT_EQ(iv.front(), t.isEmpty() ? MissingInt : TextToIntOrMissing(t));
    }
    // The merged-subgroup readers: a blank first row ends the data, any other cell is its number.
    const std::vector<double> rows = ReadRowsOfColumns(*s, {0});
    // When the first data row is blank nothing is read; otherwise the result is that cell's number
    // followed by the 1 in row 2.
    if (t.isEmpty())
      EXPECT_TRUE(rows.empty());
    else
      EXPECT_EQ(rows, (std::vector<double>{TextToFloatOrMissing(t), 1}));
  }
}

// Column 0 holds 1 to 4 from row 4. Column 1 holds 10, then "x", then blanks, and both a text and
// a blank read as MissingValue instead of failing.
TEST(ColumnReaders, RowsOfColumnsAndSubgroups) {
  Workbook book;
  Sheet *s = AddMultiTitleSheet(book);
  Column(*s, 0, 4, {"1", "2", "3", "4"});
  Column(*s, 1, 4, {"10", "x", ""});
  s->setText(0, 9, "99");  // after an all-empty row: not read by ReadRowsOfColumns
  const std::vector<double> rows = ReadRowsOfColumns(*s, {0, 1});
  const double M = MissingValue;
  // ReadRowsOfColumns reads row by row across the given columns, and stops at row 8 because no
  // column has anything there.
  EXPECT_EQ(rows, std::vector<double>({1, 10, 2, M, 3, M, 4, M}));
  int n = 0;
  // ReadColumnsAsSubgroups lays the same cells out column after column, and sets n to the number
  // of rows read, 4 here.
  const std::vector<double> groups = ReadColumnsAsSubgroups(*s, {0, 1}, n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(groups, std::vector<double>({1, 2, 3, 4, 10, M, M, M}));
}

// Writes a small language file into a temporary directory, loads it, and points both program
// folders at that directory.
class WithLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString lng = dir.filePath("Test.lng");
    QFile f(lng);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The status patterns use %d placeholders. TotalColRow1 puts rows first and TotalColRow2 puts
    // columns first.
    f.write(
        "[General]\nTotalColRow1=Rows: %d, columns: %d\nTotalColRow2=Columns: %d, rows: %d\nData=Data\n"
        "Colon=:\nLeftBracket=(\nRightBracket=)\nNameExists=Name exists\nNameEmpty=Name empty\n"
        "OneSheetAtLeastNeeded=One sheet at least\nIfDeleteDataSheet=Delete?\nDirDown=Down\nDirLeft=Left\n"
        "DirRight=Right\nDirUp=Up\n");
    f.close();
    LoadLanguageStrings(lng);
    SetProgramFolders(dir.path() + "/", dir.path() + "/");
  }
  // Clearing the strings leaves tests outside this fixture with the raw keys they compare against.
  void TearDown() override { ClearLanguageStrings(); }
  QTemporaryDir dir;
};

// A single-title sheet of 11 filled rows and 3 columns counts 10 data rows, because the title row
// is not counted. Its caption is empty and its replenish control is hidden.
TEST_F(WithLanguage, StatusTexts) {
  Workbook book;
  Sheet *single = AddSingleTitleSheet(book);
  for (int r = 0; r <= 10; ++r)
    for (int c = 0; c < 3; ++c) single->setText(c, r, "1");
  QSignalSpy spy(&book, &Workbook::statusChanged);
  SheetStatus st = RefreshSheetStatus(book, 0);
  EXPECT_EQ(st.status, "Rows: 10, columns: 3");  // ten data rows under the header row
  EXPECT_EQ(st.caption, "");
  EXPECT_FALSE(st.replenishVisible);
  // Each refresh emits statusChanged once, and the signal's second argument is the status text.
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(1).toString(), st.status);

  // The multi-title sheet has data only in rows 4 and 5 under its title and limit rows, so it
  // counts 2 rows. It uses the columns-first pattern, takes the caption "Data" and shows the
  // replenish control.
  Sheet *multi = AddMultiTitleSheet(book);
  Column(*multi, 0, 0, {"A", "", "", "", "1", "2"});
  Column(*multi, 1, 0, {"B"});
  st = RefreshSheetStatus(book, 1);
  EXPECT_EQ(st.caption, "Data");
  EXPECT_EQ(st.status, "Columns: 2, rows: 2");
  EXPECT_TRUE(st.replenishVisible);
  // Once an add string is set, the caption joins it with " : ", and the status puts the add string
  // before the counts, which are wrapped in the bracket strings.
  multi->setAddString("C:/data/run 7.csv");
  st = RefreshSheetStatus(book, 1);
  EXPECT_EQ(st.caption, "Data : C:/data/run 7.csv");
  EXPECT_EQ(st.status, "C:/data/run 7.csv (Columns: 2, rows: 2)");
  Sheet *blank = AddSingleTitleSheet(book);
  Q_UNUSED(blank);
  // A sheet with nothing in it reports zero rows and zero columns.
  EXPECT_EQ(RefreshSheetStatus(book, 2).status, "Rows: 0, columns: 0");
}

// The cases run in order on the active sheet, which starts as "Bore" because it was added last.
// Names are compared without regard to case: "shaft" collides with the other sheet, and "BORE"
// only matches the sheet's own name, so it is taken without a change or a message. An empty name
// is refused, and a cancelled prompt changes nothing.
TEST_F(WithLanguage, RenameRules) {
  Workbook book;
  AddSingleTitleSheet(book)->setCaption("Shaft");
  AddSingleTitleSheet(book)->setCaption("Bore");
  struct Case {
    QString answer;
    bool accept;
    bool changed;
    QString message;
    QString caption;
  } cases[] = {
      {"shaft", true, false, "Name exists", "Bore"},
      {"BORE", true, false, "", "Bore"},
      {"", true, false, "Name empty", "Bore"},
      {"Other", false, false, "", "Bore"},
      {"Housing", true, true, "", "Housing"},
      // The answer is taken as typed: blanks are part of the name.
      {" Housing ", true, true, "", " Housing "},
      {"  ", true, true, "", "  "},
  };
  for (const Case &c : cases) {
    ScopedMessageRecorder rec;
    // The recorder gives the scripted answer to the input prompt, and inputAccept chooses between
    // OK and Cancel.
    rec.recorder.inputAnswers = {c.answer};
    rec.recorder.inputAccept = c.accept;
    EXPECT_EQ(RenameActiveSheet(book), c.changed) << c.answer.toStdString();
    EXPECT_EQ(rec.recorder.infos.value(0), c.message);
    EXPECT_EQ(book.activeSheet()->caption(), c.caption);
  }
}

// With only one sheet, deleting is refused with a message and no question is asked. With two
// sheets, a No keeps both and a Yes removes the active one, and each attempt asks the question
// once.
TEST_F(WithLanguage, DeleteRules) {
  Workbook book;
  AddSingleTitleSheet(book);
  {
    ScopedMessageRecorder rec;
    EXPECT_FALSE(DeleteActiveSheet(book));
    EXPECT_EQ(rec.recorder.infos, QStringList({"One sheet at least"}));
  }
  AddMultiTitleSheet(book);
  {
    ScopedMessageRecorder rec;
    rec.recorder.answers = {mrNo};
    EXPECT_FALSE(DeleteActiveSheet(book));
    EXPECT_EQ(book.sheetCount(), 2);
    rec.recorder.answers = {mrYes};
    EXPECT_TRUE(DeleteActiveSheet(book));
    EXPECT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(rec.recorder.questions, QStringList({"Delete?", "Delete?"}));
  }
}

// Directions cycle D, L, R, U and back to D, and each label comes from the Dir* strings. The
// setting saved under EnterDir is the new direction's letter.
TEST_F(WithLanguage, EnterDirectionCyclesAndIsSaved) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  ::Run().enterDir = "D";
  EXPECT_EQ(ApplyDirectionLabel(book), "Down");
  QStringList labels;
  for (int i = 0; i < 4; ++i) labels << CycleEnterDirection(book);
  EXPECT_EQ(labels, QStringList({"Left", "Right", "Up", "Down"}));
  CycleEnterDirection(book);
  EXPECT_EQ(AppSetting("EnterDir"), "L");
  // A setting outside L, R, U and D moves on to D.
  ::Run().enterDir = "x";
  book.setEnterDir("x");
  EXPECT_EQ(CycleEnterDirection(book), "Down");
  EXPECT_EQ(AppSetting("EnterDir"), "D");
  EXPECT_EQ(CycleEnterDirection(book), "Left");
  // After Enter, direction L moves the active cell from column 3 to column 2. An unknown direction
  // such as "bogus" moves it down, from row 3 to row 4.
  s->setActiveCell(3, 3);
  MoveAfterEnter(book);
  EXPECT_EQ(s->activeCol(), 2);
  book.setEnterDir("bogus");
  MoveAfterEnter(book);
  EXPECT_EQ(s->activeRow(), 4);
}

// The form's cell area runs to column 14 and row 20. Row 0, column 0, the last column and the last
// row cannot take the cursor, and inside that frame the cells around the caption block are checked
// one by one, so that (8,2) is allowed while (9,2) and (13,4) are not.
TEST(StudySheets, CursorLimits) {
  Workbook book;
  Sheet *s = AddSheet(book, "GRR", SheetKinds::MSAForm, false, false, 0, 0);
  s->setText(14, 20, "x");  // cell area 15 x 21
  EXPECT_TRUE(ActiveCellAllowed(*s, 1, 1));
  EXPECT_TRUE(ActiveCellAllowed(*s, 9, 5));
  EXPECT_FALSE(ActiveCellAllowed(*s, 0, 5));
  EXPECT_FALSE(ActiveCellAllowed(*s, 3, 0));
  EXPECT_FALSE(ActiveCellAllowed(*s, 14, 5));
  EXPECT_FALSE(ActiveCellAllowed(*s, 3, 20));
  EXPECT_FALSE(ActiveCellAllowed(*s, 9, 2));
  EXPECT_FALSE(ActiveCellAllowed(*s, 13, 4));
  EXPECT_TRUE(ActiveCellAllowed(*s, 8, 2));
  // The settings beside the caption block are typed into: a GRR study's method and tolerance, a
  // type-1 study's spread; their labels and the rest of the block stay out of reach.
  const struct {
    QString kind;
    int col, row;
    bool allowed;
  } cells[] = {{SheetKinds::MSAForm, 10, 1, true},    {SheetKinds::MSAForm, 10, 2, true},
               {SheetKinds::MSAForm, 9, 1, false},    {SheetKinds::MSAForm, 9, 2, false},
               {SheetKinds::MSAForm, 10, 3, false},   {SheetKinds::MSAForm, 11, 1, false},
               {SheetKinds::Type1Form, 10, 1, true},  {SheetKinds::Type1Form, 10, 2, false},
               {SheetKinds::MSA_LBForm, 10, 1, false}};
  // Each case gets its own form sheet of the given kind, with the kind also used as its caption.
  for (const auto &c : cells) {
    Sheet *form = AddSheet(book, c.kind, c.kind, false, false, 0, 0);
    form->setText(10, 20, "x");  // cell area 11 x 21: column 10 is the last one
    EXPECT_EQ(ActiveCellAllowed(*form, c.col, c.row), c.allowed)
        << c.kind.toStdString() << " " << c.col << "," << c.row;
  }
}
