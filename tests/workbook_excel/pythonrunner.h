#pragma once
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a Python 3 script with the system interpreter, which has openpyxl and xlwt: the
// independent writer and reader of spreadsheet files the tests compare against.
inline QString RunPython(const QString &script, const QStringList &args, bool *ok) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
  const bool finished = p.waitForFinished(120000);
  *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!*ok) ADD_FAILURE() << "python failed: " << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool PythonHas(const QString &module) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          QStringList{QStringLiteral("-c"), QStringLiteral("import ") + module});
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
