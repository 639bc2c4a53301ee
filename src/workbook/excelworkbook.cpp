#include "workbook/excelworkbook.h"

ImportedSheet &ImportedWorkbook::addSheet(const QString &caption) {
  if (!sheets.empty()) m_denseBefore += sheets.back().denseCells();
  sheets.emplace_back();
  sheets.back().caption = caption;
  return sheets.back();
}
