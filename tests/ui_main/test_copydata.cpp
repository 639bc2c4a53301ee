// The copy-data block and the three-field rule, without a window.
#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "app/copydatablock.h"
#include "app/runstate.h"
#include "mainwindowfixture.h"
#include "ui/main/copydatafeed.h"
#include "ui/main/copydataserver.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {

QByteArray RawBlock(qint32 field, const QByteArray &utf16, int size = CopyDataBlockSize) {
  QByteArray b(CopyDataBlockSize, '\0');
  std::memcpy(b.data() + 4, utf16.constData(), size_t(qMin<qsizetype>(utf16.size(), 512)));
  qToLittleEndian<qint32>(field, b.data() + 516);
  return b.left(size);
}

QByteArray Utf16(const QString &s) {
  QByteArray out;
  for (QChar c : s) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

TEST(CopyDataBlock, ParsesTheLayoutAndRefusesWhatItDoesNotCover) {
  struct Case {
    const char *what;
    QByteArray block;
    bool ok;
    int field;
    QString text;
  };
  const QString chinese = QString::fromUtf8("直径 12.5");
  const QString longText(300, QChar('7'));
  QByteArray reservedJunk = RawBlock(2, Utf16("x"));
  reservedJunk[0] = '\xFF';
  reservedJunk[3] = '\x7F';
  const Case cases[] = {
      {"field 0", RawBlock(0, Utf16("12.5")), true, 0, "12.5"},
      {"field 2, reserved bytes ignored", reservedJunk, true, 2, "x"},
      {"text ends at the null", RawBlock(1, Utf16(QString("ab") + QChar(0) + "cd")), true, 1, "ab"},
      {"UTF-16 beyond Latin", RawBlock(0, Utf16(chinese)), true, 0, chinese},
      {"blanks kept for the caller to trim", RawBlock(0, Utf16("  5 ")), true, 0, "  5 "},
      {"no null: 255 characters at most", RawBlock(0, Utf16(longText)), true, 0, longText.left(255)},
      {"empty text", RawBlock(2, QByteArray()), true, 2, ""},
      {"field 3", RawBlock(3, Utf16("1")), false, -1, ""},
      {"field -1", RawBlock(-1, Utf16("1")), false, -1, ""},
      {"field far out", RawBlock(0x01000000, Utf16("1")), false, -1, ""},
      {"short block", RawBlock(0, Utf16("1"), 519), false, -1, ""},
      {"nothing", QByteArray(), false, -1, ""},
  };
  for (const Case &c : cases) {
    CopyDataMessage m;
    EXPECT_EQ(ParseCopyDataBlock(c.block, m), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(m.field, c.field) << c.what;
    EXPECT_EQ(m.text, c.text) << c.what;
  }
  // What the sender builds is what the receiver reads.
  CopyDataMessage m;
  ASSERT_TRUE(ParseCopyDataBlock(BuildCopyDataBlock(1, chinese), m));
  EXPECT_EQ(m.field, 1);
  EXPECT_EQ(m.text, chinese);
  EXPECT_EQ(BuildCopyDataBlock(0, longText).size(), CopyDataBlockSize);
}

struct FeedFixture : ::testing::Test {
  QTemporaryDir dir;
  Workbook book;
  TCopyDataFeed feed;
  void SetUp() override {
    SetProgramFolders(dir.path(), dir.path());
    PrepareWorkbook(book, 4);
    AddSingleTitleSheet(book);
    ::Run().feedFirstColumn = 1;
    ::Run().feedNextRow = 1;
  }
  bool send(int field, const QString &text) { return feed.Apply(&book, CopyDataMessage{field, text}); }
  QString cell(int c, int r) const { return book.activeSheet()->text(c, r); }
};

TEST_F(FeedFixture, ThreeFieldsFillARowThenMoveOn) {
  // a, empty, c: a in the first column, c right after it, then the next row.
  EXPECT_TRUE(send(0, "a"));
  EXPECT_TRUE(send(1, ""));
  EXPECT_TRUE(send(2, "c"));
  EXPECT_EQ(cell(0, 1), "a");
  EXPECT_EQ(cell(1, 1), "c");
  EXPECT_EQ(cell(2, 1), "");
  EXPECT_EQ(::Run().feedNextRow, 2);

  // Empty first field: the second takes the first column and the third the next one.
  send(0, " ");
  send(1, " b ");
  send(2, "c");
  EXPECT_EQ(cell(0, 2), "b");
  EXPECT_EQ(cell(1, 2), "c");

  // All three present.
  send(0, "1");
  send(1, "2");
  send(2, "3");
  EXPECT_EQ(QStringList({cell(0, 3), cell(1, 3), cell(2, 3)}), QStringList({"1", "2", "3"}));

  // An empty third field still advances the row; the first two alone do not.
  send(0, "x");
  send(2, "");
  EXPECT_EQ(::Run().feedNextRow, 5);
  send(0, "y");
  send(1, "z");
  EXPECT_EQ(::Run().feedNextRow, 5);
  EXPECT_EQ(cell(0, 5), "y");
  EXPECT_EQ(cell(1, 5), "z");
  EXPECT_TRUE(book.isModified());
  EXPECT_TRUE(book.undoStack()->canUndo());
}

TEST_F(FeedFixture, StartsAtTheConfiguredColumnAndNeedsASheet) {
  ::Run().feedFirstColumn = 3;
  send(0, "a");
  send(1, "b");
  send(2, "c");
  EXPECT_EQ(cell(2, 1), "a");
  EXPECT_EQ(cell(3, 1), "b");
  EXPECT_EQ(cell(4, 1), "c");
  EXPECT_EQ(cell(0, 1), "");

  Workbook empty;
  ::Run().feedNextRow = 7;
  EXPECT_FALSE(feed.Apply(&empty, CopyDataMessage{2, "c"}));
  EXPECT_FALSE(feed.Apply(nullptr, CopyDataMessage{2, "c"}));
  EXPECT_EQ(::Run().feedNextRow, 7);
}

// A raw client for what the sender never sends.
void SendRaw(const QString &server, const QByteArray &bytes) {
  QLocalSocket s;
  s.connectToServer(server);
  ASSERT_TRUE(s.waitForConnected(3000));
  s.write(bytes);
  s.waitForBytesWritten(3000);
  s.disconnectFromServer();
}

TEST(CopyDataServer, TakesWholeBlocksAndDropsAConnectionThatSendsGarbage) {
  QTemporaryDir dir;
  TCopyDataServer server;
  const QString name = dir.filePath("feed");
  ASSERT_TRUE(server.start(name));
  // Only the owner may connect.
  EXPECT_EQ(QFile::permissions(server.fullServerName()) &
                (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
            QFileDevice::Permissions());
  QList<CopyDataMessage> got;
  QObject::connect(&server, &TCopyDataServer::messageReceived, [&](const CopyDataMessage &m) { got << m; });

  // Two good blocks, a bad field number, then a block that must not be read any more.
  QByteArray stream = BuildCopyDataBlock(0, "a") + BuildCopyDataBlock(2, "c") + RawBlock(7, Utf16("bad")) +
                      BuildCopyDataBlock(1, "late");
  SendRaw(name, stream);
  // A short tail is ignored.
  SendRaw(name, BuildCopyDataBlock(1, "b") + QByteArray(100, 'x'));
  ASSERT_TRUE(WaitFor([&] { return got.size() >= 3; }));
  QTest::qWait(100);
  ASSERT_EQ(got.size(), 3);
  EXPECT_EQ(got[0].text, "a");
  EXPECT_EQ(got[1].field, 2);
  EXPECT_EQ(got[2].text, "b");

  // Pure garbage of any length: nothing arrives and the server keeps serving.
  SendRaw(name, QByteArray(5000, '\xEE'));
  SendRaw(name, BuildCopyDataBlock(0, "after"));
  ASSERT_TRUE(WaitFor([&] { return got.size() >= 4; }));
  EXPECT_EQ(got[3].text, "after");
}

}  // namespace
