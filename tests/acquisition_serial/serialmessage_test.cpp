// Turning messages into values, the settings file and the reading placement, without ports.
#include "acquisition/serialmessage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "acquisition/serialplacement.h"
#include "acquisition/serialsettings.h"
#include "app/inifile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
QVector<SerialSegmentDef> Segments(std::initializer_list<SerialSegmentDef> s) {
  return QVector<SerialSegmentDef>(s);
}
}  // namespace

TEST(SerialMessage, CleaningDataCharacterSegmentsAndFormulas) {
  struct Case {
    const char *why;
    QString text;
    int eventChar, dataChar;
    QVector<SerialSegmentDef> segments;
    QString values;
  };
  const Case cases[] = {
      {"segment 1-5 of 12.34 CR LF", "12.34\r\n", 10, 0, Segments({{1, 5, ""}}), "12.34"},
      {"segment 1-7 loses the line end", "12.34\r\n", 10, 0, Segments({{1, 7, ""}}), "12.34"},
      {"data character '='", "W=12.5\r\n", 10, '=', Segments({{1, 10, ""}}), "12.5"},
      {"text after the last data character", "A=1=2.5\r\n", 10, '=', Segments({{1, 10, ""}}), "2.5"},
      {"data character missing empties the message", "12.5\r\n", 10, '=', Segments({{1, 10, ""}}), ""},
      {"formula x*1000", "0.05\r\n", 10, 0, Segments({{1, 8, "x*1000"}}), "50"},
      {"formula keeps a text", "abc\r\n", 10, 0, Segments({{1, 8, "x*1000"}}), "abc"},
      {"negative value in a formula", "-1.5\n", 10, 0, Segments({{1, 8, "X*2"}}), "-3"},
      {"range past the end", "1.5\n", 10, 0, Segments({{3, 40, ""}}), "5"},
      {"range wholly past the end", "1.5\n", 10, 0, Segments({{10, 12, "x+1"}}), ""},
      {"two segments joined", "ST,+0012.345,g\r\n", 10, 0, Segments({{4, 12, ""}, {14, 14, ""}}),
       "+0012.345,g"},
      {"blanks inside a segment", " 1 2.5 \r\n", 10, 0, Segments({{1, 9, ""}}), "12.5"},
      {"CR as event character with a data character", "V:7.25\r", 13, ':', Segments({{1, 9, ""}}), "7.25"},
  };
  for (const Case &c : cases) {
    const SerialReading r = ProcessSerialMessage(c.text, c.eventChar, c.dataChar, c.segments);
    EXPECT_EQ(r.values, c.values) << c.why;
    EXPECT_FALSE(r.formulaFailed) << c.why;
  }
  // Cleaning takes the line end around the event character with it.
  EXPECT_EQ(SerialMessageBody("W=12.5\r\n", 10, '='), "12.5");
  EXPECT_EQ(CleanSerialMessage("a \n b\r\n", 10), "ab");
  // A formula that cannot be evaluated marks the reading instead of giving a value.
  EXPECT_TRUE(ProcessSerialMessage("2\n", 10, 0, Segments({{1, 1, "x*/"}})).formulaFailed);
  EXPECT_TRUE(ProcessSerialMessage("0\n", 10, 0, Segments({{1, 1, "1/x"}})).formulaFailed);
}

TEST(SerialMessage, RequestTokensAndLineEnds) {
  EXPECT_EQ(SerialRequestBytes("R,#13#10"), QByteArray("R\r\n"));
  EXPECT_EQ(SerialRequestBytes("?"), QByteArray("?"));
  EXPECT_EQ(SerialRequestBytes("S,I,#10#13"), QByteArray("SI\n\r"));
  EXPECT_EQ(SerialRequestBytes("#13,P,#10"), QByteArray("\rP\n"));
}

TEST(SerialMessage, BufferJoinsPiecesAndStaysBounded) {
  SerialMessageBuffer b(10, 64);
  EXPECT_TRUE(b.append("12.").isEmpty());
  EXPECT_TRUE(b.append("3").isEmpty());
  const auto one = b.append("4\r\n5.6\r\n7");
  ASSERT_EQ(one.size(), 2);
  EXPECT_EQ(one[0], QByteArray("12.34\r\n"));
  EXPECT_EQ(one[1], QByteArray("5.6\r\n"));
  EXPECT_EQ(b.pending(), QByteArray("7"));
  // A device that never sends the event character cannot fill memory.
  b.append(QByteArray(100, 'x'));
  EXPECT_EQ(b.overflows(), 1);
  EXPECT_TRUE(b.pending().isEmpty());
  // The tail of the broken message, up to its event character, is no reading; the next one is.
  EXPECT_TRUE(b.append(QByteArray(500, '9')).isEmpty());
  EXPECT_TRUE(b.pending().isEmpty());
  EXPECT_TRUE(b.append("1\n").isEmpty());
  EXPECT_EQ(b.append("2\n").value(0), QByteArray("2\n"));
  EXPECT_EQ(b.overflows(), 1);
}

