#include "ui/acquisition/databasecommands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProgressDialog>

#include "acquisition/databaseimport.h"
#include "app/language.h"
#include "app/runstate.h"
#include "ui/acquisition/frmdatabaseimportrules.h"
#include "ui/acquisition/plantdatabasefeed.h"
#include "ui/data/frmdata.h"
#include "ui/main/frmmain.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

bool ImportByDatabaseRuleCommand(TfrmMain &main, const QString &name) {
  Workbook *book = main.workbook();
  if (!book) return false;
  QProgressDialog progress(&main);
  progress.setObjectName(QStringLiteral("dlgDatabaseImportProgress"));
  progress.setWindowTitle(name);
  progress.setLabelText(
      LangText(QStringLiteral("DatabaseReadingRows")).replace(QLatin1String("%d"), QStringLiteral("0")));
  progress.setCancelButtonText(LangText(QStringLiteral("BCCancel")));
  progress.setRange(0, 0);
  progress.setMinimumDuration(0);
  progress.setWindowModality(Qt::WindowModal);
  const bool ok = ImportByDatabaseRule(*book, Run().settingsFile(), name, [&progress](qint64 rows) {
    progress.setLabelText(
        LangText(QStringLiteral("DatabaseReadingRows")).replace(QLatin1String("%d"), QString::number(rows)));
    QApplication::processEvents();
    return !progress.wasCanceled();
  });
  progress.reset();
  if (ok) {
    if (Sheet *s = book->activeSheet()) main.WidenColumnsToFit(*s);
    if (TfrmData *d = main.dataWindow()) d->refreshTexts();
    main.RefreshStatus();
    // Rows read back from the plant database itself are not appended again.
    TPlantDatabaseFeed *plant = TPlantDatabaseFeed::instance();
    if (plant && !plant->isOwnRule(name))
      if (const Sheet *s = book->activeSheet()) plant->appendSheet(*s, name);
  }
  return ok;
}

void FillDatabaseImportRulesMenu(QMenu *menu, TfrmMain &main) {
  menu->clear();
  TfrmMain *w = &main;
  const QStringList names = DatabaseImportRuleNames(Run().settingsFile());
  for (const QString &name : names) {
    QString caption = name;
    caption.replace('&', QStringLiteral("&&"));
    QAction *a = menu->addAction(caption);
    a->setData(name);
    QObject::connect(a, &QAction::triggered, w, [w, name] { ImportByDatabaseRuleCommand(*w, name); });
  }
  if (names.isEmpty()) menu->addAction(LangText(QStringLiteral("DatabaseNoRules")))->setEnabled(false);
  menu->addSeparator();
  menu->addAction(main.action(QStringLiteral("actDatabaseImportRules")));
}

void RegisterDatabaseImportCommands(TfrmMain &main) {
  TfrmMain *w = &main;
  main.setActionHandler(QStringLiteral("actDatabaseImportRules"), [w] {
    ShowDatabaseImportRules(Run().settingsFile(), w);
    w->update();  // the tool bar shows the new rule list
  });
  // The command itself only opens its drop-down of rule names.
  auto *menu = new QMenu(w);
  menu->setObjectName(QStringLiteral("apmDatabaseImportRules"));
  QObject::connect(menu, &QMenu::aboutToShow, w, [menu, w] { FillDatabaseImportRulesMenu(menu, *w); });
  main.setActionHandler(QStringLiteral("actImportFromDataBase"), [] {});
  main.action(QStringLiteral("actImportFromDataBase"))->setMenu(menu);
}
