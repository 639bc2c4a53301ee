#include "acquisition/stationdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QUuid>
#include <cmath>
#include <limits>

#include "acquisition/databaseconnection.h"
#include "acquisition/plantcopy.h"
#include "acquisition/plantschema.h"
#include "app/inifile.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/numbertext.h"

namespace {
// Rules and limits of the characteristics are read again this often while a connection lasts.
constexpr qint64 kWatchRefreshMs = 5 * 60 * 1000;

// Queue lines are tab-separated; a field never holds a tab or a line break.
QString Field(const QString &s) {
  QString out = s;
  for (QChar &c : out)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
  return out;
}

QStringList ReadQueue(const QString &file) {
  QStringList lines;
  // A FIFO or device in its place would block or never end.
  if (!InputLimits::IsRegularFile(file)) return lines;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return lines;
  while (!f.atEnd()) {
    const QByteArray line = f.readLine();
    // A line cut short by a crash has no newline and fewer fields: it is dropped.
    if (!line.endsWith('\n')) break;
    const QString text = QString::fromUtf8(line.chopped(1));
    if (text.count(QLatin1Char('\t')) == 5) lines << text;
  }
  return lines;
}
}  // namespace

StationDatabase::StationDatabase(const DatabaseRuleSettings &rule, const QString &station,
                                 const QString &queueFile)
    : m_rule(rule),
      m_station(station),
      m_queueFile(queueFile),
      m_runKey(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_connection(std::make_unique<DatabaseConnection>()) {
  m_pending = ReadQueue(queueFile).size();
  m_sinceSend.start();
}

StationDatabase::~StationDatabase() = default;

QString StationDatabase::queueLine(const StationReading &r) {
  const QString key =
      m_station + QLatin1Char('/') + m_runKey + QLatin1Char('/') + QString::number(++m_sequence);
  return QStringList{Field(key),
                     Field(m_station),
                     Field(r.source),
                     Field(r.characteristic),
                     r.sampleTime.toUTC().toString(Qt::ISODateWithMs),
                     ShortestText(r.value)}
             .join(QLatin1Char('\t')) +
         QLatin1Char('\n');
}

bool StationDatabase::queueLines(const QByteArray &lines, qint64 count) {
  if (QFileInfo(m_queueFile).exists() && !InputLimits::IsRegularFile(m_queueFile)) {
    m_error = QStringLiteral("%1 is not a regular file").arg(m_queueFile);
    return false;
  }
  QFile f(m_queueFile);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(lines) < 0 || !f.flush()) {
    m_error = f.errorString();
    return false;
  }
  f.close();
  m_pending += count;
  return true;
}

bool StationDatabase::append(const QString &source, const QString &characteristic,
                             const QDateTime &sampleTime, double value) {
  if (!queueLines(queueLine({source, characteristic, sampleTime, value}).toUtf8(), 1)) return false;
  if (m_failed && m_sinceFailure.elapsed() < m_retryDelayMs) return true;
  if (m_pending >= m_batch || m_sinceSend.elapsed() >= 1000) flush();
  return true;
}

bool StationDatabase::appendMany(const std::vector<StationReading> &readings) {
  if (readings.empty()) return true;
  QString text;
  for (const StationReading &r : readings) text += queueLine(r);
  if (!queueLines(text.toUtf8(), qint64(readings.size()))) return false;
  if (!m_failed || m_sinceFailure.elapsed() >= m_retryDelayMs) flush();
  return true;
}

bool StationDatabase::ensureConnected() {
  if (m_connection->isOpen()) return true;
  m_schemaReady = false;
  m_months.clear();
  if (ConnectForRule(*m_connection, m_rule, {}, 0) != crConnected) {
    m_error = m_connection->lastError();
    return false;
  }
  return true;
}

