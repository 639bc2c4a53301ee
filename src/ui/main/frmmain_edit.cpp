// Editing, sheet, window and tool commands of the main window, all on the active sheet.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "ui/common/filedialogs.h"
#include "ui/data/frmdata.h"
#include "ui/main/desktoplaunchers.h"
#include "ui/main/frmabout.h"
#include "ui/main/frmmain.h"
#include "workbook/cellrules.h"
#include "workbook/excelimport.h"
#include "workbook/excelwriter.h"
#include "workbook/sheet.h"
#include "workbook/sheetclipboard.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// Selection of a sheet clipped to the sheet's size, never empty.
QRect Selection(const Sheet &s, const TfrmData *data) {
  // Uses the data window's live selection when that window exists, and the sheet's stored
  // selection otherwise. Normalizing makes a drag from bottom-right to top-left still give a
  // positive width and height.
  QRect r = data ? data->selectionRect().normalized() : s.selection().normalized();
  // An empty rectangle falls back to the active cell, so insert and delete always act on at least
  // one column or row. For example, active column 2 and row 5 give QRect(2, 5, 1, 1).
  if (r.isEmpty()) r = QRect(s.activeCol(), s.activeRow(), 1, 1);
  // Clipping to MaxCols by MaxRows keeps an oversized selection, such as one from select-all,
  // inside the sheet before its width or height is used as a count.
  r = r.intersected(QRect(0, 0, Sheet::MaxCols, Sheet::MaxRows));
  return r;
}
}  // namespace

// ---- undo and clipboard ------------------------------------------------------------------

void TfrmMain::actUndoExecute() {
  // Undo goes through the workbook's own undo stack. With no workbook nothing is undone, but the
  // status panels are still refreshed.
  if (Workbook *b = workbook()) b->undoStack()->undo();
  RefreshStatus();
}

void TfrmMain::actRedoExecute() {
  if (Workbook *b = workbook()) b->undoStack()->redo();
  RefreshStatus();
}

void TfrmMain::actCopyExecute() {
  Sheet *s = activeSheet();
  // Copy runs only while the data window is the active MDI child, so with a chart window in front
  // the command does nothing.
  if (!s || !m_dataSub || m_mdi->activeSubWindow() != m_dataSub) return;
  m_data->copy();
}

void TfrmMain::actCutExecute() {
  Sheet *s = activeSheet();
  if (!s) return;
  // The derived cells of a GRR form are formulas of the readings: recompute instead of cutting.
  if (s->dataFormat() == SheetKinds::MSAForm) {
    RecalcStudySheet(*s);
    return;
  }
  // m_data is a QPointer, so a closed data window reads as null and the cut is skipped. The status
  // is refreshed either way.
  if (m_data) m_data->cut();
  RefreshStatus();
}

void TfrmMain::actPasteExecute() {
  Sheet *s = activeSheet();
  if (!s) return;
  if (m_data) m_data->paste();
  RefreshStatus();
  // The recalculation runs after the paste, so the derived cells of a GRR form are built from the
  // readings just pasted.
  if (s->dataFormat() == SheetKinds::MSAForm) RecalcStudySheet(*s);
}

void TfrmMain::actClearExecute() {
  Sheet *s = activeSheet();
  if (!s) return;
  if (m_data) m_data->clear();
  RefreshStatus();
}

// ---- selection and structure -------------------------------------------------------------

void TfrmMain::actSelectColsExecute() {
  // The selection commands need both the data window and an active sheet; otherwise they do
  // nothing.
  if (m_data && activeSheet()) m_data->selectColumns();
}

void TfrmMain::actSelectRowsExecute() {
  if (m_data && activeSheet()) m_data->selectRows();
}

void TfrmMain::actSelectAllExecute() {
  if (m_data && activeSheet()) m_data->selectAll();
}

void TfrmMain::actInsertColsExecute() {
  Sheet *s = activeSheet();
  if (!s) return;
  const QRect r = Selection(*s, m_data);
  // Inserts as many columns as the selection is wide, starting at its left edge. For example,
  // selecting columns 3 to 5 calls insertCols(3, 3).
  s->insertCols(r.left(), r.width());
  RefreshStatus();
}

