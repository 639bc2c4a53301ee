#pragma once
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <cstdlib>

#include "app/language.h"

// English texts for the duration of a test.
struct OtherEnglishTexts {
  OtherEnglishTexts() { LoadLanguageStrings(QStringLiteral(VAROMET_SOURCE_DIR "/resources/English.lng")); }
  ~OtherEnglishTexts() { ClearLanguageStrings(); }
};

struct OtherCliRun {
  int exitCode = -1;
  QByteArray out, err;
  QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// varomet-cli run as a script runs it: no display, the tool picks offscreen drawing itself.
inline OtherCliRun RunOtherCli(const QStringList &args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli"), args);
  OtherCliRun r;
  if (!p.waitForFinished(60000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

// Pixels with a clear colour: titles, frames and axes are black or grey, the data of every kind
// is drawn in colour.
inline int ColouredPixels(const QImage &img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (std::abs(qRed(p) - qGreen(p)) + std::abs(qGreen(p) - qBlue(p)) + std::abs(qRed(p) - qBlue(p)) > 40)
        ++n;
    }
  return n;
}
