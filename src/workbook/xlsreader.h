#pragma once
#include <QString>

#include "workbook/excelworkbook.h"

// Legacy Excel workbooks (.xls, BIFF) through FreeXL: every worksheet with its name, numbers in
// shortest form, dates as day counts. FreeXL gives neither formula results nor logical cells (they
// come out empty) nor the active sheet (the first sheet is taken).
bool ReadXlsWorkbook(const QString &path, const ExcelReadLimits &limits, ImportedWorkbook &out,
                     QString *error);
