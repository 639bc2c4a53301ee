// The collection engine on real pseudo terminals: what an instrument writes at one end becomes
// readings at the other.
#include <gtest/gtest.h>

#include <QSerialPort>
#include <QTemporaryDir>

#include "../common/ptypair.h"
#include "../ui_main/mainwindowfixture.h"
#include "acquisition/serialplacement.h"
#include "acquisition/tcomporthandler.h"
#include "app/inifile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {

struct SerialPortsTest : ::testing::Test {
  QTemporaryDir dir;
  PtyPair pty;
  QString ini;
  QSerialPort instrument;
  QStringList readings;
  std::unique_ptr<TComPortHandler> engine;

  void SetUp() override {
    ASSERT_TRUE(pty.ok()) << "socat could not make a pseudo-terminal pair";
    ini = dir.filePath("ComPorts.ini");
  }
  // The engine on pty a with the given section lines; the instrument on pty b.
  void start(const QStringList &section = {}) {
    if (!section.isEmpty()) IniWriteSection(ini, pty.a(), section);
    engine = std::make_unique<TComPortHandler>(nullptr, ini);
    engine->OnReading = [this](TComPortHandler &, const QString &, const QString &, const QString &,
                               const QString &values) { readings << values; };
    engine->LoadSettings({pty.a()});
    QString error;
    ASSERT_TRUE(engine->StartAll(&error)) << error.toStdString();
    ASSERT_TRUE(OpenInstrument(instrument, pty.b()));
  }
};

}  // namespace

TEST_F(SerialPortsTest, AMessageSplitAcrossThreeWritesIsOneReading) {
  start({"DataCount=1", "ByteFrom0=1", "ByteTo0=7", "Instrument=Caliper 3"});
  QString instrumentName;
  engine->OnReading = [&](TComPortHandler &, const QString &port, const QString &inst, const QString &,
                          const QString &values) {
    EXPECT_EQ(port, pty.a());
    instrumentName = inst;
    readings << values;
  };
  for (const char *piece : {"12", ".3", "4\r\n"}) {
    Send(instrument, piece);
    QTest::qWait(30);
  }
  ASSERT_TRUE(WaitFor([&] { return !readings.isEmpty(); }));
  QTest::qWait(50);
  EXPECT_EQ(readings, QStringList{"12.34"});
  EXPECT_EQ(instrumentName, "Caliper 3");
}

