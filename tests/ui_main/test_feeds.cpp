// The external feeds end to end: readings sent by varomet-send over the real local socket, and
// marked clipboard texts.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QToolBar>
#include <memory>

#include "app/copydatablock.h"
#include "mainwindowfixture.h"
#include "ui/data/frmdata.h"
#include "ui/main/copydataserver.h"
#include "ui/main/frmmain.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {

struct FeedWindowTest : ProgramFolderFixture {
  std::unique_ptr<TfrmMain> win;
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    setting("DefaultSheet", "SingleTitle");
    win = std::make_unique<TfrmMain>();
    win->NewWorkbook();
    win->show();
  }
  void TearDown() override {
    ::Run().modified = false;
    win.reset();
    ProgramFolderFixture::TearDown();
  }
  Sheet &sheet() { return *win->activeSheet(); }
  // Runs the sender and waits for it; returns its exit code.
  int send(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-send"), args);
    if (!p.waitForStarted(5000)) return -100;
    // The window must keep serving the socket while the sender runs.
    WaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000);
    lastError = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  QString lastError;
};

TEST_F(FeedWindowTest, VarometSendWritesThroughTheSocket) {
  ASSERT_TRUE(win->copyDataServer()->isListening());
  ASSERT_EQ(send({"--field", "0", "a", "--field", "1", "", "--field", "2", "c"}), 0)
      << lastError.toStdString();
  ASSERT_TRUE(WaitFor([&] { return ::Run().feedNextRow == 2; }));
  EXPECT_EQ(sheet().text(0, 1), "a");
  EXPECT_EQ(sheet().text(1, 1), "c");
  EXPECT_EQ(sheet().text(2, 1), "");

  // One reading per call, as an instrument driver sends them; an empty field 2 ends the row.
  ASSERT_EQ(send({"--field", "0", "12.5"}), 0);
  ASSERT_EQ(send({"--field", "2", ""}), 0);
  ASSERT_TRUE(WaitFor([&] { return ::Run().feedNextRow == 3; }));
  EXPECT_EQ(sheet().text(0, 2), "12.5");
  EXPECT_EQ(sheet().text(1, 2), "");
  EXPECT_TRUE(::Run().modified);

  // Bad arguments never reach the window.
  EXPECT_NE(send({"--field", "3", "x"}), 0);
  EXPECT_NE(send({"--field"}), 0);
  EXPECT_NE(send({QString(300, 'x')}), 0);
  EXPECT_NE(send({}), 0);
  EXPECT_EQ(send({"--server", dir.filePath("nobody"), "1"}), 1);
  QTest::qWait(50);
  EXPECT_EQ(::Run().feedNextRow, 3);
  EXPECT_EQ(sheet().usedRowCount(), 3);
}

TEST_F(FeedWindowTest, NothingIsWrittenWithoutAWorkbook) {
  win->CloseAllChildren();
  ASSERT_EQ(send({"--field", "0", "a", "--field", "2", "c"}), 0);
  QTest::qWait(100);
  EXPECT_EQ(::Run().feedNextRow, 1);
  EXPECT_TRUE(win->mdiArea()->subWindowList().isEmpty());
}

const QString kMarker = QStringLiteral("DataFromRealTime-ByMorvane");

TEST_F(FeedWindowTest, MarkedClipboardTextBecomesAMultiHeaderSheet) {
  QClipboard *cb = QApplication::clipboard();
  const QString block = "Dia\tLen\n10\t20\n9.9\t20.1\n9.8\t19.9\n10.1\t20\n";

  // Without the marker nothing changes.
  cb->setText(block);
  QTest::qWait(20);
  win->clipboardChanged();
  EXPECT_EQ(win->workbook()->sheetCount(), 1);
  EXPECT_EQ(cb->text(), block);

  // The active sheet is empty: the new sheet takes its place and caption.
  const QString oldCaption = sheet().caption();
  cb->setText(kMarker + block);
  QTest::qWait(20);
  win->clipboardChanged();
  ASSERT_EQ(win->workbook()->sheetCount(), 1);
  EXPECT_EQ(sheet().dataFormat(), "MultiTitle");
  EXPECT_EQ(sheet().caption(), oldCaption);
  EXPECT_EQ(sheet().frozenRowCount(), 4);
  EXPECT_EQ(sheet().text(0, 0), "Dia");
  EXPECT_EQ(sheet().text(1, 1), "20");
  EXPECT_EQ(sheet().text(1, 4), "20");
  EXPECT_EQ(sheet().usedRowCount(), 5);
  EXPECT_EQ(cb->text(), block);  // the marker is gone from the clipboard
  EXPECT_EQ(win->dataWindow()->windowTitle(), LangText("Data"));

  // Now the active sheet holds data: the next block gets a sheet of its own.
  cb->setText(kMarker + "T\n1\n");
  QTest::qWait(20);
  win->clipboardChanged();
  ASSERT_EQ(win->workbook()->sheetCount(), 2);
  EXPECT_EQ(win->workbook()->activeIndex(), 1);
  EXPECT_EQ(sheet().text(0, 0), "T");
  EXPECT_EQ(win->workbook()->sheet(0)->text(0, 0), "Dia");
  // One step undoes the whole arrival.
  win->workbook()->undoStack()->undo();
  EXPECT_EQ(win->workbook()->sheetCount(), 1);
}

// The main window with the data window and tool bar, in one language; saved when asked to.
QImage RenderMainWindow(TfrmMain &w) {
  w.resize(1280, 760);
  QTest::qWait(50);
  return w.grab().toImage();
}

TEST_F(FeedWindowTest, MainWindowPictures) {
  const QString out = qEnvironmentVariable("VAROMET_PICTURE_DIR");
  for (const QString &lang : {QStringLiteral("English"), QStringLiteral("ChineseGB")}) {
    useLanguage(lang);
    setting("DefaultSheet", "MultiTitle");
    win->NewWorkbook();
    win->RefreshAllTexts();
    QApplication::clipboard()->setText(
        kMarker +
        "Diameter\tLength\tWidth\n10\t25\t5\n10.05\t25.1\t5.02\n9.95\t24.9\t4.98\n"
        "10.02\t25.03\t5.01\n9.98\t24.97\t4.99\n10.01\t25.02\t5\n");
    win->clipboardChanged();
    const QImage img = RenderMainWindow(*win);
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 1000);
    if (!out.isEmpty()) img.save(out + "/mainwindow-" + lang + ".png");
  }
}

}  // namespace
