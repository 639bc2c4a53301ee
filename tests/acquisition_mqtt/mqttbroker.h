#pragma once
// A real broker for tests: mosquitto on 127.0.0.1 on a free port, with its own configuration,
// password file and persistence in a temporary folder.
#include <mosquitto.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

class TestBroker {
 public:
  static QString Binary(const QString &name) {
    return QStandardPaths::findExecutable(name,
                                          {"/usr/sbin", "/usr/local/sbin", "/usr/bin", "/usr/local/bin"});
  }
  // Empty when running; else why not.
  // `listenerLines` go with the listener (TLS files).
  QString start(const QString &user, const QString &password, const QString &listenerLines = {}) {
    if (Binary("mosquitto").isEmpty() || Binary("mosquitto_passwd").isEmpty())
      return QStringLiteral("mosquitto is not installed");
    if (!m_dir.isValid()) return QStringLiteral("no temporary folder");
    QTcpServer probe;  // a free port, released for the broker
    if (!probe.listen(QHostAddress::LocalHost, 0)) return QStringLiteral("no free port");
    m_port = probe.serverPort();
    probe.close();
    const QString pw = m_dir.filePath("passwords");
    if (QProcess::execute(Binary("mosquitto_passwd"), {"-c", "-b", pw, user, password}) != 0)
      return QStringLiteral("mosquitto_passwd failed");
    QFile conf(m_dir.filePath("broker.conf"));
    if (!conf.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the configuration");
    // Run as whoever runs the test (as root the broker would switch to its own user, who cannot
    // read our temporary folder). Unbounded queues: a subscriber that lags behind a fast publisher must not
    // lose messages.
    const passwd *me = getpwuid(getuid());
    conf.write(QStringLiteral("user %4\nlistener %1 127.0.0.1\nallow_anonymous false\npassword_file %2\n"
                              "persistence true\npersistence_location %3/\nautosave_interval 1\n"
                              "max_queued_messages 0\nmax_inflight_messages 1000\n%5")
                   .arg(m_port)
                   .arg(pw, m_dir.path(), QString::fromLocal8Bit(me ? me->pw_name : "root"), listenerLines)
                   .toUtf8());
    conf.close();
    return run();
  }
  QString run() {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The broker holds the test runner's inherited descriptors: it ends with the test.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.setStandardOutputFile(m_dir.filePath("broker.log"), QIODevice::Append);
    m_process.start(Binary("mosquitto"), {"-c", m_dir.filePath("broker.conf")});
    if (!m_process.waitForStarted(5000)) return QStringLiteral("mosquitto did not start");
    for (int i = 0; i < 250; ++i) {
      QTcpSocket s;
      s.connectToHost(QHostAddress::LocalHost, m_port);
      if (s.waitForConnected(100)) return {};
      QThread::msleep(20);
    }
    return QStringLiteral("mosquitto does not listen on %1").arg(m_port);
  }
  // A clean stop: the broker writes its persistent store.
  void stop() {
    m_process.terminate();
    m_process.waitForFinished(5000);
  }
  ~TestBroker() {
    if (m_process.state() != QProcess::NotRunning) stop();
  }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
  QString log() const {
    QFile f(m_dir.filePath("broker.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

 private:
  QTemporaryDir m_dir;
  QProcess m_process;
  quint16 m_port = 0;
};

// Publishes payloads with QoS 1 from the test itself (odd payloads the simulator never sends) and
// returns once the broker acknowledged every one.
inline bool PublishRaw(const QString &address, const QString &user, const QString &password,
                       const QString &topic, const QList<QByteArray> &payloads, const QString &caFile = {}) {
  mosquitto_lib_init();
  int acked = 0;
  mosquitto *m = mosquitto_new(nullptr, true, &acked);
  mosquitto_publish_callback_set(m, [](mosquitto *, void *count, int) { ++*static_cast<int *>(count); });
  mosquitto_username_pw_set(m, user.toUtf8().constData(), password.toUtf8().constData());
  if (!caFile.isEmpty())
    mosquitto_tls_set(m, caFile.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr);
  bool ok = mosquitto_connect(m, "127.0.0.1", address.section(':', 1).toInt(), 30) == MOSQ_ERR_SUCCESS;
  for (const QByteArray &p : payloads)
    ok = ok && mosquitto_publish(m, nullptr, topic.toUtf8().constData(), p.size(), p.constData(), 1, false) ==
                   MOSQ_ERR_SUCCESS;
  for (int i = 0; ok && i < 1000 && acked < payloads.size(); ++i) mosquitto_loop(m, 10, 1);
  ok = ok && acked == payloads.size();
  mosquitto_disconnect(m);
  mosquitto_destroy(m);
  return ok;
}
