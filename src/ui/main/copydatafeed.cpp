#include "ui/main/copydatafeed.h"

#include "app/copydatablock.h"
#include "app/language.h"
#include "app/runstate.h"
#include "workbook/cellrules.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

void TCopyDataFeed::clearValues() {
  for (QString &v : m_values) v.clear();
}

bool TCopyDataFeed::Apply(Workbook *book, const CopyDataMessage &message) {
  if (!book || message.field < 0 || message.field > 2) return false;
  Sheet *sheet = book->activeSheet();
  if (!sheet) return false;
  const int c0 = qMax(0, Run().feedFirstColumn - 1);
  const int r = Run().feedNextRow;
  if (r < 0 || r >= Sheet::MaxRows || c0 + 2 >= Sheet::MaxCols) return false;

  const QString text = message.text.trimmed();
  m_values[message.field] = text;
  EditScope step(book);
  switch (message.field) {
    case 0:
      if (!text.isEmpty()) PutCellValue(*sheet, c0, r, text);
      break;
    case 1:
      if (!text.isEmpty()) PutCellValue(*sheet, m_values[0].isEmpty() ? c0 : c0 + 1, r, text);
      break;
    case 2: {
      const int k = int(!m_values[0].isEmpty()) + int(!m_values[1].isEmpty());
      if (!text.isEmpty()) PutCellValue(*sheet, c0 + k, r, text);
      Run().feedNextRow = r + 1;
      break;
    }
  }
  return true;
}
