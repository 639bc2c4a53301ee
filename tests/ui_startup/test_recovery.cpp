// Crash recovery: the real program is killed with unsaved readings; the next start restores them.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/copydatablock.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "app/startup.h"
#include "ui/main/frmmain.h"
#include "ui/main/openhandover.h"
#include "ui/main/recovery.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
bool WaitUntil(const std::function<bool()> &done, int ms) {
  for (int waited = 0; !done(); waited += 50) {
    if (waited > ms) return false;
    QTest::qWait(50);
  }
  return true;
}

struct RecoveryTest : ::testing::Test {
  QTemporaryDir folder, runtime, state;
  ScopedMessageRecorder messages;
  QByteArray oldState, oldRuntime;
  void SetUp() override {
    oldState = qgetenv("XDG_STATE_HOME");
    oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    for (const char *f : {"English.lng", "ChineseGB.lng", "ChineseBig5.lng", "Language.ini"})
      QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/") + f, folder.filePath(f));
    const QString apps = folder.filePath("Apps.ini");
    IniWriteString(apps, "Application", "Language", "English");
    IniWriteString(apps, "Application", "RecoveryMinutes", "0.02");  // about a second
    SetProgramFolders(folder.path(), folder.path());
    SetActiveLanguageName("English");
    LoadLanguageStrings(::Run().languageFile());
  }
  void TearDown() override {
    ClearLanguageStrings();
    qputenv("XDG_STATE_HOME", oldState);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
  }
};
}  // namespace

TEST_F(RecoveryTest, KilledWithUnsavedReadingsTheNextStartRestoresThem) {
  const QString exe = QStringLiteral(VAROMET_BIN_DIR "/varomet");
  if (!QFileInfo::exists(exe)) GTEST_SKIP() << "program not built";
  const QString copy = folder.filePath("varomet");
  ASSERT_TRUE(QFile::copy(exe, copy));
  QFile::setPermissions(copy, QFile::permissions(exe));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("XDG_STATE_HOME", state.path());
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(copy, {});
  ASSERT_TRUE(program.waitForStarted(10000));

  // Readings typed by an instrument through the copy-data feed: unsaved edits.
  QLocalSocket socket;
  ASSERT_TRUE(WaitUntil(
      [&] {
        socket.connectToServer(CopyDataServerName());
        return socket.waitForConnected(200);
      },
      20000));
  for (const char *v : {"12.51", "12.49", "12.50"})
    socket.write(BuildCopyDataBlock(0, QString::fromLatin1(v)));
  for (const char *v : {"3.25"}) socket.write(BuildCopyDataBlock(2, QString::fromLatin1(v)));
  ASSERT_TRUE(socket.waitForBytesWritten(5000));

  const QString recovered = RecoveryFile();
  EXPECT_TRUE(recovered.startsWith(state.path()));
  // Killed once the copy holds the last reading (a first copy may have caught only some).
  auto copyHoldsAll = [&] {
    ProjectContents c;
    return QFileInfo::exists(recovered) && LoadProjectFile(recovered, c) && !c.sheets.empty() &&
           c.sheets[0]->text(1, 1) == "3.25";
  };
  ASSERT_TRUE(WaitUntil(copyHoldsAll, 30000));
  ::kill(pid_t(program.processId()), SIGKILL);
  ASSERT_TRUE(program.waitForFinished(5000));
  EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
  ASSERT_TRUE(QFileInfo::exists(recovered));

  // The next start: the question names when the copy was written; Yes restores it unsaved.
  TfrmMain main;
  messages.recorder.answers = {mrYes};
  ASSERT_TRUE(OfferRecovery(main));
  ASSERT_EQ(messages.recorder.questions.size(), 1);
  EXPECT_TRUE(messages.recorder.questions[0].contains(QFileInfo(recovered).lastModified().toString("yyyy")))
      << messages.recorder.questions[0].toStdString();
  ASSERT_NE(main.activeSheet(), nullptr);
  const Sheet &s = *main.activeSheet();
  EXPECT_EQ(s.text(0, 1), "12.50");  // the feed starts below the heading row
  EXPECT_EQ(s.text(1, 1), "3.25");
  EXPECT_TRUE(::Run().modified);
  EXPECT_TRUE(main.workbook()->isModified());
  EXPECT_TRUE(::Run().currentProjectPath.isEmpty());  // it was untitled

  // A clean close removes the copy; a start without one asks nothing.
  {
    TRecoveryKeeper keeper(&main);
    keeper.finish();
  }
  EXPECT_FALSE(QFileInfo::exists(recovered));
  messages.recorder.questions.clear();
  EXPECT_FALSE(OfferRecovery(main));
  EXPECT_TRUE(messages.recorder.questions.isEmpty());
}

