#pragma once
#include <QString>
#include <vector>

#include "workbook/excelsheet.h"

// Size limits of a workbook read from outside. The defaults keep a hostile file from taking more
// than about a gigabyte; tests lower them.
struct ExcelReadLimits {
  qint64 maxEntryBytes = qint64(1) << 30;     // one uncompressed part of a zip package
  qint64 maxSmallPartBytes = 64ll << 20;      // workbook.xml, relationships, settings
  qint64 maxDenseCells = 48ll * 1000 * 1000;  // sum over sheets of ImportedSheet::denseCells
  int maxSheets = 4096;
  int maxZipEntries = 65536;
};

// A workbook as read from an Excel, OpenDocument, Excel-2003 XML or comma-separated file:
// its sheets with captions and cell texts, and which sheet was active.
class ImportedWorkbook {
 public:
  std::vector<ImportedSheet> sheets;
  int activeSheet = 0;

  ImportedSheet &addSheet(const QString &caption);
  // Dense cells of all sheets so far, kept up to date without walking the sheets.
  qint64 denseCells() const { return m_denseBefore + (sheets.empty() ? 0 : sheets.back().denseCells()); }

 private:
  qint64 m_denseBefore = 0;
};