bool StationDatabase::sendLines(const QStringList &lines) {
  QSqlDatabase db = m_connection->database();
  QSqlQuery q(db);
  if (!m_schemaReady) {
    int from = 0;
    if (!MigratePlantSchema(db, from, m_error)) return false;
    // The staging table lives as long as the connection; its rows only until the commit.
    if (!q.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS incoming (reading_key text, station text, "
                               "source text, characteristic text, sample_time timestamptz, value double "
                               "precision) ON COMMIT DELETE ROWS")) ||
        !q.exec(
            QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS incoming_events (event_key text, characteristic "
                           "text, sample_time timestamptz, rule_code text, value double precision, station "
                           "text) ON COMMIT DELETE ROWS"))) {
      m_error = q.lastError().text();
      return false;
    }
  }
  // What the rules judge against: read on every connection (the readings committed so far) and again
  // now and then for characteristics registered or changed meanwhile.
  if ((!m_schemaReady || m_sinceWatch.elapsed() > kWatchRefreshMs) && !loadWatch(q)) return false;
  QByteArray rows, events;
  QSet<QString> months;
  for (const QString &line : lines) {
    const QStringList f = line.split(QLatin1Char('\t'));
    // A line that would make the server refuse the whole batch is dropped, not retried forever.
    bool ok = false;
    const double value = f[5].toDouble(&ok);
    const QDateTime time = QDateTime::fromString(f[4], Qt::ISODateWithMs);
    if (!ok || !std::isfinite(value) || !time.isValid()) continue;
    months.insert(time.toUTC().toString(QStringLiteral("yyyy-MM")));
    for (int k = 0; k < 5; ++k) rows += CopyField(f[k]) + '\t';
    rows += QByteArray::number(value, 'g', 17) + '\n';
    for (const QString &rule : m_watch.add(f[3], time.toMSecsSinceEpoch(), value)) {
      // The firing's key follows from its reading's: sent again, it is the same firing.
      for (const QString &field : {f[0] + QLatin1Char('/') + rule, f[3], f[4], rule})
        events += CopyField(field) + '\t';
      events += QByteArray::number(value, 'g', 17) + '\t' + CopyField(f[1]) + '\n';
    }
  }
  // The partitions of months this connection has not sent to yet are made first; the others exist.
  const bool newMonth = !m_months.contains(months);
  if (!db.transaction()) {
    m_error = db.lastError().text();
    return false;
  }
  const auto fail = [&](const QString &error) {
    m_error = error;
    db.rollback();
    return false;
  };
  if (!CopyRows(db, QStringLiteral("incoming"),
                {QStringLiteral("reading_key"), QStringLiteral("station"), QStringLiteral("source"),
                 QStringLiteral("characteristic"), QStringLiteral("sample_time"), QStringLiteral("value")},
                rows, m_error))
    return fail(m_error);
  if ((newMonth &&
       !q.exec(QStringLiteral("SELECT plant_month_partition(min(sample_time)) FROM incoming GROUP BY "
                              "date_trunc('month', sample_time AT TIME ZONE 'UTC')"))) ||
      !q.exec(QStringLiteral(
          "INSERT INTO readings (reading_key, station, source, characteristic, sample_time, "
          "value) SELECT reading_key, station, source, characteristic, sample_time, value FROM "
          "incoming ORDER BY sample_time ON CONFLICT (reading_key, sample_time) DO NOTHING")))
    return fail(q.lastError().text());
  if (!events.isEmpty() &&
      (!CopyRows(
           db, QStringLiteral("incoming_events"),
           {QStringLiteral("event_key"), QStringLiteral("characteristic"), QStringLiteral("sample_time"),
            QStringLiteral("rule_code"), QStringLiteral("value"), QStringLiteral("station")},
           events, m_error) ||
       !q.exec(
           QStringLiteral("INSERT INTO events (event_key, characteristic, sample_time, rule_code, value, "
                          "station) SELECT event_key, characteristic, sample_time, rule_code, value, station "
                          "FROM incoming_events ORDER BY sample_time ON CONFLICT (event_key) DO NOTHING"))))
    return fail(m_error.isEmpty() ? q.lastError().text() : m_error);
  if (!db.commit()) return fail(db.lastError().text());
  m_schemaReady = true;
  m_months.unite(months);
  return true;
}