void TfrmMain::actInsertRowsExecute() {
  Sheet *s = activeSheet();
  if (!s) return;
  const QRect r = Selection(*s, m_data);
  // Inserts as many rows as the selection is high, starting at its top row.
  s->insertRows(r.top(), r.height());
  RefreshStatus();
}

void TfrmMain::actDeleteColsExecute() {
  Sheet *s = activeSheet();
  if (!s) return;
  const QRect r = Selection(*s, m_data);
  // Removes exactly the selected columns; with an empty selection, only the active cell's column
  // is removed.
  s->removeCols(r.left(), r.width());
  RefreshStatus();
}

void TfrmMain::actDeleteRowsExecute() {
  Sheet *s = activeSheet();
  if (!s) return;
  const QRect r = Selection(*s, m_data);
  s->removeRows(r.top(), r.height());
  RefreshStatus();
}

void TfrmMain::actSetFrozenColRowExecute() {
  // The active cell of the sheet decides where the frozen columns and rows end.
  if (Sheet *s = activeSheet()) SetFrozenFromActiveCell(*s);
}

// ---- column widths -----------------------------------------------------------------------

int TfrmMain::AutoFitWidth(const Sheet &sheet, int col) const {
  // The data window's font is the base so the measured widths match what the grid draws. Without a
  // data window, the frame's own font is used instead.
  const QFont base = m_data ? m_data->font() : font();
  // Numbers are measured as they are displayed, so the workbook's precision applies, or the
  // run-wide precision when no workbook is open.
  const int precision = workbook() ? workbook()->precision() : Run().precision;
  int widest = 0;
  const int rows = sheet.usedRowCount();
  // Only used rows are scanned and empty cells are skipped, so an empty column measures 0 and ends
  // up 10 pixels wide.
  for (int r = 0; r < rows; ++r) {
    if (sheet.isEmptyCell(col, r)) continue;
    QFont f = base;
    const CellStyle &st = sheet.style(col, r);
    // A cell's own font size and bold style replace the base ones, because a larger or bold cell
    // needs more width than the base font suggests.
    if (st.fontSize > 0) f.setPointSize(st.fontSize);
    f.setBold(st.fontStyle & fsBold);
    widest = qMax(widest, QFontMetrics(f).horizontalAdvance(DisplayText(sheet, col, r, precision)));
  }
  // For example, a widest text of 62 pixels gives a column width of 72.
  return widest + 10;
}

void TfrmMain::WidenColumnsToFit(Sheet &sheet) {
  // The width changes for all columns are made while this single EditScope on the workbook is
  // held.
  EditScope step(workbook());
  for (int c = 0; c < sheet.usedColCount(); ++c) {
    // A negative width means the column shows at DefaultColWidth, so the fit is compared against
    // 75. For example, width -1 with a wanted 90 widens to 90, while a wanted 60 leaves it at the
    // default.
    const int current = sheet.columnWidth(c) < 0 ? DefaultColWidth : sheet.columnWidth(c);
    const int wanted = AutoFitWidth(sheet, c);
    if (wanted > current) sheet.setColumnWidth(c, wanted);
  }
}

// Unlike WidenColumnsToFit, this sets the column to its fitted width even when that is narrower.
void TfrmMain::actAutoAdjustCurrentColWidthExecute() {
  Sheet *s = activeSheet();
  // A column past the used range has no text to fit, so the command does nothing there.
  if (!s || s->activeCol() >= s->usedColCount()) return;
  s->setColumnWidth(s->activeCol(), AutoFitWidth(*s, s->activeCol()));
}

void TfrmMain::actAutoAdjustColWidthExecute() {
  Sheet *s = activeSheet();
  if (!s) return;
  EditScope step(workbook());
  // Every used column is set to its fitted width, so a wide column can shrink. Columns past the
  // used range are left alone.
  for (int c = 0; c < s->usedColCount(); ++c) s->setColumnWidth(c, AutoFitWidth(*s, c));
}

