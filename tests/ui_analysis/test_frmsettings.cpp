/*
 * Tests of the analysis settings dialog built by the AnalysisDialogTest fixture. Each test makes a
 * sheet, calls prepare(sheet, kind), drives the dialog's list, buttons and grid cells, then reads
 * the grid back through cell, editable, cellSheetCol and itemRows. Row 1 of the selected-columns
 * grid holds the headers and items start at row 2: column 1 is the reference, column 2 the
 * subgroup size, and columns 3 to 5 hold rules or target and limits, depending on the kind.
 * ValidateItems reports a failure through messages.recorder and moves the current cell to the cell
 * at fault. Calling prepare again starts the grid afresh, so one test can run several kinds in
 * turn.
 */
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "../common/testoutput.h"
#include "analysisdialogfixture.h"
#include "app/language.h"
#include "app/messages.h"

using FrmSettingsTest = AnalysisDialogTest;

// Covers the three caption shapes: a bracketed accelerator with an ellipsis, an ellipsis alone,
// and a leading ampersand.
TEST(FrmSettingsCaption, AcceleratorsAndEllipsisRemoved) {
  EXPECT_EQ(TfrmSettings::CleanCaption(QStringLiteral("均值-极差控制图(&X)...")),
            QStringLiteral("均值-极差控制图"));
  EXPECT_EQ(TfrmSettings::CleanCaption(QStringLiteral("P 控制图...")), QStringLiteral("P 控制图"));
  EXPECT_EQ(TfrmSettings::CleanCaption(QStringLiteral("&Run Chart...")), QStringLiteral("Run Chart"));
}

// Each inner list is one sheet column. Column B holds text, column C has an empty header but
// numbers, and column D's first data cell is empty.
TEST_F(FrmSettingsTest, ColumnListQualifiesByFirstDataCellAndKind) {
  Sheet *s = singleSheet({"Diameter", "Operator", "", "Late"},
                         {{"10.1", "10.2"}, {"Ann", "Bob"}, {"3", "4"}, {"", "7"}});
  prepare(s, 4);
  // Kind 4 lists only A and C. D never appears because its first data cell is empty, and B is left
  // out because it holds text.
  ASSERT_EQ(dlg->asgAllColumns->count(), 2);
  EXPECT_EQ(dlg->asgAllColumns->item(0)->text(), QStringLiteral("[A] - [Diameter]"));
  // A column without a header name is shown by its letter alone.
  EXPECT_EQ(dlg->asgAllColumns->item(1)->text(), QStringLiteral("[C]"));
  // Pareto lists the text column too, in blue.
  prepare(s, 2);
  // For Pareto (kind 2) the three columns are A, B and C, so B moves to index 1.
  ASSERT_EQ(dlg->asgAllColumns->count(), 3);
  EXPECT_EQ(dlg->asgAllColumns->item(1)->text(), QStringLiteral("[B] - [Operator]"));
  EXPECT_EQ(dlg->asgAllColumns->item(1)->foreground().color(), QColor(0, 0, 255));
  EXPECT_EQ(dlg->asgAllColumns->item(0)->foreground().color(), QColor(Qt::black));
}

TEST_F(FrmSettingsTest, EmptyFirstDataRowListsNothingAndOkSaysItemIsEmpty) {
  // Both columns start with an empty data cell, so neither qualifies even though their second
  // cells hold numbers.
  Sheet *s = singleSheet({"A", "B"}, {{"", "1"}, {"", "2"}});
  prepare(s, 4);
  EXPECT_EQ(dlg->asgAllColumns->count(), 0);
  // The grid still keeps one empty item row, which is why OK fails at its reference cell (2, 1).
  EXPECT_EQ(itemRows(), 1);
  EXPECT_FALSE(dlg->ValidateItems());
  EXPECT_EQ(messages.recorder.infos.value(0), LangText("ItemIsEmpty"));
  EXPECT_EQ(dlg->asgSelectedColumns->currentRow(), 2);
  EXPECT_EQ(dlg->asgSelectedColumns->currentColumn(), 1);
}

