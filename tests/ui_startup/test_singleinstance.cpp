#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "app/inifile.h"
#include "app/runstate.h"

// Starts the real program twice from a private copy: the second copy must end at once, silently.
TEST(Startup, SecondCopyEndsAtOnceAndTheFirstWritesItsLanguage) {
  const QString exe = QStringLiteral(VAROMET_BIN_DIR "/varomet");
  if (!QFileInfo::exists(exe)) GTEST_SKIP() << "program not built";
  QTemporaryDir folder, runtime;
  const QString copy = folder.filePath("varomet");
  ASSERT_TRUE(QFile::copy(exe, copy));
  QFile::setPermissions(copy, QFile::permissions(exe));
  for (const char *name : {"English.lng", "ChineseGB.lng", "ChineseBig5.lng", "Language.ini"})
    QFile::copy(QStringLiteral(VAROMET_BIN_DIR "/") + name, folder.filePath(name));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("LANG", "zh_TW.UTF-8");
  env.insert("LC_ALL", "zh_TW.UTF-8");

  QProcess first;
  first.setProcessEnvironment(env);
  first.start(copy, {});
  ASSERT_TRUE(first.waitForStarted(10000));
  // The first copy holds the lock once it is up; its settings then carry the system language.
  const QString apps = folder.filePath("Apps.ini");
  for (int i = 0; i < 200 && IniReadString(apps, "Application", "Language").isEmpty(); ++i)
    QThread::msleep(100);
  EXPECT_EQ(IniReadString(apps, "Application", "Language"), "ChineseBig5");

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(copy, {});
  ASSERT_TRUE(second.waitForStarted(10000));
  EXPECT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(second.readAllStandardOutput().isEmpty());

  EXPECT_EQ(first.state(), QProcess::Running);
  first.kill();
  first.waitForFinished(5000);
}

// Without XDG_RUNTIME_DIR the socket and lock sit in a private folder of the user; a termination
// request closes the program as a normal exit, leaving neither behind.
TEST(Startup, TerminationLeavesNoSocketOrLock) {
  const QString exe = QStringLiteral(VAROMET_BIN_DIR "/varomet");
  if (!QFileInfo::exists(exe)) GTEST_SKIP() << "program not built";
  QTemporaryDir folder, tmp;
  const QString copy = folder.filePath("varomet");
  ASSERT_TRUE(QFile::copy(exe, copy));
  QFile::setPermissions(copy, QFile::permissions(exe));
  for (const char *name : {"English.lng", "ChineseGB.lng", "ChineseBig5.lng", "Language.ini"})
    QFile::copy(QStringLiteral(VAROMET_BIN_DIR "/") + name, folder.filePath(name));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.remove("XDG_RUNTIME_DIR");
  env.insert("TMPDIR", tmp.path());
  const QString privateDir = tmp.filePath(QStringLiteral("varomet-%1").arg(getuid()));

  QProcess p;
  p.setProcessEnvironment(env);
  p.start(copy, {});
  ASSERT_TRUE(p.waitForStarted(10000));
  auto entries = [&] {
    return QDir(privateDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  };
  for (int i = 0; i < 200 && entries().size() < 3; ++i) QThread::msleep(100);
  EXPECT_EQ(entries().size(), 3) << entries().join(' ').toStdString();  // two sockets and the lock
  EXPECT_EQ(QFile::permissions(privateDir) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
  ::kill(pid_t(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
}

// An installed copy: executables in <prefix>/bin, its files in <prefix>/share/varomet. A read-only
// program folder sends settings to the user's configuration folder and the sample to documents.
TEST(Startup, InstalledLayoutFindsSharedFilesAndUsesPerUserFolders) {
  QTemporaryDir prefix, home;
  ASSERT_TRUE(QDir().mkpath(prefix.filePath("bin")));
  const QString shared = prefix.filePath("share/varomet");
  ASSERT_TRUE(QDir().mkpath(shared));
  QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/Language.ini"), shared + "/Language.ini");
  QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/Sample.vnx"), shared + "/Sample.vnx");
  InitProgramFolders(prefix.filePath("bin"));
  EXPECT_EQ(ProgramFolder(), shared + '/');
  // Even a portable copy opens the sample as the user's copy: the shipped one is never written.
  EXPECT_TRUE(::Run().sampleFile().startsWith(QString::fromUtf8(qgetenv("HOME"))))
      << ::Run().sampleFile().toStdString();
  EXPECT_EQ(::Run().shippedSampleFile(), shared + "/Sample.vnx");

  if (geteuid() == 0) GTEST_SKIP() << "the super-user can write to any folder";
  const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
  QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  InitProgramFolders(prefix.filePath("bin"));
  EXPECT_EQ(ProgramFolder(), shared + '/');
  EXPECT_TRUE(SettingsFile().startsWith(home.filePath("config"))) << SettingsFile().toStdString();
  EXPECT_TRUE(::Run().sampleFile().startsWith(home.path())) << ::Run().sampleFile().toStdString();
  EXPECT_EQ(PrepareSampleCopy(), ::Run().sampleFile());
  EXPECT_TRUE(QFileInfo::exists(::Run().sampleFile()));
  QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", oldHome);
  qputenv("XDG_CONFIG_HOME", oldConfig);
}
