#pragma once
#include <QDir>
#include <QString>

// Where a test leaves a file to be looked at (pictures of windows and charts): $VAROMET_PICTURES
// when set, else a folder in the test run's temporary home. Never the program folder.
inline QString TestOutputFile(const QString &name) {
  QString folder = qEnvironmentVariable("VAROMET_PICTURES");
  if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral("pictures"));
  QDir().mkpath(folder);
  return QDir(folder).filePath(name);
}
