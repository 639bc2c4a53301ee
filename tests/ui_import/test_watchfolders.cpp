// Watched folders from the window: the list kept in the settings file, and files read into the
// open project as they arrive, saved with it.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

#include "mainwindowfixture.h"
#include "ui/acquisition/watchcommands.h"
#include "ui/main/frmmain.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
QByteArray PartFile(int part) {
  return QStringLiteral(
             "\"No.\",\"Name\",\"Type\",\"Nom.\",\"+Tol\",\"-Tol\",\"Meas 1\"\n"
             "\"1\",\"Hole A\",\"Diameter\",\"10.000\",\"0.020\",\"-0.020\",\"10.00%1\"\n")
      .arg(part)
      .toUtf8();
}

// The user guide's picture of a dialog, when scripts/make-guide-pictures.sh asks for it.
void GuidePicture(QWidget &w, const char *name) {
  const QByteArray to = qgetenv("VAROMET_PICTURE_DIR");
  if (to.isEmpty()) return;
  w.show();
  QTest::qWait(50);
  w.grab().save(QDir(QString::fromLocal8Bit(to)).filePath(QString::fromLatin1(name)));
}
}  // namespace

using WatchFoldersTest = ProgramFolderFixture;

// Added from the folder picker, kept in the settings file, read back the same; a folder that does
// not exist is refused by name and nothing is written.
TEST_F(WatchFoldersTest, TheListIsKeptInTheSettingsFile) {
  const QString ini = dir.filePath("station.ini"), in = dir.filePath("in");
  ASSERT_TRUE(QDir().mkpath(in));
  TfrmWatchFolders form;
  form.setSettingsFile(ini);
  form.folderPicker = [&](const QString &) { return in; };
  form.btnAddClick();
  ASSERT_EQ(form.tblFolders->rowCount(), 1);
  form.tblFolders->item(0, 3)->setText("Parts");
  auto *source = qobject_cast<QComboBox *>(form.tblFolders->cellWidget(0, 2));
  ASSERT_TRUE(source);
  source->setCurrentIndex(source->findData("importer:nikon"));
  GuidePicture(form, "watched-folders.png");
  form.btnOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  const std::vector<WatchFolderEntry> kept = ReadWatchFolders(ini);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].folder, in);
  EXPECT_EQ(kept[0].source, "importer:nikon");
  EXPECT_EQ(kept[0].sheet, "Parts");
  EXPECT_EQ(kept[0].archive, QDir(in).filePath("read"));

  TfrmWatchFolders again;
  again.setSettingsFile(ini);
  ASSERT_EQ(again.tblFolders->rowCount(), 1);
  again.tblFolders->item(0, 1)->setText(dir.filePath("gone"));
  again.btnOKClick();
  EXPECT_NE(again.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.recorder.infos.last().contains("gone"));
  EXPECT_EQ(ReadWatchFolders(ini)[0].folder, in);
}

// Started on a saved project, files dropped into the folder land in the sheet and in the saved
// file; an unsaved project is refused with a message.
TEST_F(WatchFoldersTest, FilesLandInTheOpenProjectAndItsFile) {
  const QString ini = dir.filePath("station.ini"), in = dir.filePath("in"), project = dir.filePath("p.vnx");
  ASSERT_TRUE(QDir().mkpath(in));
  WatchFolderEntry e;
  e.folder = in;
  e.source = "importer:nikon";
  ASSERT_TRUE(WriteWatchFolders(ini, {e}));
  TfrmMain main;
  main.NewWorkbook();
  TWatchedFolders *watch = RegisterWatchCommands(main);
  watch->settingsFile = ini;
  EXPECT_FALSE(watch->start());
  EXPECT_TRUE(messages.recorder.infos.last().contains("Save the project first"));

  ASSERT_TRUE(main.SaveWorkbookAs(project));
  ASSERT_TRUE(watch->start());
  EXPECT_FALSE(main.action("actStartWatching")->isEnabled());
  for (int i = 1; i <= 3; ++i) {
    QFile f(QDir(in).filePath(QStringLiteral("p%1.csv").arg(i)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(PartFile(i));
  }
  ASSERT_TRUE(WaitFor([&] { return watch->filesRead() == 3; }, 10000));
  const Sheet *s = main.workbook()->sheet(0);
  EXPECT_EQ(s->text(0, 0), "Hole A");
  QStringList readings;
  for (int r = s->frozenRowCount(); r < s->usedRowCount(); ++r) readings << s->text(0, r);
  EXPECT_EQ(readings, QStringList({"10.001", "10.002", "10.003"}));
  EXPECT_TRUE(main.statusPanel(2)->text().contains("3 files read"));
  Workbook saved;
  ASSERT_TRUE(OpenProject(saved, project));
  EXPECT_EQ(saved.sheet(0)->usedRowCount(), s->usedRowCount());
  watch->stop();
  EXPECT_TRUE(main.action("actStartWatching")->isEnabled());
  main.workbook()->setModified(false);
  ::Run().modified = false;
}
