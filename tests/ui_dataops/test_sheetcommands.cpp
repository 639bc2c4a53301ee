// The sheet data commands driven through the main window and their dialogs, offscreen.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "acquisition/importarrange.h"
#include "app/texts.h"
#include "mainwindowfixture.h"
#include "ui/common/frmarrangefiles.h"
#include "ui/common/messageboxes.h"
#include "ui/data/frmcopyoptions.h"
#include "ui/data/frmfindandreplace.h"
#include "ui/data/frmsort.h"
#include "ui/data/sheetdatacommands.h"
#include "ui/main/frmmain.h"
#include "workbook/cellrules.h"
#include "workbook/projectfile.h"
#include "workbook/recentprojects.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// Sets DefaultSheet to MultiTitle so NewWorkbook starts with a multi-header sheet. The sheet
// commands are registered before that first workbook exists.
struct SheetCommands : ProgramFolderFixture {
  std::unique_ptr<TfrmMain> win;
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    setting("DefaultSheet", "MultiTitle");
    win = std::make_unique<TfrmMain>();
    RegisterSheetDataCommands(*win);
    win->NewWorkbook();
    win->show();
  }
  void TearDown() override {
    ::Run().modified = false;
    win.reset();
    ProgramFolderFixture::TearDown();
  }
  Workbook &book() { return *win->workbook(); }
  // The active sheet changes when commands create or switch sheets, so callers re-read it after
  // each command.
  Sheet &sheet() { return *win->activeSheet(); }
  // Runs `answer` on the modal dialog of type D once the command has opened it.
  template <class D>
  void onDialog(const std::function<void(D *)> &answer) {
    QTimer::singleShot(0, [answer] {
      auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      answer(d);
    });
  }
};
}  // namespace

TEST_F(SheetCommands, SortDialogListsColumnsTogglesDirectionAndSortsToANewSheet) {
  Sheet &src = sheet();
  src.setCaption("Src");
  // Arguments are column then row. Row 0 holds titles, with column B untitled, and data sits in
  // rows 4 to 6.
  const QStringList title = {"Len", "", "Id"};
  for (int c = 0; c < 3; ++c) src.setText(c, 0, title[c]);
  const QStringList lens = {"3", "1", "2"};
  for (int r = 0; r < 3; ++r) {
    src.setText(0, 4 + r, lens[r]);
    src.setText(1, 4 + r, "x");
    src.setText(2, 4 + r, QString::number(r));
  }
  // Nothing selected in the data area.
  src.setSelection(QRect(0, 0, 3, 1));
  win->action("actSort")->trigger();
  EXPECT_EQ(messages.recorder.infos, QStringList({LangText("NoSelectedData")}));

  src.setSelection(QRect(0, 0, 3, 7));
  QStringList rows;
  onDialog<TfrmSort>([&](TfrmSort *d) {
    for (int r = 0; r < d->asgSortKeys->rowCount(); ++r)
      rows << d->asgSortKeys->item(r, 0)->text() + "|" + d->asgSortKeys->item(r, 1)->text();
    EXPECT_TRUE(d->cbToNewDataSheet->isChecked());
    // The rows were read before this double-click, so they all show Ascending. The double-click
    // flips the Len key, and the output expects descending order.
    emit d->asgSortKeys->cellDoubleClicked(0, 0);
    d->btnOK->click();
  });
  win->action("actSort")->trigger();
  EXPECT_EQ(rows, QStringList({"[A] - [Len]|Ascending", "[B]|Ascending", "[C] - [Id]|Ascending"}));
  ASSERT_EQ(book().sheetCount(), 2);
  const Sheet &out = *book().sheet(1);
  EXPECT_EQ(&sheet(), &out);
  EXPECT_EQ(out.text(0, 0), "Len");
  // Len descending gives 3, 2, 1 and carries Id along: Len 3 had Id 0, Len 2 had Id 2 and Len 1
  // had Id 1, hence "021". The source keeps "312".
  EXPECT_EQ(out.text(0, 1) + out.text(0, 2) + out.text(0, 3), "321");
  EXPECT_EQ(out.text(2, 1) + out.text(2, 2) + out.text(2, 3), "021");
  EXPECT_EQ(src.text(0, 4) + src.text(0, 5) + src.text(0, 6), "312");
}

