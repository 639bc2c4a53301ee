#include "acquisition/databaserule.h"

#include <QHash>

#include "acquisition/databasesecrets.h"
#include "app/inifile.h"
#include "app/texts.h"

bool DatabaseRuleSettings::isServer() const {
  return databaseType == QLatin1String(DatabaseKinds::SqlServer) ||
         databaseType == QLatin1String(DatabaseKinds::PostgreSql);
}

const QStringList &DatabaseRuleKeyOrder() {
  static const QStringList keys = {
      QStringLiteral("DatabaseType"), QStringLiteral("SqlServerName"),  QStringLiteral("SqlLogInType"),
      QStringLiteral("SqlUserName"),  QStringLiteral("SqlPassword"),    QStringLiteral("SqlDatabaseName"),
      QStringLiteral("AccessFile"),   QStringLiteral("AccessPassword"), QStringLiteral("IfTable"),
      QStringLiteral("TableName"),    QStringLiteral("RunSqlStr")};
  return keys;
}

namespace {
// The fields in the order of DatabaseRuleKeyOrder.
template <typename S, typename F>
void ForEachField(S &s, F f) {
  QString *fields[] = {&s.databaseType, &s.sqlServerName,   &s.sqlLogInType, &s.sqlUserName,
                       &s.sqlPassword,  &s.sqlDatabaseName, &s.accessFile,   &s.accessPassword,
                       &s.ifTable,      &s.tableName,       &s.runSqlStr};
  const QStringList &keys = DatabaseRuleKeyOrder();
  for (int i = 0; i < keys.size(); ++i) f(keys[i], *fields[i]);
}

QString SecretName(const QString &rule, const QString &key) { return rule + QLatin1Char('/') + key; }
}  // namespace

DatabaseRuleSettings ParseDatabaseRule(const QString &text) {
  DatabaseRuleSettings s;
  ForEachField(s, [&](const QString &key, QString &field) { field = GetKeyValue(text, key); });
  return s;
}

QString WriteDatabaseRule(const QString &text, const DatabaseRuleSettings &settings) {
  DatabaseRuleSettings s = settings;
  s.runSqlStr.replace(QLatin1String("\r\n"), QLatin1String(" "));
  s.runSqlStr.replace(QLatin1Char('\n'), QLatin1Char(' '));
  s.runSqlStr.replace(QLatin1Char('\r'), QLatin1Char(' '));
  QString out = text;
  ForEachField(s, [&](const QString &key, QString &field) { out = SetKeyValue(out, key, field); });
  return out;
}

QStringList DatabaseImportRuleNames(const QString &iniFile) {
  QStringList names;
  for (const QString &line : IniReadSection(iniFile, QString::fromLatin1(DatabaseImportRulesSection))) {
    const int eq = line.indexOf(QLatin1Char('='));
    const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
    if (!name.isEmpty()) names << name;
  }
  return names;
}

QString DatabaseImportRuleText(const QString &iniFile, const QString &name, bool *found) {
  bool f = false;
  QString value;
  for (const QString &line : IniReadSection(iniFile, QString::fromLatin1(DatabaseImportRulesSection))) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    if (line.left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
      value = line.mid(eq + 1);
      f = true;
      break;
    }
  }
  if (found) *found = f;
  return value;
}

const QStringList &DatabaseSecretKeys() {
  static const QStringList keys = {QStringLiteral("SqlPassword"), QStringLiteral("AccessPassword")};
  return keys;
}

QString RuleTextForStore(const QString &ruleName, const QString &text) {
  QString out = text;
  for (const QString &key : DatabaseSecretKeys()) {
    const QString secret = GetKeyValue(text, key);
    if (secret.isEmpty()) {
      ForgetSecret(SecretName(ruleName, key));
      continue;
    }
    if (secret == QLatin1String(StoredSecretMark)) continue;  // already stored
    StoreSecret(SecretName(ruleName, key), secret);
    out = SetKeyValue(out, key, QString::fromLatin1(StoredSecretMark));
  }
  return out;
}

QString RuleTextWithSecrets(const QString &ruleName, const QString &storedText, QStringList *missingKeys) {
  QString out = storedText;
  for (const QString &key : DatabaseSecretKeys()) {
    if (GetKeyValue(storedText, key) != QLatin1String(StoredSecretMark)) continue;
    QString secret;
    if (LoadSecret(SecretName(ruleName, key), secret)) {
      out = SetKeyValue(out, key, secret);
    } else {
      out = SetKeyValue(out, key, QString());
      if (missingKeys) *missingKeys << key;
    }
  }
  return out;
}

QString MaskedRuleText(const QString &text) {
  QString out = text;
  for (const QString &key : DatabaseSecretKeys())
    if (!GetKeyValue(text, key).isEmpty()) out = SetKeyValue(out, key, QStringLiteral("******"));
  return out;
}

void ForgetRuleSecrets(const QString &ruleName) {
  for (const QString &key : DatabaseSecretKeys()) ForgetSecret(SecretName(ruleName, key));
}

