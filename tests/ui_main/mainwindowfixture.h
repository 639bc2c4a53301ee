#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"

// Spins the event loop until `done` holds or the time is up.
inline bool WaitFor(const std::function<bool()> &done, int ms = 3000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

// A program folder of its own with the shipped language files, and a message recorder.
struct ProgramFolderFixture : ::testing::Test {
  QTemporaryDir dir;
  ScopedMessageRecorder messages;
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetProgramFolders(dir.path(), dir.path());
    for (const char *f : {"English.lng", "ChineseGB.lng", "ChineseBig5.lng", "Language.ini"})
      QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/") + f, dir.filePath(f));
    useLanguage("English");
    ::Run().modified = false;
    ::Run().currentProjectPath.clear();
    ::Run().companyName.clear();
  }
  void TearDown() override { ClearLanguageStrings(); }
  void useLanguage(const QString &name) {
    SetActiveLanguageName(name);
    LoadLanguageStrings(::Run().languageFile());
  }
  void setting(const QString &key, const QString &value) {
    IniWriteString(::Run().settingsFile(), QStringLiteral("Application"), key, value);
  }
  QString setting(const QString &key) {
    return IniReadString(::Run().settingsFile(), QStringLiteral("Application"), key, QString());
  }
};
