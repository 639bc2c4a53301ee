/*
 * Imports into a new project file from one source named by one of the options in kSources. Each
 * entry pairs an option with whether it reads files and a runner function. CmdImport takes out
 * --out and --settings, finds exactly one source option, and checks that what remains are files
 * only when that source takes files. It then runs the source into a workbook that starts with one
 * single-title sheet and saves it. Each runner returns false after printing its own message, which
 * ends the command with status 1.
 */
#include <QFileInfo>

#include "acquisition/databaseimport.h"
#include "acquisition/importers.h"
#include "acquisition/importrule.h"
#include "acquisition/importrulelayout.h"
#include "app/runstate.h"
#include "cli/clicommands.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

// import: data files into a new project file, by a stored data-file rule or by an instrument
// reader. Each source is one option taking a name; new sources are added to kSources.
namespace {
// One import source. takesFiles decides whether file arguments are required (true) or refused
// (false).
struct ImportSource {
  const char *option;
  bool takesFiles;
  // Imports `files` into `book`; false after a message.
  bool (*run)(const QString &name, const QString &settings, Workbook &book, const QStringList &files);
};

// Looks up the named rule's text in the settings file and imports the files with it.
bool ByRule(const QString &name, const QString &settings, Workbook &book, const QStringList &files) {
  bool found = false;
  const QString rule = DataFileImportRuleText(settings, name, &found);
  if (!found) {
    PrintError(QStringLiteral("no data-file import rule \"%1\" in %2").arg(name, settings));
    return false;
  }
  return ImportDataFilesByRule(book, rule, files);
}

// On an unknown name, the error lists the CLI name of every importer in the table.
bool ByImporter(const QString &name, const QString &, Workbook &book, const QStringList &files) {
  const ImporterFacts *facts = FindImporter(name);
  if (!facts) {
    QStringList kinds;
    int n = 0;
    const ImporterFacts *table = ImporterTable(&n);
    for (int i = 0; i < n; ++i) kinds << QString::fromLatin1(table[i].cliName);
    PrintError(QStringLiteral("unknown importer \"%1\" (one of: %2)").arg(name, kinds.join(", ")));
    return false;
  }
  // Importers that do not take several files refuse any count other than one.
  if (!facts->severalFiles && files.size() != 1) {
    PrintError(QStringLiteral("the %1 importer reads one file").arg(name));
    return false;
  }
  return RunImporter(facts->kind, book, files);
}

// Takes no files; the rule's text, which DatabaseRuleForCli reads from the settings, drives the
// import.
bool ByDatabaseRule(const QString &name, const QString &settings, Workbook &book, const QStringList &) {
  QString text;
  if (!DatabaseRuleForCli(name, settings, text)) return false;
  return ImportDatabaseRuleText(book, text);
}

// CmdImport loops over this table, so a new source needs one entry here and one runner.
const ImportSource kSources[] = {
    {"--rule", true, ByRule},
    {"--importer", true, ByImporter},
    {"--db-rule", false, ByDatabaseRule},
};

const char *kUsage =
    "usage: varomet-cli import (--rule NAME | --importer KIND) FILES... --out FILE.vnx [--settings "
    "FILE.ini]\n"
    "       varomet-cli import --db-rule NAME --out FILE.vnx [--settings FILE.ini]";
}  // namespace

int CmdImport(QStringList args) {
  QString out, settings = SettingsFile();
  if (!TakeOption(args, "--out", out) || !TakeOption(args, "--settings", settings)) {
    PrintError(kUsage);
    return 1;
  }
  const ImportSource *source = nullptr;
  QString name;
  // Every source option is taken out of args even after one is found, so a second one is caught.
  for (const ImportSource &s : kSources) {
    QString value;
    if (!TakeOption(args, QString::fromLatin1(s.option), value)) {
      PrintError(kUsage);
      return 1;
    }
    if (value.isEmpty()) continue;
    if (source) {
      PrintError(QStringLiteral("give one of --rule, --importer and --db-rule"));
      return 1;
    }
    source = &s;
    name = value;
  }
  for (const QString &a : args)
    if (a.startsWith("--")) {
      PrintError(QStringLiteral("unknown option %1").arg(a));
      return 1;
    }
  // args.isEmpty() == takesFiles rejects both cases: file sources given no files, and --db-rule
  // given files.
  if (!source || out.isEmpty() || args.isEmpty() == source->takesFiles) {
    PrintError(kUsage);
    return 1;
  }
  if (!SettingsFileUsable(settings, false)) return 1;
  // Compares case-insensitively against the project extension, so "out.VNX" is accepted when that
  // extension is "vnx".
  if (QFileInfo(out).suffix().compare(ProjectExtension(), Qt::CaseInsensitive) != 0) {
    PrintError(QStringLiteral("the output must be a project file (.%1)").arg(ProjectExtension()));
    return 1;
  }
  for (const QString &f : args)
    if (!QFileInfo(f).isFile()) {
      PrintError(QStringLiteral("cannot read %1").arg(f));
      return 1;
    }
  // A new workbook as the program starts one: a single empty sheet, which the import replaces.
  Workbook book;
  AddSingleTitleSheet(book);
  // The remaining arguments are passed on as the file list.
  if (!source->run(name, settings, book, args)) return 1;
  if (!SaveProject(book, out)) {
    PrintError(QStringLiteral("cannot write %1").arg(out));
    return 1;
  }
  // The summary describes the active sheet after the import, which may differ from the sheet added
  // above.
  const Sheet *s = book.activeSheet();
  PrintOut(QStringLiteral("%1: sheet \"%2\" (%3), %4 columns, %5 rows")
               .arg(out, s->caption(), s->dataFormat())
               .arg(s->usedColCount())
               .arg(s->usedRowCount()));
  return 0;
}
