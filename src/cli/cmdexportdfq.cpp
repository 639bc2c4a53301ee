#include <QFileInfo>

#include "acquisition/aqdef.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"

// export-dfq: one multi-header sheet of a project file as a transfer-format file.
int CmdExportDfq(QStringList args) {
  const char *usage =
      "usage: varomet-cli export-dfq --project FILE.vnx [--sheet S] --out FILE.dfq [--part NUMBER] [--title "
      "TEXT]";
  QString project, sheet, out, part, title;
  if (!TakeOption(args, "--project", project) || !TakeOption(args, "--sheet", sheet) ||
      !TakeOption(args, "--out", out) || !TakeOption(args, "--part", part) ||
      !TakeOption(args, "--title", title) || !args.isEmpty() || project.isEmpty() || out.isEmpty()) {
    PrintError(usage);
    return 1;
  }
  if (sheet.isEmpty()) sheet = QStringLiteral("0");
  CliInput in;
  QString error;
  if (!LoadCliInput(QString(), project, sheet, in, error)) {
    PrintError(error);
    return 1;
  }
  if (!ExportSheetDfq(*in.sheet, out, part, title, error)) {
    PrintError(error);
    return 1;
  }
  PrintOut(QStringLiteral("%1: %2 rows of sheet \"%3\"")
               .arg(out)
               .arg(in.sheet->usedRowCount() - 4)
               .arg(in.sheet->caption()));
  return 0;
}
