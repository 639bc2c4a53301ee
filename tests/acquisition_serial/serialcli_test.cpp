// varomet-cli collect fed by varomet-sim over a pseudo-terminal pair: the whole headless path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "../common/clirun.h"
#include "../common/ptypair.h"
#include "app/inifile.h"
#include "app/messages.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {

// Both executables are found in the build's binary folder, named by the compile-time macro
// VAROMET_BIN_DIR that is pasted in front of each file name.
const QString kSim = QStringLiteral(VAROMET_BIN_DIR "/varomet-sim");
const QString kCli = QStringLiteral(VAROMET_BIN_DIR "/varomet-cli");

// The first column of the first sheet's data rows, as collected.
QStringList Collected(const QString &vnx) {
  ScopedMessageRecorder quiet;
  Workbook book;
  // An unreadable project gives a one-entry marker list instead of an empty one, so a comparison
  // with the expected readings fails and shows why.
  if (!OpenProject(book, vnx)) return {QStringLiteral("<unreadable>")};
  const Sheet &s = *book.sheet(0);
  QStringList out;
  // Reads down the first non-frozen column from the first data row to the last used row; with one
  // frozen row and usedRowCount 21 it returns rows 1 to 20.
  for (int r = s.frozenRowCount(); r < s.usedRowCount(); ++r) out << s.text(s.frozenColCount(), r);
  return out;
}

// Each test gets a fresh temporary folder, a pseudo-terminal pair and a collect process; collect
// listens on end a while the simulator or a hand-opened port writes to end b.
struct CollectTest : ::testing::Test {
  QTemporaryDir dir;
  PtyPair pty;
  QProcess collect;
  // Without a working pair no test can run, so setup stops here rather than letting every later
  // step fail on its own.
  void SetUp() override { ASSERT_TRUE(pty.ok()); }
  void startCollect(const QStringList &args) {
    // The caller's options come after "collect --port <end a>", so every test shares the same
    // command and port.
    collect.start(kCli, QStringList{"collect", "--port", pty.a()} + args);
    ASSERT_TRUE(collect.waitForStarted());
    QTest::qWait(300);  // the port is open before the instrument starts
  }
  int runSim(const QStringList &args) {
    QProcess sim;
    sim.start(kSim, QStringList{"--device", pty.b()} + args);
    // A simulator still running after 20 seconds gives -1, which no test accepts as success.
    if (!sim.waitForFinished(20000)) return -1;
    return sim.exitCode();
  }
  QJsonObject finish(int *exitCode) {
    // EXPECT rather than ASSERT because the function returns a value; the exit code and output are
    // read even after a timeout, so the later checks still report.
    EXPECT_TRUE(collect.waitForFinished(20000));
    *exitCode = collect.exitCode();
    // Standard output must be one JSON object; anything else parses to an empty object, whose
    // value() lookups give 0 or false and fail the checks.
    return QJsonDocument::fromJson(collect.readAllStandardOutput()).object();
  }
};

}  // namespace

// The file holds 25 values but collect stops at 20, so only 10.00 to 10.19 must arrive, in the
// order sent.
TEST_F(CollectTest, CountOfReadingsFromAValuesFileInOrder) {
  const QString values = dir.filePath("values.csv");
  QFile f(values);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Diameter\n");
  for (int i = 0; i < 25; ++i) f.write(QByteArray::number(10 + i * 0.01, 'f', 2) + "\n");
  f.close();
  const QString out = dir.filePath("run.vnx");
  startCollect({"--count", "20", "--out", out});
  EXPECT_EQ(runSim({"--format", "plain", "--rate", "200", "--values", values}), 0);
  int code = -1;
  const QJsonObject r = finish(&code);
  EXPECT_EQ(code, 0) << collect.readAllStandardError().toStdString();
  EXPECT_EQ(r.value("readings").toInt(), 20);
  QStringList expected;
  for (int i = 0; i < 20; ++i) expected << QString::number(10 + i * 0.01, 'f', 2);
  EXPECT_EQ(Collected(out), expected);
}

// With a standard deviation of 0 every simulated value equals the mean 2, and Formula0=x*10 turns
// each reading into 20.
TEST_F(CollectTest, SettingsFileSegmentsAndDataCharacter) {
  const QString ini = dir.filePath("ports.ini");
  IniWriteSection(ini, pty.a(), {"ByteFrom0=4", "ByteTo0=12", "Formula0=x*10"});
  const QString out = dir.filePath("seg.vnx");
  startCollect({"--settings", ini, "--count", "3", "--out", out});
  EXPECT_EQ(runSim({"--format", "segments", "--rate", "0", "--count", "3", "--mean", "2", "--sd", "0"}), 0);
  int code = -1;
  finish(&code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Collected(out), (QStringList{"20", "20", "20"}));

  // A second run appends below the readings already in the file.
  IniWriteSection(ini, pty.a(), {"DataChar=61", "ByteFrom0=1", "Formula0="});
  // The same output file is reused, so the second run's two readings must follow the first run's
  // three.
  startCollect({"--settings", ini, "--count", "2", "--out", out});
  EXPECT_EQ(runSim({"--format", "datachar", "--rate", "0", "--count", "2", "--mean", "1.5", "--sd", "0"}), 0);
  finish(&code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Collected(out), (QStringList{"20", "20", "20", "1.500", "1.500"}));
}