void TfrmMain::actSetCurrentToDefaultColWidthExecute() {
  Sheet *s = activeSheet();
  if (!s || s->activeCol() >= s->usedColCount()) return;
  s->setColumnWidth(s->activeCol(), DefaultColWidth);
}

void TfrmMain::actSetToDefaultColWidthExecute() {
  Sheet *s = activeSheet();
  if (!s) return;
  EditScope step(workbook());
  // Only used columns are reset to 75; columns beyond usedColCount keep their widths.
  for (int c = 0; c < s->usedColCount(); ++c) s->setColumnWidth(c, DefaultColWidth);
}

// ---- view toggles ------------------------------------------------------------------------

void TfrmMain::actToolBarExecute() {
  // The action is checkable: Qt has already flipped its check.
  const bool on = action(QStringLiteral("actToolBar"))->isChecked();
  m_toolBar->setVisible(on);
  // The choice is stored as Y or N under the ToolBar setting.
  SetAppSetting(QStringLiteral("ToolBar"), on ? QStringLiteral("Y") : QStringLiteral("N"));
  // The data window is refitted because showing or hiding the bar changes the space left to the
  // MDI area.
  fitDataWindow();
}

void TfrmMain::actStatusBarExecute() {
  const bool on = action(QStringLiteral("actStatusBar"))->isChecked();
  statusBar()->setVisible(on);
  SetAppSetting(QStringLiteral("StatusBar"), on ? QStringLiteral("Y") : QStringLiteral("N"));
  // Refitted for the same reason as the tool bar: the status bar's height changes the free space.
  fitDataWindow();
}

// ---- sheets ------------------------------------------------------------------------------

void TfrmMain::actAddSingleTitleSheetExecute() {
  Workbook *b = workbook();
  if (!b) return;
  AddSingleTitleSheet(*b);
  bool ok = false;
  // The feed's first column comes from the ColsBegin setting. A missing, non-numeric or below-1
  // value gives 1; for example, " 3 " gives 3 and "0" gives 1.
  const int first = AppSetting(QStringLiteral("ColsBegin")).trimmed().toInt(&ok);
  Run().feedFirstColumn = ok && first >= 1 ? first : 1;
  // The feed writes again from row 1 of the new sheet.
  Run().feedNextRow = 1;
  RefreshStatus();
}

void TfrmMain::actAddMultiTitleSheetExecute() {
  Workbook *b = workbook();
  if (!b) return;
  AddMultiTitleSheet(*b);
  // The headings of a multi-title sheet are shown by the data window, so its texts are refreshed.
  if (m_data) m_data->refreshTexts();
  RefreshStatus();
}

void TfrmMain::actDeleteSheetExecute() {
  if (Workbook *b = workbook()) DeleteActiveSheet(*b);
  // The status is refreshed even when there is no workbook.
  RefreshStatus();
}

void TfrmMain::actRenameSheetExecute() {
  if (Workbook *b = workbook()) RenameActiveSheet(*b);
}

// ---- windows -----------------------------------------------------------------------------

void TfrmMain::tileWindows(bool horizontal) {
  QList<QMdiSubWindow *> subs;
  // Only visible, non-minimised windows share the area, in creation order.
  for (QMdiSubWindow *w : m_mdi->subWindowList(QMdiArea::CreationOrder))
    if (w->isVisible() && !w->isMinimized()) subs << w;
  if (subs.isEmpty()) return;
  const QSize area = m_mdi->viewport()->size();
  const int n = int(subs.size());
  // Each band runs from area*i/n to area*(i+1)/n, so rounding leftovers are spread out and the
  // bands fill the area exactly. For example, a height of 100 with n = 3 gives heights 33, 33 and
  // 34.
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow *w = subs[i];
    // A maximised window is restored first so it takes the geometry set below.
    w->showNormal();
    // Horizontal tiling stacks the windows one above the other, each the full width.
    if (horizontal)
      w->setGeometry(0, area.height() * i / n, area.width(),
                     area.height() * (i + 1) / n - area.height() * i / n);
    else
      w->setGeometry(area.width() * i / n, 0, area.width() * (i + 1) / n - area.width() * i / n,
                     area.height());
  }
}

