/*
 * Fills an Excel report template with one sheet of a project file. Options are taken from a small
 * table, the settings file is checked, the template text is looked up by name in it, and the sheet
 * is loaded, sheet 0 by default. The output is either one named .xlsx file or a folder in which
 * BuildExcelReport names the file by the ExcelReportFileName pattern. BuildExcelReport does the
 * filling and returns the written path and its page count.
 */
#include <QDir>
#include <QFileInfo>

#include "app/appsettings.h"
#include "app/inifile.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "reports/excelreportbuild.h"
#include "reports/excelreporttemplate.h"

// excel-report: fills copies of a stored template's form with a sheet of a project file.
namespace {
const char *kUsage =
    "usage: varomet-cli excel-report --template NAME --project FILE.vnx [--sheet S] --out DIR|FILE.xlsx "
    "[--settings FILE.ini]";

// Reads key from the Application section of the given INI file, falling back to the program's
// default for that key.
QString Setting(const QString &settings, const char *key) {
  const QString k = QString::fromLatin1(key);
  return IniReadString(settings, QStringLiteral("Application"), k, AppSettingDefault(k));
}
}  // namespace

int CmdExcelReport(QStringList args) {
  QString name, project, sheetText, out, settings = SettingsFile();
  // Pointers into the local strings, so each TakeOption fills the matching variable.
  for (auto [opt, value] : {std::pair<const char *, QString *>{"--template", &name},
                            {"--project", &project},
                            {"--sheet", &sheetText},
                            {"--out", &out},
                            {"--settings", &settings}})
    if (!TakeOption(args, QString::fromLatin1(opt), *value)) {
      PrintError(kUsage);
      return 1;
    }
  if (!args.isEmpty() || name.isEmpty() || project.isEmpty() || out.isEmpty()) {
    // Leftover arguments name the first unknown one; otherwise a missing required option gets the
    // usage text.
    PrintError(args.isEmpty() ? QString::fromLatin1(kUsage)
                              : QStringLiteral("unknown argument %1").arg(args.first()));
    return 1;
  }
  if (!SettingsFileUsable(settings, false)) return 1;
  bool found = false;
  const QString templateText = ExcelReportTemplateText(settings, name, &found);
  if (!found) {
    PrintError(QStringLiteral("no Excel report template \"%1\" in %2").arg(name, settings));
    return 1;
  }
  if (sheetText.isEmpty()) sheetText = QStringLiteral("0");  // the first sheet
  CliInput in;
  QString error;
  if (!LoadCliInput(QString(), project, sheetText, in, error)) {
    PrintError(error);
    return 1;
  }
  ExcelReportOutput output;
  const QFileInfo outInfo(out);
  // Case-insensitive, so an --out ending in .XLSX is also written as exactly that file.
  if (out.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
    output.path = out;
  } else if (!outInfo.isDir() && (outInfo.exists() || outInfo.isSymLink() || !outInfo.suffix().isEmpty())) {
    // A file name in another format, or something that is there and is no folder, is not a
    // folder to make: the report is an .xlsx workbook.
    PrintError(QStringLiteral("--out names a folder or an .xlsx file; %1 is neither").arg(out));
    return 1;
  } else {
    // Folder mode: the file name comes from the settings pattern rather than from --out.
    output.autoSave = true;
    output.dir = out;
    output.pattern = Setting(settings, "ExcelReportFileName");
  }
  int pages = 0;
  const QString path = BuildExcelReport(*in.sheet, templateText, output, &pages);
  if (path.isEmpty()) return 1;  // the message was printed
  PrintOut(QStringLiteral("%1: %2 pages").arg(path).arg(pages));
  return 0;
}