bool StationDatabase::loadWatch(QSqlQuery &q) {
  // Characteristics of individual values with locked limits, with the readings committed so far.
  if (!q.exec(QStringLiteral(
          "SELECT c.name, c.rule_set, c.subgroup_size, c.ucl, c.center, c.lcl, coalesce(s.recent, "
          "'{}')::text, "
          "(extract(epoch FROM s.last_time) * 1000)::bigint FROM characteristics c LEFT JOIN "
          "characteristic_summary s ON s.characteristic = c.name WHERE c.subgroup_size = 1 AND c.ucl IS NOT "
          "NULL AND c.center IS NOT NULL AND c.lcl IS NOT NULL"))) {
    m_error = q.lastError().text();
    return false;
  }
  m_watch.clear();
  while (q.next()) {
    // The summary holds the newest value first, as "{10.1,9.9,...}".
    const QStringList parts = q.value(6)
                                  .toString()
                                  .remove(QLatin1Char('{'))
                                  .remove(QLatin1Char('}'))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<double> recent;
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) recent.push_back(it->toDouble());
    m_watch.setCharacteristic(
        q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toDouble(),
        q.value(4).toDouble(), q.value(5).toDouble(), recent,
        q.value(7).isNull() ? std::numeric_limits<qint64>::min() : q.value(7).toLongLong());
  }
  m_sinceWatch.start();
  return true;
}

bool StationDatabase::flush() {
  m_sinceSend.restart();
  const QStringList lines = ReadQueue(m_queueFile);
  if (lines.isEmpty()) {
    m_pending = 0;
    m_failed = false;
    return true;
  }
  if (!ensureConnected() || !sendLines(lines)) {
    // A broken connection is opened afresh next time.
    m_connection->close();
    m_failed = true;
    m_sinceFailure.start();
    m_pending = lines.size();
    return false;
  }
  // Committed: the queue is emptied. Readings appended meanwhile by this object are all in `lines`.
  QFile f(m_queueFile);
  if (InputLimits::IsRegularFile(m_queueFile) && f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.close();
  m_pending = 0;
  m_failed = false;
  return true;
}

bool ReadStationValues(DatabaseConnection &c, const QString &characteristic, const QDateTime &since,
                       std::vector<double> &values, QString &error) {
  QSqlQuery q(c.database());
  q.setForwardOnly(true);
  const bool bySince = since.isValid();
  q.prepare(bySince ? QStringLiteral("SELECT value FROM readings WHERE characteristic = ? AND sample_time >= "
                                     "?::timestamptz ORDER BY sample_time, id")
                    : QStringLiteral(
                          "SELECT value FROM readings WHERE characteristic = ? ORDER BY sample_time, id"));
  q.addBindValue(characteristic);
  if (bySince) q.addBindValue(since.toUTC().toString(Qt::ISODateWithMs));
  if (!q.exec()) {
    error = q.lastError().text();
    return false;
  }
  while (q.next()) values.push_back(q.value(0).toDouble());
  return true;
}

bool StationDatabaseRule(const QString &iniFile, DatabaseRuleSettings &rule) {
  const QString name =
      IniReadString(iniFile, QStringLiteral("Application"), QStringLiteral("StationDatabase")).trimmed();
  if (name.isEmpty()) return false;
  bool found = false;
  const QString stored = DatabaseImportRuleText(iniFile, name, &found);
  if (!found) return false;
  rule = ParseDatabaseRule(RuleTextWithSecrets(name, stored));
  return rule.databaseType == QLatin1String(DatabaseKinds::PostgreSql);
}

QString StationQueueFile(const QString &configFolder) {
  return QDir(configFolder).filePath(QStringLiteral("StationQueue.txt"));
}