void TfrmMain::actTileHorExecute() { tileWindows(true); }
void TfrmMain::actTileVerExecute() { tileWindows(false); }
void TfrmMain::actCascadeExecute() { m_mdi->cascadeSubWindows(); }

void TfrmMain::actArrangeIconsExecute() {
  // Minimised windows in a row along the bottom edge.
  int x = 0;
  // Icons sit with their lower edge on the viewport's bottom edge.
  const int bottom = m_mdi->viewport()->height();
  for (QMdiSubWindow *w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isMinimized()) continue;
    const QSize sz = w->size();
    // When the next icon would run past the right edge, x goes back to 0. The x > 0 test lets the
    // first icon sit at 0 even when it is wider than the area.
    if (x > 0 && x + sz.width() > m_mdi->viewport()->width()) x = 0;
    w->move(x, bottom - sz.height());
    x += sz.width();
  }
}

// ---- tools -------------------------------------------------------------------------------

void TfrmMain::actCalculatorExecute() { StartDesktopProgram(DesktopProgram::Calculator); }
void TfrmMain::actNotepadExecute() { StartDesktopProgram(DesktopProgram::TextEditor); }
void TfrmMain::actPaintExecute() { StartDesktopProgram(DesktopProgram::ImageEditor); }
// The file manager opens on the program folder.
void TfrmMain::actExplorerExecute() { StartDesktopProgram(DesktopProgram::FileManager, {ProgramFolder()}); }

void TfrmMain::actExcelExecute() {
  // Looks in the program folder for Book1.xls, then Book1.xlsx, and opens the first one found with
  // the desktop's handler for that file type.
  for (const QString &name : {QStringLiteral("Book1.xls"), QStringLiteral("Book1.xlsx")}) {
    const QString path = ProgramFolder() + name;
    if (QFileInfo::exists(path)) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(path));
      return;
    }
  }
  // When neither file exists, the message puts the .xls path in place of %1.
  ShowInfo(
      LangText("FileIsLost").replace(QStringLiteral("%1"), ProgramFolder() + QStringLiteral("Book1.xls")));
}

void TfrmMain::actAboutExecute() {
  // A modal dialog on the stack, destroyed when exec returns.
  TfrmAbout about(this);
  about.exec();
}

// ---- Excel workbooks ----------------------------------------------------------------------

bool TfrmMain::OpenXlsFile(const QString &path) {
  // Records whether the data window is created here. A failed import then tears down the window it
  // just made, while a failed import into an existing workbook leaves that workbook open.
  const bool fresh = !m_data;
  TfrmData *data = m_data ? m_data.data() : createDataWindow();
  if (!OpenExcelWorkbook(*data->workbook(), path)) {
    if (fresh) CloseAllChildren();
    return false;
  }
  // From here on there is an open workbook, which HandleCopyData checks before feeding data.
  m_noWorkbook = false;
  data->refreshTexts();
  RefreshCaption();
  RefreshStatus();
  return true;
}

bool TfrmMain::SaveAsXlsFile(const QString &path) {
  Workbook *b = workbook();
  if (!b) return false;
  // The file is always .xlsx inside; its name says so.
  QString target = path;
  // The extension is compared case-insensitively. For example, a.xls becomes a.xlsx, a.XLSX stays
  // as it is, and a.csv becomes a.csv.xlsx.
  const QString suffix = QFileInfo(target).suffix().toLower();
  if (suffix == QLatin1String("xls"))
    target += 'x';
  else if (suffix != QLatin1String("xlsx"))
    target += QStringLiteral(".xlsx");
  return SaveExcelWorkbook(*b, target);
}

void TfrmMain::actOpenXLSFileExecute() {
  QString path;
  // The filter joins the Excel and all-files texts; a cancelled dialog opens nothing.
  if (OpenFileDialog(LangText("xlsFile") + ',' + LangText("allFile"), QString(), QString(), path, this))
    OpenXlsFile(path);
}

void TfrmMain::actSaveAsXLSFileExecute() {
  QString path;
  // No save dialog is shown while no workbook is open.
  if (workbook() && SaveFileDialog(LangText("xlsFile"), QString(), QString(), path, this))
    SaveAsXlsFile(path);
}
