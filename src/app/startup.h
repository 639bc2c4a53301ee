#pragma once
#include <QLocale>
#include <QString>

// The mutex text: names the lock file and the local socket of the copy-data feed.
constexpr const char *kInstanceName = "MorvaneTechCorvenaVaromet";
constexpr const char *kProductName = "Corvena Varomet";

// Reads [Application] Language; when empty, picks one from the system locale and writes it back.
QString SettleLanguage(const QLocale &systemLocale);
// Steps of start-up that need no window: language, run settings, exception log, language texts,
// version, company name and server address. The exception log is created on the config folder.
void InitShellState(const QLocale &systemLocale);
// Start-up opens the sample only when OpenSampleData is exactly "Y".
bool ShouldOpenSample();
QString ProductVersion();
