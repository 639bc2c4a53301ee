#pragma once
#include <QString>

class Sheet;

// Where a built report goes.
struct ExcelReportOutput {
  QString path;           // an explicit file (command line); empty = by the settings below
  bool autoSave = false;  // "AutoSaveExcelReport": save under MakeReportFileName in `dir`
  QString dir, pattern;   // "ExcelReportDir", "ExcelReportFileName"
};
// The folder of saved reports: "ExcelReportDir", or when that is empty or names a drive letter of
// another system, "Corvena Varomet/Excel Reports" in the user's documents.
QString ExcelReportFolder();
// The output settings of the application settings file.
ExcelReportOutput ExcelReportOutputFromSettings();

// Builds a report workbook from a data sheet with a template given as its stored value text: the
// items and samples split into pages, one filled copy of the template's form sheet each. Shows the
// busy window while it works; a missing template, an empty sheet or a failed write end with a
// message, as do a sheet that is not a multi-header sheet and a report past the bounds of
// BuildReportPages; nothing is written then. A name made from the pattern is never an existing
// file. Returns the path written (a temporary file unless saved by the settings), else empty.
QString BuildExcelReport(const Sheet &sheet, const QString &templateText, const ExcelReportOutput &output,
                         int *pageCount = nullptr);

// A template in the old binary format is converted once to .xlsx beside it with the office
// suite where one is installed; returns the path to use, or empty when that is not possible.
QString UsableTemplatePath(const QString &templatePath);
