#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <thread>

#include "acquisition/databaseconnection.h"
#include "acquisition/stationdatabase.h"
#include "app/inifile.h"
#include "app/numbertext.h"
#include "databasefixture.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
long long Count(const DatabaseRuleSettings &rule, const QString &sql, const QString &characteristic) {
  DatabaseConnection c;
  if (ConnectForRule(c, rule) != crConnected) return -1;
  QSqlQuery q(c.database());
  q.prepare(sql);
  q.addBindValue(characteristic);
  if (!q.exec() || !q.next()) return -1;
  return q.value(0).toLongLong();
}

QString UniqueCharacteristic(const char *name) {
  return QStringLiteral("%1-%2").arg(name, QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
}

bool RunServerScript(const QString &action, const QString &state) {
  return QProcess::execute(QStringLiteral(VAROMET_SOURCE_DIR "/tests/acquisition_database/pgserver.sh"),
                           {action, state}) == 0;
}
}  // namespace

TEST(DatabaseStation, ThreeStationsAppendAtOnce) {
  EnglishTexts english;
  REQUIRE_PG_SERVER(server);
  QTemporaryDir dir;
  const DatabaseRuleSettings rule = PgRule(server);
  const QString characteristic = UniqueCharacteristic("bore");
  const int perStation = 4000;
  bool ok[3] = {false, false, false};
  QElapsedTimer timer;
  timer.start();
  std::vector<std::thread> stations;
  for (int s = 0; s < 3; ++s)
    stations.emplace_back([&, s] {
      StationDatabase db(rule, QStringLiteral("station-%1").arg(s),
                         dir.filePath(QStringLiteral("q%1.txt").arg(s)));
      const QDateTime start = QDateTime::currentDateTimeUtc();
      bool all = true;
      for (int i = 0; i < perStation; ++i)
        all = db.append(QStringLiteral("COM%1").arg(s), characteristic, start.addMSecs(i), 10 + i * 0.001) &&
              all;
      ok[s] = all && db.flush() && db.pending() == 0;
      if (!ok[s]) std::printf("station %d: %s\n", s, qPrintable(db.lastError()));
    });
  for (std::thread &t : stations) t.join();
  const double seconds = timer.elapsed() / 1000.0;
  for (bool b : ok) EXPECT_TRUE(b);
  EXPECT_EQ(Count(rule, "select count(*) from readings where characteristic = ?", characteristic),
            3 * perStation);
  EXPECT_EQ(
      Count(rule, "select count(distinct station) from readings where characteristic = ?", characteristic),
      3);
  std::printf("three stations appended %d readings in %.2f s (%.0f readings/s)\n", 3 * perStation, seconds,
              3 * perStation / seconds);

  // The values read back for an analysis, in sample-time order.
  DatabaseConnection c;
  ASSERT_EQ(ConnectForRule(c, rule), crConnected);
  std::vector<double> values;
  QString error;
  ASSERT_TRUE(ReadStationValues(c, characteristic, {}, values, error)) << error.toStdString();
  ASSERT_EQ(values.size(), size_t(3 * perStation));
  EXPECT_DOUBLE_EQ(values.front(), 10);

  // The command line analyses the same readings, the password from the environment.
  const QString ini = dir.filePath("Apps.ini");
  ASSERT_TRUE(IniWriteString(ini, DatabaseImportRulesSection, "Plant",
                             SetKeyValue(WriteDatabaseRule({}, rule), "SqlPassword", StoredSecretMark)));
  const QString since = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate);
  CliRun r = RunCliNoKeychain({"stats", "--kind", "IMR", "--n", "1", "--summary", "--db-rule", "Plant",
                               "--characteristic", characteristic, "--settings", ini},
                              {QStringLiteral("VAROMET_DB_PASSWORD=") + kPgPassword});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_EQ(r.json().value("N").toInt(), 3 * perStation);
  r = RunCliNoKeychain({"stats", "--kind", "IMR", "--n", "1", "--db-rule", "Plant", "--characteristic",
                        characteristic, "--since", since, "--settings", ini},
                       {QStringLiteral("VAROMET_DB_PASSWORD=") + kPgPassword});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("no readings")) << r.err.constData();

  // The same readings written as a transfer-format file, which reads back as they were.
  const QString dfq = dir.filePath("plant.dfq"), back = dir.filePath("back.vnx");
  r = RunCliNoKeychain({"export-dfq", "--db-rule", "Plant", "--characteristic", characteristic, "--settings",
                        ini, "--out", dfq},
                       {QStringLiteral("VAROMET_DB_PASSWORD=") + kPgPassword});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  ASSERT_EQ(RunCli({"import", "--importer", "aqdef", dfq, "--out", back}).exitCode, 0);
  Workbook book;
  ASSERT_TRUE(OpenProject(book, back));
  const Sheet &s = *book.activeSheet();
  ASSERT_EQ(s.usedRowCount() - s.frozenRowCount(), 3 * perStation);
  EXPECT_EQ(s.text(s.usedColCount() - 1, 0), characteristic);
  EXPECT_EQ(TextToFloatOrMissing(s.text(s.usedColCount() - 1, s.frozenRowCount())), values.front());
  r = RunCliNoKeychain({"export-dfq", "--db-rule", "Plant", "--characteristic", "none such", "--settings",
                        ini, "--out", dir.filePath("none.dfq")},
                       {QStringLiteral("VAROMET_DB_PASSWORD=") + kPgPassword});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.dfq")));
}

