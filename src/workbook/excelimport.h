#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "workbook/excelworkbook.h"

class Sheet;
class Workbook;

// Turns an imported workbook into detached sheets: one per imported sheet, with its caption (or
// "Sheet" and its number when it has none) and cell texts, no kind tag, no label column and one
// header row. The imported sheets are emptied as they are converted.
std::vector<std::unique_ptr<Sheet>> MakeImportedSheets(ImportedWorkbook &imported);

// Reads a workbook file into detached sheets; `activeIndex` tells the active one. False with a
// reason in `error` when the file cannot be read; at least one (empty) sheet otherwise.
bool LoadExcelSheets(const QString &path, std::vector<std::unique_ptr<Sheet>> &sheets, int &activeIndex,
                     QString *error = nullptr, const ExcelReadLimits &limits = ExcelReadLimits());

// The Excel workbook import: the file's sheets replace the workbook's, the active one gets no
// label column and one header row, and the workbook counts as modified (its data are in no
// project yet). Shows the busy window while reading and "FileOpFailed" when the file cannot be
// read, leaving the workbook as it was.
bool OpenExcelWorkbook(Workbook &book, const QString &path);
