#pragma once
#include <QLocale>
#include <QString>
#include <functional>

class QObject;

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
// On the first start (the sample not offered before) asks whether to open the sample workbook,
// once; true when the user accepts and the sample exists.
bool AcceptSampleOnFirstStart();
QString ProductVersion();

// The user's private folder for the instance lock and the copy-data socket: XDG_RUNTIME_DIR when
// set, else "varomet-UID" in the temporary folder, created 0700. A folder there that is not a
// real folder of this user alone (another user's, a symbolic link) is refused: empty, with the
// reason in `why`.
QString InstanceRuntimeFolder(QString *why = nullptr);
// SIGTERM, SIGINT and SIGHUP call `onSignal` with the signal's number from the event loop (not
// from the signal handler), also from the loop of an open modal dialog, so the program can save
// what must be saved and leave no socket or lock behind.
void OnTerminationSignals(QObject *context, std::function<void(int)> onSignal);
