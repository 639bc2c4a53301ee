#pragma once
#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// Two connected serial devices: socat joins two pseudo terminals and links them as `a` and `b` in a
// temporary folder. What is written to one arrives at the other, byte for byte.
class PtyPair {
 public:
  PtyPair() {
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty() || !m_dir.isValid()) return;
    m_a = m_dir.filePath(QStringLiteral("a"));
    m_b = m_dir.filePath(QStringLiteral("b"));
    m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // socat shares the test's error output: if the test dies, socat must go too, or the test
    // runner waits on that output for ever.
    m_socat.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_socat.start(
        socat, {QStringLiteral("pty,raw,echo=0,link=") + m_a, QStringLiteral("pty,raw,echo=0,link=") + m_b});
    QDeadlineTimer deadline(5000);
    while (!(QFileInfo::exists(m_a) && QFileInfo::exists(m_b)) && !deadline.hasExpired()) QTest::qWait(10);
  }
  ~PtyPair() { vanish(); }
  PtyPair(const PtyPair &) = delete;
  PtyPair &operator=(const PtyPair &) = delete;

  bool ok() const { return QFileInfo::exists(m_a) && QFileInfo::exists(m_b); }
  QString a() const { return m_a; }
  QString b() const { return m_b; }
  QString folder() const { return m_dir.path(); }
  // Ends socat: both devices disappear, as an unplugged adapter does.
  void vanish() {
    if (m_socat.state() == QProcess::NotRunning) return;
    m_socat.terminate();
    if (!m_socat.waitForFinished(3000)) {
      m_socat.kill();
      m_socat.waitForFinished(3000);
    }
  }

 private:
  QTemporaryDir m_dir;
  QString m_a, m_b;
  QProcess m_socat;
};

// The far end of a pair, opened as the instrument.
inline bool OpenInstrument(QSerialPort &port, const QString &path) {
  port.setPortName(path);
  return port.open(QIODevice::ReadWrite);
}

// Writes and waits until the bytes have left.
inline void Send(QSerialPort &port, const QByteArray &bytes) {
  port.write(bytes);
  QDeadlineTimer deadline(3000);
  while (port.bytesToWrite() > 0 && !deadline.hasExpired()) port.waitForBytesWritten(100);
}