TEST_F(FrmSettingsTest, ItemDefaultsPerKind) {
  struct Case {
    int kind;
    QString size;
    bool sizeEditable;
    QString rules;  // column 3
  };
  // Kind 6 fixes the size at 1. Kind 5 defaults to 10, kinds 0 and 1 start at 1 and 5, and the
  // remaining chart kinds default to 5 with rules R0,R1-1-3.
  const Case cases[] = {{0, "1", true, ""},           {1, "5", true, ""},
                        {4, "5", true, "R0,R1-1-3"},  {5, "10", true, "R0,R1-1-3"},
                        {6, "1", false, "R0,R1-1-3"}, {7, "5", true, "R0,R1-1-3"},
                        {8, "5", true, "R0,R1-1-3"},  {9, "5", true, "R0,R1-1-3"}};
  // A single-header sheet carries no specs, so the capability row starts with empty limits.
  Sheet *s = singleSheet({"Diameter"}, {numbers(10)});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    prepare(s, c.kind);
    dlg->sbtnAddOneClick();
    EXPECT_EQ(cell(2, 1), QStringLiteral("Diameter"));
    EXPECT_EQ(dlg->cellSheetCol(2, 1), 0);
    EXPECT_FALSE(editable(2, 1));
    EXPECT_EQ(cell(2, 2), c.size);
    EXPECT_EQ(editable(2, 2), c.sizeEditable);
    if (!c.rules.isEmpty()) {
      EXPECT_EQ(cell(2, 3), c.rules);
      EXPECT_FALSE(editable(2, 3));
    } else {
      // Target, USL, LSL empty and editable on a single-header sheet.
      for (int col = 3; col <= 5; ++col) EXPECT_TRUE(editable(2, col) && cell(2, col).isEmpty());
    }
    // The capability histogram needs a limit; the others are complete.
    EXPECT_EQ(dlg->ValidateItems(), c.kind != 1);
  }
}

TEST_F(FrmSettingsTest, MultiHeaderSheetAddsEverythingWithSpecsAndSwitchesToTolerance) {
  // The second argument gives each characteristic's header values, which end up in columns 3 to 5
  // as target, USL and LSL.
  Sheet *s = multiSheet({"Diameter", "Width"}, {{"10.0", "10.25", "9.8"}, {"5", "x", "4.5"}},
                        {numbers(10), numbers(10, 5)});
  // The caption is passed through CleanCaption to give the window title.
  prepare(s, 1, "Capability(&C)...");
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Capability"));
  ASSERT_EQ(itemRows(), 2);
  // Two decimals from the most precise value; a value that is no number leaves its cell empty.
  EXPECT_EQ(QStringList({cell(2, 3), cell(2, 4), cell(2, 5)}), QStringList({"10.00", "10.25", "9.80"}));
  EXPECT_EQ(QStringList({cell(3, 3), cell(3, 4), cell(3, 5)}), QStringList({"5.0", "", "4.5"}));
  dlg->setCellText(2, 3, "10.0");
  // Switching to tolerance turns the limits into offsets from the target: 10.25 − 10.0 = 0.25 and
  // 10.0 − 9.80 = 0.20. Width's empty USL stays empty, and 5.0 − 4.5 = 0.5.
  dlg->rbByTolerance->click();
  EXPECT_EQ(dlg->asgSelectedColumns->item(1, 4)->text(), LangText("PlusTol"));
  EXPECT_EQ(QStringList({cell(2, 4), cell(2, 5)}), QStringList({"0.25", "0.20"}));
  EXPECT_EQ(QStringList({cell(3, 4), cell(3, 5)}), QStringList({"", "0.5"}));
  // Switching back rebuilds the limits from target and tolerances in the same two-decimal format.
  dlg->rbBySpec->click();
  EXPECT_EQ(dlg->asgSelectedColumns->item(1, 4)->text(), LangText("USL"));
  EXPECT_EQ(QStringList({cell(2, 4), cell(2, 5)}), QStringList({"10.25", "9.80"}));
}

TEST_F(FrmSettingsTest, DuplicatesIgnoredExceptForPairedKinds) {
  Sheet *s = singleSheet({"Diameter", "Width"}, {numbers(10), numbers(10, 5)});
  prepare(s, 0);
  dlg->sbtnAddOneClick();
  // A second add of the same column leaves the single row alone for kind 0.
  dlg->sbtnAddOneClick();
  EXPECT_EQ(itemRows(), 1);
  // A correlation pairs the column with itself: X, then Y of the same row.
  prepare(s, 3);
  dlg->sbtnAddOneClick();
  // For kind 3 the second add fills column 2 of the same row instead of opening a new row, so both
  // columns refer to sheet column 0.
  dlg->sbtnAddOneClick();
  EXPECT_EQ(itemRows(), 1);
  EXPECT_EQ(dlg->cellSheetCol(2, 1), 0);
  EXPECT_EQ(dlg->cellSheetCol(2, 2), 0);
  // Add all pairs consecutive columns.
  dlg->sbtnAddAllClick();
  EXPECT_EQ(itemRows(), 1);
  EXPECT_EQ(QStringList({cell(2, 1), cell(2, 2)}), QStringList({"Diameter", "Width"}));
}