QString SqlServerOleDbString(const QString &server, const QString &database, const QString &user,
                             const QString &password, bool windowsLogin) {
  if (windowsLogin)
    return QStringLiteral(
               "Provider=SQLOLEDB.1;Data Source=%1;Initial Catalog=%2;Persist Security Info=False;"
               "Integrated Security=SSPI;")
        .arg(server, database);
  return QStringLiteral(
             "Provider=SQLOLEDB.1;Data Source=%1;Initial Catalog=%2;Persist Security Info=True;User ID=%3;"
             "Password=%4;")
      .arg(server, database, user, password);
}

QString AccessOleDbString(const QString &file, bool exclusive, const QString &password) {
  QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file +
              QStringLiteral(";Persist Security Info=False");
  if (exclusive) s += QStringLiteral(";Mode=Share Deny Read|Share Deny Write");
  if (!password.isEmpty()) s += QStringLiteral(";Jet OLEDB:Database Password=") + password;
  return s;
}

QString OleDbConnectionString(const DatabaseRuleSettings &s) {
  if (s.databaseType == QLatin1String(DatabaseKinds::SqlServer))
    return SqlServerOleDbString(s.sqlServerName, s.sqlDatabaseName, s.sqlUserName, s.sqlPassword,
                                s.windowsLogin());
  if (s.databaseType == QLatin1String(DatabaseKinds::Access))
    return AccessOleDbString(s.accessFile, false, s.accessPassword);
  return {};
}

QString OdbcValue(const QString &value) {
  static const QString special = QStringLiteral(";{}=[](),?*!@ \t");
  bool plain = !value.isEmpty();
  for (QChar c : value)
    if (special.contains(c)) plain = false;
  if (plain) return value;
  QString v = value;
  v.replace(QLatin1Char('}'), QLatin1String("}}"));
  return QLatin1Char('{') + v + QLatin1Char('}');
}

QString SqlServerOdbcString(const QString &server, const QString &database, const QString &user,
                            const QString &password, bool windowsLogin) {
  // "host\instance" and "host,port" pass through; a bare name may also be a freetds.conf entry,
  // which FreeTDS looks up itself.
  QString s = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;DATABASE=%2;ClientCharset=UTF-8;")
                  .arg(OdbcValue(server), OdbcValue(database));
  if (windowsLogin)
    s += QStringLiteral("Trusted_Connection=Yes;");
  else
    s += QStringLiteral("UID=%1;PWD=%2;").arg(OdbcValue(user), OdbcValue(password));
  return s;
}

QString AccessOdbcString(const QString &file) {
  return QStringLiteral("DRIVER={MDBTools};DBQ=%1;").arg(OdbcValue(file));
}

QStringList ConnectionStringAttributes(const QString &text) {
  QStringList out;
  int i = 0;
  const int n = text.size();
  while (i < n) {
    const int eq = text.indexOf(QLatin1Char('='), i);
    if (eq < 0) break;
    const QString name = text.mid(i, eq - i).trimmed().toUpper();
    i = eq + 1;
    QString value;
    if (i < n && text[i] == QLatin1Char('{')) {
      ++i;
      while (i < n) {
        if (text[i] == QLatin1Char('}')) {
          if (i + 1 < n && text[i + 1] == QLatin1Char('}')) {
            value += QLatin1Char('}');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      const int semi = text.indexOf(QLatin1Char(';'), i);
      i = semi < 0 ? n : semi + 1;
    } else {
      const int semi = text.indexOf(QLatin1Char(';'), i);
      value = text.mid(i, (semi < 0 ? n : semi) - i);
      i = semi < 0 ? n : semi + 1;
    }
    if (!name.isEmpty()) out << name + QLatin1Char('=') + value;
  }
  return out;
}

QString OleDbToOdbc(const QString &oleDb) {
  QHash<QString, QString> a;
  // The OLE DB form carries no braces; an Access password may hold ';' only at its end.
  for (const QString &item : oleDb.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const int eq = item.indexOf(QLatin1Char('='));
    if (eq > 0) a.insert(item.left(eq).trimmed().toUpper(), item.mid(eq + 1));
  }
  const QString provider = a.value(QStringLiteral("PROVIDER")).toUpper();
  if (provider.startsWith(QLatin1String("SQLOLEDB")))
    return SqlServerOdbcString(
        a.value(QStringLiteral("DATA SOURCE")), a.value(QStringLiteral("INITIAL CATALOG")),
        a.value(QStringLiteral("USER ID")), a.value(QStringLiteral("PASSWORD")),
        a.value(QStringLiteral("INTEGRATED SECURITY")).compare(QLatin1String("SSPI"), Qt::CaseInsensitive) ==
            0);
  if (provider.startsWith(QLatin1String("MICROSOFT.JET.OLEDB")))
    return AccessOdbcString(a.value(QStringLiteral("DATA SOURCE")));
  return {};
}
