// The plant database: a station's burst through COPY, the dashboard of 2,000 characteristics from the
// summary, and a chart's last 100,000 readings of one characteristic, each on tables of 10^6 and 10^7
// readings to show that neither grows with the table. A PostgreSQL server of its own
// (tests/acquisition_database/pgserver.sh); the tables are filled once per size, server-side.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <cstdio>
#include <map>
#include <memory>

#include "acquisition/databaseconnection.h"
#include "acquisition/plantjson.h"
#include "acquisition/plantschema.h"
#include "acquisition/plantstore.h"
#include "acquisition/stationdatabase.h"

namespace {
const int kCharacteristics = 2000;
const int kChartReadings = 100000;

struct Server {
  QTemporaryDir dir;
  QString state, superPassword;
  int port = 0;
  Server() {
    state = dir.filePath("pg.state");
    if (QProcess::execute(QStringLiteral(VAROMET_PG_SCRIPT), {"start", state}) != 0) return;
    QFile f(state);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QStringList parts = QString::fromUtf8(f.readAll()).simplified().split(' ');
    port = parts.value(1).toInt();
    superPassword = parts.value(2);
  }
  ~Server() { QProcess::execute(QStringLiteral(VAROMET_PG_SCRIPT), {"stop", state}); }
  DatabaseRuleSettings rule(const QString &database) const {
    DatabaseRuleSettings s;
    s.databaseType = DatabaseKinds::PostgreSql;
    s.sqlServerName = QStringLiteral("127.0.0.1:%1").arg(port);
    s.sqlLogInType = "SA";
    s.sqlUserName = "varomet";
    s.sqlPassword = "s3cret;'x}";  // tests/acquisition_database/pgdata.sql
    s.sqlDatabaseName = database;
    return s;
  }
  QString createDatabase() const {
    const QString name = "bench_" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    DatabaseConnection admin;
    if (!admin.open("QPSQL", "postgres", "127.0.0.1", port, "postgres", superPassword)) return {};
    QSqlQuery q(admin.database());
    return q.exec(QStringLiteral("CREATE DATABASE %1 OWNER varomet").arg(name)) ? name : QString();
  }
};
Server *g_server = nullptr;

// A plant of 2,000 registered characteristics and `rows` readings: the charted one ("c0000") holds
// 200,000 of them, the others share the rest, a month of readings a partition.
struct Plant {
  DatabaseRuleSettings rule;
  DatabaseConnection c;
  bool ok = false;
};
std::map<long long, std::unique_ptr<Plant>> g_plants;

Plant *PlantOf(long long rows) {
  auto &slot = g_plants[rows];
  if (slot) return slot->ok ? slot.get() : nullptr;
  slot = std::make_unique<Plant>();
  Plant &p = *slot;
  const QString name = g_server->createDatabase();
  if (name.isEmpty()) return nullptr;
  p.rule = g_server->rule(name);
  if (ConnectForRule(p.c, p.rule) != crConnected) return nullptr;
  int from = 0;
  QString error;
  if (!MigratePlantSchema(p.c.database(), from, error)) return nullptr;
  std::vector<PlantCharacteristic> list;
  for (int i = 0; i < kCharacteristics; ++i) {
    PlantCharacteristic ch;
    ch.name = QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0'));
    ch.line = QStringLiteral("Line %1").arg(i / 200);
    ch.station = QStringLiteral("OP%1").arg(i / 20);
    ch.usl = 13;
    ch.lsl = 7;
    ch.ucl = 12;
    ch.center = 10;
    ch.lcl = 8;
    list.push_back(ch);
  }
  if (!RegisterPlantCharacteristics(p.c.database(), list, "bench", error)) return nullptr;
  QElapsedTimer timer;
  timer.start();
  QSqlQuery q(p.c.database());
  // One reading a second back from now; chunks keep each statement's summary update small.
  const long long chunk = 500000, charted = 200000;
  for (long long done = 0; done < rows; done += chunk) {
    const long long n = std::min(chunk, rows - done);
    // A day's step (and a day's margin either side) meets every month the chunk reaches.
    const QString sql = QStringLiteral(
                            "SELECT plant_month_partition(now() - s * interval '1 second') FROM "
                            "generate_series(%1 - 86400, %1 + %2 + 86400, 86400) s")
                            .arg(done)
                            .arg(n);
    if (!q.exec(sql)) return nullptr;
    if (!q.exec(QStringLiteral(
                    "INSERT INTO readings (reading_key, station, source, characteristic, sample_time, value) "
                    "SELECT 'b/' || (%1 + g), 'bench', 'sim', CASE WHEN %1 + g < %3 THEN 'c0000' ELSE 'c' || "
                    "lpad((1 + (%1 + g) % %4)::text, 4, '0') END, now() - (%1 + g) * interval '1 second', "
                    "10 + ((%1 + g) %% 97) / 100.0 FROM generate_series(0, %2 - 1) g")
                    .arg(done)
                    .arg(n)
                    .arg(charted)
                    .arg(kCharacteristics - 1)
                    .replace(QLatin1String("%%"), QLatin1String("%")))) {
      std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
      return nullptr;
    }
  }
  q.exec("ANALYZE readings");
  std::fprintf(stderr, "filled %lld readings in %.1f s\n", rows, timer.elapsed() / 1000.0);
  p.ok = true;
  return &p;
}

// A station's burst: 10,000 readings of 100 characteristics through the queue file and COPY.
void BM_IngestBurst(benchmark::State &state) {
  if (!g_server || !g_server->port) return state.SkipWithError("no PostgreSQL server");
  const QString name = g_server->createDatabase();
  QTemporaryDir dir;
  StationDatabase station(g_server->rule(name), "burst", dir.filePath("queue.txt"));
  const int n = int(state.range(0));
  QDateTime t = QDateTime::currentDateTimeUtc();
  long long sent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<StationReading> batch;
    batch.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      t = t.addMSecs(1);
      batch.push_back({QStringLiteral("sim"), QStringLiteral("k%1").arg(i % 100), t, 10 + (i % 50) * 0.01});
    }
    state.ResumeTiming();
    if (!station.appendMany(batch) || !station.flush()) return state.SkipWithError("the batch was not sent");
    sent += n;
  }
  DatabaseConnection c;
  ConnectForRule(c, g_server->rule(name));
  QSqlQuery q(c.database());
  q.exec("SELECT count(*) FROM readings");
  if (!q.next() || q.value(0).toLongLong() != sent) state.SkipWithError("readings lost or doubled");
  state.SetItemsProcessed(sent);
}
BENCHMARK(BM_IngestBurst)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dashboard: every characteristic's state from the summary, as the JSON the browser gets.
void BM_Dashboard(benchmark::State &state) {
  if (!g_server || !g_server->port) return state.SkipWithError("no PostgreSQL server");
  Plant *p = PlantOf(state.range(0));
  if (!p) return state.SkipWithError("the plant could not be filled");
  for (auto _ : state) {
    std::vector<PlantState> states;
    QString error;
    if (!ReadPlantStates(p->c.database(), states, error) || states.size() != size_t(kCharacteristics))
      return state.SkipWithError("states not read");
    benchmark::DoNotOptimize(QJsonDocument(PlantStatesJson(states)).toJson(QJsonDocument::Compact));
  }
  state.counters["characteristics"] = kCharacteristics;
}
BENCHMARK(BM_Dashboard)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One update of one tile: a reading arrives, and the dashboard reads what changed since its last look
// and sends it on as JSON.
void BM_DashboardUpdate(benchmark::State &state) {
  if (!g_server || !g_server->port) return state.SkipWithError("no PostgreSQL server");
  Plant *p = PlantOf(state.range(0));
  if (!p) return state.SkipWithError("the plant could not be filled");
  QTemporaryDir dir;
  StationDatabase station(p->rule, "update", dir.filePath("queue.txt"));
  QDateTime t = QDateTime::currentDateTimeUtc(), watermark;
  std::vector<PlantState> states;
  QString error;
  // The fill just touched every summary: past the look-back, only this benchmark's changes are read.
  QThread::sleep(kPlantChangeOverlapSeconds + 1);
  if (!ReadChangedPlantStates(p->c.database(), watermark, states, error))
    return state.SkipWithError("no states");
  long long changed = 0;
  for (auto _ : state) {
    t = t.addMSecs(1);
    if (!station.append("sim", "c0001", t, 10.5) || !station.flush()) return state.SkipWithError("not sent");
    if (!ReadChangedPlantStates(p->c.database(), watermark, states, error))
      return state.SkipWithError("not read");
    changed += qint64(states.size());
    benchmark::DoNotOptimize(QJsonDocument(PlantStatesJson(states)).toJson(QJsonDocument::Compact));
  }
  // The look reaches a few seconds back: the tile just changed, and those changed moments before.
  state.counters["tiles_read"] = benchmark::Counter(double(changed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DashboardUpdate)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A chart's data: the last 100,000 readings of one characteristic with their times and the notes of
// their events, as the chart window and the served chart read them.
void BM_ChartLastReadings(benchmark::State &state) {
  if (!g_server || !g_server->port) return state.SkipWithError("no PostgreSQL server");
  Plant *p = PlantOf(state.range(0));
  if (!p) return state.SkipWithError("the plant could not be filled");
  for (auto _ : state) {
    PlantChartInput chart;
    QString error;
    if (!ReadPlantChartInput(p->c.database(), "c0000", QDateTime(), kChartReadings, chart, error) ||
        chart.values.size() != size_t(kChartReadings))
      return state.SkipWithError("readings not read");
    benchmark::DoNotOptimize(chart.values.data());
  }
  state.SetItemsProcessed(state.iterations() * kChartReadings);
}
BENCHMARK(BM_ChartLastReadings)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Server server;
  g_server = &server;
  benchmark::RunSpecifiedBenchmarks();
  g_plants.clear();
  g_server = nullptr;
  benchmark::Shutdown();
  return 0;
}
