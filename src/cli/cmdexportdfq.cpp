/*
 * Writes a transfer-format (.dfq) file from one of two inputs, chosen by exactly one of --project
 * or --db-rule. A project contributes one of its sheets, sheet 0 by default. For --db-rule,
 * PlantDatabaseSheet builds a multi-header sheet in a scratch workbook, one column per named
 * characteristic. Either sheet then goes to ExportSheetDfq, and the printed row count leaves out
 * the frozen header rows.
 */
#include <QFileInfo>

#include "acquisition/aqdef.h"
#include "app/numbertext.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// The plant database's readings of the named characteristics as a multi-header sheet: a column
// each, in sample-time order. The database keeps no limits, so the limit rows stay empty.
bool PlantDatabaseSheet(const PlantDatabaseInput &input, Workbook &book, const Sheet *&out, QString &error) {
  QStringList names;
  // Names are split on commas, trimmed, and blank ones dropped: "a, ,b" gives a and b.
  for (const QString &n : input.characteristic.split(',', Qt::SkipEmptyParts))
    if (!n.trimmed().isEmpty()) names << n.trimmed();
  if (names.isEmpty()) {
    error = QStringLiteral("--db-rule needs --characteristic (one name, or several separated by commas)");
    return false;
  }
  // The cap is the smaller of the transfer format's characteristic limit and the sheet's column
  // limit.
  if (names.size() > std::min<long long>(MaxAqdefCharacteristics, Sheet::MaxCols)) {
    error =
        QStringLiteral("--characteristic names %1 characteristics; a transfer-format file takes at most %2")
            .arg(names.size())
            .arg(std::min<long long>(MaxAqdefCharacteristics, Sheet::MaxCols));
    return false;
  }
  Sheet *sheet = AddMultiTitleSheet(book);
  // out is set before any read, so on a later failure the partly filled sheet stays in the scratch
  // workbook, which the caller then drops.
  out = sheet;
  sheet->setCaption(input.rule);
  const int first = sheet->frozenRowCount();
  for (int c = 0; c < names.size(); ++c) {
    // Each characteristic is read on its own with a copy of the input whose characteristic is that
    // single name.
    PlantDatabaseInput one = input;
    one.characteristic = names[c];
    std::vector<double> values;
    if (!ReadPlantDatabaseValues(one, values, error)) return false;
    // Only the rows below the frozen header rows can hold readings.
    if (values.size() > size_t(Sheet::MaxRows - first)) {
      error = QStringLiteral("\"%1\" has more readings than a sheet holds").arg(names[c]);
      return false;
    }
    // The name goes in header row 0, and the values fill the column from the first data row down.
    sheet->setText(c, 0, names[c]);
    for (size_t r = 0; r < values.size(); ++r) sheet->setText(c, first + int(r), ShortestText(values[r]));
  }
  return true;
}
}  // namespace

// export-dfq: one multi-header sheet of a project file, or readings of the plant database, as a
// transfer-format file.
int CmdExportDfq(QStringList args) {
  const char *usage =
      "usage: varomet-cli export-dfq (--project FILE.vnx [--sheet S] | --db-rule NAME --characteristic "
      "C[,C...] "
      "[--since TIME] [--settings FILE.ini]) --out FILE.dfq [--part NUMBER] [--title TEXT]";
  QString project, sheet, out, part, title;
  PlantDatabaseInput db;
  // Exactly one of --project and --db-rule must be given, and --sheet is only allowed with
  // --project.
  if (!TakeOption(args, "--project", project) || !TakeOption(args, "--sheet", sheet) ||
      !TakeOption(args, "--out", out) || !TakeOption(args, "--part", part) ||
      !TakeOption(args, "--title", title) || !TakePlantDatabaseInput(args, db) || !args.isEmpty() ||
      out.isEmpty() || project.isEmpty() == db.rule.isEmpty() || (!db.rule.isEmpty() && !sheet.isEmpty())) {
    PrintError(usage);
    return 1;
  }
  CliInput in;
  Workbook plant;
  const Sheet *source = nullptr;
  QString error;
  if (!project.isEmpty()) {
    if (!LoadCliInput(QString(), project, sheet.isEmpty() ? QStringLiteral("0") : sheet, in, error)) {
      PrintError(error);
      return 1;
    }
    source = in.sheet;
  } else if (!SettingsFileUsable(db.settings, true) || !PlantDatabaseSheet(db, plant, source, error)) {
    // A settings-file failure leaves error empty, so only PlantDatabaseSheet's own errors are
    // printed here.
    if (!error.isEmpty()) PrintError(error);
    return 1;
  }
  if (!ExportSheetDfq(*source, out, part, title, error)) {
    PrintError(error);
    return 1;
  }
  PrintOut(QStringLiteral("%1: %2 rows of sheet \"%3\"")
               .arg(out)
               .arg(source->usedRowCount() - source->frozenRowCount())
               .arg(source->caption()));
  return 0;
}
