#pragma once
#include <QString>

#include "workbook/excelworkbook.h"

// A comma-separated file as a one-sheet workbook named after the file: UTF-8 (with or without a
// byte-order mark) or GB18030, quoted fields with commas, quotes and line breaks, texts kept as
// written.
bool ReadCsvWorkbook(const QString &path, const ExcelReadLimits &limits, ImportedWorkbook &out,
                     QString *error);
// The same from bytes already read.
bool ParseCsvWorkbook(const QByteArray &bytes, const QString &caption, const ExcelReadLimits &limits,
                      ImportedWorkbook &out, QString *error);
