#include "cli/clicommands.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

int CmdInfo(QStringList args) {
  if (args.size() != 1) {
    PrintError("usage: varomet-cli info FILE.vnx");
    return 1;
  }
  Workbook book;
  if (!OpenProject(book, args[0])) {  // the message service has printed why
    PrintError(QStringLiteral("cannot read %1").arg(args[0]));
    return 1;
  }
  for (int i = 0; i < book.sheetCount(); ++i) {
    const Sheet &s = *book.sheet(i);
    PrintOut(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                 .arg(i)
                 .arg(s.dataFormat(), s.caption())
                 .arg(s.usedColCount())
                 .arg(s.usedRowCount()));
  }
  return 0;
}
