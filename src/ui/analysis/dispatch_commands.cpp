// The main window's chart commands: each opens the settings dialog for its chart kind.
#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "analysis/analysiskind.h"
#include "ui/analysis/dispatch.h"
#include "ui/analysis/frmsettings.h"
#include "ui/data/frmdata.h"
#include "ui/main/frmmain.h"
#include "workbook/workbook.h"

namespace {
QMenu *MenuOf(const QAction *a) {
  for (QObject *o : a->associatedObjects())
    if (auto *menu = qobject_cast<QMenu *>(o)) return menu;
  return nullptr;
}

// A kind's command that no menu lists goes into the menu of the kind before it, just after that
// kind's command: a new kind needs no menu layout of its own.
void PlaceInMenu(QAction *a, const QAction *previous) {
  QMenu *menu = previous ? MenuOf(previous) : nullptr;
  if (!menu || MenuOf(a)) return;
  const QList<QAction *> items = menu->actions();
  const qsizetype at = items.indexOf(const_cast<QAction *>(previous));
  menu->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, a);
}
}  // namespace

void RegisterAnalysisCommands(TfrmMain &main) {
  TfrmMain *window = &main;
  QToolBar *bar = main.toolBar();
  QAction *before = nullptr;
  const QAction *previous = nullptr;
  if (bar)
    for (QAction *a : bar->actions())
      if (a->objectName() == QLatin1String("actGRR")) before = a;
  for (const KindFacts *facts : AllKinds()) {
    if (!facts->command[0]) continue;
    const QString action = QString::fromLatin1(facts->command);
    const int k = int(facts->kind);
    main.setActionHandler(action, [window, action, k] {
      QAction *a = window->action(action);
      ShowAnalysisSettings(window->workbook(), window->activeSheet(), a ? a->text() : QString(), k,
                           window->mdiArea());
    });
    // Every kind the program draws has its tool button, in kind order.
    QAction *a = main.action(action);
    if (bar && a && !bar->actions().contains(a)) bar->insertAction(before, a);
    if (a) {
      PlaceInMenu(a, previous);
      previous = a;
    }
  }
}
