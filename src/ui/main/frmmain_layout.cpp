// Layout of the main window: the action list, menus, tool bar, status bar and their texts.
#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "app/appsettings.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/runstate.h"
#include "app/startup.h"
#include "app/texts.h"
#include "ui/common/formlanguage.h"
#include "ui/common/languagemenu.h"
#include "ui/data/frmdata.h"
#include "ui/main/desktoplaunchers.h"
#include "ui/main/frmmain.h"
#include "ui/main/mainactiontable.h"
#include "ui/main/statuspanel.h"

namespace {
// Menu headings that own a drop-down menu of the menu bar, in bar order.
struct MenuLayout {
  // Name of the heading action that owns the drop-down menu; it must also appear in the action
  // table.
  const char *heading;
  const char *items;  // action names separated by blanks; "|" is a separator
};
// clang-format off
const MenuLayout kMenus[] = {
    {"actFile", "actNew | actOpen actOpenSample | actSave actSaveAs | actOpenXLSFile actSaveAsXLSFile actExportDfq | actClose | actExit"},
    {"actEdit", "actUndo actRedo | actCut actCopy actPaste | actFind | actSetFrozenColRow | actSelectCols actSelectRows "
                "actSelectAll | actClear | actInsertCols actInsertRows | actDeleteCols actDeleteRows | "
                "actAutoAdjustCurrentColWidth actAutoAdjustColWidth | actSetCurrentToDefaultColWidth "
                "actSetToDefaultColWidth"},
    {"actView", "actToolBar actStatusBar | actPlant"},
    {"actData", "actAddSingleTitleSheet actAddMultiTitleSheet actAddMSASheet actAddMSALBSheet actAddType1Sheet "
                "actAddAgreementSheet | actDeleteSheet "
                "actRenameSheet | actSort actSplit actReplenishData actCopyToMSAForm | actImportFromDataFile "
                "actDataFileImportRules actImportFromDataBase actDatabaseImportRules | actImportFromDelcamDataFile actImportFromOGPDataFile "
                "actImportFromMitutoyoDataFile actImportFromNikonCsvFile actImportFromWXExcelFile "
                "actImportFromMicrovuFile actImportFromUnknowExcelFile actImportFromDRDZCsvFile actImportFromAqdefFile | "
                "actComDataSettings actStartComData actStopComData actMqttDataSettings actStartMqttData "
                "actStopMqttData | actWatchFolders actStartWatching actStopWatching"},
    {"actStatistics", "actRunChart actCPKChart actSixpack actProbabilityPlot actParetoChart | actCorrelationChart | actXRChart actXSChart "
                      "actIMRChart actZMRChart actIMRRChart | actXChart actRChart actSChart | actEWMAChart actCUSUMChart | actPChart actNPChart "
                      "actUChart actCChart actLaneyPChart actLaneyUChart | actBinomialCapability actPoissonCapability | actGChart actTChart | actT2Chart actGenVarChart | actGRR actGageLinearityandBiasStudy actType1Study actType3Study actAgreementStudy actUncertainty | "
                      "actArrowTargetChart"},
    {"actGraph", "actPointChart actLineChart actAreaChart actBarChart actPieChart"},
    {"actReport", "actGeneralReport | actExportExcelReport actDataFileToExcelReport | actExcelReportTemplates "
                  "actDataFileToExcelReportSetting"},
    {"actTools", "actCalculator actNotepad actPaint actExplorer actExcel | actOptions"},
    {"actSupport", "actUpgrade actSupportOnline actStudyOnline actSPCBBS actSPCDownload | actDownloadGuideGB "
                   "actDownloadGuideBig5"},
    {"actWindow", "actTileHor actTileVer actCascade actArrangeIcons"},
    {"actHelp", "actContents actAbout"},
};
// Uses the same syntax as the menu item lists: blank-separated action names, with "|" as a
// separator.
const char *const kToolBar =
    "actNew actOpen actSave | actUndo actRedo actCut actCopy actPaste actFind actSelectCols actSelectRows "
    "actSelectAll actClear actInsertCols actInsertRows actDeleteCols actDeleteRows | actAddSingleTitleSheet "
    "actAddMultiTitleSheet actAddMSASheet actDeleteSheet | actComDataSettings actStartComData actStopComData | "
    "actGRR";  // the chart commands go before actGRR when the analysis module binds them
// clang-format on

const char *const kDefaultSlogan = "统计过程控制与测量系统分析";

// Linear search over the eleven headings of kMenus; a match means the action owns a drop-down
// menu.
bool IsHeading(const QString &name) {
  for (const MenuLayout &m : kMenus)
    if (name == QLatin1String(m.heading)) return true;
  return false;
}
}  // namespace

