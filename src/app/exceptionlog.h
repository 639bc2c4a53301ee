#pragma once
#include <QDateTime>
#include <QString>
#include <exception>

// Appends one line per unexpected exception to ErrorInfo.txt; the file is deleted on creation.
class TGlobalException {
 public:
  explicit TGlobalException(const QString &logPath);
  void handle(const std::exception &e);
  void handle(const QString &typeName, const QString &message);
  static QString FormatLine(const QDateTime &when, const QString &typeName, const QString &message);
  QString path() const { return m_path; }

 private:
  QString m_path;
};

TGlobalException *GlobalExceptionLog();
void SetGlobalExceptionLog(TGlobalException *log);
// Demangled type name of a caught exception.
QString ExceptionTypeName(const std::exception &e);
