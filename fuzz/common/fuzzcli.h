#pragma once
// Runs varomet-cli's main as a function inside a folder of its own: the home, settings, template
// and temporary folders all point there, and relative paths land there, so nothing outside it
// is read or written.
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "app/messages.h"
#include "cli/clicommands.h"

int VarometCliMain(int argc, char **argv);

inline const QString &FuzzCliHome() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QByteArray p = dir.path().toLocal8Bit();
    for (const char *v :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
      setenv(v, p.constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("VAROMET_DB_PASSWORD");
    if (chdir(p.constData()) != 0) std::abort();
    return dir.path();
  }();
  return path;
}

inline QString FuzzCliPath(const QString &name) { return QDir(FuzzCliHome()).filePath(name); }

inline bool FuzzWriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

inline QByteArray FuzzReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The exit status of `varomet-cli args...`.
inline int FuzzRunCli(const QStringList &args) {
  FuzzCliHome();
  std::vector<QByteArray> storage;
  storage.push_back(FuzzCliPath(QStringLiteral("varomet-cli")).toLocal8Bit());
  for (const QString &a : args) storage.push_back(a.toLocal8Bit());
  std::vector<char *> argv;
  for (QByteArray &b : storage) argv.push_back(b.data());
  argv.push_back(nullptr);
  int argc = int(storage.size());
  // The program hands chart and report to varomet-draw with execv, which would replace the fuzzer
  // itself: those two are left to the drawing program's own tests.
  if (!args.isEmpty() && CommandDraws(args[0]) && !args.contains(QStringLiteral("--help")) &&
      !args.contains(QStringLiteral("-h")))
    return 1;
  const int status = VarometCliMain(argc, argv.data());
  SetMessageService(nullptr);  // main's recorder lived on its stack
  return status;
}
