#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "acquisition/databaserule.h"

class QSqlQuery;

// One database connection of Qt SQL, named uniquely and removed with its owner. Errors never
// raise: the helpers below report failure and keep the driver's reason in lastError().
class DatabaseConnection {
 public:
  DatabaseConnection();
  ~DatabaseConnection();
  DatabaseConnection(const DatabaseConnection &) = delete;
  DatabaseConnection &operator=(const DatabaseConnection &) = delete;

  // Closes any open connection, then opens one through `driver` set up by the given values.
  bool open(const QString &driver, const QString &databaseName, const QString &host = {}, int port = -1,
            const QString &user = {}, const QString &password = {}, const QString &options = {});
  void close();
  bool isOpen() const;
  QSqlDatabase database() const;
  QString kind() const { return m_kind; }  // DatabaseKinds of the open connection
  void setKind(const QString &kind) { m_kind = kind; }
  QString lastError() const { return m_error; }
  void setLastError(const QString &error) { m_error = error; }

 private:
  QString m_name;
  QString m_kind;
  QString m_error;
};

enum ConnectResult { crConnected = 0, crFailed = 1, crTooManyConnections = 2 };

// SQL Server through FreeTDS. With maxConnections > 0, the login's open connections are counted
// (the user name is a bound parameter) and more than maxConnections counts as result 2.
int ConnectSqlServer(DatabaseConnection &c, const QString &server, const QString &database,
                     int maxConnections, const QString &password, const QString &user, bool windowsLogin);
// An Access file through MDB Tools (read only; exclusive mode and password are not supported by
// the driver and are left out).
bool ConnectAccess(DatabaseConnection &c, const QString &file, bool exclusive, const QString &password);
// PostgreSQL at "host[:port]"; the same connection-count check as SQL Server.
int ConnectPostgreSql(DatabaseConnection &c, const QString &server, const QString &database,
                      int maxConnections, const QString &password, const QString &user);
// An existing SQLite file (never created by connecting).
bool ConnectSQLite(DatabaseConnection &c, const QString &file);
// Connects by a rule, to `database` instead of the rule's own when given (server kinds only).
int ConnectForRule(DatabaseConnection &c, const DatabaseRuleSettings &s, const QString &database = {},
                   int maxConnections = 50);
// The database a server kind connects to for tests and catalogue lists ("Master", "postgres").
QString ServerMasterDatabase(const QString &kind);
// The statement that counts a login's connections, with one bound parameter for the user name.
QString ConnectionCountStatement(const QString &kind);

// Runs a statement. asDataset: prepared forward-only query whose rows the caller reads; otherwise
// the statement is executed once inside a transaction that is rolled back, so testing a statement
// changes nothing where the driver has transactions. False on any error (reason in lastError).
bool OpenQuery(DatabaseConnection &c, QSqlQuery &query, const QString &sql, bool asDataset);

// Catalogue lists of the open connection.
QStringList ListDatabases(DatabaseConnection &c);  // connected to the master database
QStringList ListTables(DatabaseConnection &c);
// The table's name as the catalogue has it (exact match first, then ignoring case); empty when
// the connection has no such table.
QString FindTable(DatabaseConnection &c, const QString &name);
// "SELECT * FROM" the table, quoted as an identifier; empty when the table is not in the catalogue.
QString SelectTableStatement(DatabaseConnection &c, const QString &table);

// Configured SQL servers: entries of freetds.conf and ODBC data sources using FreeTDS. Never a
// network broadcast. False when none is configured.
bool ListSqlServers(QStringList &list);
// Whether a Kerberos ticket cache exists for Windows-style single sign-on.
bool KerberosTicketAvailable();
