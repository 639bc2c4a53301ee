#include "acquisition/databaseimport.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include "acquisition/databaseconnection.h"
#include "acquisition/importsheet.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/texts.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
const qint64 kProgressEvery = 2000;

// "1.2300" -> "1.23", "5.000" -> "5", "-0.0" -> "0"; other texts unchanged.
QString TrimDecimalText(const QString &text) {
  const int dot = text.indexOf(QLatin1Char('.'));
  if (dot < 0 || text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return text;
  int end = text.size();
  while (end > dot + 1 && text[end - 1] == QLatin1Char('0')) --end;
  if (end == dot + 1) end = dot;
  QString out = text.left(end);
  if (out == QLatin1String("-0")) out = QStringLiteral("0");
  return out;
}

QString Message(const char *key, const QString &detail = {}) {
  QString text = LangText(QString::fromLatin1(key));
  if (!detail.isEmpty()) text += QLatin1Char('\n') + detail;
  return text;
}
}  // namespace

QString DatabaseValueText(const QVariant &value, int metaType) {
  if (value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
      return ShortestText(value.toDouble());
    case QMetaType::QDateTime: {
      const QDateTime t = value.toDateTime();
      return t.toString(t.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
      return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
      return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
      return {};  // binary fields have no cell text
    default:
      break;
  }
  const QString text = value.toString();
  if ((metaType == QMetaType::Double || metaType == QMetaType::Float) && IsNumericText(text))
    return TrimDecimalText(text);
  return text;
}

DatabaseReadResult ReadQueryIntoSheet(QSqlQuery &query, const DatabaseProgress &progress) {
  DatabaseReadResult r;
  auto sheet = std::make_unique<Sheet>();
  sheet->setDataFormat(SheetKinds::SingleTitle);
  sheet->setFrozenCounts(0, 1);
  const QSqlRecord record = query.record();
  r.cols = record.count();
  if (r.cols > Sheet::MaxCols) {
    r.tooLarge = true;
    return r;
  }
  std::vector<int> types(r.cols);
  for (int c = 0; c < r.cols; ++c) {
    types[c] = record.field(c).metaType().id();
    sheet->setText(c, 0, record.fieldName(c));
  }
  int row = 1;
  while (query.next()) {
    long long cells = 0;
    if (row >= Sheet::MaxRows || !InputLimits::ProductWithin(row + 1, r.cols, ImportSheet::MaxCells, cells)) {
      r.tooLarge = true;
      return r;
    }
    for (int c = 0; c < r.cols; ++c) {
      const QString text = DatabaseValueText(query.value(c), types[c]);
      if (!text.isEmpty()) sheet->setText(c, row, text);
    }
    ++row;
    ++r.rows;
    if (progress && r.rows % kProgressEvery == 0 && !progress(r.rows)) {
      r.cancelled = true;
      return r;
    }
  }
  if (query.lastError().isValid()) {
    r.error = Message("DatabaseStatementFailed", query.lastError().text());
    return r;
  }
  if (progress) progress(r.rows);
  r.sheet = std::move(sheet);
  return r;
}

DatabaseReadResult ReadDatabaseRule(const DatabaseRuleSettings &rule, const DatabaseProgress &progress) {
  DatabaseReadResult r;
  // The progress window shows before a slow connection.
  if (progress && !progress(0)) {
    r.cancelled = true;
    return r;
  }
  DatabaseConnection c;
  if (ConnectForRule(c, rule) != crConnected) {
    r.error = Message("DatabaseConnectFailed", c.lastError());
    return r;
  }
  QString sql;
  if (rule.fromStatement()) {
    sql = rule.runSqlStr.trimmed();
    if (sql.isEmpty()) {
      r.error = Message("DatabaseStatementEmpty");
      return r;
    }
  } else {
    sql = SelectTableStatement(c, rule.tableName);
    if (sql.isEmpty()) {
      r.error =
          LangText(QStringLiteral("DatabaseTableNotFound")).replace(QLatin1String("%s"), rule.tableName);
      return r;
    }
  }
  QSqlDatabase db = c.database();
  // Read inside a transaction that is rolled back: an import never changes the database.
  const bool inTransaction = db.driver()->hasFeature(QSqlDriver::Transactions) && db.transaction();
  {
    QSqlQuery query;
    if (!OpenQuery(c, query, sql, true)) {
      r.error = Message("DatabaseStatementFailed", c.lastError());
    } else {
      r = ReadQueryIntoSheet(query, progress);
    }
  }
  if (inTransaction) db.rollback();
  return r;
}

bool ImportDatabaseRuleText(Workbook &book, const QString &ruleText, const DatabaseProgress &progress) {
  DatabaseReadResult r;
  if (progress) {
    r = ReadDatabaseRule(ParseDatabaseRule(ruleText), progress);  // the caller shows progress
  } else {
    BusyScope busy(LangText(QStringLiteral("ProcessingDataNow")));
    r = ReadDatabaseRule(ParseDatabaseRule(ruleText), progress);
  }
  if (r.cancelled) {
    ShowInfo(LangText(QStringLiteral("DatabaseImportCancelled")));
    return false;
  }
  if (r.tooLarge) {
    ShowImportTooLarge();
    return false;
  }
  if (!r.sheet) {
    ShowInfo(r.error);
    return false;
  }
  CommitImportedSheet(book, std::move(r.sheet));
  return true;
}

bool ImportByDatabaseRule(Workbook &book, const QString &iniFile, const QString &name,
                          const DatabaseProgress &progress) {
  bool found = false;
  const QString stored = DatabaseImportRuleText(iniFile, name, &found);
  if (!found) {
    ShowInfo(LangText(QStringLiteral("DatabaseRuleNotFound")).replace(QLatin1String("%s"), name));
    return false;
  }
  QStringList missing;
  QString text = RuleTextWithSecrets(name, stored, &missing);
  for (const QString &key : missing) {
    // No keychain: the password is asked once per program run.
    QString password;
    if (!InputTextBox(LangText(QStringLiteral("InputBox")),
                      LangText(QStringLiteral("DatabasePasswordPrompt")).replace(QLatin1String("%s"), name),
                      QString(), QLatin1Char('*'), password))
      return false;
    text = SetKeyValue(text, key, password);
    RuleTextForStore(name, text);
  }
  return ImportDatabaseRuleText(book, text, progress);
}
