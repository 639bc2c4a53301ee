#include "app/exceptionlog.h"

#include <cxxabi.h>

#include <QFile>
#include <QLocale>
#include <cstdlib>
#include <typeinfo>

namespace {
TGlobalException *g_log = nullptr;
}

TGlobalException::TGlobalException(const QString &logPath) : m_path(logPath) { QFile::remove(m_path); }

QString TGlobalException::FormatLine(const QDateTime &when, const QString &typeName, const QString &message) {
  const QLocale loc = QLocale::system();
  QString stamp = loc.toString(when.date(), QLocale::ShortFormat);
  if (when.time() != QTime(0, 0)) stamp += ' ' + loc.toString(when.time(), QLocale::LongFormat);
  QString msg = message;
  msg.replace('\r', ' ').replace('\n', ' ');
  return stamp + '\t' + typeName + ':' + msg;
}

void TGlobalException::handle(const QString &typeName, const QString &message) {
  QFile f(m_path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  f.write((FormatLine(QDateTime::currentDateTime(), typeName, message) + "\r\n").toUtf8());
}

void TGlobalException::handle(const std::exception &e) {
  handle(ExceptionTypeName(e), QString::fromLocal8Bit(e.what()));
}

QString ExceptionTypeName(const std::exception &e) {
  const char *mangled = typeid(e).name();
  int status = 0;
  char *d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && d ? d : mangled);
  std::free(d);
  return name;
}

TGlobalException *GlobalExceptionLog() { return g_log; }
void SetGlobalExceptionLog(TGlobalException *log) { g_log = log; }
