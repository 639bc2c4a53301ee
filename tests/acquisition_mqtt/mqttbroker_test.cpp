// varomet-cli collect --mqtt fed by varomet-sim --mqtt through a real broker.
#include "mqttbroker.h"

#include <gtest/gtest.h>
#include <mosquitto.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>

#include "acquisition/mqttsource.h"
#include "app/messages.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {

const QString kSim = QStringLiteral(VAROMET_BIN_DIR "/varomet-sim");
const QString kCli = QStringLiteral(VAROMET_BIN_DIR "/varomet-cli");
const QString kUser = QStringLiteral("station");
const QString kPassword = QStringLiteral("gauge-Pa55");

// Opens the project and returns the text of each non-empty cell in the first column after the
// frozen columns, from the first row below the frozen rows down to the last used row. A file that
// cannot be opened yields the single entry "<unreadable>", so a comparison with the expected
// values fails visibly instead of matching an empty list.
QStringList Collected(const QString &vnx) {
  ScopedMessageRecorder quiet;
  Workbook book;
  if (!OpenProject(book, vnx)) return {QStringLiteral("<unreadable>")};
  const Sheet &s = *book.sheet(0);
  QStringList out;
  for (int r = s.frozenRowCount(); r < s.usedRowCount(); ++r)
    if (!s.isEmptyCell(s.frozenColCount(), r)) out << s.text(s.frozenColCount(), r);
  return out;
}

// Each test gets its own output folder, its own broker on a fresh port and one collect process.
// Members are destroyed in reverse order of declaration, so the collect process goes before the
// broker and its folder.
struct MqttCollect : ::testing::Test {
  QTemporaryDir dir;
  TestBroker broker;
  QProcess collect;
  void SetUp() override {
    const QString why = broker.start(kUser, kPassword);
    // Only a missing mosquitto skips the test. Every other reason start() reports, such as no free
    // port, mosquitto_passwd failing or the broker not listening, fails it.
    if (why == QLatin1String("mosquitto is not installed")) GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  }
  // The password reaches each child only through VAROMET_MQTT_PASSWORD, never in its argument
  // list. VAROMET_NO_KEYCHAIN is set for every child the tests start.
  QProcessEnvironment env(const QString &password) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("VAROMET_MQTT_PASSWORD", password);
    e.insert("VAROMET_NO_KEYCHAIN", "1");
    return e;
  }
  // Starts collecting and returns once the subscription stands.
  void startCollect(const QStringList &args, const QString &password = kPassword) {
    collect.setProcessEnvironment(env(password));
    collect.start(kCli, QStringList{"collect", "--mqtt", broker.address(), "--user", kUser} + args);
    ASSERT_TRUE(collect.waitForStarted());
    QByteArray err;
    // Polls stderr for up to 100 × 100 ms, about 10 s, and appends each chunk, because the
    // "connected to" text may be split across two reads. The loop stops early if the process
    // exits, so a crash fails at the assertion below with the stderr gathered so far.
    for (int i = 0; i < 100 && !err.contains("connected to") && collect.state() == QProcess::Running; ++i) {
      collect.waitForReadyRead(100);
      err += collect.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("connected to")) << err.toStdString();
  }
  // The caller owns the returned process, and the tests wrap it in unique_ptr. It is started but
  // not awaited; callers wait for it to finish.
  QProcess *startSim(const QStringList &args) {
    auto *sim = new QProcess;
    sim->setProcessEnvironment(env(kPassword));
    sim->start(kSim, QStringList{"--mqtt", broker.address(), "--user", kUser} + args);
    return sim;
  }
  // Waits up to 60 s for collect, stores its exit code and parses stdout as a JSON summary. Output
  // that does not parse gives an empty object, so every value() check then reads 0.
  QJsonObject finish(int *exitCode) {
    EXPECT_TRUE(collect.waitForFinished(60000));
    *exitCode = collect.exitCode();
    return QJsonDocument::fromJson(collect.readAllStandardOutput()).object();
  }
  QString writeValues(int n, QStringList &values) {
    const QString file = dir.filePath("values.csv");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < n; ++i) {
      // Values run upward from 10 in steps of 0.0001 with four decimals, so every reading in a run
      // is distinct and ascending. For example, i = 3 gives "10.0003" and i = 9999 gives
      // "10.9999". The list holds the expected column; the file feeds the simulator one value per
      // line.
      values << QString::number(10 + i * 0.0001, 'f', 4);
      f.write(values.last().toLatin1() + "\n");
    }
    return file;
  }
};

}  // namespace