void TfrmMain::createActions() {
  // Registers the icons resource so the :/icons/ paths below resolve; it must run before any of
  // those icons are loaded.
  Q_INIT_RESOURCE(icons);
  int count = 0;
  // The table's order fixes the order of m_actions, which applyBuiltInTexts relies on when it
  // indexes both together.
  const MainActionDef *defs = MainActionTable(&count);
  // Menus first: a heading's action is its menu's own action, so its caption is the menu title.
  QHash<QString, QMenu *> menus;
  for (const MenuLayout &m : kMenus) {
    auto *menu = new QMenu(this);
    // Menu object names replace the first three characters of the heading; for example, actFile
    // gives mnuFile.
    menu->setObjectName(QStringLiteral("mnu") + QString::fromLatin1(m.heading).mid(3));
    menus.insert(QString::fromLatin1(m.heading), menu);
  }
  for (int i = 0; i < count; ++i) {
    const MainActionDef &d = defs[i];
    const QString name = QString::fromLatin1(d.name);
    // A heading reuses its menu's menuAction instead of a new QAction, so the caption set on it
    // becomes the menu's title on the bar.
    QAction *a = IsHeading(name) ? menus.value(name)->menuAction() : new QAction(this);
    a->setObjectName(name);
    // An empty icon field means no icon; otherwise the icon is :/icons/<name>.svg.
    if (*d.icon) a->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(d.icon))));
    if (*d.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
    // Disabled until a handler is bound; headings and toggles are always live.
    a->setEnabled(IsHeading(name));
    m_actions.append(a);
    m_byName.insert(name, a);
  }
  action(QStringLiteral("actCalculate"))->setEnabled(true);
  // The toggles are checkable, so Qt flips their check before actToolBarExecute and
  // actStatusBarExecute read it.
  for (const char *toggle : {"actToolBar", "actStatusBar"})
    action(QString::fromLatin1(toggle))->setCheckable(true);
  // Texts are applied last, because applyBuiltInTexts indexes m_actions, which is only complete at
  // this point.
  applyBuiltInTexts();
}

// An unknown name gives a null pointer.
QAction *TfrmMain::action(const QString &name) const { return m_byName.value(name); }

void TfrmMain::setActionHandler(const QString &name, std::function<void()> handler) {
  QAction *a = action(name);
  // An unknown command name is ignored.
  if (!a) return;
  // Only the first binding connects triggered; later calls replace the stored function. Rebinding
  // therefore never runs two handlers for one trigger.
  const bool first = !m_handlers.contains(name);
  m_handlers.insert(name, std::move(handler));
  if (first)
    connect(a, &QAction::triggered, this, [this, name] {
      // The handler is looked up when the action fires, so the newest binding runs; an empty
      // function does nothing.
      const auto h = m_handlers.value(name);
      if (h) h();
    });
  a->setEnabled(true);
}

bool TfrmMain::hasActionHandler(const QString &name) const { return m_handlers.contains(name); }

