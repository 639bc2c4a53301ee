#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "acquisition/databaseconnection.h"
#include "acquisition/databaserule.h"
#include "acquisition/plantstore.h"
#include "acquisition/stationdatabase.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "cli/clicommands.h"

// Passwords never come from the command line, where other users can see them.
bool DatabaseRuleForCli(const QString &name, const QString &settings, QString &text) {
  if (!SettingsFileUsable(settings, true)) return false;
  bool found = false;
  const QString stored = DatabaseImportRuleText(settings, name, &found);
  if (!found) {
    PrintError(QStringLiteral("no database import rule \"%1\" in %2").arg(name, settings));
    return false;
  }
  QStringList missing;
  text = RuleTextWithSecrets(name, stored, &missing);
  const QString fromEnvironment = qEnvironmentVariable("VAROMET_DB_PASSWORD");
  for (const QString &key : missing) {
    if (fromEnvironment.isEmpty()) {
      PrintError(QStringLiteral("the password of rule \"%1\" is not in the keychain; set VAROMET_DB_PASSWORD")
                     .arg(name));
      return false;
    }
    text = SetKeyValue(text, key, fromEnvironment);
  }
  bool clearPassword = false;
  for (const QString &key : DatabaseSecretKeys()) {
    const QString value = GetKeyValue(stored, key);
    if (!value.isEmpty() && value != QLatin1String(StoredSecretMark)) clearPassword = true;
  }
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
  if (clearPassword && (QFile::permissions(settings) & others)) {
    PrintError(QStringLiteral("%1 holds a password and others can read it; allow only its owner to read it "
                              "(chmod 600)")
                   .arg(settings));
    return false;
  }
  return true;
}

bool TakePlantDatabaseInput(QStringList &args, PlantDatabaseInput &input) {
  input.settings = SettingsFile();
  return TakeOption(args, "--db-rule", input.rule) &&
         TakeOption(args, "--characteristic", input.characteristic) &&
         TakeOption(args, "--since", input.since) && TakeOption(args, "--settings", input.settings);
}

bool ReadPlantDatabaseInput(const PlantDatabaseInput &input, PlantChartInput &out, QString &error) {
  if (input.characteristic.isEmpty()) {
    error = QStringLiteral("--db-rule needs --characteristic");
    return false;
  }
  QDateTime since;
  if (!input.since.isEmpty()) {
    since = QDateTime::fromString(input.since, Qt::ISODateWithMs);
    if (!since.isValid()) since = QDateTime::fromString(input.since, Qt::ISODate);
    if (!since.isValid()) {
      error = QStringLiteral("--since \"%1\" is not a date and time such as 2026-03-01T08:00:00")
                  .arg(input.since);
      return false;
    }
  }
  QString text;
  if (!DatabaseRuleForCli(input.rule, input.settings, text)) {
    error = QStringLiteral("the database rule cannot be used");
    return false;
  }
  DatabaseConnection c;
  if (ConnectForRule(c, ParseDatabaseRule(text)) != crConnected) {
    error = QStringLiteral("cannot connect: %1").arg(c.lastError());
    return false;
  }
  if (!ReadPlantChartInput(c.database(), input.characteristic, since, kPlantCliReadings, out, error))
    return false;
  if (out.values.empty()) {
    error = QStringLiteral("no readings of \"%1\"").arg(input.characteristic);
    return false;
  }
  return true;
}

bool ReadPlantDatabaseValues(const PlantDatabaseInput &input, std::vector<double> &values, QString &error) {
  PlantChartInput in;
  if (!ReadPlantDatabaseInput(input, in, error)) return false;
  values = std::move(in.values);
  return true;
}
