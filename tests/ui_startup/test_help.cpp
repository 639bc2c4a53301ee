// Help -> Contents shows the user guide, with its pictures, from the program's files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "ui/main/frmhelp.h"
#include "ui/main/frmmain.h"

namespace {
struct HelpTest : ::testing::Test {
  QTemporaryDir folder;
  ScopedMessageRecorder messages;
  void SetUp() override {
    for (const char *f : {"English.lng", "ChineseGB.lng", "ChineseBig5.lng", "Language.ini"})
      QFile::copy(QStringLiteral(VAROMET_SOURCE_DIR "/resources/") + f, folder.filePath(f));
    SetProgramFolders(folder.path(), folder.path());
    SetActiveLanguageName("ChineseGB");
    LoadLanguageStrings(::Run().languageFile());
  }
  void TearDown() override { ClearLanguageStrings(); }
  TfrmHelp *openHelp(TfrmMain &main) {
    RegisterHelpContents(main);
    main.action("actContents")->trigger();
    return main.findChild<TfrmHelp *>();
  }
};
}  // namespace

TEST_F(HelpTest, ContentsShowsTheGuideWithItsPictures) {
  const QString docs = QStringLiteral(VAROMET_SOURCE_DIR "/docs");
  QDir().mkpath(folder.filePath("docs/pictures"));
  QFile::copy(docs + "/user-guide.md", folder.filePath("docs/user-guide.md"));
  const QStringList pictures = QDir(docs + "/pictures").entryList({"*.png"});
  ASSERT_FALSE(pictures.isEmpty());
  for (const QString &p : pictures)
    QFile::copy(docs + "/pictures/" + p, folder.filePath("docs/pictures/" + p));

  TfrmMain main;
  RegisterHelpContents(main);
  QAction *contents = main.action("actContents");
  EXPECT_TRUE(contents->isVisible());
  EXPECT_TRUE(contents->isEnabled());
  EXPECT_EQ(contents->shortcut(), QKeySequence(QKeySequence::HelpContents));
  contents->trigger();
  TfrmHelp *help = main.findChild<TfrmHelp *>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), QString::fromUtf8("帮助内容"));
  QTextDocument *doc = help->browser()->document();
  const QString text = doc->toPlainText();
  for (const char *section :
       {"Getting started", "Control charts", "Rules for special causes", "Capability",
        "Measurement-system studies", "Collecting readings", "Importing data", "Reports", "The command line"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(section))) << section;
  // Every picture the guide names is found and drawn.
  int images = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (!f.isImageFormat()) continue;
      ++images;
      const QVariant image = doc->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()));
      EXPECT_TRUE(image.isValid() && !image.value<QImage>().isNull())
          << f.toImageFormat().name().toStdString();
    }
  EXPECT_EQ(images, pictures.size());

  // A second Contents raises the same window.
  contents->trigger();
  EXPECT_EQ(main.findChildren<TfrmHelp *>().size(), 1);
  EXPECT_TRUE(messages.recorder.infos.isEmpty());
}

TEST_F(HelpTest, MissingGuideIsReported) {
  TfrmMain main;
  EXPECT_EQ(openHelp(main), nullptr);
  ASSERT_EQ(messages.recorder.infos.size(), 1);
  EXPECT_TRUE(messages.recorder.infos[0].contains("user-guide.md"));
}
