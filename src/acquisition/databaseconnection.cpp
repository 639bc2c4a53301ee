#include "acquisition/databaseconnection.h"

#include <unistd.h>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include "app/inifile.h"
#include "app/inputlimits.h"
#include "app/language.h"

namespace {
QAtomicInt g_next{0};
const int kLoginTimeoutSeconds = 10;

QString ErrorText(const QSqlError &e) {
  QString t = e.text().trimmed();
  return t.isEmpty() ? LangText(QStringLiteral("DatabaseUnknownError")) : t;
}

// Counts the login's connections; false when more than `max`.
int CheckConnectionCount(DatabaseConnection &c, const QString &user, int max) {
  if (max <= 0) return crConnected;
  QSqlQuery q(c.database());
  q.prepare(ConnectionCountStatement(c.kind()));
  q.addBindValue(user);
  if (!q.exec() || !q.next()) {
    c.setLastError(ErrorText(q.lastError()));
    c.close();
    return crFailed;
  }
  if (q.value(0).toLongLong() > max) {
    c.close();
    c.setLastError(LangText(QStringLiteral("DatabaseTooManyConnections")));
    return crTooManyConnections;
  }
  return crConnected;
}

bool DriverAvailable(DatabaseConnection &c, const QString &driver) {
  if (QSqlDatabase::isDriverAvailable(driver)) return true;
  c.setLastError(LangText(QStringLiteral("DatabaseDriverMissing")).replace(QLatin1String("%s"), driver));
  return false;
}
}  // namespace

DatabaseConnection::DatabaseConnection()
    : m_name(QStringLiteral("varomet-db-%1").arg(g_next.fetchAndAddRelaxed(1))) {}

DatabaseConnection::~DatabaseConnection() {
  close();
  if (QSqlDatabase::contains(m_name)) QSqlDatabase::removeDatabase(m_name);
}

bool DatabaseConnection::open(const QString &driver, const QString &databaseName, const QString &host,
                              int port, const QString &user, const QString &password,
                              const QString &options) {
  close();
  m_error.clear();
  if (!DriverAvailable(*this, driver)) return false;
  if (QSqlDatabase::contains(m_name)) QSqlDatabase::removeDatabase(m_name);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
    db.setDatabaseName(databaseName);
    if (!host.isEmpty()) db.setHostName(host);
    if (port > 0) db.setPort(port);
    if (!user.isEmpty()) db.setUserName(user);
    if (!password.isEmpty()) db.setPassword(password);
    if (!options.isEmpty()) db.setConnectOptions(options);
    if (db.open()) return true;
    m_error = ErrorText(db.lastError());
    db.close();
  }
  return false;
}

void DatabaseConnection::close() {
  if (!QSqlDatabase::contains(m_name)) return;
  QSqlDatabase db = QSqlDatabase::database(m_name, false);
  if (db.isOpen()) db.close();
}

bool DatabaseConnection::isOpen() const {
  return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase DatabaseConnection::database() const { return QSqlDatabase::database(m_name, false); }

QString ServerMasterDatabase(const QString &kind) {
  return kind == QLatin1String(DatabaseKinds::PostgreSql) ? QStringLiteral("postgres")
                                                          : QStringLiteral("Master");
}

QString ConnectionCountStatement(const QString &kind) {
  if (kind == QLatin1String(DatabaseKinds::PostgreSql))
    return QStringLiteral("select count(*) as rc from pg_stat_activity where usename = ?");
  return QStringLiteral("select count(*) as RC from Master.dbo.SysProcesses where Loginame = ?");
}

bool KerberosTicketAvailable() {
  QString cache = qEnvironmentVariable("KRB5CCNAME");
  if (cache.startsWith(QLatin1String("FILE:"))) cache = cache.mid(5);
  if (cache.isEmpty()) cache = QStringLiteral("/tmp/krb5cc_%1").arg(getuid());
  if (cache.contains(QLatin1Char(':'))) return true;  // KEYRING:, KCM: and the like: let the library look
  return QFileInfo(cache).isFile();
}

int ConnectSqlServer(DatabaseConnection &c, const QString &server, const QString &database,
                     int maxConnections, const QString &password, const QString &user, bool windowsLogin) {
  c.close();
  c.setKind(QString::fromLatin1(DatabaseKinds::SqlServer));
  if (windowsLogin && !KerberosTicketAvailable()) {
    c.setLastError(LangText(QStringLiteral("DatabaseNoKerberos")));
    return crFailed;
  }
  const QString odbc = SqlServerOdbcString(server, database, user, password, windowsLogin);
  if (!c.open(QStringLiteral("QODBC"), odbc, {}, -1, {}, {},
              QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds)))
    return crFailed;
  return windowsLogin ? crConnected : CheckConnectionCount(c, user, maxConnections);
}