void TfrmMain::bindCommands() {
  // The commands this window carries out itself.
  const std::initializer_list<std::pair<const char *, void (TfrmMain::*)()>> own = {
      {"actNew", &TfrmMain::actNewExecute},
      {"actOpen", &TfrmMain::actOpenExecute},
      {"actSave", &TfrmMain::actSaveExecute},
      {"actSaveAs", &TfrmMain::actSaveAsExecute},
      {"actOpenSample", &TfrmMain::actOpenSampleExecute},
      {"actClose", &TfrmMain::actCloseExecute},
      {"actExit", &TfrmMain::actExitExecute},
      {"actOpenXLSFile", &TfrmMain::actOpenXLSFileExecute},
      {"actSaveAsXLSFile", &TfrmMain::actSaveAsXLSFileExecute},
      {"actUndo", &TfrmMain::actUndoExecute},
      {"actRedo", &TfrmMain::actRedoExecute},
      {"actCut", &TfrmMain::actCutExecute},
      {"actCopy", &TfrmMain::actCopyExecute},
      {"actPaste", &TfrmMain::actPasteExecute},
      {"actClear", &TfrmMain::actClearExecute},
      {"actSetFrozenColRow", &TfrmMain::actSetFrozenColRowExecute},
      {"actSelectCols", &TfrmMain::actSelectColsExecute},
      {"actSelectRows", &TfrmMain::actSelectRowsExecute},
      {"actSelectAll", &TfrmMain::actSelectAllExecute},
      {"actInsertCols", &TfrmMain::actInsertColsExecute},
      {"actInsertRows", &TfrmMain::actInsertRowsExecute},
      {"actDeleteCols", &TfrmMain::actDeleteColsExecute},
      {"actDeleteRows", &TfrmMain::actDeleteRowsExecute},
      {"actAutoAdjustCurrentColWidth", &TfrmMain::actAutoAdjustCurrentColWidthExecute},
      {"actAutoAdjustColWidth", &TfrmMain::actAutoAdjustColWidthExecute},
      {"actSetCurrentToDefaultColWidth", &TfrmMain::actSetCurrentToDefaultColWidthExecute},
      {"actSetToDefaultColWidth", &TfrmMain::actSetToDefaultColWidthExecute},
      {"actToolBar", &TfrmMain::actToolBarExecute},
      {"actStatusBar", &TfrmMain::actStatusBarExecute},
      {"actAddSingleTitleSheet", &TfrmMain::actAddSingleTitleSheetExecute},
      {"actAddMultiTitleSheet", &TfrmMain::actAddMultiTitleSheetExecute},
      {"actDeleteSheet", &TfrmMain::actDeleteSheetExecute},
      {"actRenameSheet", &TfrmMain::actRenameSheetExecute},
      {"actCalculator", &TfrmMain::actCalculatorExecute},
      {"actNotepad", &TfrmMain::actNotepadExecute},
      {"actPaint", &TfrmMain::actPaintExecute},
      {"actExplorer", &TfrmMain::actExplorerExecute},
      {"actExcel", &TfrmMain::actExcelExecute},
      {"actTileHor", &TfrmMain::actTileHorExecute},
      {"actTileVer", &TfrmMain::actTileVerExecute},
      {"actCascade", &TfrmMain::actCascadeExecute},
      {"actArrangeIcons", &TfrmMain::actArrangeIconsExecute},
      {"actAbout", &TfrmMain::actAboutExecute},
  };
  for (const auto &[name, slot] : own) {
    QAction *a = action(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    // The empty entry makes hasActionHandler report these built-in commands as bound.
    m_handlers.insert(QString::fromLatin1(name), nullptr);
    a->setEnabled(true);
  }
}

void TfrmMain::buildMenus() {
  QMenuBar *bar = menuBar();
  bar->setObjectName(QStringLiteral("mmMain"));
  for (const MenuLayout &m : kMenus) {
    // The menu was created with its heading action in createActions.
    QMenu *menu = action(QString::fromLatin1(m.heading))->menu();
    bar->addMenu(menu);
    // Items are split on blanks, and a "|" token becomes a separator.
    for (const QString &item : QString::fromLatin1(m.items).split(' ', Qt::SkipEmptyParts)) {
      if (item == QLatin1String("|"))
        menu->addSeparator();
      else
        menu->addAction(action(item));
    }
  }
  // The language choices are appended to the View menu.
  TLanguageMenu::instance()->BuildLanguageMenu(action(QStringLiteral("actView"))->menu());
  // No support site or help file here: their menu and item stay hidden.
  action(QStringLiteral("actSupport"))->setVisible(false);
  action(QStringLiteral("actContents"))->setVisible(false);
  // The application menu has no place on this frame; it keeps the whole recent list, and the
  // File menu shows the newest entries (UpdateRecentProjects).
  m_recentMenu = new QMenu(this);
  m_recentMenu->setObjectName(QStringLiteral("apmMain"));
}

void TfrmMain::buildToolBar() {
  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName(QStringLiteral("tbCorvena"));
  m_toolBar->setIconSize(QSize(20, 20));
  m_toolBar->setMovable(false);
  // Hiding the bar's toggle view action keeps it out of the frame's context menu, leaving
  // actToolBar as the way to show or hide it.
  m_toolBar->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, m_toolBar);
  for (const QString &item : QString::fromLatin1(kToolBar).split(' ', Qt::SkipEmptyParts)) {
    if (item == QLatin1String("|"))
      m_toolBar->addSeparator();
    else
      m_toolBar->addAction(action(item));
  }
}

