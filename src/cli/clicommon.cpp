// The helpers every command shares, in varomet-cli and in its drawing helper alike.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/inifile.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "cli/clicommands.h"
#include "cli/clisession.h"

namespace {
// varomet-cli's folder: the running program's in the build tree, <prefix>/bin when it runs from
// <prefix>/libexec/varomet (the programs varomet-cli hands its commands to). Its files and
// settings are the command line's.
QString CliFolder() {
  const QString here = QCoreApplication::applicationDirPath();
  const QString bin = QDir::cleanPath(here + QStringLiteral("/../../bin"));
  if (!QFileInfo::exists(here + QStringLiteral("/varomet-cli")) &&
      QFileInfo::exists(bin + QStringLiteral("/varomet-cli")))
    return bin;
  return here;
}
}  // namespace

CliSession::CliSession(const QString &programFolder) {
  InitProgramFolders(programFolder.isEmpty() ? CliFolder() : programFolder);
  const QString lng = ProgramFolder() + "English.lng";
  if (QFileInfo::exists(lng)) LoadLanguageStrings(lng);
  m_messages.echoToStderr = true;
  m_prev = SetMessageService(&m_messages);
}

CliSession::~CliSession() { SetMessageService(m_prev); }

void PrintError(const QString &text) {
  std::fprintf(stderr, "varomet-cli: %s\n", text.toLocal8Bit().constData());
}
void PrintOut(const QString &text) { std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData()); }

bool TakeOption(QStringList &args, const QString &name, QString &value) {
  const int i = args.indexOf(name);
  if (i < 0) return true;
  if (i + 1 >= args.size()) return false;
  value = args[i + 1];
  args.remove(i, 2);
  return true;
}

bool SettingsFileUsable(const QString &settings, bool mustExist) {
  switch (CheckIniFile(settings)) {
    case IniFileState::Ok:
      return true;
    case IniFileState::Missing:
      if (!mustExist) return true;
      PrintError(QStringLiteral("settings file \"%1\" not found").arg(settings));
      return false;
    case IniFileState::NotRegular:
      PrintError(
          QStringLiteral("settings file \"%1\" is not a regular file (a folder, device, pipe or broken link)")
              .arg(settings));
      return false;
    case IniFileState::TooLarge:
      PrintError(QStringLiteral("settings file \"%1\" is larger than %2 MB")
                     .arg(settings)
                     .arg(MaxIniFileBytes >> 20));
      return false;
  }
  return false;
}

bool OptionNumber(const QString &text, double &value) {
  const QString t = text.trimmed();
  if (IsNumericText(t)) {
    value = TextToFloatOrMissing(t);
    return true;
  }
  static const QRegularExpression exponent(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)[eE][+-]?\\d+$"));
  if (!exponent.match(t).hasMatch()) return false;
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

QString PeekOption(const QStringList &args, const QString &name) {
  const int i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

void KeepLargeArraysInHeap() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

bool CommandDraws(const QString &name) {
  return name == QLatin1String("chart") || name == QLatin1String("report");
}