TEST(DatabaseStation, NothingIsLostWhileTheServerIsStopped) {
  EnglishTexts english;
  // A server of its own: the shared one keeps serving the other tests.
  QTemporaryDir dir;
  const QString state = dir.filePath("own.state");
  struct StopAtEnd {
    QString state;
    ~StopAtEnd() { RunServerScript("stop", state); }
  } stopAtEnd{state};
  ASSERT_TRUE(RunServerScript("start", state));
  QFile f(state);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList parts = QString::fromUtf8(f.readAll()).simplified().split(' ');
  ASSERT_EQ(parts.size(), 3);
  PgServer own;
  own.port = parts[1].toInt();
  const DatabaseRuleSettings rule = PgRule(own);
  const QString queue = dir.filePath("queue.txt");
  const QString characteristic = UniqueCharacteristic("width");
  const QDateTime t0 = QDateTime::currentDateTimeUtc();
  {
    StationDatabase db(rule, "line-1", queue);
    db.setBatch(100);
    db.setRetryDelayMs(0);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(db.append("COM1", characteristic, t0.addSecs(i), i));
    EXPECT_TRUE(db.flush());
    ASSERT_TRUE(RunServerScript("pause", state));
    for (int i = 1000; i < 1500; ++i) ASSERT_TRUE(db.append("COM1", characteristic, t0.addSecs(i), i));
    EXPECT_FALSE(db.flush());
    EXPECT_EQ(db.pending(), 500);
    EXPECT_FALSE(db.lastError().isEmpty());
  }
  // The program ends and starts again; the queue on disk is sent once the server is back.
  ASSERT_TRUE(RunServerScript("resume", state));
  StationDatabase again(rule, "line-1", queue);
  EXPECT_EQ(again.pending(), 500);
  EXPECT_TRUE(again.flush()) << again.lastError().toStdString();
  EXPECT_EQ(again.pending(), 0);
  EXPECT_EQ(Count(rule, "select count(*) from readings where characteristic = ?", characteristic), 1500);
  EXPECT_EQ(
      Count(rule, "select count(distinct value) from readings where characteristic = ?", characteristic),
      1500);
  // A queue sent twice (committed, then the program stopped before emptying it) is stored once.
  {
    QFile q(queue);
    ASSERT_TRUE(q.open(QIODevice::WriteOnly));
    q.write(QStringLiteral("line-1/x/1\tline-1\tCOM1\t%1\t%2\t7\n")
                .arg(characteristic, t0.toString(Qt::ISODate))
                .toUtf8());
  }
  StationDatabase twice(rule, "line-1", queue);
  EXPECT_TRUE(twice.flush());
  {
    QFile q(queue);
    ASSERT_TRUE(q.open(QIODevice::WriteOnly));
    q.write(QStringLiteral("line-1/x/1\tline-1\tCOM1\t%1\t%2\t7\n")
                .arg(characteristic, t0.toString(Qt::ISODate))
                .toUtf8());
  }
  EXPECT_TRUE(twice.flush());
  EXPECT_EQ(Count(rule, "select count(*) from readings where characteristic = ?", characteristic), 1501);
}

// Simulated stations sending through their own queues while the server is stopped and started again:
// every reading of the run is stored once.
TEST(DatabaseStation, SimulatedStationsLoseNothingAcrossAServerRestart) {
  EnglishTexts english;
  QTemporaryDir dir;
  const QString state = dir.filePath("own.state");
  struct StopAtEnd {
    QString state;
    ~StopAtEnd() { RunServerScript("stop", state); }
  } stopAtEnd{state};
  ASSERT_TRUE(RunServerScript("start", state));
  QFile f(state);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList parts = QString::fromUtf8(f.readAll()).simplified().split(' ');
  ASSERT_EQ(parts.size(), 3);
  PgServer own;
  own.port = parts[1].toInt();
  const QString ini = dir.filePath("Apps.ini");
  ASSERT_TRUE(
      IniWriteString(ini, DatabaseImportRulesSection, "Plant",
                     SetKeyValue(WriteDatabaseRule({}, PgRule(own)), "SqlPassword", StoredSecretMark)));
  QProcess sim;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VAROMET_NO_KEYCHAIN", "1");
  env.insert("VAROMET_DB_PASSWORD", QString::fromUtf8(kPgPassword));
  sim.setProcessEnvironment(env);
  const int stations = 6, characteristics = 5, seconds = 8;
  sim.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli"),
            {"plant", "simulate", "--db-rule", "Plant", "--settings", ini, "--stations",
             QString::number(stations), "--characteristics", QString::number(characteristics), "--seconds",
             QString::number(seconds), "--threads", "3"});
  ASSERT_TRUE(sim.waitForStarted(10000));
  QThread::msleep(2500);
  ASSERT_TRUE(RunServerScript("pause", state));
  QThread::msleep(2000);
  ASSERT_TRUE(RunServerScript("resume", state));
  ASSERT_TRUE(sim.waitForFinished(120000));
  const QByteArray out = sim.readAllStandardOutput();
  EXPECT_EQ(sim.exitCode(), 0) << out.constData() << sim.readAllStandardError().constData();
  const QJsonObject run = QJsonDocument::fromJson(out).object();
  const double all = stations * characteristics * seconds;
  EXPECT_EQ(run.value("readings_sent").toDouble(), all) << out.constData();
  EXPECT_EQ(run.value("stored").toDouble(), all);
  EXPECT_EQ(run.value("stored_distinct_keys").toDouble(), all);
  EXPECT_EQ(run.value("left_in_queues").toDouble(), 0);
  EXPECT_GT(run.value("station_sends_that_failed").toDouble(), 0) << "the stop was seen";
  EXPECT_TRUE(QDir(dir.path()).entryList({"plant-simulate-*"}, QDir::Dirs).isEmpty()) << "queues emptied";
}
