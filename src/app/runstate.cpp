#include "app/runstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/appsettings.h"
#include "app/startup.h"

RunState &Run() {
  static RunState state;
  return state;
}

namespace {
QString WithSlash(QString p) {
  if (!p.endsWith('/')) p += '/';
  return p;
}
bool FolderWritable(const QString &folder) {
  QFile probe(folder + ".varomet-write-probe");
  if (!probe.open(QIODevice::WriteOnly)) return false;
  probe.close();
  probe.remove();
  return true;
}
QString UserSampleFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  return WithSlash(QDir(docs).filePath(QString::fromLatin1(kProductName)));
}
}  // namespace

void InitProgramFolders(const QString &executableFolder) {
  RunState &r = Run();
  r.programFolder = WithSlash(QDir(executableFolder).absolutePath());
  r.sampleFolder = UserSampleFolder();
  const QString shared = WithSlash(QDir(executableFolder + "/../share/varomet").absolutePath());
  if (!QFileInfo::exists(r.programFolder + "Language.ini") && QFileInfo::exists(shared + "Language.ini"))
    r.programFolder = shared;
  if (FolderWritable(r.programFolder)) {
    r.configFolder = r.programFolder;
    return;
  }
  // Installed copy: per-user settings, seeded once from the program folder's copies.
  const QString cfg = WithSlash(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
  QDir().mkpath(cfg);
  for (const char *name : {"Apps.ini", "ComPorts.ini"}) {
    const QString src = r.programFolder + name;
    const QString dst = cfg + name;
    if (!QFileInfo::exists(dst) && QFileInfo::exists(src)) QFile::copy(src, dst);
  }
  r.configFolder = cfg;
}

void SetProgramFolders(const QString &programFolder, const QString &configFolder) {
  Run().sampleFolder = UserSampleFolder();
  Run().programFolder = WithSlash(programFolder);
  Run().configFolder = WithSlash(configFolder);
}

QString ProgramFolder() { return Run().programFolder; }

QString PrepareSampleCopy() {
  const RunState &r = Run();
  const QString copy = r.sampleFile();
  if (QFileInfo::exists(copy)) return copy;
  // The shipped sample stays as installed; users open and save their own copy.
  const QString shipped = r.shippedSampleFile();
  if (!QFileInfo::exists(shipped) || !QDir().mkpath(QFileInfo(copy).absolutePath())) return QString();
  if (!QFile::copy(shipped, copy)) return QString();
  QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return copy;
}
QString SettingsFile() { return Run().settingsFile(); }
QString LanguageFile() { return Run().languageFile(); }
QString ProjectExtension() { return RunState::ProjectExtension(); }

void LoadRunSettings() {
  RunState &r = Run();
  r.enterDir = AppSetting(QStringLiteral("EnterDir"));
  if (r.enterDir.isEmpty()) r.enterDir = QStringLiteral("D");
  bool ok = false;
  const int p = AppSetting(QStringLiteral("Precision")).trimmed().toInt(&ok);
  r.precision = ok ? qBound(0, p, 15) : 4;
}

QString UserDataFolder(const QString &name) {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
  return QDir(base).filePath(QString::fromLatin1(kProductName) + '/' + name);
}

QString FileInFolder(const QString &folder, const QString &fileName) {
  const QString name = fileName.trimmed();
  if (name.isEmpty() || name == "." || name.contains("..") || name.contains('/') || name.contains('\\') ||
      name.contains(':') || name.contains(QChar(0)))
    return QString();
  return QDir(folder).filePath(name);
}
