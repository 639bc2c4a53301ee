// Database import and plant-database appends. The PostgreSQL cases start a server of their own
// (tests/acquisition_database/pgserver.sh, on 127.0.0.1) and are skipped when that fails.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <thread>

#include "acquisition/databaseconnection.h"
#include "acquisition/databaseimport.h"
#include "acquisition/stationdatabase.h"
#include "workbook/sheet.h"

namespace {
// Row count of the SQLite table built below; the PostgreSQL import also reports its items against
// this count.
const int kRows = 100000;

// Owns one PostgreSQL server for the whole run. The constructor starts it through the script, and
// the destructor stops it. port stays 0 when the start fails or the state file cannot be read, and
// the benchmarks test for that.
struct Server {
  QTemporaryDir dir;
  QString state;
  int port = 0;
  Server() {
    state = dir.filePath("pg.state");
    // A nonzero exit status from the start command leaves port at 0, so every PostgreSQL case
    // skips.
    if (QProcess::execute(QStringLiteral(VAROMET_PG_SCRIPT), {"start", state}) != 0) return;
    QFile f(state);
    // The second space-separated field of the state file is taken as the port. If that field is
    // missing, value(1) gives an empty string, toInt returns 0, and the cases skip.
    if (f.open(QIODevice::ReadOnly))
      port = QString::fromUtf8(f.readAll()).simplified().split(' ').value(1).toInt();
  }
  // The stop command runs even when the start failed, with the same state path.
  ~Server() { QProcess::execute(QStringLiteral(VAROMET_PG_SCRIPT), {"stop", state}); }
  // Connection settings for the local server on the stored port, reading or writing the given
  // table. The append benchmark passes an empty table name.
  DatabaseRuleSettings rule(const QString &table) const {
    DatabaseRuleSettings s;
    s.databaseType = DatabaseKinds::PostgreSql;
    s.sqlServerName = QStringLiteral("127.0.0.1:%1").arg(port);
    s.sqlLogInType = "SA";
    s.sqlUserName = "varomet";
    s.sqlPassword = "s3cret;'x}";  // tests/acquisition_database/pgdata.sql
    s.sqlDatabaseName = "plant";
    s.ifTable = "TABLE";
    s.tableName = table;
    return s;
  }
};
// Set by main only while the benchmarks run; null before and after.
Server *g_server = nullptr;

// The SQLite file is built once, outside the timed loop. Each iteration then reads the whole table
// back through ReadDatabaseRule.
void BM_ImportSqliteTable(benchmark::State &state) {
  QTemporaryDir dir;
  const QString file = dir.filePath("rows.sqlite");
  {
    // A named connection keeps this setup apart from any default connection. The enclosing braces
    // destroy db and q before removeDatabase runs below.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "maker");
    db.setDatabaseName(file);
    db.open();
    QSqlQuery q(db);
    q.exec("create table m (id integer, part text, diameter real, note text)");
    // One transaction around all 100,000 inserts, so the rows are committed once and not one by
    // one.
    q.exec("begin");
    q.prepare("insert into m values (?, ?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
      q.addBindValue(i);
      // Seven distinct part names, P0 to P6.
      q.addBindValue(QStringLiteral("P%1").arg(i % 7));
      // Diameters run from 10 up to 10 + 99/8 = 22.375, in steps of 0.125.
      q.addBindValue(10 + (i % 100) / 8.0);
      q.addBindValue("ok");
      q.exec();
    }
    q.exec("commit");
  }
  QSqlDatabase::removeDatabase("maker");
  DatabaseRuleSettings rule;
  rule.databaseType = DatabaseKinds::SQLite;
  rule.accessFile = file;
  rule.ifTable = "TABLE";
  rule.tableName = "m";
  for (auto _ : state) {
    DatabaseReadResult r = ReadDatabaseRule(rule);
    if (!r.sheet) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(r.sheet.get());
  }
  // Items are table rows, so the rate reads as rows per second.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportSqliteTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 100,000-row table of the test data (six columns).
void BM_ImportPostgresTable(benchmark::State &state) {
  // Returns at once when main started no server or the port is 0.
  if (!g_server || !g_server->port) return state.SkipWithError("no PostgreSQL server");
  const DatabaseRuleSettings rule = g_server->rule("measurements");
  for (auto _ : state) {
    DatabaseReadResult r = ReadDatabaseRule(rule);
    // The reader's own error text becomes the skip message.
    if (!r.sheet) state.SkipWithError(r.error.toUtf8().constData());
    benchmark::DoNotOptimize(r.sheet.get());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportPostgresTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three stations appending at once, each from its own thread and connection.
void BM_ThreeStationsAppend(benchmark::State &state) {
  if (!g_server || !g_server->port) return state.SkipWithError("no PostgreSQL server");
  // Rows each station appends per iteration; the registration gives 5000.
  const int perStation = int(state.range(0));
  // Each station gets its own file path inside this directory: q0, q1 and q2.
  QTemporaryDir dir;
  const DatabaseRuleSettings rule = g_server->rule({});
  for (auto _ : state) {
    // A fresh id for each iteration keeps that iteration's rows apart from rows written earlier.
    const QString characteristic = QUuid::createUuid().toString(QUuid::Id128);
    std::vector<std::thread> stations;
    for (int s = 0; s < 3; ++s)
      stations.emplace_back([&, s] {
        StationDatabase db(rule, QStringLiteral("s%1").arg(s), dir.filePath(QStringLiteral("q%1").arg(s)));
        const QDateTime t0 = QDateTime::currentDateTimeUtc();
        // Timestamps step by one millisecond from t0. The value of row i is i * 0.01, so row 4999
        // carries 49.99.
        for (int i = 0; i < perStation; ++i) db.append("COM1", characteristic, t0.addMSecs(i), i * 0.01);
        db.flush();
      });
    for (std::thread &t : stations) t.join();
  }
  // With 5000 per station, each iteration counts 3 * 5000 = 15,000 rows.
  state.SetItemsProcessed(state.iterations() * 3 * perStation);
}
BENCHMARK(BM_ThreeStationsAppend)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

// The server starts after benchmark::Initialize has taken its flags. Its destructor stops it when
// main returns.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Server server;
  g_server = &server;
  benchmark::RunSpecifiedBenchmarks();
  // Cleared before Shutdown so no benchmark can reach the server while it is being torn down.
  g_server = nullptr;
  benchmark::Shutdown();
  return 0;
}