TEST_F(SheetCommands, CopyToGRRDialogListsStudySheetsAndFillsTheChosenOne) {
  Sheet &src = sheet();
  for (int r = 0; r < 4; ++r) src.setText(0, 4 + r, QString::number(r + 1));
  Sheet *form = AddSheet(book(), "GRR A", SheetKinds::MSAForm, false, false, 0, 0);
  // Both forms get white cells at columns 3–4, rows 6–7, which is the area the copy later fills.
  // The single-title "Other" sheet is not listed.
  CellBackColour(*form, QRect(3, 6, 2, 2), palWhite);
  form->setStyle(6, 9, CellStyle{});
  AddSheet(book(), "Other", SheetKinds::SingleTitle, false, false, 1, 0);
  Sheet *form2 = AddSheet(book(), "GRR B", SheetKinds::MSAForm, false, false, 0, 0);
  CellBackColour(*form2, QRect(3, 6, 2, 2), palWhite);
  book().setActiveIndex(0);
  src.setSelection(QRect(0, 4, 1, 4));
  QStringList listed;
  onDialog<TfrmCopyOptions>([&](TfrmCopyOptions *d) {
    for (int i = 0; i < d->lstMSAForms->count(); ++i) listed << d->lstMSAForms->item(i)->text();
    EXPECT_EQ(d->lstMSAForms->currentRow(), 0);
    EXPECT_TRUE(d->rbListDataHor->isChecked());
    EXPECT_TRUE(d->cbTransposeData->isChecked());
    EXPECT_FALSE(d->cbAppendFill->isChecked());
    // With vertical listing, values 1 to 4 fill column 3 top to bottom, then column 4. This gives
    // "1234" in the order the check reads them.
    d->rbListDataVer->setChecked(true);
    d->btnOK->click();
  });
  win->action("actCopyToMSAForm")->trigger();
  EXPECT_EQ(listed, QStringList({"GRR A", "GRR B"}));
  EXPECT_EQ(&sheet(), form);
  EXPECT_EQ(form->text(3, 6) + form->text(3, 7) + form->text(4, 6) + form->text(4, 7), "1234");
}

TEST_F(SheetCommands, FindWindowIsKeptAndWalksTheMatchesAcrossSheets) {
  // Sheet 0 has "Abc" at (2,5) and "abc" at (0,7). Sheet 1 has "xAbc", which matches as a
  // substring.
  sheet().setText(2, 5, "Abc");
  sheet().setText(0, 7, "abc");
  Sheet *second = AddSingleTitleSheet(book());
  second->setText(1, 1, "xAbc");
  book().setActiveIndex(0);
  win->action("actFind")->trigger();
  auto *find = win->findChild<TfrmFindAndReplace *>();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  EXPECT_FALSE(find->isModal());
  find->edtFindText->setText("Abc");
  find->cbMatchCase->setChecked(true);
  QList<QList<int>> hits;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(find->btnFindNextClick());
    hits << QList<int>{book().activeIndex(), sheet().activeCol(), sheet().activeRow()};
  }
  // abc at (0,7) is passed over; after the second sheet the search comes round again.
  EXPECT_EQ(hits, (QList<QList<int>>{{0, 2, 5}, {1, 1, 1}, {0, 2, 5}}));
  find->close();
  // Triggering Find again reuses the one closed window rather than creating a second.
  win->action("actFind")->trigger();
  EXPECT_EQ(win->findChildren<TfrmFindAndReplace *>().size(), 1);
  find->edtFindText->setText("nowhere");
  EXPECT_FALSE(find->btnFindNextClick());
  EXPECT_EQ(messages.recorder.infos.last(), LangText("NoMatchedData"));
  messages.recorder.infos.clear();
  find->edtFindText->clear();
  // An empty search text returns false without any message.
  EXPECT_FALSE(find->btnFindNextClick());
  EXPECT_TRUE(messages.recorder.infos.isEmpty());
}