TEST_F(MqttCollect, TenThousandReadingsAtFullRateArriveOnceInOrder) {
  QStringList values;
  const QString file = writeValues(10000, values);
  const QString out = dir.filePath("fast.vnx");
  // Collect is started, and its subscription confirmed, before the simulator publishes its first
  // reading at 20000 per second.
  startCollect({"--topic", "line1/diameter", "--count", "10000", "--out", out});
  std::unique_ptr<QProcess> sim(
      startSim({"--topic", "line1/diameter", "--rate", "20000", "--count", "10000", "--values", file}));
  ASSERT_TRUE(sim->waitForFinished(60000));
  EXPECT_EQ(sim->exitCode(), 0) << sim->readAllStandardError().toStdString();
  int code = -1;
  const QJsonObject r = finish(&code);
  EXPECT_EQ(code, 0) << collect.readAllStandardError().toStdString();
  EXPECT_EQ(r.value("readings").toInt(), 10000);
  EXPECT_EQ(r.value("broken").toInt(), 0);
  // Comparing the whole list in order checks at once that nothing was lost, nothing was doubled
  // and nothing was reordered.
  EXPECT_EQ(Collected(out), values);
}

// The broker is stopped and started again while readings flow: the publisher resends what was
// not acknowledged, the broker keeps what it had queued for us; every reading lands once.
TEST_F(MqttCollect, BrokerRestartMidStreamLosesAndDuplicatesNothing) {
  QStringList values;
  const QString file = writeValues(4000, values);
  const QString out = dir.filePath("restart.vnx");
  startCollect({"--topic", "line1/diameter", "--json-value", "$.value", "--json-time", "$.ts", "--count",
                "4000", "--out", out});
  std::unique_ptr<QProcess> sim(startSim({"--topic", "line1/diameter", "--json", "--rate", "2000", "--count",
                                          "4000", "--values", file, "--client-id", "restart-sim"}));
  // At 2000 readings per second, about 1400 of the 4000 have gone out by now, so the stop falls in
  // the middle of the stream.
  QTest::qWait(700);
  // terminate() lets the broker exit cleanly and write its persistent store, including what it
  // still holds for the collect session.
  broker.stop();
  QTest::qWait(300);
  // run() reuses the same configuration, port and persistence folder, so the broker returns at the
  // same address with its saved queue.
  ASSERT_TRUE(broker.run().isEmpty());
  ASSERT_TRUE(sim->waitForFinished(60000));
  EXPECT_EQ(sim->exitCode(), 0) << sim->readAllStandardError().toStdString();
  // The simulator prints a JSON summary on stdout; all 4000 readings must end up acknowledged
  // despite the restart.
  const QJsonObject published = QJsonDocument::fromJson(sim->readAllStandardOutput()).object();
  EXPECT_EQ(published.value("acknowledged").toInt(), 4000);
  int code = -1;
  const QJsonObject r = finish(&code);
  EXPECT_EQ(code, 0) << collect.readAllStandardError().toStdString();
  EXPECT_EQ(r.value("readings").toInt(), 4000);
  // Each value once; compared sorted, as resends may overtake.
  std::vector<double> got, want;
  for (const QString &v : Collected(out)) got.push_back(v.toDouble());
  for (const QString &v : values) want.push_back(v.toDouble());
  std::sort(got.begin(), got.end());
  // Only got needs sorting, because writeValues produced want already in ascending order.
  EXPECT_EQ(got, want) << "duplicates dropped: " << r.value("duplicates").toInt();
  // The fixed client id given to the simulator must appear in the broker log.
  EXPECT_TRUE(broker.log().contains("restart-sim")) << broker.log().toStdString();
}

