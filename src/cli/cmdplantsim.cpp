#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <memory>
#include <vector>

#include "acquisition/databaseconnection.h"
#include "acquisition/databaserule.h"
#include "acquisition/stationdatabase.h"
#include "app/inputlimits.h"
#include "app/runstate.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"

namespace {
// A simulation is bounded: at most this many stations (each its own connection) and characteristics.
constexpr long long kMaxStations = 1000, kMaxCharacteristics = 1000, kMaxSeconds = 7 * 24 * 3600;
// Threads sending for the stations: enough to keep the server's cores busy while others wait on a commit.
constexpr long long kDefaultThreads = 16, kMaxThreads = 64;
}  // namespace

// plant simulate: N stations x M characteristics, one reading each per second, each station through
// its own queue file and connection (the station code itself), for S seconds; then every queue is
// emptied and the readings of this run are counted in the database, so a loss or a double shows.
// Stations are shared among threads as stations on the floor send at once: one thread would wait for
// every station's commit in turn.
int CmdPlantSimulate(QStringList args) {
  QString rule, settings = SettingsFile(), stationsText, characteristicsText, secondsText, threadsText;
  if (!TakeOption(args, "--db-rule", rule) || !TakeOption(args, "--settings", settings) ||
      !TakeOption(args, "--stations", stationsText) ||
      !TakeOption(args, "--characteristics", characteristicsText) ||
      !TakeOption(args, "--seconds", secondsText) || !TakeOption(args, "--threads", threadsText) ||
      !args.isEmpty() || rule.isEmpty()) {
    PrintError(
        QStringLiteral("usage: varomet-cli plant simulate --db-rule NAME --stations N --characteristics M "
                       "--seconds S [--threads T] [--settings FILE.ini]"));
    return 1;
  }
  long long stations = 0, characteristics = 0, seconds = 0, threads = kDefaultThreads;
  if (!InputLimits::ParseBoundedInt(stationsText, 1, kMaxStations, stations) ||
      !InputLimits::ParseBoundedInt(characteristicsText, 1, kMaxCharacteristics, characteristics) ||
      !InputLimits::ParseBoundedInt(secondsText, 1, kMaxSeconds, seconds) ||
      (!threadsText.isEmpty() && !InputLimits::ParseBoundedInt(threadsText, 1, kMaxThreads, threads))) {
    PrintError(
        QStringLiteral("--stations and --characteristics are 1 to %1, --seconds 1 to %2, --threads 1 to %3")
            .arg(kMaxStations)
            .arg(kMaxSeconds)
            .arg(kMaxThreads));
    return 1;
  }
  threads = std::min(threads, stations);
  QString text;
  if (!SettingsFileUsable(settings, true) || !DatabaseRuleForCli(rule, settings, text)) return 1;
  const DatabaseRuleSettings db = ParseDatabaseRule(text);
  const QString run = QUuid::createUuid().toString(QUuid::Id128).left(8);
  // The stations' queues beside the settings file, as plant append keeps its queue.
  QDir queues(QFileInfo(settings).absoluteDir().filePath(QStringLiteral("plant-simulate-") + run));
  QDir().mkpath(queues.path());
  std::atomic<long long> sent{0}, failedSends{0}, worstMs{0}, left{0};
  std::atomic<bool> broken{false};
  QMutex errorLock;
  QString queueError, firstFailure;
  QElapsedTimer clock;
  clock.start();
  // Each thread owns its stations (a connection is used by the thread that opened it).
  auto work = [&](long long first, long long last) {
    std::vector<std::unique_ptr<StationDatabase>> list;
    for (long long s = first; s < last; ++s)
      list.push_back(std::make_unique<StationDatabase>(db, QStringLiteral("sim-%1-%2").arg(run).arg(s),
                                                       queues.filePath(QStringLiteral("s%1.txt").arg(s))));
    QRandomGenerator random(quint32(42 + first));
    for (long long second = 0; second < seconds && !broken; ++second) {
      const QDateTime now = QDateTime::currentDateTimeUtc();
      for (long long s = first; s < last && !broken; ++s) {
        StationDatabase &station = *list[size_t(s - first)];
        std::vector<StationReading> readings;
        readings.reserve(size_t(characteristics));
        for (long long c = 0; c < characteristics; ++c)
          readings.push_back({QStringLiteral("sim"), QStringLiteral("sim-%1-s%2-c%3").arg(run).arg(s).arg(c),
                              now, 10 + (random.generateDouble() - 0.5) * 0.2});
        QElapsedTimer one;
        one.start();
        if (!station.appendMany(readings)) {
          QMutexLocker lock(&errorLock);
          queueError =
              QStringLiteral("station %1 cannot write its queue: %2").arg(s).arg(station.lastError());
          broken = true;
          break;
        }
        if (station.pending() > 0 && failedSends++ == 0) {
          QMutexLocker lock(&errorLock);
          firstFailure = station.lastError();
        }
        long long ms = one.elapsed(), worst = worstMs;
        while (ms > worst && !worstMs.compare_exchange_weak(worst, ms)) {
        }
        sent += characteristics;
      }
      // One reading a second: wait for the next second of the run.
      const qint64 next = (second + 1) * 1000 - clock.elapsed();
      if (next > 0) QThread::msleep(quint64(next));
    }
    for (auto &station : list) {
      for (int attempt = 0; attempt < 60 && station->pending() > 0; ++attempt)
        if (!station->flush()) QThread::msleep(1000);
      left += station->pending();
    }
  };
  std::vector<std::unique_ptr<QThread>> workers;
  for (long long t = 0; t < threads; ++t) {
    workers.emplace_back(QThread::create(work, stations * t / threads, stations * (t + 1) / threads));
    workers.back()->start();
  }
  for (auto &w : workers) w->wait();
  if (broken) {
    PrintError(queueError);
    return 1;
  }
  const double elapsed = clock.elapsed() / 1000.0;
  DatabaseConnection c;
  long long stored = -1, distinctKeys = -1;
  if (ConnectForRule(c, db, {}, 0) == crConnected) {
    QSqlQuery q(c.database());
    q.prepare(
        QStringLiteral("SELECT count(*), count(DISTINCT reading_key) FROM readings WHERE station LIKE ?"));
    q.addBindValue(QStringLiteral("sim-%1-%%").arg(run));
    if (q.exec() && q.next()) {
      stored = q.value(0).toLongLong();
      distinctKeys = q.value(1).toLongLong();
    }
  }
  if (left == 0) queues.removeRecursively();
  PrintJson(QJsonObject{{"run", run},
                        {"stations", double(stations)},
                        {"characteristics_per_station", double(characteristics)},
                        {"threads", double(threads)},
                        {"seconds", elapsed},
                        {"readings_sent", double(sent)},
                        {"readings_per_second", double(sent) / elapsed},
                        {"station_sends_that_failed", double(failedSends)},
                        {"first_failure", firstFailure.left(300)},
                        {"slowest_station_send_ms", double(worstMs)},
                        {"left_in_queues", double(left)},
                        {"stored", double(stored)},
                        {"stored_distinct_keys", double(distinctKeys)}});
  return stored == sent && distinctKeys == sent && left == 0 ? 0 : 1;
}
