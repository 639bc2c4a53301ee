#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/appsettings.h"
#include "app/exceptionlog.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "app/startup.h"

namespace {
// A program folder of its own for each test.
struct ShellFixture : ::testing::Test {
  QTemporaryDir dir;
  void SetUp() override { SetProgramFolders(dir.path(), dir.path()); }
  void TearDown() override { ClearLanguageStrings(); }
  QString path(const QString &name) const { return dir.filePath(name); }
};
}  // namespace

TEST_F(ShellFixture, LanguageFromTheSystemIsWrittenOnceThenRead) {
  struct Case {
    QLocale locale;
    const char *name;
  };
  const Case cases[] = {
      {QLocale(QLocale::Chinese, QLocale::Taiwan), "ChineseBig5"},
      {QLocale(QLocale::Chinese, QLocale::HongKong), "ChineseBig5"},
      {QLocale(QLocale::Chinese, QLocale::China), "ChineseGB"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "English"},
      {QLocale(QLocale::German, QLocale::Germany), "English"},
  };
  for (const Case &c : cases) {
    QFile::remove(SettingsFile());
    EXPECT_EQ(SettleLanguage(c.locale), c.name);
    EXPECT_EQ(IniReadString(SettingsFile(), "Application", "Language"), c.name);
    // The second start reads the stored value and does not consult the system again.
    EXPECT_EQ(SettleLanguage(QLocale(QLocale::Chinese, QLocale::China)), c.name);
  }
  EXPECT_EQ(LanguageForLangId(1028), "ChineseBig5");
  EXPECT_EQ(LanguageForLangId(2052), "ChineseGB");
  EXPECT_EQ(LanguageForLangId(1033), "English");
}

TEST_F(ShellFixture, YesNoSettingsTestOneExactValue) {
  EXPECT_FALSE(ShouldOpenSample());
  SetAppSetting("OpenSampleData", "y");
  EXPECT_FALSE(ShouldOpenSample());
  SetAppSetting("OpenSampleData", "Y");
  EXPECT_TRUE(ShouldOpenSample());
  SetAppSetting("ToolBar", "n");
  EXPECT_FALSE(AppSettingIs("ToolBar", "N"));  // only exactly "N" hides the tool bar
  EXPECT_EQ(AppSetting("DefaultSheet"), "MultiTitle");
  EXPECT_EQ(AppSetting("ReplenishDataFormula"), "%M * (1 + %R / 100000 - 0.5 / 100000)");
}

TEST_F(ShellFixture, RunSettingsWithGarbage) {
  QFile f(SettingsFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Application]\nPrecision=lots\nEnterDir=R\n\xff\xfe garbage\n");
  f.close();
  LoadRunSettings();
  EXPECT_EQ(::Run().precision, 4);
  EXPECT_EQ(::Run().enterDir, "R");
}

TEST_F(ShellFixture, LangTextBeforeAndAfterLoading) {
  ClearLanguageStrings();
  EXPECT_EQ(LangText("BCOK"), "BCOK");  // before loading, the key itself
  QFile f(path("Test.lng"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[General]\nBCOK=OK\nFileIsLost=File %1 is lost = gone\n[frmMain]\nCaption=x\n");
  f.close();
  LoadLanguageStrings(path("Test.lng"));
  EXPECT_EQ(LangText("bcok"), "OK");
  EXPECT_EQ(LangText("FileIsLost"), "File %1 is lost = gone");
  EXPECT_EQ(LangText("Absent"), "");
  EXPECT_EQ(LangText("Caption"), "");  // only [General] counts
  LoadLanguageStrings(path("Missing.lng"));
  EXPECT_EQ(LangText("BCOK"), "");  // a missing file leaves every text empty
  EXPECT_TRUE(ListLanguages(dir.path()).contains("Test"));
}

TEST_F(ShellFixture, ExceptionLogLine) {
  const QString log = path("ErrorInfo.txt");
  {
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // an empty log of the previous run
  }
  TGlobalException handler(log);
  EXPECT_FALSE(QFile::exists(log));  // deleted at start even when nothing happens
  handler.handle(std::runtime_error("disk on fire"));
  handler.handle(std::invalid_argument("bad"));
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith("\tstd::runtime_error:disk on fire")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith("\tstd::invalid_argument:bad"));

  const QDateTime midnight(QDate(2026, 1, 2), QTime(0, 0));
  const QString line = TGlobalException::FormatLine(midnight, "E", "m");
  EXPECT_EQ(line, QLocale::system().toString(midnight.date(), QLocale::ShortFormat) + "\tE:m");
  const QDateTime later(QDate(2026, 1, 2), QTime(13, 4, 5));
  EXPECT_TRUE(TGlobalException::FormatLine(later, "E", "m")
                  .contains(QLocale::system().toString(later.time(), QLocale::LongFormat)));
}

TEST_F(ShellFixture, TheSampleIsOfferedOnceOnTheFirstStart) {
  ScopedMessageRecorder messages;
  // No sample beside the program: nothing is asked.
  EXPECT_FALSE(AcceptSampleOnFirstStart());
  EXPECT_TRUE(messages.recorder.questions.isEmpty());
  QFile sample(::Run().shippedSampleFile());
  ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
  sample.close();
  // First start: asked, the answer taken; never asked again, even after a No.
  messages.recorder.answers = {int(mrNo)};
  EXPECT_FALSE(AcceptSampleOnFirstStart());
  EXPECT_EQ(messages.recorder.questions.size(), 1);
  EXPECT_EQ(AppSetting("SampleOffered"), "Y");
  EXPECT_FALSE(AcceptSampleOnFirstStart());
  EXPECT_EQ(messages.recorder.questions.size(), 1);
  SetAppSetting("SampleOffered", "N");
  EXPECT_TRUE(AcceptSampleOnFirstStart());
}
