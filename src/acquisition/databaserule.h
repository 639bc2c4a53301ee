#pragma once
#include <QString>
#include <QStringList>

// A database import rule: which database, how to log in, and a table or a statement. Stored as a
// key=value comma text under the rule's name in [DatabaseImportRules] of the settings file.
namespace DatabaseKinds {
inline constexpr const char *SqlServer = "SQL";
inline constexpr const char *Access = "ACCESS";
inline constexpr const char *PostgreSql = "POSTGRESQL";
inline constexpr const char *SQLite = "SQLITE";
}  // namespace DatabaseKinds

struct DatabaseRuleSettings {
  QString databaseType;   // one of DatabaseKinds
  QString sqlServerName;  // SQL Server instance or PostgreSQL host[:port]
  QString sqlLogInType;   // "WINNT" or "SA"
  QString sqlUserName;
  QString sqlPassword;
  QString sqlDatabaseName;
  QString accessFile;  // Access or SQLite file
  QString accessPassword;
  QString ifTable;  // "TABLE" or "SQLSTR"
  QString tableName;
  QString runSqlStr;

  bool isServer() const;  // SQL Server or PostgreSQL: server, login, database
  bool windowsLogin() const { return sqlLogInType == QLatin1String("WINNT"); }
  bool fromStatement() const { return ifTable == QLatin1String("SQLSTR"); }
};

// The eleven keys in the order the connection dialog writes them.
const QStringList &DatabaseRuleKeyOrder();
DatabaseRuleSettings ParseDatabaseRule(const QString &text);
// Writes every key, in order, into the existing text (other keys are kept). Line breaks of the
// statement become spaces, since a stored value is one line.
QString WriteDatabaseRule(const QString &text, const DatabaseRuleSettings &s);

// The rule store.
inline constexpr const char *DatabaseImportRulesSection = "DatabaseImportRules";
QStringList DatabaseImportRuleNames(const QString &iniFile);
QString DatabaseImportRuleText(const QString &iniFile, const QString &name, bool *found = nullptr);

// Passwords never reach the settings file: the stored text carries StoredSecretMark instead and
// the password goes to the secret store under the rule's name.
inline constexpr const char *StoredSecretMark = "*";
// The text to store for a rule: passwords moved to the secret store.
QString RuleTextForStore(const QString &ruleName, const QString &text);
// A stored text with its passwords filled in from the secret store. `missingKeys` lists the
// password keys that were stored but are not available (no keychain, new program run).
QString RuleTextWithSecrets(const QString &ruleName, const QString &storedText,
                            QStringList *missingKeys = nullptr);
// The text as shown to the user: passwords as asterisks.
QString MaskedRuleText(const QString &text);
// Password keys of a rule text ("SqlPassword", "AccessPassword").
const QStringList &DatabaseSecretKeys();
// Drops the secrets of a deleted rule.
void ForgetRuleSecrets(const QString &ruleName);

// The connection strings the rule records, as the original platform took them.
QString SqlServerOleDbString(const QString &server, const QString &database, const QString &user,
                             const QString &password, bool windowsLogin);
QString AccessOleDbString(const QString &file, bool exclusive, const QString &password);
QString OleDbConnectionString(const DatabaseRuleSettings &s);

// The ODBC connection strings that stand in for them. Values are braced where needed, so a
// password holding ';' or '}' cannot add attributes.
QString OdbcValue(const QString &value);
// FreeTDS; Windows login becomes Kerberos single sign-on ("Trusted_Connection=Yes").
QString SqlServerOdbcString(const QString &server, const QString &database, const QString &user,
                            const QString &password, bool windowsLogin);
// MDB Tools reads files only; it has no exclusive mode and ignores database passwords.
QString AccessOdbcString(const QString &file);
// An OLE DB string of the two forms above translated to ODBC; empty when it is neither.
QString OleDbToOdbc(const QString &oleDb);
// Attributes of a "name=value;..." string (names upper-cased, braces removed).
QStringList ConnectionStringAttributes(const QString &text);
