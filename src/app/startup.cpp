#include "app/startup.h"

#include "app/appsettings.h"
#include "app/exceptionlog.h"
#include "app/language.h"
#include "app/runstate.h"

QString SettleLanguage(const QLocale &systemLocale) {
  QString name = AppSetting(QStringLiteral("Language")).trimmed();
  if (name.isEmpty()) {
    name = LanguageForLocale(systemLocale);
    SetAppSetting(QStringLiteral("Language"), name);
  }
  return name;
}

QString ProductVersion() { return QStringLiteral(VAROMET_VERSION); }

void InitShellState(const QLocale &systemLocale) {
  RunState &r = Run();
  SetActiveLanguageName(SettleLanguage(systemLocale));
  LoadRunSettings();
  static TGlobalException *log = nullptr;
  delete log;
  log = new TGlobalException(r.errorLogFile());
  SetGlobalExceptionLog(log);
  LoadLanguageStrings(r.languageFile());
  r.productVersion = ProductVersion();
  r.companyName = AppSetting(QStringLiteral("CompanyName"));
  r.serverAddress = AppSetting(QStringLiteral("ServerIP"));
  bool ok = false;
  const int first = AppSetting(QStringLiteral("ColsBegin")).trimmed().toInt(&ok);
  r.feedFirstColumn = ok && first >= 1 ? first : 1;
  r.feedNextRow = 1;
}

bool ShouldOpenSample() { return AppSetting(QStringLiteral("OpenSampleData")) == QLatin1String("Y"); }