TEST_F(FrmSettingsTest, AddingAColumnResetsEditedRulesAndDoubleClickEditsThem) {
  Sheet *s = singleSheet({"Diameter", "Width"}, {numbers(10), numbers(10, 5)});
  prepare(s, 4);
  dlg->sbtnAddOneClick();
  // The fixture's rules editor records the rules it was handed in editedRules and returns R2-9.
  dlg->asgSelectedColumnsDblClick(2, 3);
  EXPECT_EQ(editedRules, QStringList({"R0,R1-1-3"}));
  EXPECT_EQ(cell(2, 3), QStringLiteral("R2-9"));
  dlg->asgAllColumns->setCurrentRow(1);
  // Adding the next column puts Width on a new row and sets row 2's rules back to the default.
  dlg->sbtnAddOneClick();
  EXPECT_EQ(itemRows(), 2);
  EXPECT_EQ(cell(2, 3), QStringLiteral("R0,R1-1-3"));
  // A double click on a reference cell removes the item.
  dlg->asgSelectedColumnsDblClick(2, 1);
  EXPECT_EQ(itemRows(), 1);
  EXPECT_EQ(cell(2, 1), QStringLiteral("Width"));
  // Removing the last item leaves one blank row whose sheet column reads −1.
  dlg->sbtnRemoveOneClick();
  EXPECT_EQ(itemRows(), 1);
  EXPECT_TRUE(cell(2, 1).isEmpty());
  EXPECT_EQ(dlg->cellSheetCol(2, 1), -1);
}

TEST_F(FrmSettingsTest, RowsAsSubgroupsMergeTheSharedColumns) {
  Sheet *s = singleSheet({"A1", "A2", "A3"}, {numbers(6), numbers(6, 11), numbers(6, 12)});
  prepare(s, 4);
  dlg->sbtnAddAllClick();
  ASSERT_EQ(itemRows(), 3);
  dlg->rbOneChartEachItem->setChecked(true);
  // Subgroups in a row drops the size column and turns on the chart guiding option. All three
  // items then share one rules cell that spans rows 2 to 4 in column 2.
  dlg->rbSubgroupsInRow->click();
  EXPECT_TRUE(dlg->rbChartGuiding->isChecked());
  EXPECT_EQ(dlg->asgSelectedColumns->columnCount(), 3);
  EXPECT_EQ(dlg->asgSelectedColumns->rowSpan(2, 2), 3);
  EXPECT_EQ(dlg->asgSelectedColumns->item(1, 2)->text(), LangText("Rules"));
  EXPECT_EQ(cell(2, 2), QStringLiteral("R0,R1-1-3"));
  // Rule edits in the merged modes go to the one shared cell.
  dlg->asgSelectedColumns->setCurrentCell(4, 1);
  // The current cell is on row 4, but the edit lands in the merged cell at (2, 2).
  dlg->btnModifyRulesClick();
  EXPECT_EQ(cell(2, 2), QStringLiteral("R2-9"));
  // Going back to single columns restores the size column and gives each row its default size of
  // 5.
  dlg->rbSingleColumn->click();
  EXPECT_EQ(dlg->asgSelectedColumns->columnCount(), 4);
  EXPECT_EQ(dlg->asgSelectedColumns->rowSpan(2, 2), 1);
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(cell(r, 2), QStringLiteral("5"));
}