bool ConnectAccess(DatabaseConnection &c, const QString &file, bool, const QString &) {
  c.close();
  c.setKind(QString::fromLatin1(DatabaseKinds::Access));
  if (!QFileInfo(file).isFile()) {
    c.setLastError(LangText(QStringLiteral("DatabaseFileNotFound")).replace(QLatin1String("%s"), file));
    return false;
  }
  return c.open(QStringLiteral("QODBC"), AccessOdbcString(file));
}

int ConnectPostgreSql(DatabaseConnection &c, const QString &server, const QString &database,
                      int maxConnections, const QString &password, const QString &user) {
  c.close();
  c.setKind(QString::fromLatin1(DatabaseKinds::PostgreSql));
  QString host = server.trimmed();
  int port = -1;
  const int colon = host.lastIndexOf(QLatin1Char(':'));
  if (colon > 0 && !host.endsWith(QLatin1Char(']'))) {
    bool ok = false;
    const int p = host.mid(colon + 1).toInt(&ok);
    if (ok && p > 0 && p < 65536) {
      port = p;
      host = host.left(colon);
    }
  }
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
    host = host.mid(1, host.size() - 2);
  if (!c.open(QStringLiteral("QPSQL"), database, host, port, user, password,
              QStringLiteral("connect_timeout=%1").arg(kLoginTimeoutSeconds)))
    return crFailed;
  return CheckConnectionCount(c, user, maxConnections);
}

bool ConnectSQLite(DatabaseConnection &c, const QString &file) {
  c.close();
  c.setKind(QString::fromLatin1(DatabaseKinds::SQLite));
  if (!QFileInfo(file).isFile()) {
    c.setLastError(LangText(QStringLiteral("DatabaseFileNotFound")).replace(QLatin1String("%s"), file));
    return false;
  }
  return c.open(QStringLiteral("QSQLITE"), file, {}, -1, {}, {}, QStringLiteral("QSQLITE_OPEN_READONLY"));
}

int ConnectForRule(DatabaseConnection &c, const DatabaseRuleSettings &s, const QString &database,
                   int maxConnections) {
  const QString db = database.isEmpty() ? s.sqlDatabaseName : database;
  if (s.databaseType == QLatin1String(DatabaseKinds::SqlServer)) {
    if (s.sqlServerName.trimmed().isEmpty() || (!s.windowsLogin() && s.sqlUserName.trimmed().isEmpty())) {
      c.close();
      c.setLastError(LangText(QStringLiteral("DatabaseServerOrUserEmpty")));
      return crFailed;
    }
    return ConnectSqlServer(c, s.sqlServerName.trimmed(), db, maxConnections, s.sqlPassword, s.sqlUserName,
                            s.windowsLogin());
  }
  if (s.databaseType == QLatin1String(DatabaseKinds::PostgreSql)) {
    if (s.sqlServerName.trimmed().isEmpty() || s.sqlUserName.trimmed().isEmpty()) {
      c.close();
      c.setLastError(LangText(QStringLiteral("DatabaseServerOrUserEmpty")));
      return crFailed;
    }
    return ConnectPostgreSql(c, s.sqlServerName, db.isEmpty() ? ServerMasterDatabase(s.databaseType) : db,
                             maxConnections, s.sqlPassword, s.sqlUserName);
  }
  if (s.databaseType == QLatin1String(DatabaseKinds::Access))
    return ConnectAccess(c, s.accessFile, false, s.accessPassword) ? crConnected : crFailed;
  if (s.databaseType == QLatin1String(DatabaseKinds::SQLite))
    return ConnectSQLite(c, s.accessFile) ? crConnected : crFailed;
  c.close();
  c.setLastError(LangText(QStringLiteral("DatabaseTypeUnknown")));
  return crFailed;
}

bool OpenQuery(DatabaseConnection &c, QSqlQuery &query, const QString &sql, bool asDataset) {
  if (!c.isOpen()) return false;
  QSqlDatabase db = c.database();
  query = QSqlQuery(db);
  if (asDataset) {
    query.setForwardOnly(true);
    // Run as given, never prepared: a prepared statement takes "?" for a placeholder, which in a
    // user's statement is an operator or part of a text.
    if (query.exec(sql)) return true;
    c.setLastError(ErrorText(query.lastError()));
    return false;
  }
  const bool inTransaction = db.driver()->hasFeature(QSqlDriver::Transactions) && db.transaction();
  const bool ok = query.exec(sql);
  if (!ok) c.setLastError(ErrorText(query.lastError()));
  query.finish();
  if (inTransaction) db.rollback();
  return ok;
}

QStringList ListDatabases(DatabaseConnection &c) {
  QStringList out;
  QString sql;
  if (c.kind() == QLatin1String(DatabaseKinds::SqlServer))
    sql = QStringLiteral("select name from sysdatabases");
  else if (c.kind() == QLatin1String(DatabaseKinds::PostgreSql))
    sql = QStringLiteral("select datname as name from pg_database where not datistemplate order by datname");
  else
    return out;
  QSqlQuery q(c.database());
  q.setForwardOnly(true);
  if (!q.exec(sql)) {
    c.setLastError(ErrorText(q.lastError()));
    return out;
  }
  while (q.next()) out << q.value(0).toString();
  return out;
}

