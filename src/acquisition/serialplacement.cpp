#include "acquisition/serialplacement.h"

#include "app/appsettings.h"
#include "app/numbertext.h"
#include "workbook/cellrules.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

AutoDataSettings AutoDataSettings::FromAppSettings() {
  AutoDataSettings d;
  d.horizontal = AppSetting("AutoDataDir") == QLatin1String("H");
  bool ok = false;
  const int n = AppSetting("AutoDataSamples").trimmed().toInt(&ok);
  d.samples = ok && n > 0 ? n : 0;
  return d;
}

bool PlaceComReading(Workbook &book, const QString &values, const AutoDataSettings &dir) {
  if (!IsNumericText(values)) return false;
  Sheet *sheet = book.activeSheet();
  if (!sheet) return false;
  const int c = sheet->activeCol(), r = sheet->activeRow();
  const int fc = sheet->frozenColCount(), fr = sheet->frozenRowCount();
  {
    EditScope step(&book);
    PutCellValue(*sheet, c, r, values, true);
  }
  int nc = c, nr = r;
  if (dir.samples == 0) {
    if (dir.horizontal)
      ++nc;
    else
      ++nr;
  } else if (!dir.horizontal) {
    if (r - fr + 1 < dir.samples)
      ++nr;
    else {
      ++nc;
      nr = fr;
    }
  } else {
    if (c - fc + 1 < dir.samples)
      ++nc;
    else {
      nc = fc;
      ++nr;
    }
  }
  sheet->setActiveCell(nc, nr);
  book.setModified(true);
  RefreshSheetStatus(book, book.activeIndex());
  return true;
}