// No at the question removes the copy; saving removes it as well, and an unmodified workbook
// gets none.
TEST_F(RecoveryTest, DeclinedOrSavedCopiesGo) {
  TfrmMain main;
  main.NewWorkbook();
  TRecoveryKeeper keeper(&main);
  keeper.tick();
  keeper.waitIdle();
  EXPECT_FALSE(QFileInfo::exists(RecoveryFile())) << "nothing unsaved yet";

  main.activeSheet()->setText(0, 0, "7.5");
  ASSERT_TRUE(main.workbook()->isModified());
  keeper.tick();
  keeper.waitIdle();
  ASSERT_TRUE(QFileInfo::exists(RecoveryFile()));
  EXPECT_EQ(QFile::permissions(RecoveryFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

  const QString path = folder.filePath("saved.vnx");
  ::Run().currentProjectPath = path;
  ASSERT_TRUE(main.SaveWorkbook());
  EXPECT_FALSE(QFileInfo::exists(RecoveryFile())) << "saved: the copy is stale";

  main.activeSheet()->setText(0, 1, "7.6");
  keeper.tick();
  keeper.waitIdle();
  ASSERT_TRUE(QFileInfo::exists(RecoveryFile()));
  TfrmMain next;
  messages.recorder.answers = {mrNo};
  EXPECT_FALSE(OfferRecovery(next));
  EXPECT_FALSE(QFileInfo::exists(RecoveryFile()));
}

namespace {
// The real program started from a copy in the test's program folder, offscreen, with the test's
// runtime and state folders.
struct ProgramProcess {
  QProcess process;
  bool start(const QString &folder, const QString &runtime, const QString &state) {
    const QString exe = QStringLiteral(VAROMET_BIN_DIR "/varomet");
    const QString copy = QDir(folder).filePath("varomet");
    if (!QFileInfo::exists(copy) && !QFile::copy(exe, copy)) return false;
    QFile::setPermissions(copy, QFile::permissions(exe));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("XDG_STATE_HOME", state);
    process.setProcessEnvironment(env);
    process.start(copy, {});
    return process.waitForStarted(10000);
  }
  // Sends the signal and tells whether the program ended by itself, normally, within five seconds.
  bool endsPromptlyOn(int sig) {
    ::kill(pid_t(process.processId()), sig);
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit;
  }
  ~ProgramProcess() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
};
}  // namespace

// The first-start question about the sample is open: one termination request ends the program,
// leaving neither socket nor lock, and no copy since nothing was changed.
TEST_F(RecoveryTest, TerminationWithTheFirstStartQuestionOpenEndsAtOnce) {
  if (!QFileInfo::exists(QStringLiteral(VAROMET_BIN_DIR "/varomet"))) GTEST_SKIP() << "program not built";
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/Sample.vnx"), folder.filePath("Sample.vnx")));
  const QString apps = folder.filePath("Apps.ini");
  auto entries = [&] {
    return QDir(runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  };
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    IniDeleteKey(apps, "Application", "SampleOffered");
    ProgramProcess program;
    ASSERT_TRUE(program.start(folder.path(), runtime.path(), state.path()));
    // The question is asked right after the setting is written.
    ASSERT_TRUE(WaitUntil([&] { return IniReadString(apps, "Application", "SampleOffered") == "Y"; }, 20000));
    QTest::qWait(300);
    EXPECT_TRUE(program.endsPromptlyOn(sig)) << "signal " << sig;
    EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(RecoveryFile()));
  }
}

// Unsaved readings and a question open (a project handed over asks whether to save first): the
// termination request writes the recovery copy with every reading, then ends the program at once.
// Periodic copies are off, so only the request can have written it.
TEST_F(RecoveryTest, TerminationWithUnsavedReadingsAndAQuestionOpenKeepsThemInTheCopy) {
  if (!QFileInfo::exists(QStringLiteral(VAROMET_BIN_DIR "/varomet"))) GTEST_SKIP() << "program not built";
  const QString apps = folder.filePath("Apps.ini");
  IniWriteString(apps, "Application", "RecoveryMinutes", "0");
  IniWriteString(apps, "Application", "SampleOffered", "Y");
  const QString other = folder.filePath("other.vnx");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/Sample.vnx"), other));
  ProgramProcess program;
  ASSERT_TRUE(program.start(folder.path(), runtime.path(), state.path()));
  QLocalSocket socket;
  ASSERT_TRUE(WaitUntil(
      [&] {
        socket.connectToServer(CopyDataServerName());
        return socket.waitForConnected(200);
      },
      20000));
  for (const char *v : {"12.51", "12.49", "12.50"})
    socket.write(BuildCopyDataBlock(0, QString::fromLatin1(v)));
  socket.write(BuildCopyDataBlock(2, QStringLiteral("3.25")));
  ASSERT_TRUE(socket.waitForBytesWritten(5000));
  QTest::qWait(500);
  ASSERT_TRUE(HandOverPaths({other}, QString(), 5000));
  QTest::qWait(800);  // the save question is up
  EXPECT_FALSE(QFileInfo::exists(RecoveryFile()));
  EXPECT_TRUE(program.endsPromptlyOn(SIGTERM));
  ProjectContents c;
  ASSERT_TRUE(LoadProjectFile(RecoveryFile(), c));
  ASSERT_FALSE(c.sheets.empty());
  EXPECT_EQ(c.sheets[0]->text(0, 1), "12.50");
  EXPECT_EQ(c.sheets[0]->text(1, 1), "3.25");
  EXPECT_TRUE(
      QDir(runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

// In process: the copy is written on the spot when there are unsaved changes, and removed when
// there are none, with periodic copies off.
TEST_F(RecoveryTest, SaveNowWritesOrRemovesTheCopyAtOnce) {
  IniWriteString(folder.filePath("Apps.ini"), "Application", "RecoveryMinutes", "0");
  TfrmMain main;
  main.NewWorkbook();
  TRecoveryKeeper keeper(&main);
  keeper.saveNow();
  EXPECT_FALSE(QFileInfo::exists(RecoveryFile()));
  main.activeSheet()->setText(0, 0, "7.5");
  ::Run().modified = true;
  keeper.saveNow();
  ProjectContents c;
  ASSERT_TRUE(LoadProjectFile(RecoveryFile(), c));
  EXPECT_EQ(c.sheets[0]->text(0, 0), "7.5");
  main.workbook()->setModified(false);
  ::Run().modified = false;
  keeper.saveNow();
  EXPECT_FALSE(QFileInfo::exists(RecoveryFile()));
}
