// The main window's chart commands: each opens the settings dialog for its chart kind.
#include <QAction>

#include "ui/analysis/dispatch.h"
#include "ui/analysis/frmsettings.h"
#include "ui/data/frmdata.h"
#include "ui/main/frmmain.h"
#include "workbook/workbook.h"

void RegisterAnalysisCommands(TfrmMain &main) {
  static const std::pair<const char *, int> kCommands[] = {
      {"actRunChart", 0}, {"actCPKChart", 1}, {"actXRChart", 4}, {"actXSChart", 5},
      {"actIMRChart", 6}, {"actXChart", 7},   {"actRChart", 8},  {"actSChart", 9},
      {"actParetoChart", 2}, {"actCorrelationChart", 3}, {"actPointChart", 15}, {"actLineChart", 16},
      {"actAreaChart", 17}, {"actBarChart", 18}, {"actPieChart", 19}, {"actArrowTargetChart", 20},
  };
  TfrmMain *window = &main;
  for (const auto &[name, kind] : kCommands) {
    const QString action = QString::fromLatin1(name);
    const int k = kind;
    main.setActionHandler(action, [window, action, k] {
      QAction *a = window->action(action);
      ShowAnalysisSettings(window->workbook(), window->activeSheet(), a ? a->text() : QString(), k,
                           window->mdiArea());
    });
  }
}
