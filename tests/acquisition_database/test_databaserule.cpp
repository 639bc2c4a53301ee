#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "acquisition/databaseconnection.h"
#include "acquisition/databaseimport.h"
#include "app/inifile.h"
#include "databasefixture.h"

TEST(DatabaseRule, ElevenKeysInOrderRoundTripThroughTheStoreWithoutPasswords) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("Apps.ini");
  DatabaseRuleSettings s;
  s.databaseType = DatabaseKinds::SqlServer;
  s.sqlServerName = "plant-sql\\QC";
  s.sqlLogInType = "SA";
  s.sqlUserName = "qc";
  s.sqlPassword = "pa,ss=word";
  s.sqlDatabaseName = "Gauges";
  s.ifTable = "SQLSTR";
  s.runSqlStr = "select a, b\r\nfrom t\nwhere c = 'x,y'";
  // Other keys of the existing text stay; the eleven follow in order.
  const QString text = WriteDatabaseRule("Extra=1", s);
  QStringList keys;
  for (const QString &item : SplitCsvRow(text)) keys << item.section('=', 0, 0);
  EXPECT_EQ(keys, QStringList{"Extra"} + DatabaseRuleKeyOrder());
  EXPECT_EQ(ParseDatabaseRule(text).runSqlStr, "select a, b from t where c = 'x,y'");

  ASSERT_TRUE(IniWriteString(ini, DatabaseImportRulesSection, "Line 3", RuleTextForStore("Line 3", text)));
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray onDisk = f.readAll();
  EXPECT_FALSE(onDisk.contains("pa,ss=word")) << onDisk.constData();
  EXPECT_TRUE(onDisk.contains("SqlPassword=*"));

  EXPECT_EQ(DatabaseImportRuleNames(ini), QStringList{"Line 3"});
  bool found = false;
  const QString stored = DatabaseImportRuleText(ini, "line 3", &found);
  ASSERT_TRUE(found);
  QStringList missing;
  const DatabaseRuleSettings back = ParseDatabaseRule(RuleTextWithSecrets("Line 3", stored, &missing));
  EXPECT_TRUE(missing.isEmpty());
  EXPECT_EQ(back.sqlPassword, "pa,ss=word");
  EXPECT_EQ(back.sqlServerName, s.sqlServerName);
  EXPECT_EQ(back.runSqlStr, ParseDatabaseRule(text).runSqlStr);
  EXPECT_FALSE(MaskedRuleText(text).contains("pa,ss=word"));

  // A later run without the secret asks again: the key is reported missing, the password empty.
  ForgetRuleSecrets("Line 3");
  const DatabaseRuleSettings again = ParseDatabaseRule(RuleTextWithSecrets("Line 3", stored, &missing));
  EXPECT_EQ(missing, QStringList{"SqlPassword"});
  EXPECT_TRUE(again.sqlPassword.isEmpty());
  // Windows login empties user and password, and no secret remains.
  s.sqlLogInType = "WINNT";
  s.sqlUserName.clear();
  s.sqlPassword.clear();
  const QString winText = RuleTextForStore("Line 3", WriteDatabaseRule(text, s));
  EXPECT_EQ(GetKeyValue(winText, "SqlPassword"), "");
  EXPECT_EQ(GetKeyValue(winText, "SqlUserName"), "");
}

