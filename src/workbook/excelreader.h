#pragma once
#include <QString>

#include "workbook/excelworkbook.h"

// Reads a workbook file of any kind the Excel import takes: .xlsx/.xlsm, .ods, Excel 2003 XML,
// .xls and .csv. The kind is recognised from the file's first bytes, the extension deciding only
// between comma-separated text and XML. False with a short English reason in `error` for a file
// that is damaged, password-protected, of another kind, or beyond the limits.
bool ReadExcelWorkbook(const QString &path, ImportedWorkbook &out, QString *error = nullptr,
                       const ExcelReadLimits &limits = ExcelReadLimits());
