#include "app/appsettings.h"

#include "app/inifile.h"
#include "app/runstate.h"

namespace {
// [Application] of Apps.ini: every key the program reads, with its default.
const AppSettingDef kSettings[] = {
    {"Language", ""},
    {"CompanyName", ""},
    {"ServerIP", ""},
    {"EnterDir", "D"},
    {"Precision", "4"},
    {"OpenSampleData", "N"},
    {"SampleOffered", "N"},
    {"DefaultSheet", "MultiTitle"},
    {"ToolBar", "Y"},
    {"StatusBar", "Y"},
    {"ColsBegin", "1"},
    {"ShowCommonToolsBar", "N"},
    {"ToolBarMenuStyler", "0"},
    {"ColorGlow", "Y"},
    {"RecentProjects", ""},
    // Cut, copy, paste, clear | insert and delete columns and rows | select columns, rows, all.
    {"PopupMenus", "11,12,13,14,-1,20,21,22,23,-1,17,18,19"},
    {"EnableImportRulesSetting", "N"},
    {"Password", ""},
    {"LocalBackup", "N"},
    {"LocalDir", "C:\\SpcData"},
    {"ReplenishDataFormula", "%M * (1 + %R / 100000 - 0.5 / 100000)"},
    {"AutoDataDir", "V"},
    {"AutoDataSamples", "0"},
    {"AutoSaveExcelReport", "N"},
    {"ExcelReportDir", ""},  // empty: ExcelReportFolder() picks a per-user folder
    {"ExcelReportFileName", "%s_Report_%d_%n.xls"},
    {"CpkLevelString", ""},
    {"StdDevBy", "3"},
    {"ChartColor", ""},
    {"RecoveryMinutes", "2"},
    {"ProjectFileEncoding", "UTF-8"},
};
}  // namespace

const AppSettingDef *AppSettingsTable(int *count) {
  if (count) *count = int(sizeof kSettings / sizeof kSettings[0]);
  return kSettings;
}

QString AppSettingDefault(const QString &key) {
  for (const AppSettingDef &d : kSettings)
    if (key.compare(QLatin1String(d.key), Qt::CaseInsensitive) == 0) return QString::fromUtf8(d.defaultValue);
  return QString();
}

QString AppSetting(const QString &key) {
  return IniReadString(SettingsFile(), QStringLiteral("Application"), key, AppSettingDefault(key));
}

bool SetAppSetting(const QString &key, const QString &value) {
  return IniWriteString(SettingsFile(), QStringLiteral("Application"), key, value);
}

bool AppSettingIs(const QString &key, const QString &onValue) { return AppSetting(key) == onValue; }
