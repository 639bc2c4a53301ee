#pragma once
#include <QString>

#include "workbook/excelworkbook.h"

class ExcelZip;

// Office Open XML workbooks (.xlsx, .xlsm) from an opened package: every worksheet in order with
// its name; shared and inline strings resolved, numbers in shortest form, formulas by their
// cached value, logical cells as TRUE/FALSE, error cells by their code. Chart sheets are left out.
bool ReadXlsxWorkbook(ExcelZip &zip, const ExcelReadLimits &limits, ImportedWorkbook &out, QString *error);
