// A project opened while the program runs: the second (real) copy hands the path over and ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "app/startup.h"
#include "ui/main/frmmain.h"
#include "ui/main/openhandover.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
bool WaitUntil(const std::function<bool()> &done, int ms) {
  for (int waited = 0; !done(); waited += 20) {
    if (waited > ms) return false;
    QTest::qWait(20);
  }
  return true;
}

struct HandOverTest : ::testing::Test {
  QTemporaryDir folder, runtime;
  ScopedMessageRecorder messages;
  QByteArray oldRuntime;
  void SetUp() override {
    oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    for (const char *f : {"English.lng", "ChineseGB.lng", "ChineseBig5.lng", "Language.ini"})
      QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/") + f, folder.filePath(f));
    SetProgramFolders(folder.path(), folder.path());
    SetActiveLanguageName("English");
    LoadLanguageStrings(::Run().languageFile());
    ::Run().modified = false;
    ::Run().currentProjectPath.clear();
  }
  void TearDown() override {
    ClearLanguageStrings();
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
  }
};
}  // namespace

TEST_F(HandOverTest, SecondCopyHandsThePathToTheRunningCopy) {
  const QString exe = QStringLiteral(VAROMET_BIN_DIR "/varomet");
  if (!QFileInfo::exists(exe)) GTEST_SKIP() << "program not built";
  // This process plays the running copy: it holds the lock and listens.
  QLockFile lock(runtime.path() + '/' + QString::fromLatin1(kInstanceName) +
                 QStringLiteral("-%1.lock").arg(getuid()));
  ASSERT_TRUE(lock.tryLock(0));
  TfrmMain main;
  main.NewWorkbook();
  TOpenHandOverServer server([&main](const QString &path) { OpenHandedOverProject(main, path); });
  ASSERT_TRUE(server.start());

  const QString project = folder.filePath("Line 3 bores.vnx");  // a blank in the name, as file managers pass
  ASSERT_TRUE(QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/Sample.vnx"), project));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  QProcess second;
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(folder.path());
  second.start(exe, {QStringLiteral("Line 3 bores.vnx")});  // relative to the second copy's folder
  ASSERT_TRUE(second.waitForStarted(10000));
  ASSERT_TRUE(WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);

  ASSERT_TRUE(WaitUntil([&] { return ::Run().currentProjectPath == project; }, 5000));
  EXPECT_GT(main.workbook()->sheetCount(), 0);
  EXPECT_FALSE(::Run().modified);
  EXPECT_TRUE(messages.recorder.infos.isEmpty());
}

// What the running copy refuses or asks first: not a project, missing files, unsaved changes.
TEST_F(HandOverTest, RunningCopyChecksThePathAndAsksAboutUnsavedChanges) {
  TfrmMain main;
  main.NewWorkbook();
  const QString other = folder.filePath("notes.txt");
  QFile f(other);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  for (const QString &bad : {other, folder.filePath("gone.vnx"), QStringLiteral("relative.vnx")}) {
    messages.recorder.infos.clear();
    OpenHandedOverProject(main, bad);
    EXPECT_EQ(messages.recorder.infos.size(), 1) << bad.toStdString();
    EXPECT_TRUE(::Run().currentProjectPath.isEmpty());
  }

  const QString project = folder.filePath("p.vnx");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/Sample.vnx"), project));
  main.activeSheet()->setText(0, 0, "unsaved");
  ASSERT_TRUE(::Run().modified);
  messages.recorder.answers = {mrCancel};
  OpenHandedOverProject(main, project);
  EXPECT_EQ(messages.recorder.questions.size(), 1);
  EXPECT_EQ(main.activeSheet()->text(0, 0), "unsaved") << "cancel keeps the workbook";
  messages.recorder.answers = {mrNo};
  OpenHandedOverProject(main, project);
  EXPECT_EQ(::Run().currentProjectPath, project);
}

TEST(HandOverArguments, OptionsSkippedPathsMadeAbsolute) {
  const QStringList got = ProjectPathsFromArguments(
      {"varomet", "-reverse", "a.vnx", "--x", "/abs/b.vnx", "file:///abs/c%20d.vnx", ""});
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[0], QDir::current().absoluteFilePath("a.vnx"));
  EXPECT_EQ(got[1], "/abs/b.vnx");
  EXPECT_EQ(got[2], "/abs/c d.vnx");
}
