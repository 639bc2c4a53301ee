#include "ui/main/desktoplaunchers.h"

#include <QProcess>
#include <QStandardPaths>

QStringList DesktopProgramCandidates(DesktopProgram program) {
  switch (program) {
    case DesktopProgram::Calculator:
      return {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"};
    case DesktopProgram::TextEditor:
      return {"gnome-text-editor", "gedit",  "kate", "kwrite", "mousepad", "pluma", "xed",
              "featherpad",        "leafpad"};
    case DesktopProgram::ImageEditor:
      return {"pinta", "kolourpaint", "mtpaint", "gimp", "krita"};
    case DesktopProgram::FileManager:
      return {"nautilus", "dolphin", "thunar", "nemo", "caja", "pcmanfm-qt", "pcmanfm"};
    case DesktopProgram::DocumentOpener:
      return {"xdg-open"};
  }
  return {};
}

QString FindDesktopProgram(DesktopProgram program) {
  for (const QString &name : DesktopProgramCandidates(program)) {
    const QString path = QStandardPaths::findExecutable(name);
    if (!path.isEmpty()) return path;
  }
  return QString();
}

bool StartDesktopProgram(DesktopProgram program, const QStringList &arguments) {
  const QString path = FindDesktopProgram(program);
  return !path.isEmpty() && QProcess::startDetached(path, arguments);
}
