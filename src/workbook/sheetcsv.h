#pragma once
#include <QString>

class Sheet;

// Comma-separated files as spreadsheets exchange them (RFC 4180: fields holding a comma,
// double quote or line break are quoted, inner quotes doubled; UTF-8 out, UTF-8 or GB18030 in).
bool ExportSheetCsv(const Sheet &sheet, const QString &path);
// Reads a file into a fresh (detached or empty) sheet, cells styled by the sheet's kind.
// False with `error` set when the file cannot be read or does not fit a sheet.
bool ImportSheetCsv(const QString &path, Sheet &sheet, QString *error = nullptr);