TEST_F(MqttCollect, RefusedOrUnreachableBrokerGivesAMessageAndNoFile) {
  struct {
    const char *what;
    QString address, password, message;
  } cases[] = {{"wrong password", broker.address(), "not-the-password", "refused"},
               {"nobody listening", "127.0.0.1:1", kPassword, "cannot reach"}};
  for (const auto &c : cases) {
    // The output file is named after the case label, for example "wrong password.vnx". It must not
    // exist afterwards.
    const QString out = dir.filePath(QStringLiteral("%1.vnx").arg(c.what));
    QProcess p;
    p.setProcessEnvironment(env(c.password));
    p.start(kCli, {"collect", "--mqtt", c.address, "--user", kUser, "--topic", "a/b", "--count", "1", "--out",
                   out});
    ASSERT_TRUE(p.waitForFinished(30000)) << c.what;
    EXPECT_EQ(p.exitCode(), 1) << c.what;
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(c.message)) << c.what << ": " << err.toStdString();
    EXPECT_FALSE(err.contains(c.password)) << c.what;  // never a secret in a message
    EXPECT_FALSE(QFile::exists(out)) << c.what;
  }
}

TEST_F(MqttCollect, MalformedPayloadsAreCountedNeverRead) {
  struct {
    QStringList options;
    QList<QByteArray> broken;
    QJsonObject why;
  } cases[] = {
      {{},
       {"abc", "", "1.2.3", QByteArray(10 * 1024 * 1024, '7'), "{\"value\":1}"},
       QJsonObject{{"not a number", 4}, {"payload too large", 1}}},
      {{"--json-value", "$.value"},
       {"{\"v\":1}", "{\"value\":\"x\"}", "12", QByteArray(10 * 1024 * 1024, ' '), QByteArray(100, '[')},
       QJsonObject{{"no value field", 1}, {"not a number", 1}, {"not JSON", 2}, {"payload too large", 1}}},
  };
  int run = 0;
  for (const auto &c : cases) {
    const QString out = dir.filePath(QStringLiteral("broken%1.vnx").arg(++run));
    const QString topic = QStringLiteral("cell%1/Width").arg(run);
    // Each run uses its own topic, client id and output file, so the two runs' subscriptions and
    // results stay apart.
    startCollect(QStringList{"--topic", topic, "--count", "2", "--out", out, "--client-id",
                             QStringLiteral("malformed%1").arg(run)} +
                 c.options);
    const bool json = !c.options.isEmpty();
    QList<QByteArray> payloads = c.broken;
    // The two good payloads are sent last, so --count 2 ends the run only after every broken
    // payload has been seen. In JSON mode the second carries its number as a string, and "4.75"
    // still lands in the column.
    payloads << (json ? "{\"value\":4.5}" : "4.5") << (json ? "{\"value\":\"4.75\"}" : "4.75");
    ASSERT_TRUE(PublishRaw(broker.address(), kUser, kPassword, topic, payloads));
    int code = -1;
    const QJsonObject r = finish(&code);
    EXPECT_EQ(code, 0) << collect.readAllStandardError().toStdString();
    EXPECT_EQ(r.value("readings").toInt(), 2);
    // The number of broken payloads must equal the size of each case's bad list, which is 5 in
    // both cases.
    EXPECT_EQ(r.value("broken").toInt(), c.broken.size());
    EXPECT_EQ(r.value("brokenWhy").toObject(), c.why) << QJsonDocument(r).toJson().toStdString();
    EXPECT_EQ(Collected(out), (QStringList{"4.5", "4.75"}));
  }
}

