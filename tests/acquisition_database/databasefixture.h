#pragma once
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "../common/clirun.h"
#include "../common/englishtexts.h"
#include "acquisition/databaserule.h"
#include "app/messages.h"
#include "app/texts.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

// The PostgreSQL server the ctest fixture started (pgserver.sh): port and superuser password.
struct PgServer {
  QString dir;
  int port = 0;
  QString superPassword;
  bool running() const { return port > 0; }
};
inline PgServer TestPgServer() {
  PgServer s;
  QFile f(QStringLiteral(VAROMET_PG_STATE));
  if (!f.open(QIODevice::ReadOnly)) return s;
  const QStringList parts = QString::fromUtf8(f.readAll()).simplified().split(' ');
  if (parts.size() != 3) return s;
  s.dir = parts[0];
  s.port = parts[1].toInt();
  s.superPassword = parts[2];
  return s;
}
#define REQUIRE_PG_SERVER(server)                                                                  \
  const PgServer server = TestPgServer();                                                          \
  ASSERT_TRUE(server.running()) << "the PostgreSQL test server is not running: run through ctest " \
                                   "(fixture DatabaseServerStart)"

// Writes an SQLite file with the statements, independently of the engine.
inline bool MakeSqliteFile(const QString &path, const QStringList &statements) {
  bool ok = true;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
    db.setDatabaseName(path);
    ok = db.open();
    QSqlQuery q(db);
    for (const QString &sql : statements) ok = ok && q.exec(sql);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("maker"));
  return ok;
}

// Roles and data of pgdata.sql.
inline const char *kPgPassword = "s3cret;'x}";

inline DatabaseRuleSettings PgRule(const PgServer &server,
                                   const QString &table = QStringLiteral("measurements")) {
  DatabaseRuleSettings s;
  s.databaseType = DatabaseKinds::PostgreSql;
  s.sqlServerName = QStringLiteral("127.0.0.1:%1").arg(server.port);
  s.sqlLogInType = QStringLiteral("SA");
  s.sqlUserName = QStringLiteral("varomet");
  s.sqlPassword = QString::fromUtf8(kPgPassword);
  s.sqlDatabaseName = QStringLiteral("plant");
  s.ifTable = QStringLiteral("TABLE");
  s.tableName = table;
  return s;
}

inline QStringList RowTexts(const Sheet &s, int row) {
  QStringList out;
  for (int c = 0; c < s.usedColCount(); ++c) out << s.text(c, row);
  return out;
}

// A workbook as the program starts one, English texts and a message recorder.
struct DatabaseFixture {
  EnglishTexts english;
  ScopedMessageRecorder messages;
  Workbook book;
  DatabaseFixture() {
    AddSingleTitleSheet(book);
    book.undoStack()->clear();
  }
};

// varomet-cli without a keychain, so passwords come only from where the test puts them.
inline CliRun RunCliNoKeychain(const QStringList &args, QStringList env = {}) {
  env << QStringLiteral("VAROMET_NO_KEYCHAIN=1");
  return RunCli(args, env);
}
