#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <csignal>

#include "acquisition/watchfolder.h"
#include "app/inputlimits.h"
#include "app/runstate.h"
#include "cli/clicommands.h"
#include "workbook/projectfile.h"

// watch: a folder's new files imported into a project as they arrive, by a data-file rule or an
// instrument reader, until interrupted (or, with --once, until the files there now are read).
namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

const char *kUsage =
    "usage: varomet-cli watch --folder DIR (--rule NAME | --importer KIND) --out FILE.vnx [--sheet CAPTION] "
    "[--archive DIR | --delete] [--errors DIR] [--settle-ms 1000] [--batch 500] [--once | --seconds S] "
    "[--settings "
    "FILE.ini]";

bool TakeBounded(QStringList &args, const char *name, long long min, long long max, long long &value) {
  QString text;
  if (!TakeOption(args, QString::fromLatin1(name), text)) return false;
  if (text.isEmpty()) return true;
  if (!InputLimits::ParseBoundedInt(text, min, max, value)) {
    PrintError(
        QStringLiteral("%1: \"%2\" is not a whole number from %3 to %4").arg(name, text).arg(min).arg(max));
    return false;
  }
  return true;
}
}  // namespace

int CmdWatch(QStringList args) {
  QString folder, rule, importer, out, sheet, archive, errors, settings = SettingsFile();
  long long settleMs = 1000, seconds = 0, batch = 500;
  const bool once = args.removeAll(QStringLiteral("--once")) > 0;
  const bool remove = args.removeAll(QStringLiteral("--delete")) > 0;
  if (!TakeOption(args, "--folder", folder) || !TakeOption(args, "--rule", rule) ||
      !TakeOption(args, "--importer", importer) || !TakeOption(args, "--out", out) ||
      !TakeOption(args, "--sheet", sheet) || !TakeOption(args, "--archive", archive) ||
      !TakeOption(args, "--errors", errors) || !TakeOption(args, "--settings", settings) ||
      !TakeBounded(args, "--settle-ms", 0, 3600000, settleMs) ||
      !TakeBounded(args, "--batch", 1, MaxWatchBatchFiles, batch) ||
      !TakeBounded(args, "--seconds", 1, 31536000, seconds)) {
    PrintError(kUsage);
    return 1;
  }
  if (!args.isEmpty() || folder.isEmpty() || out.isEmpty() || rule.isEmpty() == importer.isEmpty() ||
      (remove && !archive.isEmpty()) || (once && seconds > 0)) {
    if (!args.isEmpty()) PrintError(QStringLiteral("unknown argument %1").arg(args.first()));
    PrintError(kUsage);
    return 1;
  }
  if (QFileInfo(out).suffix().compare(ProjectExtension(), Qt::CaseInsensitive) != 0) {
    PrintError(QStringLiteral("the output must be a project file (.%1)").arg(ProjectExtension()));
    return 1;
  }
  if (!SettingsFileUsable(settings, false)) return 1;

  WatchSettings w;
  w.folder = QDir(folder).absolutePath();
  w.sheet = sheet;
  w.settleMs = int(settleMs);
  w.batchFiles = int(batch);
  w.archiveFolder = remove ? QString() : archive.isEmpty() ? QDir(w.folder).filePath("read") : archive;
  w.errorFolder = errors.isEmpty() ? QDir(w.folder).filePath("errors") : errors;
  QString error;
  w.importFile =
      WatchSourceImport(settings, rule.isEmpty() ? "importer:" + importer : "rule:" + rule, &error);
  if (!w.importFile) {
    PrintError(error);
    return 1;
  }

  FolderWatch watch(w, QDir(out).absolutePath());
  if (!watch.open(&error)) {
    PrintError(error);
    return 1;
  }
  if (!watch.journalWarning().isEmpty()) PrintError(watch.journalWarning());

  g_stop = 0;
  std::signal(SIGINT, OnStop);
  std::signal(SIGTERM, OnStop);
  int status = 0;
  QFileSystemWatcher notify({w.folder});
  QTimer poll;  // the fallback where no change is notified (network shares), and the settling
  QElapsedTimer clock;
  clock.start();
  auto look = [&] {
    if (g_stop || (seconds > 0 && clock.elapsed() >= seconds * 1000)) {
      QCoreApplication::exit(0);
      return;
    }
    const int n = watch.scan(&error);
    if (n < 0) {
      status = 1;
      QCoreApplication::exit(1);
      return;
    }
    // --once: done when the folder holds nothing more to read.
    if (once && n == 0 && watch.waiting() == 0) QCoreApplication::exit(0);
  };
  QObject::connect(&notify, &QFileSystemWatcher::directoryChanged, look);
  QObject::connect(&poll, &QTimer::timeout, look);
  poll.start(int(std::clamp<long long>(settleMs / 4, 20, 1000)));
  QTimer::singleShot(0, look);
  QCoreApplication::exec();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (status != 0) PrintError(error);
  PrintOut(QString::fromUtf8(QJsonDocument(QJsonObject{{"folder", w.folder},
                                                       {"out", out},
                                                       {"imported", double(watch.filesImported())},
                                                       {"failed", double(watch.filesFailed())}})
                                 .toJson(QJsonDocument::Compact)));
  return status;
}