TEST_F(SerialPortsTest, ABurstOfAThousandReadingsLandsInOrder) {
  start({"ByteTo0=10"});
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  s->setActiveCell(0, 1);
  const int steps = book.undoStack()->count();
  long long dropped = 0;
  engine->OnReading = [&](TComPortHandler &, const QString &, const QString &, const QString &,
                          const QString &v) {
    if (!PlaceComReading(book, v, AutoDataSettings{})) ++dropped;
  };
  QByteArray burst;
  for (int i = 0; i < 1000; ++i) burst += QByteArray::number(i) + ".5\r\n";
  Send(instrument, burst);
  ASSERT_TRUE(WaitFor([&] { return s->activeRow() == 1001; })) << s->activeRow();
  EXPECT_EQ(dropped, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(s->text(0, 1 + i), QString::number(i) + ".5") << i;
  EXPECT_EQ(book.undoStack()->count() - steps, 1000) << "one undo step per reading";
}

// An instrument sending a message longer than the engine keeps (a stuck device, line noise): the
// whole message is dropped and counted as broken, and neither its head nor its tail is a reading.
TEST_F(SerialPortsTest, AnOverlongMessageIsDroppedWholeAndCounted) {
  start({"ByteTo0=100000"});
  int broken = 0;
  engine->OnDropped = [&](const QString &port, const QString &) {
    EXPECT_EQ(port, pty.a());
    ++broken;
  };
  QByteArray flood = "1.5\r\n";
  flood += QByteArray(100000, '8');  // more than the engine holds for one message
  flood += "\r\n2.5\r\n";
  for (int at = 0; at < flood.size(); at += 4096) {
    Send(instrument, flood.mid(at, 4096));
    QTest::qWait(2);
  }
  ASSERT_TRUE(WaitFor([&] { return readings.size() == 2; })) << readings.join(' ').toStdString();
  QTest::qWait(100);
  EXPECT_EQ(readings, (QStringList{"1.5", "2.5"}));
  EXPECT_EQ(broken, 1);
}

TEST_F(SerialPortsTest, DataCharacterAndFormulaOnTheWire) {
  start({"DataChar=61", "ByteTo0=10", "Formula0=x*1000"});
  Send(instrument, "W=0.05\r\nW=abc\r\n");
  ASSERT_TRUE(WaitFor([&] { return readings.size() == 2; }));
  EXPECT_EQ(readings, (QStringList{"50", "abc"}));
}

TEST_F(SerialPortsTest, PassiveRequestArrivesEveryInterval) {
  start({"ComDataType=Passively", "Command=R,#13#10", "SecondsPassively=40", "ByteTo0=8"});
  QByteArray got;
  // The instrument answers each request with a reading.
  QObject::connect(&instrument, &QSerialPort::readyRead, [&] {
    const QByteArray bytes = instrument.readAll();
    got += bytes;
    for (int i = 0; i < bytes.count('\n'); ++i) instrument.write("7.5\r\n");
  });
  ASSERT_TRUE(WaitFor([&] { return got.count("R\r\n") >= 4 && readings.size() >= 3; }));
  EXPECT_EQ(got.left(6), QByteArray("R\r\nR\r\n"));
  EXPECT_EQ(got.size() % 3, 0) << "only whole requests";
  EXPECT_EQ(readings.first(), "7.5");
}

// The lines of a pseudo terminal cannot be driven: the message arrives on the wire, the CTS
// changes are handed to the handler.
TEST_F(SerialPortsTest, CtsMonitorTakesTheMessageWhenALongPulseEnds) {
  start({"ComDataType=CTSMonitor", "ByteTo0=8"});
  Send(instrument, "3.25\r\n");
  ASSERT_TRUE(WaitFor([&] { return !engine->lastReceived(0).isEmpty(); }));
  EXPECT_TRUE(readings.isEmpty()) << "a CTS monitor waits for the line";
  engine->PortCTSChange(0, true, 0);  // the first change after start is skipped
  engine->PortCTSChange(0, false, 500);
  EXPECT_TRUE(readings.isEmpty());
  engine->PortCTSChange(0, true, 1000);
  engine->PortCTSChange(0, false, 1099);  // 99 ms: too short, CTS counts as still high
  EXPECT_TRUE(readings.isEmpty());
  engine->PortCTSChange(0, false, 1100);
  EXPECT_EQ(readings, QStringList{"3.25"});
  engine->PortCTSChange(0, false, 1300);  // low again without a rise: nothing
  EXPECT_EQ(readings.size(), 1);
}

TEST_F(SerialPortsTest, TheDeviceVanishingStopsThePortAndKeepsTheReadings) {
  start({"ByteTo0=10"});
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  s->setActiveCell(0, 1);
  engine->OnReading = [&](TComPortHandler &, const QString &, const QString &, const QString &,
                          const QString &v) { PlaceComReading(book, v, AutoDataSettings{}); };
  QString lost;
  engine->OnPortLost = [&](const QString &port, const QString &error) {
    EXPECT_EQ(port, pty.a());
    lost = error.isEmpty() ? QStringLiteral("?") : error;
  };
  Send(instrument, "1.1\r\n2.2\r\n3.3\r\n4.");
  ASSERT_TRUE(WaitFor([&] { return s->activeRow() == 4; }));
  instrument.close();
  pty.vanish();
  ASSERT_TRUE(WaitFor([&] { return !lost.isEmpty(); })) << "the engine must notice the lost device";
  EXPECT_FALSE(engine->isOpen(0));
  EXPECT_EQ(s->text(0, 3), "3.3");
  EXPECT_TRUE(s->text(0, 4).isEmpty()) << "the unfinished message is no reading";
}

TEST_F(SerialPortsTest, APortThatCannotOpenIsNamedAndTheOthersAreClosedAgain) {
  const QString missing = dir.filePath("no-such-tty");
  IniWriteSection(ini, pty.a(), {"Enabled=Y"});
  IniWriteSection(ini, pty.b(), {"Enabled=N"});
  TComPortHandler h(nullptr, ini);
  h.LoadSettings({pty.a(), pty.b(), missing});
  QString error;
  EXPECT_FALSE(h.StartAll(&error));
  EXPECT_TRUE(error.startsWith(missing + ": ")) << error.toStdString();
  EXPECT_EQ(h.openPortCount(), 0);
  // The disabled port was never opened: the instrument can use it.
  ASSERT_TRUE(OpenInstrument(instrument, pty.b()));
}
