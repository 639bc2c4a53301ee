#include "ui/acquisition/importcommands.h"

#include <QAction>
#include <QMenu>

#include "acquisition/aqdef.h"
#include "acquisition/importers.h"
#include "acquisition/importrule.h"
#include "acquisition/importrulelayout.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "ui/acquisition/frmdatafileimportrules.h"
#include "ui/acquisition/plantdatabasefeed.h"
#include "ui/common/filedialogs.h"
#include "ui/data/frmdata.h"
#include "ui/main/frmmain.h"
#include "workbook/workbook.h"

namespace {
ImportFilePicker &Picker() {
  static ImportFilePicker picker;
  return picker;
}
ExportFilePicker &SavePicker() {
  static ExportFilePicker picker;
  return picker;
}

}  // namespace

QStringList ChooseImportFiles(const QString &filter, bool several, QWidget *parent) {
  if (Picker()) return Picker()(filter, several);
  QStringList paths;
  if (several) {
    if (!OpenFilesDialog(filter, QString(), paths, parent)) return {};
  } else {
    QString path;
    if (!OpenFileDialog(filter, QString(), QString(), path, parent)) return {};
    paths << path;
  }
  return paths;
}

namespace {

// The filter list of a reader: language keys of filters, or literal patterns, then all files.
QString ImporterFilter(const ImporterFacts &f) {
  QStringList entries;
  if (!*f.filterKeys) {
    entries << QStringLiteral("%1 (*.dfd)|*.dfd").arg(LangText("SourceDataFile"));
  } else {
    for (const QString &k : QString::fromLatin1(f.filterKeys).split(' ', Qt::SkipEmptyParts))
      entries << (k.startsWith('*') ? k + '|' + k : LangText(k));
  }
  entries << LangText("allFile");
  return entries.join(',');
}

// A finished import: the new sheet is shown with the status and caption of the frame.
void AfterImport(TfrmMain *main, const QString &source) {
  if (TfrmData *d = main->dataWindow()) d->refreshTexts();
  main->RefreshStatus();
  if (TPlantDatabaseFeed *plant = TPlantDatabaseFeed::instance())
    if (const Sheet *s = main->workbook()->activeSheet()) plant->appendSheet(*s, source);
}

void ImportByRule(TfrmMain *main, const QString &name) {
  Workbook *book = main->workbook();
  if (!book) return;
  bool found = false;
  const QString rule = DataFileImportRuleText(Run().settingsFile(), name, &found);
  if (!found) {
    ShowInfo(LangText("FileOpFailed"));
    return;
  }
  const QStringList files = ChooseImportFiles(RuleFileFilter(rule), true, main);
  if (files.isEmpty()) return;
  if (ImportDataFilesByRule(*book, rule, files)) AfterImport(main, name);
}

void RunImporterCommand(TfrmMain *main, const ImporterFacts &f) {
  Workbook *book = main->workbook();
  if (!book) return;
  const QStringList files = ChooseImportFiles(ImporterFilter(f), f.severalFiles, main);
  if (files.isEmpty()) return;
  if (RunImporter(f.kind, *book, files)) AfterImport(main, QString::fromLatin1(f.cliName));
}

// The active sheet as a transfer-format file; a refusal says why and writes nothing.
void ExportDfq(TfrmMain *main) {
  Workbook *book = main->workbook();
  const Sheet *sheet = book ? book->activeSheet() : nullptr;
  if (!sheet) return;
  const QString filter = LangText("AqdefDfqFile");
  QString path;
  if (SavePicker()) {
    path = SavePicker()(filter);
  } else if (!SaveFileDialog(filter, QString(), QString(), path, main)) {
    return;
  }
  if (path.isEmpty()) return;
  QString error;
  if (!ExportSheetDfq(*sheet, path, QString(), QString(), error)) ShowInfo(error);
}
}  // namespace

ExportFilePicker SetExportFilePicker(ExportFilePicker picker) {
  ExportFilePicker old = std::move(SavePicker());
  SavePicker() = std::move(picker);
  return old;
}

ImportFilePicker SetImportFilePicker(ImportFilePicker picker) {
  ImportFilePicker old = std::move(Picker());
  Picker() = std::move(picker);
  return old;
}

void FillDataFileImportRulesMenu(QMenu *menu, TfrmMain &main) {
  menu->clear();
  TfrmMain *w = &main;
  const QStringList names = DataFileImportRuleNames(Run().settingsFile());
  for (const QString &name : names) {
    QString caption = name;
    caption.replace('&', QStringLiteral("&&"));
    QAction *a = menu->addAction(caption);
    a->setData(name);
    QObject::connect(a, &QAction::triggered, w, [w, name] { ImportByRule(w, name); });
  }
  if (names.isEmpty()) menu->addAction(LangText("NoDataImportRules"))->setEnabled(false);
  menu->addSeparator();
  menu->addAction(main.action(QStringLiteral("actDataFileImportRules")));
}

void RegisterImportCommands(TfrmMain &main) {
  TfrmMain *w = &main;
  main.setActionHandler(QStringLiteral("actDataFileImportRules"),
                        [w] { ShowDataFileImportRules(Run().settingsFile(), w); });
  // The command itself only opens its drop-down of rule names.
  auto *menu = new QMenu(w);
  menu->setObjectName(QStringLiteral("apmDataFileImportRules"));
  QObject::connect(menu, &QMenu::aboutToShow, w, [menu, w] { FillDataFileImportRulesMenu(menu, *w); });
  QAction *byRule = main.action(QStringLiteral("actImportFromDataFile"));
  main.setActionHandler(QStringLiteral("actImportFromDataFile"), [] {});
  byRule->setMenu(menu);
  main.setActionHandler(QStringLiteral("actExportDfq"), [w] { ExportDfq(w); });
  int n = 0;
  const ImporterFacts *table = ImporterTable(&n);
  for (int i = 0; i < n; ++i) {
    const ImporterFacts *f = &table[i];
    main.setActionHandler(QString::fromLatin1(f->action), [w, f] { RunImporterCommand(w, *f); });
  }
}
