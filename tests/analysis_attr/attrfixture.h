#pragma once
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "app/language.h"

// English texts for the duration of a test.
struct AttrEnglishTexts {
  AttrEnglishTexts() { LoadLanguageStrings(QStringLiteral(VAROMET_SOURCE_DIR "/resources/English.lng")); }
  ~AttrEnglishTexts() { ClearLanguageStrings(); }
};

struct AttrCliRun {
  int exitCode = -1;
  QByteArray out, err;
  QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// varomet-cli run as a script runs it: no display, the tool picks offscreen drawing itself.
inline AttrCliRun RunCli(const QStringList &args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli"), args);
  AttrCliRun r;
  if (!p.waitForFinished(60000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// Rows of a data file under tests/data (header kept) whose column `column` satisfies `keep`.
template <class Keep>
inline QString FilteredCopy(const QTemporaryDir &dir, const QString &file, const QString &column, Keep keep) {
  QFile in(QStringLiteral(VAROMET_TEST_DATA) + "/" + file);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  const QString header = QString::fromUtf8(in.readLine()).trimmed();
  const int col = header.split(',').indexOf(column);
  QStringList lines{header};
  int row = 0;
  while (!in.atEnd()) {
    const QString line = QString::fromUtf8(in.readLine()).trimmed();
    if (line.isEmpty()) continue;
    ++row;
    if (keep(row, line.split(',').value(col))) lines << line;
  }
  const QString path = dir.filePath(file);
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return QString();
  out.write(lines.join('\n').toUtf8() + '\n');
  return path;
}

// Share of pixels that differ from the corner pixel (the background).
inline double InkShare(const QImage &img) {
  if (img.isNull()) return 0;
  const QRgb bg = img.pixel(0, 0);
  long long ink = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ink += img.pixel(x, y) != bg;
  return double(ink) / (double(img.width()) * img.height());
}
