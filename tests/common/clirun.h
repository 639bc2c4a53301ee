#pragma once
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include "sanitized.h"

struct CliRun {
  int exitCode = -1;
  QByteArray out, err;
  QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// varomet-cli run as a script runs it: no display, the tool must choose offscreen drawing itself.
// `extra` adds "NAME=value" variables.
inline CliRun RunCli(const QStringList &args, const QStringList &extra = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  for (const QString &kv : extra) env.insert(kv.section('=', 0, 0), kv.section('=', 1));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli"), args);
  CliRun r;
  if (!p.waitForFinished(60000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// varomet-cli under a 1 GB limit on its address space: a crafted input must end in a message,
// never in an abort because memory ran out. Sanitizer builds reserve terabytes up front and run
// unbounded; the bound is measured in the Release build.
inline CliRun RunCliWithin1GB(const QStringList &args) {
  if (kAddressSanitized) return RunCli(args);
  QProcess p;
  p.start(QStringLiteral("prlimit"),
          QStringList{"--as=1073741824", "--", QStringLiteral(VAROMET_BIN_DIR "/varomet-cli")} + args);
  CliRun r;
  if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}