// A message longer than the limit, whether it arrives in one piece or many, is dropped whole and
// counted once; the messages around it are kept. Messages of exactly the limit are whole.
TEST(SerialMessage, OverlongMessagesAreDroppedWholeAndCountedOnce) {
  const QByteArray atLimit = QByteArray(63, '5') + '\n';
  const QByteArray overLimit = QByteArray(64, '6') + '\n';
  struct Case {
    const char *what;
    QList<QByteArray> pieces;
    QList<QByteArray> messages;
    int broken;
  };
  const Case cases[] = {
      {"one piece", {"1\n" + overLimit + "2\n"}, {"1\n", "2\n"}, 1},
      {"exactly the limit", {atLimit}, {atLimit}, 0},
      {"many pieces",
       {"1\n" + overLimit.left(30), overLimit.mid(30, 30), overLimit.mid(60) + "2\n"},
       {"1\n", "2\n"},
       1},
      {"two in a row", {overLimit + overLimit, "3\n"}, {"3\n"}, 2},
      {"cut just past the limit", {QByteArray(65, '7'), "\n4\n"}, {"4\n"}, 1},
  };
  for (const Case &c : cases) {
    SerialMessageBuffer b(10, 64);
    QList<QByteArray> got;
    for (const QByteArray &p : c.pieces) got += b.append(p);
    EXPECT_EQ(got, c.messages) << c.what;
    EXPECT_EQ(b.overflows(), c.broken) << c.what;
  }
}

TEST(SerialSettings, DefaultsOfAPortWithoutSectionAndTheFilesPorts) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("ComPorts.ini");
  const ComPortConfig c = ReadComPortConfig(ComPortSection::Read(ini, "/dev/ttyX9"), "/dev/ttyX9");
  EXPECT_TRUE(c.enabled);
  EXPECT_EQ(c.baudRate, "9600");
  EXPECT_EQ(c.dataBits, "8");
  EXPECT_EQ(c.stopBits, "1");
  EXPECT_EQ(c.parity, "None");
  EXPECT_EQ(c.eventChar, 10);
  EXPECT_EQ(c.dataChar, 0);
  EXPECT_EQ(c.mode, "Forwardly");
  EXPECT_FALSE(c.dtr);
  ASSERT_EQ(c.segments.size(), 1);
  EXPECT_EQ(c.segments[0].from, 1);
  EXPECT_EQ(c.segments[0].to, 1);

  IniWriteSection(ini, "/tmp/ttyV1",
                  {"Enabled=N", "DataCount=2", "ByteFrom1=3", "ByteTo1=", "Formula1=x*2", "EventChar=300",
                   "ComDataType=Passively", "SecondsPassively=abc"});
  const ComPortConfig v = ReadComPortConfig(ComPortSection::Read(ini, "/tmp/ttyV1"), "/tmp/ttyV1");
  EXPECT_FALSE(v.enabled);
  ASSERT_EQ(v.segments.size(), 2);
  EXPECT_EQ(v.segments[1].from, 3);
  EXPECT_EQ(v.segments[1].to, 1);  // empty: the default
  EXPECT_EQ(v.segments[1].formula, "x*2");
  EXPECT_EQ(v.eventChar, 10);          // not a byte: the default
  EXPECT_EQ(v.requestInterval, 1000);  // not a number: the default
  EXPECT_TRUE(ListSerialPorts(ini).contains("/tmp/ttyV1"));
}

TEST(SerialPlacement, WrapsFillsAndDropsAsTheSettingsSay) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);  // one frozen row
  ASSERT_EQ(s->frozenRowCount(), 1);
  s->setActiveCell(2, 1);
  const AutoDataSettings five{false, 5};
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(PlaceComReading(book, QString::number(i), five));
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(s->text(2, r), QString::number(r));
  EXPECT_EQ(s->text(3, 1), "6");  // the sixth: top data row of the next column
  EXPECT_EQ(s->activeCol(), 3);
  EXPECT_EQ(s->activeRow(), 2);
  EXPECT_TRUE(book.isModified());
  // One undo step per reading.
  book.undoStack()->undo();
  EXPECT_TRUE(s->text(3, 1).isEmpty());
  EXPECT_EQ(s->text(2, 5), "5");

  Workbook book2;
  Sheet *h = AddMultiTitleSheet(book2);
  h->setActiveCell(0, 4);
  const AutoDataSettings across{true, 0};
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(PlaceComReading(book2, QString::number(i), across));
  EXPECT_EQ(h->text(29, 4), "29");  // no wrapping
  EXPECT_EQ(h->activeCol(), 30);
  EXPECT_EQ(h->activeRow(), 4);
  const AutoDataSettings rows3{true, 3};
  h->setActiveCell(0, 5);
  for (int i = 0; i < 4; ++i) PlaceComReading(book2, QString::number(i), rows3);
  EXPECT_EQ(h->text(2, 5), "2");
  EXPECT_EQ(h->text(0, 6), "3");  // first data column of the next row

  // Not one number: nothing written, the cursor stays.
  const int undoCount = book2.undoStack()->count();
  for (const char *bad : {"abc", "1.5,2.5", "", " "}) EXPECT_FALSE(PlaceComReading(book2, bad, rows3)) << bad;
  EXPECT_EQ(book2.undoStack()->count(), undoCount);
  EXPECT_EQ(h->activeCol(), 1);
  EXPECT_EQ(h->activeRow(), 6);
}