TEST(DatabaseRule, RecordedAndOdbcConnectionStrings) {
  struct Case {
    QString built, expected;
  };
  const Case cases[] = {
      {SqlServerOleDbString("srv", "Gauges", "", "", true),
       "Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=Gauges;Persist Security Info=False;"
       "Integrated Security=SSPI;"},
      {SqlServerOleDbString("srv\\QC", "Gauges", "qc", "pw", false),
       "Provider=SQLOLEDB.1;Data Source=srv\\QC;Initial Catalog=Gauges;Persist Security Info=True;User ID=qc;"
       "Password=pw;"},
      {AccessOleDbString("/data/q.mdb", false, ""),
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/q.mdb;Persist Security Info=False"},
      {AccessOleDbString("/data/q.mdb", true, "pw"),
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/q.mdb;Persist Security Info=False;"
       "Mode=Share Deny Read|Share Deny Write;Jet OLEDB:Database Password=pw"},
      {SqlServerOdbcString("srv\\QC", "Gauges", "qc", "pw", false),
       "DRIVER={FreeTDS};SERVER=srv\\QC;DATABASE=Gauges;ClientCharset=UTF-8;UID=qc;PWD=pw;"},
      {SqlServerOdbcString("srv", "Gauges", "", "", true),
       "DRIVER={FreeTDS};SERVER=srv;DATABASE=Gauges;ClientCharset=UTF-8;Trusted_Connection=Yes;"},
      {AccessOdbcString("/data/My Files/q.accdb"), "DRIVER={MDBTools};DBQ={/data/My Files/q.accdb};"},
      {OleDbToOdbc(SqlServerOleDbString("srv", "Gauges", "qc", "pw", false)),
       SqlServerOdbcString("srv", "Gauges", "qc", "pw", false)},
      {OleDbToOdbc(AccessOleDbString("/data/q.mdb", true, "pw")), AccessOdbcString("/data/q.mdb")},
  };
  for (const Case &c : cases) EXPECT_EQ(c.built, c.expected);

  // A password or user name with ';', '=' or '}' stays one attribute value.
  const QString odbc = SqlServerOdbcString("srv", "db", "a;UID=sa", "x};DATABASE=master;{", false);
  const QStringList attrs = ConnectionStringAttributes(odbc);
  EXPECT_EQ(attrs, QStringList({"DRIVER=FreeTDS", "SERVER=srv", "DATABASE=db", "CLIENTCHARSET=UTF-8",
                                "UID=a;UID=sa", "PWD=x};DATABASE=master;{"}));
}

TEST(DatabaseRule, ServerListComesFromConfiguredServersOnly) {
  QTemporaryDir dir;
  const QString conf = dir.filePath("freetds.conf");
  QFile f(conf);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[global]\n  tds version = 7.4\n[plant-sql]\n  host = 10.0.0.5\n  port = 1433\n");
  f.close();
  const QString odbc = dir.filePath("odbc.ini");
  ASSERT_TRUE(IniWriteString(odbc, "Lab", "Driver", "FreeTDS"));
  ASSERT_TRUE(IniWriteString(odbc, "Lab", "Server", "lab-sql"));
  ASSERT_TRUE(IniWriteString(odbc, "Local", "Driver", "SQLite3"));
  qputenv("FREETDSCONF", conf.toUtf8());
  qputenv("ODBCINI", odbc.toUtf8());
  QStringList list;
  EXPECT_TRUE(ListSqlServers(list));
  qunsetenv("FREETDSCONF");
  qunsetenv("ODBCINI");
  EXPECT_TRUE(list.contains("plant-sql"));
  EXPECT_TRUE(list.contains("lab-sql"));
  EXPECT_FALSE(list.contains("global"));
  EXPECT_FALSE(list.contains("Local"));
}

TEST(DatabaseRule, FieldValuesAsCellTexts) {
  struct Case {
    QVariant value;
    int type;
    QString text;
  };
  const Case cases[] = {
      {QVariant(), QMetaType::Double, ""},
      {QVariant(qlonglong(9007199254740993LL)), QMetaType::LongLong, "9007199254740993"},
      {QVariant(0.1), QMetaType::Double, "0.1"},
      {QVariant(3.0), QMetaType::Double, "3"},
      {QVariant("1.2300"), QMetaType::Double, "1.23"},
      {QVariant("5.000"), QMetaType::Double, "5"},
      {QVariant("-0.0"), QMetaType::Double, "0"},
      {QVariant("1.2300"), QMetaType::QString, "1.2300"},
      {QVariant(QDateTime(QDate(2026, 1, 1), QTime(8, 0, 1))), QMetaType::QDateTime, "2026-01-01 08:00:01"},
      {QVariant(QDate(2026, 1, 2)), QMetaType::QDate, "2026-01-02"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DatabaseValueText(c.value, c.type), c.text) << c.value.toString().toStdString();
}

TEST(DatabaseRule, WindowsLoginWithoutKerberosTicketSaysSo) {
  EnglishTexts english;
  qputenv("KRB5CCNAME", "FILE:/nonexistent/krb5cc");
  DatabaseConnection c;
  EXPECT_EQ(ConnectSqlServer(c, "srv", "Master", 50, "", "", true), crFailed);
  qunsetenv("KRB5CCNAME");
  EXPECT_EQ(c.lastError(), LangText("DatabaseNoKerberos"));
  EXPECT_FALSE(c.lastError().isEmpty());
}