// A 60-second budget keeps collect running long after the 7 readings, so only the interrupt can
// end it; it must still exit 0 and keep all 7.
TEST_F(CollectTest, InterruptKeepsEveryReadingReceived) {
  const QString out = dir.filePath("ctrlc.vnx");
  startCollect({"--seconds", "60", "--out", out});
  EXPECT_EQ(runSim({"--format", "plain", "--rate", "0", "--count", "7", "--seed", "3"}), 0);
  // Gives collect time to take in the last readings before the signal arrives.
  QTest::qWait(400);
  ::kill(pid_t(collect.processId()), SIGINT);
  int code = -1;
  const QJsonObject r = finish(&code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(r.value("interrupted").toBool());
  EXPECT_EQ(r.value("readings").toInt(), 7);
  EXPECT_EQ(Collected(out).size(), 7);
}

// Every case must exit with 1 and name its problem on standard error, and none may create the
// output file.
TEST_F(CollectTest, BadOptionsAndAMissingPortAreRefused) {
  struct Case {
    QStringList args;
    const char *message;
  };
  const QString out = dir.filePath("never.vnx");
  const QString fifo = dir.filePath("settings.ini");
  // A named pipe, /dev/zero and a folder are three settings paths that exist but are not regular
  // files.
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString regular = dir.filePath("plain.txt");
  {
    QFile f(regular);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12.5\n");
  }
  // Giving neither --count nor --seconds, or giving both, is a usage error.
  const Case cases[] = {
      {{"collect", "--port", pty.a(), "--count", "abc", "--out", out}, "--count"},
      {{"collect", "--port", pty.a(), "--seconds", "-1", "--out", out}, "--seconds"},
      {{"collect", "--port", pty.a(), "--out", out}, "usage"},
      {{"collect", "--port", pty.a(), "--count", "1", "--seconds", "1", "--out", out}, "usage"},
      {{"collect", "--port", dir.filePath("nothing"), "--count", "1", "--out", out}, "cannot open"},
      {{"collect", "--port", pty.a(), "--settings", dir.filePath("none.ini"), "--count", "1", "--out", out},
       "not found"},
      {{"collect", "--port", pty.a(), "--settings", "/dev/zero", "--count", "1", "--out", out},
       "not a regular file"},
      {{"collect", "--port", pty.a(), "--settings", fifo, "--count", "1", "--out", out},
       "not a regular file"},
      {{"collect", "--port", pty.a(), "--settings", dir.path(), "--count", "1", "--out", out},
       "not a regular file"},
      {{"collect", "--port", regular, "--count", "1", "--out", out}, "is a regular file, not a serial port"},
      {{"collect", "--port", dir.path(), "--count", "1", "--out", out}, "is a folder, not a serial port"},
  };
  for (const Case &c : cases) {
    const CliRun r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
  }
  // Checked once after all cases: no refused run may leave an output file behind.
  EXPECT_FALSE(QFile::exists(out));
}

// Without --settings every default applies, and nothing about a missing file name reaches the user.
// A message longer than the engine keeps is counted as dropped, and no part of it is a reading.
TEST_F(CollectTest, DefaultsAreQuietAndAnOverlongMessageIsDropped) {
  const QString out = dir.filePath("long.vnx");
  startCollect({"--count", "2", "--out", out});
  QSerialPort instrument;
  ASSERT_TRUE(OpenInstrument(instrument, pty.b()));
  // A good reading, a 100000-byte message with no line end inside it, then another good reading.
  QByteArray flood = "4.25\r\n" + QByteArray(100000, '8') + "\r\n4.75\r\n";
  // Written in 4096-byte pieces with short pauses, so the overlong message reaches collect in many
  // reads rather than one.
  for (int at = 0; at < flood.size(); at += 4096) {
    Send(instrument, flood.mid(at, 4096));
    QTest::qWait(2);
  }
  int code = -1;
  const QJsonObject r = finish(&code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(r.value("readings").toInt(), 2);
  EXPECT_EQ(r.value("dropped").toInt(), 1);
  EXPECT_EQ(Collected(out), (QStringList{"4.25", "4.75"}));
  const QByteArray err = collect.readAllStandardError();
  EXPECT_FALSE(err.contains("QFSFileEngine")) << err.toStdString();
  EXPECT_FALSE(err.contains("file name")) << err.toStdString();
}

// Exit code 2, set apart from 0, marks a run that ended because the port disappeared, yet the 4
// readings received must still be saved.
TEST_F(CollectTest, LosingTheDeviceSavesWhatCameAndSaysSo) {
  const QString out = dir.filePath("lost.vnx");
  startCollect({"--seconds", "60", "--out", out});
  EXPECT_EQ(runSim({"--format", "plain", "--rate", "0", "--count", "4"}), 0);
  QTest::qWait(300);
  // The device disappears while collect still has most of its 60 seconds left.
  pty.vanish();
  int code = -1;
  const QJsonObject r = finish(&code);
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(r.contains("portLost"));
  EXPECT_EQ(Collected(out).size(), 4);
}