namespace {

// A certificate authority and a server certificate for 127.0.0.1, made for the test.
bool MakeCertificates(const QTemporaryDir &dir, const QString &caName, QString *error) {
  const QString openssl = QStandardPaths::findExecutable("openssl");
  if (openssl.isEmpty()) {
    *error = QStringLiteral("openssl is not installed");
    return false;
  }
  QFile ext(dir.filePath("ext"));
  ext.open(QIODevice::WriteOnly);
  ext.write("subjectAltName=IP:127.0.0.1\n");
  ext.close();
  // Each request makes a new P-256 key, written without a passphrase (-nodes), so the broker can
  // load it unattended.
  const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  const QList<QStringList> steps{
      QStringList{"req", "-x509"} + ec +
          QStringList{"-keyout", dir.filePath(caName + ".key"), "-out", dir.filePath(caName + ".crt"),
                      "-days", "2", "-subj", "/CN=" + caName},
      QStringList{"req"} + ec +
          QStringList{"-keyout", dir.filePath("server.key"), "-out", dir.filePath("server.csr"), "-subj",
                      "/CN=127.0.0.1"},
      {"x509", "-req", "-in", dir.filePath("server.csr"), "-CA", dir.filePath(caName + ".crt"), "-CAkey",
       dir.filePath(caName + ".key"), "-CAcreateserial", "-out", dir.filePath("server.crt"), "-days", "2",
       "-extfile", dir.filePath("ext")}};
  for (const QStringList &args : steps) {
    QProcess p;
    p.start(openssl, args);
    // A timeout counts as a failure just like a non-zero exit. The first failing step stops the
    // chain and puts its stderr into the error.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
      *error = QStringLiteral("openssl %1 failed: %2")
                   .arg(args.first(), QString::fromUtf8(p.readAllStandardError()));
      return false;
    }
  }
  return true;
}

}  // namespace

// An encrypted connection: readings pass when the broker's certificate is signed by the CA given,
// and a certificate from another CA gives a message and no file.
TEST(MqttTls, ReadingsOverTlsAndAStrangeCertificateRefused) {
  QTemporaryDir certs;
  QString error;
  if (!MakeCertificates(certs, "plant-ca", &error)) GTEST_SKIP() << error.toStdString();
  QTemporaryDir other;
  // The second CA is independent of the first. Its certificate serves only as a trust anchor the
  // broker's certificate was not signed with.
  if (!MakeCertificates(other, "other-ca", &error)) GTEST_SKIP() << error.toStdString();
  TestBroker broker;
  // The TLS lines follow the listener line in the configuration, so they apply to that listener.
  const QString why = broker.start(
      kUser, kPassword,
      QStringLiteral("cafile %1\ncertfile %2\nkeyfile %3\n")
          .arg(certs.filePath("plant-ca.crt"), certs.filePath("server.crt"), certs.filePath("server.key")));
  if (why == QLatin1String("mosquitto is not installed")) GTEST_SKIP() << why.toStdString();
  ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VAROMET_MQTT_PASSWORD", kPassword);
  env.insert("VAROMET_NO_KEYCHAIN", "1");
  QTemporaryDir dir;

  struct {
    QString ca;
    bool passes;
  } cases[] = {{certs.filePath("plant-ca.crt"), true}, {other.filePath("other-ca.crt"), false}};
  for (const auto &c : cases) {
    const QString out = dir.filePath(c.passes ? "tls.vnx" : "refused.vnx");
    QProcess collect;
    collect.setProcessEnvironment(env);
    collect.start(kCli,
                  {"collect", "--mqtt", broker.address(), "--user", kUser, "--cafile", c.ca, "--topic",
                   "secure/Bore", "--count", "2", "--out", out, "--client-id", c.passes ? "tls-a" : "tls-b"});
    ASSERT_TRUE(collect.waitForStarted());
    // Only the passing case waits for the subscription and publishes, itself over TLS with the
    // right CA. The refused case only waits for collect to exit.
    if (c.passes) {
      QByteArray err;
      for (int i = 0; i < 100 && !err.contains("connected to"); ++i) {
        collect.waitForReadyRead(100);
        err += collect.readAllStandardError();
      }
      ASSERT_TRUE(err.contains("connected to")) << err.toStdString();
      ASSERT_TRUE(PublishRaw(broker.address(), kUser, kPassword, "secure/Bore", {"25.004", "25.006"},
                             certs.filePath("plant-ca.crt")));
    }
    ASSERT_TRUE(collect.waitForFinished(30000));
    if (c.passes) {
      EXPECT_EQ(collect.exitCode(), 0) << collect.readAllStandardError().toStdString();
      EXPECT_EQ(Collected(out), (QStringList{"25.004", "25.006"}));
    } else {
      EXPECT_EQ(collect.exitCode(), 1);
      const QByteArray err = collect.readAllStandardError();
      EXPECT_TRUE(err.contains("cannot connect to") && err.contains("certificate")) << err.toStdString();
      EXPECT_FALSE(QFile::exists(out));
    }
  }
}