TEST_F(FrmSettingsTest, StdDevByReadOnShowWrittenOnOk) {
  Sheet *s = singleSheet({"Diameter"}, {numbers(10)});
  // A stored 2 selects the standard-deviation option. After OK with the range option chosen, 1 is
  // written back.
  setting("StdDevBy", "2");
  prepare(s, 4);
  EXPECT_TRUE(dlg->rbByStdDev->isChecked());
  // A value that is not a number does not select the standard-deviation option. Here kind 5 ends
  // up with the pooled one.
  setting("StdDevBy", "abc");
  prepare(s, 5);
  EXPECT_TRUE(dlg->rbByPooledStdDev->isChecked());
  // The run chart estimates no sigma: the group is off and nothing is selected.
  prepare(s, 0);
  EXPECT_FALSE(dlg->gbStdDevBy->isEnabled());
  EXPECT_FALSE(dlg->rbByRange->isChecked() || dlg->rbByStdDev->isChecked() ||
               dlg->rbByPooledStdDev->isChecked());
  EXPECT_TRUE(dlg->rbBySpec->isChecked());
  prepare(s, 4);
  // Chart kinds hide the spec/tolerance choice and show the rules button instead.
  EXPECT_FALSE(dlg->rbBySpec->isVisibleTo(dlg.get()));
  EXPECT_TRUE(dlg->btnModifyRules->isVisibleTo(dlg.get()));
  dlg->sbtnAddOneClick();
  dlg->rbByRange->click();
  dlg->btnOKClick();
  EXPECT_EQ(setting("StdDevBy"), QStringLiteral("1"));
  EXPECT_TRUE(messages.recorder.infos.isEmpty());
}

