#pragma once
#include <QString>

#include "workbook/excelworkbook.h"

class ExcelZip;

// OpenDocument spreadsheets (.ods) from an opened package: every table with its name, repeated
// rows and columns expanded, covered cells of merged ranges left empty, numbers in shortest form,
// dates and times as day counts, comments left out. The active table comes from settings.xml.
bool ReadOdsWorkbook(ExcelZip &zip, const ExcelReadLimits &limits, ImportedWorkbook &out, QString *error);