void TfrmMain::buildStatusBar() {
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  // Stretch factors share the spare width 3:2:1:2 across the four panels; for example, 800 spare
  // pixels become 300, 200, 100 and 200.
  const int stretch[4] = {3, 2, 1, 2};
  for (int i = 0; i < 4; ++i) {
    m_statusPanels[i] = new TStatusPanel(this);
    m_statusPanels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    m_statusPanels[i]->setFrameShape(QFrame::StyledPanel);
    m_statusPanels[i]->setFrameShadow(QFrame::Sunken);
    // Permanent widgets are not covered by temporary status bar messages.
    statusBar()->addPermanentWidget(m_statusPanels[i], stretch[i]);
  }
}

void TfrmMain::applyBuiltInTexts() {
  int count = 0;
  const MainActionDef *defs = MainActionTable(&count);
  // Captions are matched by index, so m_actions must hold the table's actions in the table's
  // order.
  for (int i = 0; i < count; ++i) m_actions[i]->setText(QString::fromUtf8(defs[i].caption));
  // The slogan goes back to its built-in text, and a language file can then set it through the
  // slogan property.
  m_slogan = QString::fromUtf8(kDefaultSlogan);
}

void TfrmMain::applyLanguage() {
  const QString active = ActiveLanguageName();
  // Reapplying the same language is skipped. The empty check makes the very first call always
  // apply.
  if (!m_appliedLanguage.isEmpty() && m_appliedLanguage == active) return;
  // Back to the built-in texts first, so a language without a section for this form shows them.
  applyBuiltInTexts();
  // The language file is the program folder plus the language name plus .lng.
  ApplyFormLanguage(this, ProgramFolder() + active + QStringLiteral(".lng"));
  m_appliedLanguage = active;
}

void TfrmMain::refreshToolHints() {
  for (QAction *a : std::as_const(m_actions)) {
    // Tool tips are the captions without their accelerator marker.
    QString hint = StripAccelerator(a->text());
    if (a->objectName() == QLatin1String("actGRR"))
      hint.replace(QStringLiteral("GRR"), QStringLiteral("GR&R"));
    a->setToolTip(hint);
  }
}

void TfrmMain::hideMissingLaunchers() {
  // Each launcher is hidden when FindDesktopProgram returns an empty result for its program; the
  // Excel command depends on the document opener.
  action(QStringLiteral("actCalculator"))
      ->setVisible(!FindDesktopProgram(DesktopProgram::Calculator).isEmpty());
  action(QStringLiteral("actNotepad"))->setVisible(!FindDesktopProgram(DesktopProgram::TextEditor).isEmpty());
  action(QStringLiteral("actPaint"))->setVisible(!FindDesktopProgram(DesktopProgram::ImageEditor).isEmpty());
  action(QStringLiteral("actExplorer"))
      ->setVisible(!FindDesktopProgram(DesktopProgram::FileManager).isEmpty());
  action(QStringLiteral("actExcel"))
      ->setVisible(!FindDesktopProgram(DesktopProgram::DocumentOpener).isEmpty());
}

void TfrmMain::RefreshAllTexts() {
  applyLanguage();
  RefreshCaption();
  refreshToolHints();
  // Panel 1 always shows the product name, and panel 2 is cleared.
  m_statusPanels[1]->setText(QString::fromLatin1(kProductName));
  m_statusPanels[2]->clear();
  // A company name of only blanks counts as unset and the slogan is shown instead; otherwise the
  // untrimmed name is shown.
  m_statusPanels[3]->setText(Run().companyName.trimmed().isEmpty() ? m_slogan : Run().companyName);
  // The corner label and the heading labels of multi-header sheets.
  if (m_data) m_data->refreshTexts();
  // The status comes last so it is filled in after all the texts it sits among are set.
  RefreshStatus();
}
