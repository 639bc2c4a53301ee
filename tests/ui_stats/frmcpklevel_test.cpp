/*
 * Drives the Cpk grading-level dialog. A level text of comma-separated key=value pairs (Default,
 * LevelCount, LimitN, ConclusionN, ActionN) goes in through setLevelText, is edited in the
 * asgCpkLevel grid and comes back from levelText after btnOKClick. CpkLevels reads that same text
 * to grade values. The helpers act on the grid and combo directly instead of going through the
 * mouse.
 */
#include "ui/analysis/frmcpklevel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/messages.h"
#include "app/texts.h"
#include "stats/cpklevels.h"

namespace {

// Returns an empty string for a cell with no item, so checks on rows without items fail instead of
// dereferencing null.
QString Cell(const TfrmCpkLevel &dlg, int row, int column) {
  const QTableWidgetItem *item = dlg.asgCpkLevel->item(row, column);
  return item ? item->text() : QString();
}

void Type(TfrmCpkLevel &dlg, int row, int column, const QString &text) {
  // Assumes the item exists; the range column is expected to refresh from this change alone, with
  // no further call.
  dlg.asgCpkLevel->item(row, column)->setText(text);
}

void ChooseCount(TfrmCpkLevel &dlg, int count) {
  dlg.cboCpkLevelCount->setCurrentText(QString::number(count));
  // Calls the change handler itself after setting the text, so the grid is resized before the next
  // check.
  dlg.cboCpkLevelCountChange();
}

}  // namespace

// Empty text gives the built-in five levels. Column 1 builds each range from the boundaries of its
// own row and the row above: row 2 reads "1.00 <= Cpk < 1.33". The first row has only an upper
// limit and the last row only a lower one.
TEST(TfrmCpkLevel, BuiltInLevelsAreShownReadOnly) {
  TfrmCpkLevel dlg;
  dlg.setLevelText(QString());
  dlg.show();
  EXPECT_TRUE(dlg.rbDefaultCpkLevel->isChecked());
  EXPECT_FALSE(dlg.cboCpkLevelCount->isEnabled());
  EXPECT_EQ(dlg.cboCpkLevelCount->currentText(), "5");
  ASSERT_EQ(dlg.asgCpkLevel->rowCount(), 5);
  EXPECT_EQ(Cell(dlg, 1, 0), "1.00");
  EXPECT_EQ(Cell(dlg, 4, 0), "");
  EXPECT_EQ(Cell(dlg, 0, 1), " Cpk < 0.67");
  EXPECT_EQ(Cell(dlg, 2, 1), "1.00 <= Cpk < 1.33");
  EXPECT_EQ(Cell(dlg, 4, 1), " Cpk >= 1.67");
  // The last row has no boundary of its own; the test expects it greyed out like the other fixed
  // cells.
  EXPECT_EQ(dlg.asgCpkLevel->item(4, 0)->background().color(), QColor(235, 235, 235));
  for (int c = 0; c < 4; ++c) EXPECT_FALSE(dlg.asgCpkLevel->item(2, c)->flags() & Qt::ItemIsEditable) << c;
  dlg.btnOKClick();
  EXPECT_EQ(GetKeyValue(dlg.levelText(), "Default"), "Y");
}

