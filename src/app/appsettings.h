#pragma once
#include <QString>

// Every key of [Application] in Apps.ini, with its default, in one table.
struct AppSettingDef {
  const char *key;
  const char *defaultValue;
};
const AppSettingDef *AppSettingsTable(int *count);
QString AppSettingDefault(const QString &key);

// Reads [Application] key, falling back to the table's default.
QString AppSetting(const QString &key);
bool SetAppSetting(const QString &key, const QString &value);
// Yes/no settings: true only when the value is exactly `onValue`.
bool AppSettingIs(const QString &key, const QString &onValue);