QStringList ListTables(DatabaseConnection &c) {
  QStringList out;
  if (!c.isOpen()) return out;
  if (c.kind() == QLatin1String(DatabaseKinds::SqlServer)) {
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT name FROM sysobjects where xtype='u'")))
      while (q.next()) out << q.value(0).toString();
    return out;
  }
  // The driver's catalogue; for Access it leaves out the system tables.
  out = c.database().tables(QSql::Tables);
  out.removeIf([](const QString &t) { return t.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive); });
  out.sort(Qt::CaseInsensitive);
  return out;
}

QString FindTable(DatabaseConnection &c, const QString &name) {
  const QString wanted = name.trimmed();
  if (wanted.isEmpty()) return {};
  const QStringList tables = ListTables(c);
  if (tables.contains(wanted)) return wanted;
  QString found;
  for (const QString &t : tables)
    if (t.compare(wanted, Qt::CaseInsensitive) == 0) {
      if (!found.isEmpty()) return {};  // two tables differ only in case: ask for the exact name
      found = t;
    }
  return found;
}

QString SelectTableStatement(DatabaseConnection &c, const QString &table) {
  const QString name = FindTable(c, table);
  if (name.isEmpty()) return {};
  QSqlDriver *driver = c.database().driver();
  QString quoted;
  if (c.kind() == QLatin1String(DatabaseKinds::PostgreSql) && !name.contains(QLatin1Char('.'))) {
    // escapeIdentifier would split "a.b"; a public-schema name is one identifier.
    QString n = name;
    quoted = QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
  } else if (c.kind() == QLatin1String(DatabaseKinds::PostgreSql)) {
    const int dot = name.indexOf(QLatin1Char('.'));
    QString schema = name.left(dot), table2 = name.mid(dot + 1);
    quoted = QLatin1Char('"') + schema.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
             QLatin1String("\".\"") + table2.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
             QLatin1Char('"');
  } else if (c.kind() == QLatin1String(DatabaseKinds::SQLite)) {
    QString n = name;
    quoted = QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
  } else if (c.kind() == QLatin1String(DatabaseKinds::SqlServer) ||
             c.kind() == QLatin1String(DatabaseKinds::Access)) {
    QString n = name;
    quoted = QLatin1Char('[') + n.replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
  } else {
    quoted = driver->escapeIdentifier(name, QSqlDriver::TableName);
  }
  return QStringLiteral("SELECT * FROM ") + quoted;
}

namespace {
// "[name]" section headings of a FreeTDS configuration file, without [global].
void AddFreeTdsServers(const QString &file, QStringList &list) {
  if (!InputLimits::IsRegularFile(file)) return;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text) || f.size() > (1 << 20)) return;
  static const QRegularExpression heading(QStringLiteral("^\\s*\\[([^\\]]+)\\]"));
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine());
    const QRegularExpressionMatch m = heading.match(line);
    if (!m.hasMatch()) continue;
    const QString name = m.captured(1).trimmed();
    if (name.compare(QLatin1String("global"), Qt::CaseInsensitive) != 0 && !list.contains(name)) list << name;
  }
}

// ODBC data sources whose driver is FreeTDS.
void AddOdbcServers(const QString &file, QStringList &list) {
  if (!QFileInfo(file).isFile() || QFileInfo(file).size() > (1 << 20)) return;
  for (const QString &section : IniSectionNames(file)) {
    if (section.compare(QLatin1String("ODBC Data Sources"), Qt::CaseInsensitive) == 0) continue;
    const QString driver = IniReadString(file, section, QStringLiteral("Driver"));
    const QString server = IniReadString(file, section, QStringLiteral("Server"));
    if (driver.contains(QLatin1String("tds"), Qt::CaseInsensitive) && !server.isEmpty() &&
        !list.contains(server))
      list << server;
  }
}
}  // namespace

bool ListSqlServers(QStringList &list) {
  list.clear();
  const QString freetds = qEnvironmentVariable("FREETDSCONF");
  if (!freetds.isEmpty()) AddFreeTdsServers(freetds, list);
  AddFreeTdsServers(QDir::homePath() + QStringLiteral("/.freetds.conf"), list);
  AddFreeTdsServers(QStringLiteral("/etc/freetds/freetds.conf"), list);
  const QString odbcIni = qEnvironmentVariable("ODBCINI");
  if (!odbcIni.isEmpty()) AddOdbcServers(odbcIni, list);
  AddOdbcServers(QDir::homePath() + QStringLiteral("/.odbc.ini"), list);
  AddOdbcServers(QStringLiteral("/etc/odbc.ini"), list);
  return !list.isEmpty();
}