// Custom with two levels and boundary 1.33, written into the text and graded back.
TEST(TfrmCpkLevel, CustomTwoLevels) {
  TfrmCpkLevel dlg;
  dlg.setLevelText("Default=Y");
  dlg.show();
  dlg.rbCustomCpkLevelClick();
  EXPECT_TRUE(dlg.cboCpkLevelCount->isEnabled());
  EXPECT_EQ(dlg.asgCpkLevel->rowCount(), 5);
  ChooseCount(dlg, 2);
  ASSERT_EQ(dlg.asgCpkLevel->rowCount(), 2);
  // With two levels, only row 0 takes a boundary; the top level has no upper limit to type.
  EXPECT_FALSE(dlg.asgCpkLevel->item(1, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(dlg.asgCpkLevel->item(0, 0)->flags() & Qt::ItemIsEditable);
  Type(dlg, 0, 0, "1.33");
  EXPECT_EQ(Cell(dlg, 0, 1), " Cpk < 1.33");
  EXPECT_EQ(Cell(dlg, 1, 1), " Cpk >= 1.33");
  Type(dlg, 0, 2, "Not capable");
  Type(dlg, 0, 3, "Stop, sort, improve");
  Type(dlg, 1, 2, "Capable");
  dlg.btnOKClick();
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  const QString text = dlg.levelText();
  EXPECT_EQ(GetKeyValue(text, "Default"), "N");
  EXPECT_EQ(GetKeyValue(text, "LevelCount"), "2");
  EXPECT_EQ(GetKeyValue(text, "Action0"), "Stop, sort, improve");
  CpkLevels levels;
  levels.SetCpkLevels(text);
  // A boundary belongs to the upper level: 1.0 grades as level 0, and exactly 1.33 grades as level
  // 1.
  EXPECT_EQ(levels.GradeLevel(1.0), 0);
  EXPECT_EQ(levels.GradeLevel(1.33), 1);
  EXPECT_EQ(levels.conclusions()[1], "Capable");
}

TEST(TfrmCpkLevel, BoundaryValidation) {
  ScopedMessageRecorder messages;
  TfrmCpkLevel dlg;
  dlg.setLevelText("Default=N,LevelCount=4,Limit0=1.0,Limit1=1.0,Limit2=1.33");
  dlg.show();
  EXPECT_TRUE(dlg.rbCustomCpkLevel->isChecked());
  EXPECT_EQ(Cell(dlg, 1, 1), "1.0 <= Cpk < 1.0");
  // Equal boundaries pass.
  dlg.btnOKClick();
  EXPECT_TRUE(messages.recorder.infos.isEmpty());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);

  TfrmCpkLevel bad;
  bad.setLevelText("Default=N,LevelCount=3,Limit0=1.33,Limit1=1.0");
  bad.show();
  bad.btnOKClick();
  ASSERT_EQ(messages.recorder.infos.size(), 1);
  EXPECT_EQ(messages.recorder.infos[0], bad.lblInvalidData->text());
  EXPECT_EQ(bad.asgCpkLevel->currentRow(), 1);
  EXPECT_TRUE(bad.isVisible());
  // A boundary that is not a number, even with two levels.
  Type(bad, 1, 0, "2");
  // Row 1 becomes the last row here, so only row 0's "abc" is checked.
  ChooseCount(bad, 2);
  Type(bad, 0, 0, "abc");
  bad.btnOKClick();
  EXPECT_EQ(messages.recorder.infos.size(), 2);
  // An emptied boundary clears the ranges from its row on.
  ChooseCount(bad, 4);
  Type(bad, 1, 0, "");
  // Row 0 keeps its range text built from "abc": range texts are rebuilt from whatever is typed,
  // without checking it is a number.
  EXPECT_EQ(Cell(bad, 0, 1), " Cpk < abc");
  EXPECT_EQ(Cell(bad, 1, 1), "");
  EXPECT_EQ(Cell(bad, 3, 1), "");
}

// Back to built-in: Default=Y, the custom pairs stay in the text for the next switch.
TEST(TfrmCpkLevel, BuiltInKeepsCustomPairs) {
  // Switching back to built-in writes Default=Y but leaves Limit0 and Conclusion0 in the text. A
  // new dialog given that text therefore shows them again on the custom switch.
  TfrmCpkLevel dlg;
  dlg.setLevelText("Default=N,LevelCount=2,Limit0=1.5,Conclusion0=Low");
  dlg.show();
  dlg.rbDefaultCpkLevelClick();
  dlg.btnOKClick();
  const QString text = dlg.levelText();
  EXPECT_EQ(GetKeyValue(text, "Default"), "Y");
  EXPECT_EQ(GetKeyValue(text, "Limit0"), "1.5");
  TfrmCpkLevel again;
  again.setLevelText(text);
  again.show();
  again.rbCustomCpkLevelClick();
  EXPECT_EQ(again.asgCpkLevel->rowCount(), 2);
  EXPECT_EQ(Cell(again, 0, 0), "1.5");
  EXPECT_EQ(Cell(again, 0, 2), "Low");
}

// Changing the count keeps what was typed in the rows that remain.
TEST(TfrmCpkLevel, CountChangeKeepsTypedCells) {
  TfrmCpkLevel dlg;
  dlg.setLevelText("Default=N,LevelCount=3");
  dlg.show();
  Type(dlg, 0, 0, "0.8");
  Type(dlg, 1, 2, "Fair");
  ChooseCount(dlg, 4);
  EXPECT_EQ(Cell(dlg, 0, 0), "0.8");
  EXPECT_EQ(Cell(dlg, 1, 2), "Fair");
  // Row 2 had no typed boundary and reads 0.0 once a fourth row follows it.
  EXPECT_EQ(Cell(dlg, 2, 0), "0.0");
}

TEST(TfrmCpkLevel, EnterMovesDownThenToTheNextColumn) {
  TfrmCpkLevel dlg;
  dlg.setLevelText("Default=N,LevelCount=2");
  dlg.show();
  dlg.asgCpkLevel->setFocus();
  dlg.asgCpkLevel->setCurrentCell(0, 2);
  // Enter moves down within the column. From the last row it goes to row 0 of the next column:
  // (0,2) → (1,2) → (0,3).
  QTest::keyClick(dlg.asgCpkLevel, Qt::Key_Return);
  EXPECT_EQ(dlg.asgCpkLevel->currentRow(), 1);
  EXPECT_EQ(dlg.asgCpkLevel->currentColumn(), 2);
  QTest::keyClick(dlg.asgCpkLevel, Qt::Key_Return);
  EXPECT_EQ(dlg.asgCpkLevel->currentRow(), 0);
  EXPECT_EQ(dlg.asgCpkLevel->currentColumn(), 3);
  // Typing into a cell and pressing Enter stores the text and moves on.
  dlg.asgCpkLevel->setCurrentCell(0, 0);
  QTest::keyClick(dlg.asgCpkLevel, '1');  // opens the editor with the key
  // The editor is looked up as a QLineEdit child of the viewport; the test fails rather than
  // crashing if none is open.
  QLineEdit *editor = dlg.asgCpkLevel->viewport()->findChild<QLineEdit *>();
  ASSERT_TRUE(editor);
  QTest::keyClicks(editor, ".2");
  QTest::keyClick(editor, Qt::Key_Return);
  // Lets the commit from the editor settle before the cell and the current position are read.
  QApplication::processEvents();
  EXPECT_EQ(Cell(dlg, 0, 0), "1.2");
  EXPECT_EQ(Cell(dlg, 0, 1), " Cpk < 1.2");
  EXPECT_EQ(dlg.asgCpkLevel->currentRow(), 1);
  EXPECT_EQ(dlg.asgCpkLevel->currentColumn(), 0);
}

TEST(EditCpkLevels, OkAndCancel) {
  // EditCpkLevels runs its own modal loop, and this zero-delay timer fires inside that loop once
  // the dialog is the active modal widget. OK returns the custom text with the built-in count of
  // five. Cancel returns the input text exactly as given.
  QTimer::singleShot(0, [] {
    auto *dlg = qobject_cast<TfrmCpkLevel *>(QApplication::activeModalWidget());
    ASSERT_TRUE(dlg);
    dlg->rbCustomCpkLevelClick();
    dlg->btnOK->click();
  });
  const QString text = EditCpkLevels("Default=Y");
  EXPECT_EQ(GetKeyValue(text, "Default"), "N");
  EXPECT_EQ(GetKeyValue(text, "LevelCount"), "5");
  QTimer::singleShot(0, [] {
    auto *dlg = qobject_cast<TfrmCpkLevel *>(QApplication::activeModalWidget());
    ASSERT_TRUE(dlg);
    dlg->rbCustomCpkLevelClick();
    dlg->btnCancel->click();
  });
  EXPECT_EQ(EditCpkLevels("Default=Y,Limit0=3"), "Default=Y,Limit0=3");
}
