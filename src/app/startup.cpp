#include "app/startup.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "app/appsettings.h"
#include "app/exceptionlog.h"
#include "app/language.h"
#include "app/messages.h"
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

bool AcceptSampleOnFirstStart() {
  if (AppSetting(QStringLiteral("SampleOffered")) == QLatin1String("Y")) return false;
  if (!QFileInfo::exists(Run().sampleFile()) && !QFileInfo::exists(Run().shippedSampleFile())) return false;
  // Asked once only, whatever the answer.
  SetAppSetting(QStringLiteral("SampleOffered"), QStringLiteral("Y"));
  return AskYesNo(LangText(QStringLiteral("OfferSample"))) == int(mrYes);
}

QString InstanceRuntimeFolder(QString *why) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
  const QString dir = QDir::tempPath() + QStringLiteral("/varomet-%1").arg(getuid());
  const QByteArray path = QFile::encodeName(dir);
  auto fail = [&](const char *reason) {
    if (why) *why = QStringLiteral("%1: %2").arg(dir, QString::fromLatin1(reason));
    return QString();
  };
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return fail("cannot create the folder");
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) return fail("cannot read the folder");
  if (!S_ISDIR(st.st_mode)) return fail("not a folder");
  if (st.st_uid != getuid()) return fail("the folder belongs to another user");
  if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
    return fail("the folder is open to others");
  return dir;
}

namespace {
int g_signalPipe[2] = {-1, -1};

void WriteSignalByte(int sig) {
  const int saved = errno;
  const char b = char(sig);
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &b, 1);
  errno = saved;
}
}  // namespace

void OnTerminationSignals(QObject *context, std::function<void(int)> onSignal) {
  if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [onSignal = std::move(onSignal)] {
    char buf[16];
    const ssize_t n = ::read(g_signalPipe[0], buf, sizeof buf);
    if (n > 0) onSignal(int(static_cast<unsigned char>(buf[0])));
  });
  struct sigaction sa = {};
  sa.sa_handler = WriteSignalByte;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}
