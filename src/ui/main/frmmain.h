#pragma once
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <functional>

#include "ui/main/copydatafeed.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class Sheet;
class TCopyDataServer;
class TfrmData;
class Workbook;
struct CopyDataMessage;

// The MDI frame: menus, tool bar and status bar over the action list, the one data window with
// the workbook, chart windows, and the two external data feeds.
//
// Every command is a QAction named after the command (actNew ... ) in the fixed order of
// MainActionTable(). Commands built here are bound to their ...Execute slots; the others stay
// disabled until their module binds a handler with setActionHandler().
class TfrmMain : public QMainWindow {
  Q_OBJECT
  // Status panel 3 when no company name is set; the language file can override it.
  Q_PROPERTY(QString slogan READ slogan WRITE setSlogan)

 public:
  explicit TfrmMain(QWidget *parent = nullptr);
  ~TfrmMain() override;

  // The action list in its fixed order; PopupMenus indexes into it.
  const QList<QAction *> &actionList() const { return m_actions; }
  QAction *action(const QString &name) const;
  // Binds a command to its handler and enables it.
  void setActionHandler(const QString &name, std::function<void()> handler);
  bool hasActionHandler(const QString &name) const;
  // New GRR study sheet from the data window's shortcuts: appended, or inserted after the active sheet.
  std::function<void(bool insert)> addGRRSheet;
  // Stops a running serial collection before the window closes (set by the collection module).
  void setStopCollectionHandler(std::function<void()> stop) { m_stopCollection = std::move(stop); }

  // Workbook life cycle.
  bool OpenProjectFile(const QString &path);
  void NewWorkbook();
  void CloseAllChildren();
  // 2 = Cancel, 7 = No, 1 = saved. Yes asks again while saving fails or is cancelled.
  int AskSaveChanges();
  // The Save command: false when cancelled or failed.
  bool SaveWorkbook();
  // The Save As command after its file dialog: on success the workbook is the new file.
  bool SaveWorkbookAs(const QString &path);
  void RefreshCaption();
  void RefreshAllTexts();
  void RefreshStatus();
  void UpdateRecentProjects(bool add);
  // After the options dialog's OK: display precision, enter direction, status texts and the data
  // window's context menu from the settings.
  void ApplyOptionsChanged();
  // The Excel workbook commands after their file dialogs.
  bool OpenXlsFile(const QString &path);
  bool SaveAsXlsFile(const QString &path);

  // Data helpers for the commands of other modules.
  bool HasNoDataColumns() const;
  bool RequireData();
  bool GetSelectedDataRect(QRect &rect) const;

  TfrmData *dataWindow() const;
  QMdiSubWindow *dataSubWindow() const;
  Workbook *workbook() const;
  Sheet *activeSheet() const;
  bool noWorkbook() const { return m_noWorkbook; }
  bool isClosing() const { return m_closing; }
  QMdiArea *mdiArea() const { return m_mdi; }
  QToolBar *toolBar() const { return m_toolBar; }
  QMenu *recentMenu() const { return m_recentMenu; }
  QLabel *statusPanel(int i) const { return m_statusPanels[i]; }
  QString slogan() const { return m_slogan; }
  void setSlogan(const QString &s) { m_slogan = s; }

  // External feeds.
  void HandleCopyData(const CopyDataMessage &message);
  // True when the text carried the marker and became a new sheet.
  bool HandleClipboardText(const QString &text);
  TCopyDataFeed &copyDataFeed() { return m_feed; }
  TCopyDataServer *copyDataServer() const { return m_server; }

  // Column widths: the widest text of a used column + 10 pixels, and the default.
  static constexpr int DefaultColWidth = 75;
  int AutoFitWidth(const Sheet &sheet, int col) const;
  // Widens (never narrows) every used column whose widest text does not fit, so that a freshly
  // read sheet shows whole dates and names.
  void WidenColumnsToFit(Sheet &sheet);

 public Q_SLOTS:
  void actNewExecute();
  void actOpenExecute();
  void actSaveExecute();
  void actSaveAsExecute();
  void actOpenSampleExecute();
  void actCloseExecute();
  void actExitExecute();
  void actOpenXLSFileExecute();
  void actSaveAsXLSFileExecute();
  void actUndoExecute();
  void actRedoExecute();
  void actCutExecute();
  void actCopyExecute();
  void actPasteExecute();
  void actClearExecute();
  void actSetFrozenColRowExecute();
  void actSelectColsExecute();
  void actSelectRowsExecute();
  void actSelectAllExecute();
  void actInsertColsExecute();
  void actInsertRowsExecute();
  void actDeleteColsExecute();
  void actDeleteRowsExecute();
  void actAutoAdjustCurrentColWidthExecute();
  void actAutoAdjustColWidthExecute();
  void actSetCurrentToDefaultColWidthExecute();
  void actSetToDefaultColWidthExecute();
  void actToolBarExecute();
  void actStatusBarExecute();
  void actAddSingleTitleSheetExecute();
  void actAddMultiTitleSheetExecute();
  void actDeleteSheetExecute();
  void actRenameSheetExecute();
  void actCalculatorExecute();
  void actNotepadExecute();
  void actPaintExecute();
  void actExplorerExecute();
  void actExcelExecute();
  void actTileHorExecute();
  void actTileVerExecute();
  void actCascadeExecute();
  void actArrangeIconsExecute();
  void actAboutExecute();
  void clipboardChanged();

 protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // Layout (frmmain_layout.cpp).
  void createActions();
  void bindCommands();
  void buildMenus();
  void buildToolBar();
  void buildStatusBar();
  void applyBuiltInTexts();
  void applyLanguage();
  void refreshToolHints();
  void hideMissingLaunchers();

  // Life cycle helpers.
  TfrmData *createDataWindow();
  void fitDataWindow();
  void connectWorkbook();
  void disconnectDataWindow();
  void openRecentProject(const QString &path);
  bool openProjectCommand(const QString &path);
  void tileWindows(bool horizontal);

  QList<QAction *> m_actions;
  QHash<QString, QAction *> m_byName;
  QHash<QString, std::function<void()>> m_handlers;
  std::function<void()> m_stopCollection;

  QMdiArea *m_mdi = nullptr;
  QToolBar *m_toolBar = nullptr;
  QMenu *m_recentMenu = nullptr;
  QLabel *m_statusPanels[4] = {};
  QPointer<TfrmData> m_data;
  QPointer<QMdiSubWindow> m_dataSub;
  TCopyDataFeed m_feed;
  TCopyDataServer *m_server = nullptr;

  QString m_appliedLanguage;
  QString m_slogan;
  bool m_noWorkbook = true;
  bool m_closing = false;
  bool m_shown = false;
  bool m_inClipboardFeed = false;
};
