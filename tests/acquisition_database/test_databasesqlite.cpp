#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "acquisition/databaseconnection.h"
#include "acquisition/databaseimport.h"
#include "app/inifile.h"
#include "databasefixture.h"

namespace {
// A small SQLite file written independently of the engine.
QString MakeSqliteFile(const QTemporaryDir &dir) {
  const QString path = dir.filePath("gauges.sqlite");
  EXPECT_TRUE(MakeSqliteFile(
      path, {"create table readings (id integer, part text, value real, width numeric)",
             "insert into readings values (1, 'A', 10.5, 2), (2, 'B', NULL, 2.25), "
             "(3, 'C', 0.1, 3)",
             "create table \"we\"\"ird; name\" (x integer)", "insert into \"we\"\"ird; name\" values (7)"}));
  return path;
}

DatabaseRuleSettings SqliteRule(const QString &file, const QString &table) {
  DatabaseRuleSettings s;
  s.databaseType = DatabaseKinds::SQLite;
  s.accessFile = file;
  s.ifTable = "TABLE";
  s.tableName = table;
  return s;
}

int RowCount(const QString &file) {
  int n = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "counter");
    db.setDatabaseName(file);
    if (db.open()) {
      QSqlQuery q("select count(*) from readings", db);
      if (q.next()) n = q.value(0).toInt();
    }
  }
  QSqlDatabase::removeDatabase("counter");
  return n;
}
}  // namespace

TEST(DatabaseSqlite, ConnectListRunAndImportIntoANewSheetAsOneUndoStep) {
  DatabaseFixture fx;
  QTemporaryDir dir;
  const QString file = MakeSqliteFile(dir);
  DatabaseConnection c;
  ASSERT_EQ(ConnectForRule(c, SqliteRule(file, "readings")), crConnected) << c.lastError().toStdString();
  EXPECT_EQ(ListTables(c), QStringList({"readings", "we\"ird; name"}));
  QSqlQuery q;
  EXPECT_TRUE(OpenQuery(c, q, "select value from readings where id = 3", true));
  ASSERT_TRUE(q.next());
  EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 0.1);

  ASSERT_TRUE(ImportDatabaseRuleText(fx.book, WriteDatabaseRule({}, SqliteRule(file, "READINGS"))));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(fx.book.sheetCount(), 1);  // the empty start sheet was replaced
  EXPECT_TRUE(s.isSingleTitle());
  EXPECT_EQ(RowTexts(s, 0), QStringList({"id", "part", "value", "width"}));
  EXPECT_EQ(RowTexts(s, 1), QStringList({"1", "A", "10.5", "2"}));
  EXPECT_EQ(RowTexts(s, 2), QStringList({"2", "B", "", "2.25"}));
  EXPECT_EQ(RowTexts(s, 3), QStringList({"3", "C", "0.1", "3"}));
  EXPECT_EQ(fx.book.undoStack()->count(), 1);
  fx.book.undoStack()->undo();
  EXPECT_EQ(fx.book.activeSheet()->usedColCount(), 0);

  // An odd table name is quoted as one identifier.
  ASSERT_TRUE(ImportDatabaseRuleText(fx.book, WriteDatabaseRule({}, SqliteRule(file, "we\"ird; name"))));
  EXPECT_EQ(RowTexts(*fx.book.activeSheet(), 1), QStringList({"7"}));
}

TEST(DatabaseSqlite, BadRulesGiveAMessageAndChangeNothing) {
  DatabaseFixture fx;
  QTemporaryDir dir;
  const QString file = MakeSqliteFile(dir);
  DatabaseRuleSettings badStatement = SqliteRule(file, "");
  badStatement.ifTable = "SQLSTR";
  badStatement.runSqlStr = "select nosuch from readings";
  DatabaseRuleSettings injected = SqliteRule(file, "readings; drop table readings");
  DatabaseRuleSettings writing = badStatement;
  writing.runSqlStr = "delete from readings";
  struct Case {
    DatabaseRuleSettings rule;
    const char *messageKey;
  };
  const Case cases[] = {
      {SqliteRule(dir.filePath("missing.sqlite"), "readings"), "DatabaseConnectFailed"},
      {SqliteRule(file, "nosuch"), "DatabaseTableNotFound"},
      {injected, "DatabaseTableNotFound"},
      {badStatement, "DatabaseStatementFailed"},
      {writing, "DatabaseStatementFailed"},  // the import connection reads only
  };
  for (const Case &c : cases) {
    fx.messages.recorder.infos.clear();
    EXPECT_FALSE(ImportDatabaseRuleText(fx.book, WriteDatabaseRule({}, c.rule)));
    ASSERT_EQ(fx.messages.recorder.infos.size(), 1);
    const QString first = LangText(c.messageKey).section("%s", 0, 0);
    EXPECT_TRUE(fx.messages.recorder.infos[0].startsWith(first))
        << fx.messages.recorder.infos[0].toStdString();
    EXPECT_EQ(fx.book.sheetCount(), 1);
    EXPECT_EQ(fx.book.activeSheet()->usedColCount(), 0);
    EXPECT_EQ(fx.book.undoStack()->count(), 0);
  }
  EXPECT_EQ(RowCount(file), 3);
}

TEST(DatabaseSqlite, TestingAStatementChangesNothing) {
  QTemporaryDir dir;
  const QString file = MakeSqliteFile(dir);
  DatabaseConnection c;
  // A writable connection: the test runs inside a transaction that is rolled back.
  ASSERT_TRUE(c.open("QSQLITE", file));
  c.setKind(DatabaseKinds::SQLite);
  QSqlQuery q;
  EXPECT_TRUE(OpenQuery(c, q, "delete from readings", false));
  EXPECT_FALSE(OpenQuery(c, q, "selec * from readings", false));
  EXPECT_FALSE(c.lastError().isEmpty());
  c.close();
  EXPECT_EQ(RowCount(file), 3);
}

TEST(DatabaseSqlite, ImportByStoredRuleAndCancel) {
  DatabaseFixture fx;
  QTemporaryDir dir;
  const QString file = MakeSqliteFile(dir);
  const QString ini = dir.filePath("Apps.ini");
  ASSERT_TRUE(
      IniWriteString(ini, DatabaseImportRulesSection, "Gauges",
                     RuleTextForStore("Gauges", WriteDatabaseRule({}, SqliteRule(file, "readings")))));
  EXPECT_FALSE(ImportByDatabaseRule(fx.book, ini, "Nosuch"));
  EXPECT_EQ(fx.book.undoStack()->count(), 0);
  // A progress callback that cancels leaves the workbook alone.
  {
    DatabaseConnection c;
    ASSERT_EQ(ConnectForRule(c, SqliteRule(file, "readings")), crConnected);
    QSqlQuery q;
    ASSERT_TRUE(OpenQuery(c, q,
                          "select * from readings, readings r2, readings r3, readings r4, readings r5, "
                          "readings r6, readings r7, readings r8",
                          true));
    const DatabaseReadResult r = ReadQueryIntoSheet(q, [](qint64 rows) { return rows < 4000; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.sheet);
    EXPECT_EQ(r.rows, 4000);
  }
  ASSERT_TRUE(ImportByDatabaseRule(fx.book, ini, "gauges"));
  EXPECT_EQ(fx.book.activeSheet()->usedRowCount(), 4);
}
