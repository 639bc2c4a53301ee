#pragma once
#include <QString>

class Workbook;

// The Excel side of "varomet-cli convert": workbooks read from .xlsx, .xlsm, .xls, .ods and
// Excel 2003 .xml files and written as .xlsx, through the same code as the main window's Excel
// import and export. Failures are printed to standard error with the reason.
bool IsExcelInput(const QString &path);
bool IsExcelOutput(const QString &path);
bool LoadExcelForConvert(Workbook &book, const QString &path);
bool SaveExcelForConvert(const Workbook &book, const QString &path);
