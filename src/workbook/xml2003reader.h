#pragma once
#include <QString>

#include "workbook/excelworkbook.h"

class QIODevice;

// Excel 2003 XML spreadsheets (SpreadsheetML, usually .xml): every worksheet with its name, cells
// placed by their ss:Index attributes and merged ranges, rich text flattened, numbers in shortest
// form, dates as day counts. The active sheet comes from ExcelWorkbook/ActiveSheet.
bool ReadXml2003Workbook(QIODevice &device, const ExcelReadLimits &limits, ImportedWorkbook &out,
                         QString *error);