// The checks of OK, each failing at its own cell with its own message.
TEST_F(FrmSettingsTest, ValidationMessagesAtTheirCells) {
  Sheet *s =
      singleSheet({"Diameter", "Rejects", "Inspected"}, {numbers(10), {"1", "2", "0"}, {"5", "5", "5"}});
  struct Case {
    const char *name;
    int kind;
    bool tolerance;
    QStringList cells;  // "row,col=text"
    const char *key;    // empty: accepted
    int row, col;
  };
  // Sizes from 1 to 25 pass the range check for kind 5, while 26 is past it. For the run chart,
  // size 0 gives SubgroupSizeTooSmall rather than SubgroupSizeRange. The np count check points to
  // the reference column, not the size column.
  const Case cases[] = {
      {"target outside the limits", 1, false, {"2,3=10", "2,4=9", "2,5=8"}, "LSLTargetUSL", 2, 3},
      {"both limits empty", 1, false, {"2,3=10"}, "USLLSLEmpty", 2, 4},
      {"lsl above usl", 1, false, {"2,4=9", "2,5=10"}, "LSLUSL", 2, 4},
      {"target above usl", 1, false, {"2,3=11", "2,4=10"}, "TargetUSL", 2, 3},
      {"lsl above target", 1, false, {"2,3=9", "2,5=10"}, "LSLTarget", 2, 3},
      {"non-numeric usl", 1, false, {"2,4=abc"}, "InvalidData", 2, 4},
      {"negative tolerance", 1, true, {"2,3=10", "2,4=-0.1"}, "CannotBeNegative", 2, 4},
      {"tolerance without target", 1, true, {"2,4=0.1"}, "CannotBeEmpty", 2, 3},
      {"good capability item", 1, false, {"2,3=10", "2,4=11", "2,5=9"}, "", 0, 0},
      {"fractional subgroup size", 4, false, {"2,2=5.5"}, "InvalidData", 2, 2},
      {"zero subgroup size", 4, false, {"2,2=0"}, "SubgroupSizeRange", 2, 2},
      {"negative subgroup size", 6, false, {"2,2=-3"}, "SubgroupSizeRange", 2, 2},
      {"subgroup size past the constants", 5, false, {"2,2=26"}, "SubgroupSizeRange", 2, 2},
      {"largest subgroup size", 5, false, {"2,2=25"}, "", 0, 0},
      // Subgroup charts need two readings a subgroup: the message points to I-MR.
      {"xbar-r of single readings", 4, false, {"2,2=1"}, "SubgroupSizeOneUseIMR", 2, 2},
      {"xbar-s of single readings", 5, false, {"2,2=1"}, "SubgroupSizeOneUseIMR", 2, 2},
      {"xbar of single readings", 7, false, {"2,2=1"}, "SubgroupSizeOneUseIMR", 2, 2},
      {"r of single readings", 8, false, {"2,2=1"}, "SubgroupSizeOneUseIMR", 2, 2},
      {"s of single readings", 9, false, {"2,2=1"}, "SubgroupSizeOneUseIMR", 2, 2},
      {"xbar-r of pairs", 4, false, {"2,2=2"}, "", 0, 0},
      {"individuals", 6, false, {"2,2=1"}, "", 0, 0},
      {"capability of single readings", 1, false, {"2,2=1", "2,4=11", "2,5=9"}, "", 0, 0},
      {"run chart averages any size", 0, false, {"2,2=40"}, "", 0, 0},
      {"run chart of size zero", 0, false, {"2,2=0"}, "SubgroupSizeTooSmall", 2, 2},
      {"np quantity not an integer", 11, false, {"2,2=12.5"}, "InvalidData", 2, 2},
      {"np count above quantity", 11, false, {"2,2=1"}, "RejectQtyTooBig", 2, 1},
      {"c chart without quantity", 13, false, {}, "", 0, 0},
      {"pareto threshold", 2, false, {"2,3=x"}, "InvalidData", 2, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    messages.recorder.infos.clear();
    prepare(s, c.kind);
    // Kinds from 10 up and Pareto start from the second listed column, and Pareto adds a second
    // column after it.
    dlg->asgAllColumns->setCurrentRow(c.kind >= 10 || c.kind == 2 ? 1 : 0);
    dlg->sbtnAddOneClick();
    if (c.kind == 2) {
      dlg->asgAllColumns->setCurrentRow(1);
      dlg->sbtnAddOneClick();
    }
    if (c.tolerance) dlg->rbByTolerance->click();
    for (const QString &spec : c.cells) {
      // For example, "2,4=9" gives row 2, column 4 and text "9". The mid call takes the digits
      // between the comma and the equals sign.
      const int comma = spec.indexOf(','), eq = spec.indexOf('=');
      dlg->setCellText(spec.left(comma).toInt(), spec.mid(comma + 1, eq - comma - 1).toInt(),
                       spec.mid(eq + 1));
    }
    const bool ok = dlg->ValidateItems();
    // An empty key means the case must pass validation.
    if (!*c.key) {
      EXPECT_TRUE(ok) << messages.recorder.infos.join('|').toStdString();
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages.recorder.infos.value(0), LangText(QString::fromLatin1(c.key)));
    // Each failure must leave the current cell at the case's row and column.
    EXPECT_EQ(dlg->asgSelectedColumns->currentRow(), c.row);
    EXPECT_EQ(dlg->asgSelectedColumns->currentColumn(), c.col);
  }
}

TEST_F(FrmSettingsTest, ArrowTargetCentreFromTheColumns) {
  Sheet *s = singleSheet({"X", "Y"}, {{"1.0", "2.0", "3.5"}, {"2", "4", "6"}});
  prepare(s, 20);
  // Kind 20 enables merged charts and builds its single item from both columns.
  EXPECT_TRUE(dlg->rbMergeCharts->isEnabled());
  dlg->sbtnAddAllClick();
  ASSERT_EQ(itemRows(), 1);
  // X mean 2.1667 with one decimal, Y mean 4, ring max(1.333, 2) / 3 with one decimal.
  EXPECT_EQ(QStringList({cell(2, 3), cell(2, 4), cell(2, 5)}), QStringList({"2.2", "4", "0.7"}));
  // For this kind, the header of column 3 reads X0.
  EXPECT_EQ(dlg->asgSelectedColumns->item(1, 3)->text(), QStringLiteral("X0"));
  EXPECT_TRUE(dlg->ValidateItems());
  // Clearing the ring cell makes validation fail, and the current cell moves to column 5.
  dlg->setCellText(2, 5, "");
  EXPECT_FALSE(dlg->ValidateItems());
  EXPECT_EQ(dlg->asgSelectedColumns->currentColumn(), 5);
}

// Renders the dialog for Xbar-R over a multi-header sheet of several characteristics into the
// build tree (settings-dialog-xr-<language>.png) for a look by eye.
TEST_F(FrmSettingsTest, PictureOfXbarRWithSeveralItems) {
  // An empty spec list leaves every item's target and limits blank. Still, the multi-header sheet
  // adds all five items on prepare.
  Sheet *s = multiSheet({"Diameter", "Width", "Height", "Bore depth", "Flatness"}, {},
                        {numbers(25), numbers(25, 5), numbers(25, 7), numbers(25, 3), numbers(25, 1)});
  for (const char *language : {"ChineseGB", "English"}) {
    useLanguage(language);
    // A fresh dialog is made after each language change so that its widgets are built in that
    // language.
    dlg = std::make_unique<TfrmSettings>();
    prepare(s, 4, QStringLiteral("均值-极差控制图(&X)..."));
    // The second item's subgroup size is set to 4 so the picture shows an edited cell.
    dlg->setCellText(3, 2, "4");
    dlg->show();
    QApplication::processEvents();
    const QImage image = dlg->grab().toImage();
    ASSERT_EQ(itemRows(), 5);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(TestOutputFile(QStringLiteral("settings-dialog-xr-%1.png").arg(language))));
    dlg->hide();
  }
}
