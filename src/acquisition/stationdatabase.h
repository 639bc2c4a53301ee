#pragma once
#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

#include "acquisition/databaserule.h"
#include "acquisition/stationrules.h"

class DatabaseConnection;
class QSqlQuery;

struct StationReading {
  QString source, characteristic;
  QDateTime sampleTime;
  double value = 0;
};

// The plant database: every reading of a station is also appended to the table "readings" of a
// shared PostgreSQL server (plantschema.h; created or migrated on first use), a batch at a time
// through COPY.
//
// A reading goes to a queue file on disk first and leaves it only after the server committed it,
// so a stopped server or a program end loses nothing; each reading carries a unique key, so a
// reading sent twice (committed, then the program stopped before it could empty the queue) is
// stored once.
//
// The station judges rules R2-R8 on the readings it sends (StationRuleWatch, against each
// characteristic's locked limits) and writes each firing into the events table in the same
// transaction as its reading, keyed by the reading's key: stored once however often it is sent.
class StationDatabase {
 public:
  // `rule`: a PostgreSQL rule with its password filled in. `queueFile`: the station's queue.
  StationDatabase(const DatabaseRuleSettings &rule, const QString &station, const QString &queueFile);
  ~StationDatabase();
  StationDatabase(const StationDatabase &) = delete;
  StationDatabase &operator=(const StationDatabase &) = delete;

  // Queues the reading and sends the queue when `batch` readings wait or a second passed since the
  // last send. False only when the queue file cannot be written.
  bool append(const QString &source, const QString &characteristic, const QDateTime &sampleTime,
              double value);
  // Many readings at once (an import): one write to the queue, then a send.
  bool appendMany(const std::vector<StationReading> &readings);
  // Sends every queued reading now; false when the server cannot take them (they stay queued and
  // are sent again later).
  bool flush();
  qint64 pending() const { return m_pending; }
  QString lastError() const { return m_error; }
  void setBatch(int batch) { m_batch = batch; }
  // After a failed send, the next try waits this long (appends still queue at once).
  void setRetryDelayMs(int ms) { m_retryDelayMs = ms; }

 private:
  bool ensureConnected();
  bool queueLines(const QByteArray &lines, qint64 count);
  QString queueLine(const StationReading &r);
  bool sendLines(const QStringList &lines);
  bool loadWatch(QSqlQuery &q);

  DatabaseRuleSettings m_rule;
  QString m_station, m_queueFile, m_runKey, m_error;
  std::unique_ptr<DatabaseConnection> m_connection;
  bool m_schemaReady = false;
  QSet<QString> m_months;  // months whose partition this connection has seen made
  StationRuleWatch m_watch;
  QElapsedTimer m_sinceWatch;
  qint64 m_pending = 0, m_sequence = 0;
  int m_batch = 200, m_retryDelayMs = 5000;
  QElapsedTimer m_sinceSend, m_sinceFailure;
  bool m_failed = false;
};

// Values of a characteristic in sample-time order, those at or after `since` when it is valid.
bool ReadStationValues(DatabaseConnection &c, const QString &characteristic, const QDateTime &since,
                       std::vector<double> &values, QString &error);
// The rule named by the setting "StationDatabase" of [Application], with its passwords; false
// when the setting is empty or the rule is not a PostgreSQL rule.
bool StationDatabaseRule(const QString &iniFile, DatabaseRuleSettings &rule);
// The queue file of this station, in the per-user configuration folder.
QString StationQueueFile(const QString &configFolder);
