#pragma once
#include <QList>
#include <QRect>
#include <QWidget>

class DataSheetModel;
class QAction;
class QMenu;
class QTabBar;
class SheetGridView;
class Workbook;
enum class GridCommand;

// The data window: the workbook's grid with its sheet tabs, hosted as an MDI child of the main
// window. It owns the workbook unless one is handed in, and carries out the grid's editing
// behaviour: end of an edit, Enter direction, clipboard, context menu and the sheet shortcuts.
class TfrmData : public QWidget {
  Q_OBJECT
 public:
  // Without a workbook the window creates its own. A workbook without sheets is prepared with
  // the display precision and gets one single-header sheet.
  explicit TfrmData(QWidget *parent = nullptr, Workbook *book = nullptr);
  ~TfrmData() override;

  Workbook *workbook() const { return m_book; }
  SheetGridView *grid() const { return m_grid; }
  DataSheetModel *model() const { return m_model; }
  QTabBar *sheetTabs() const { return m_tabs; }
  QMenu *popupMenu() const { return m_popup; }

  // Selection as a (column, row) rectangle; the active cell when nothing is selected.
  QRect selectionRect() const;
  void selectRect(const QRect &rect);
  // (0,0) to the last used cell.
  void selectAll();
  // The selection's columns (rows) over every used row (column).
  void selectColumns();
  void selectRows();

  // Clipboard as tab-separated text; each paste, cut or clear is one undo step.
  void copy();
  void cut();
  bool paste();
  void clear();

  // Language change: the form's texts, the corner label, heading labels and status texts.
  void refreshTexts();
  void refreshStatus();
  // Enter direction and corner label from the settings.
  void applyEnterDirection();
  // The main window's action list; the context menu picks from it by index.
  void setPopupActions(const QList<QAction *> &actions);
  // Rebuilds the context menu from [Application] PopupMenus.
  void rebuildPopupMenu();
  // The right click: the menu, or a hint to set it up when it is empty.
  void showPopupMenu(const QPoint &globalPos);
  // The corner click: next enter direction (saved) and its label.
  void cycleEnterDirection();

 signals:
  // Caption of the data window (empty = unchanged) and the first status panel.
  void statusTextsChanged(const QString &caption, const QString &status);
  // Ctrl+Alt+G / Ctrl+Shift+G: the GRR study sheet dialog, appending or inserting.
  void grrSheetRequested(bool insertAfterActive);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void rebuildTabs();
  void onActiveSheetChanged();
  void followActiveCell(int col, int row);
  void followSheetSelection(const QRect &rect);
  void storeViewState();
  void runCommand(GridCommand command);
  void addSheet(bool multiTitle, bool insertAfterActive);
  QRect usedClip(const QRect &rect) const;

  Workbook *m_book;
  DataSheetModel *m_model;
  SheetGridView *m_grid;
  QTabBar *m_tabs;
  QMenu *m_popup;
  QList<QAction *> m_popupActions;
  QString m_appliedLanguage;
  bool m_syncing = false;
};