// "No match" comes above the Find window, which stays on top of the program; Enter closes the box
// and does not search again.
TEST_F(SheetCommands, NoMatchBoxComesAboveTheFindWindow) {
  win->show();
  win->action("actFind")->trigger();
  auto *find = win->findChild<TfrmFindAndReplace *>();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(find->windowFlags() & Qt::WindowStaysOnTopHint);
  find->edtFindText->setText("nowhere");
  // The real GUI message service is swapped in so that an actual box appears. The previous service
  // is restored before the checks.
  GuiMessageService gui;
  MessageService *previous = SetMessageService(&gui);
  int boxes = 0;
  bool onTop = false;
  // Polls every 10 ms until the first box shows, then records its flags and presses Return. It
  // looks again after 50 ms, so a second box would be counted.
  std::function<void()> look = [&] {
    auto *box = qobject_cast<TMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      if (boxes == 0) QTimer::singleShot(10, look);
      return;
    }
    ++boxes;
    onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
    QTest::keyClick(box, Qt::Key_Return);
    QTimer::singleShot(50, look);  // a second box would mean Enter searched again
  };
  QTimer::singleShot(0, look);
  // Return in the search field starts the search. qWait keeps the event loop running for the
  // timers.
  QTest::keyClick(find->edtFindText, Qt::Key_Return);
  QTest::qWait(100);
  SetMessageService(previous);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(onTop);
  EXPECT_TRUE(find->isVisible());
}

TEST_F(SheetCommands, SplitReplenishAndAdjustRunFromTheirCommands) {
  Sheet &s = sheet();
  s.setCaption("Main");
  // Column 0, rows 4 to 10, holds 10 to 16, with row 7 left empty for Replenish to fill.
  for (int r = 0; r < 7; ++r) s.setText(0, 4 + r, r == 3 ? QString() : QString::number(10 + r));
  // Replenish is offered on multi-header sheets only.
  EXPECT_TRUE(win->action("actReplenishData")->isVisible());
  s.setSelection(QRect(0, 4, 1, 7));
  win->action("actReplenishData")->trigger();
  EXPECT_FALSE(s.text(0, 7).isEmpty());
  // The recorded answer "3" is what the split command's prompt receives.
  messages.recorder.inputAnswers = {"3"};
  win->action("actSplit")->trigger();
  ASSERT_EQ(book().sheetCount(), 4);
  EXPECT_EQ(book().sheet(3)->caption(), "Main - 3");
  EXPECT_EQ(book().sheet(3)->usedRowCount(), 5);
  book().setActiveIndex(0);
  EXPECT_TRUE(win->action("actAdjustData")->isEnabled());
}

TEST_F(SheetCommands, ArrangeFilesReordersAddsOnceAndNamesFromTheSelectedFile) {
  TfrmArrangeFiles d;
  // Column 0 shows 1-based positions and column 1 the file name. The label shows the selected
  // file's full path, and the add string shows its name without suffix.
  d.setFiles({"/data/a.txt", "/data/b.csv", "/data/c.txt"});
  d.show();
  EXPECT_EQ(d.asgFiles->rowCount(), 3);
  EXPECT_EQ(d.asgFiles->item(1, 0)->text(), "2");
  EXPECT_EQ(d.asgFiles->item(1, 1)->text(), "b.csv");
  EXPECT_EQ(d.lblFullPath->text(), "/data/a.txt");
  EXPECT_EQ(d.edtAddString->text(), "a");
  EXPECT_FALSE(d.btnUp->isEnabled());
  EXPECT_TRUE(d.btnDown->isEnabled());
  d.asgFiles->setCurrentCell(2, 1);
  EXPECT_FALSE(d.btnDown->isEnabled());
  EXPECT_EQ(d.edtAddString->text(), "c");
  // Moving up swaps c.txt with b.csv, and the selection follows to row 1.
  d.btnUp->click();
  EXPECT_EQ(d.files(), QStringList({"/data/a.txt", "/data/c.txt", "/data/b.csv"}));
  EXPECT_EQ(d.asgFiles->currentRow(), 1);
  // b.csv is already listed, so only d.txt is added.
  d.AddFiles({"/data/b.csv", "/data/d.txt"});
  EXPECT_EQ(d.files().size(), 4);
  d.asgFiles->setCurrentCell(0, 1);
  d.btnRemove->click();
  EXPECT_EQ(d.files(), QStringList({"/data/c.txt", "/data/b.csv", "/data/d.txt"}));
  EXPECT_EQ(d.asgFiles->item(2, 0)->text(), "3");

  // The preset value shows that a confirmed dialog overwrites the list.
  QStringList ordered = {"unchanged"};
  QString name;
  QTimer::singleShot(0, [] {
    auto *dlg = qobject_cast<TfrmArrangeFiles *>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->btnDownClick();
    dlg->edtAddString->setText("Lot 7");
    dlg->btnOK->click();
  });
  ASSERT_TRUE(ArrangeFiles({"/x/1.txt", "/x/2.txt"}, ordered, name));
  EXPECT_EQ(ordered, QStringList({"/x/2.txt", "/x/1.txt"}));
  EXPECT_EQ(name, "Lot 7");
  // Closing without OK makes ArrangeFiles return false.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_FALSE(ArrangeFiles({"/x/1.txt"}, ordered, name));
}

TEST_F(SheetCommands, FileMenuListsTheEightNewestRecentProjectsWithAccelerators) {
  // The "&" in the name must appear doubled in the menu so it is not taken as an accelerator.
  const QString saved = dir.filePath("R&D line.vnx");
  sheet().setText(0, 4, "42");
  ASSERT_TRUE(SaveProject(book(), saved));
  QStringList paths;
  for (int i = 0; i < 9; ++i) paths << dir.filePath(QStringLiteral("p%1.vnx").arg(i));
  paths << saved;
  // The last path is listed first, which puts the saved project at &1. Only eight entries reach
  // the File menu, and a separator sits right before Exit.
  SetRecentProjects(paths);
  win->UpdateRecentProjects(false);
  QMenu *file = win->action("actFile")->menu();
  QStringList texts;
  QAction *exitAction = win->action("actExit");
  QAction *first = nullptr;
  const QList<QAction *> items = file->actions();
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->property("recentProject").toBool()) {
      if (!first) first = items[i];
      texts << (items[i]->isSeparator() ? QStringLiteral("|") : items[i]->text());
      if (items[i]->isSeparator()) {
        EXPECT_EQ(items.value(i + 1), exitAction);
      }
    }
  EXPECT_EQ(texts, QStringList({"&1 R&&D line.vnx", "&2 p8.vnx", "&3 p7.vnx", "&4 p6.vnx", "&5 p5.vnx",
                                "&6 p4.vnx", "&7 p3.vnx", "&8 p2.vnx", "|"}));
  // The whole list stays on the application menu.
  EXPECT_EQ(win->recentMenu()->actions().size(), 10);
  // Rebuilding replaces the entries rather than adding more.
  win->UpdateRecentProjects(false);
  int count = 0;
  for (QAction *a : file->actions()) count += a->property("recentProject").toBool();
  EXPECT_EQ(count, 9);

  ::Run().modified = false;
  PrepareWorkbook(book(), 4);
  AddSingleTitleSheet(book());
  // Exit minus nine skips the separator and the eight entries, landing on &1, the saved project.
  // Opening it restores the cell that PrepareWorkbook and the new sheet replaced.
  file->actions()[file->actions().indexOf(exitAction) - 9]->trigger();
  EXPECT_EQ(::Run().currentProjectPath, saved);
  EXPECT_EQ(win->activeSheet()->text(0, 4), "42");
}

TEST_F(SheetCommands, ImportsOfSeveralFilesAskForTheirOrder) {
  QTimer::singleShot(0, [] {
    auto *dlg = qobject_cast<TfrmArrangeFiles *>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->btnDownClick();
    dlg->btnOK->click();
  });
  // Moving down swaps the two files. The add string still comes from a.txt, the file that was
  // selected.
  const ArrangedFiles out = ArrangeFiles(QStringList{"/x/a.txt", "/x/b.txt"});
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.files, QStringList({"/x/b.txt", "/x/a.txt"}));
  EXPECT_EQ(out.addString, "a");
  // Without the window the files keep their order.
  win.reset();
  EXPECT_EQ(ArrangeFiles(QStringList{"/x/a.txt", "/x/b.txt"}).files, QStringList({"/x/a.txt", "/x/b.txt"}));
}
