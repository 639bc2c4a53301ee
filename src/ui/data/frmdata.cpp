#include "ui/data/frmdata.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>

#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "ui/common/formlanguage.h"
#include "ui/common/languagemenu.h"
#include "ui/common/tbaseform.h"
#include "ui/data/datasheetmodel.h"
#include "ui/data/sheetgridview.h"
#include "ui/data/sheetselectionmodel.h"
#include "workbook/cellrules.h"
#include "workbook/sheet.h"
#include "workbook/sheetclipboard.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

TfrmData::TfrmData(QWidget *parent, Workbook *book)
    : QWidget(parent), m_book(book ? book : new Workbook(this)) {
  setObjectName(QStringLiteral("frmData"));
  setFont(BaseFormFont());
  setWindowTitle(LangText("Data"));

  if (m_book->sheetCount() == 0) {
    PrepareWorkbook(*m_book, Run().precision);
    {
      LoadScope load(m_book);
      AddSingleTitleSheet(*m_book);
    }
    m_book->setModified(false);
  }

  m_model = new DataSheetModel(m_book, this);
  m_model->setBaseFont(font());
  m_grid = new SheetGridView(this);
  m_grid->setObjectName(QStringLiteral("ssbData"));
  m_grid->setSheetModel(m_model);
  m_tabs = new QTabBar(this);
  m_tabs->setShape(QTabBar::RoundedSouth);
  m_tabs->setExpanding(false);
  m_tabs->setDrawBase(false);
  m_tabs->setFocusPolicy(Qt::NoFocus);
  setFocusProxy(m_grid);
  m_popup = new QMenu(this);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_grid, 1);
  // The bar takes the window's width (its tabs stay at the left): sized to its first hint, it
  // would show one or two tabs of a workbook opened later.
  layout->addWidget(m_tabs);

  connect(m_book, &Workbook::sheetsChanged, this, &TfrmData::rebuildTabs);
  connect(m_book, &Workbook::activeSheetChanged, this, &TfrmData::onActiveSheetChanged);
  connect(m_book, &Workbook::activeCellChanged, this, [this](int sheet, int col, int row) {
    if (sheet == m_book->activeIndex()) followActiveCell(col, row);
  });
  connect(m_book, &Workbook::selectionChanged, this, [this](int sheet, const QRect &rect) {
    if (sheet == m_book->activeIndex()) followSheetSelection(rect);
  });
  connect(m_book, &Workbook::statusChanged, this, [this](const QString &caption, const QString &status) {
    if (!caption.isEmpty()) setWindowTitle(caption);
    emit statusTextsChanged(caption, status);
  });
  // A language switch re-captions the window, also outside the main frame.
  connect(TLanguageMenu::instance(), &TLanguageMenu::languageChanged, this, &TfrmData::refreshTexts);
  connect(m_book, &Workbook::enterDirChanged, this,
          [this](const QString &dir) { m_grid->setCornerText(CornerLabel(dir)); });
  connect(m_book->undoStack(), &QUndoStack::indexChanged, this, [this] {
    const Sheet *s = m_book->activeSheet();
    if (s && !s->isStudySheet()) refreshStatus();
  });
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
    if (!m_syncing && index >= 0) m_book->setActiveIndex(index);
  });
  connect(m_tabs, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
    if (index >= 0) RenameActiveSheet(*m_book);
  });
  connect(m_grid->sheetSelection(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &cur) {
            if (cur.isValid() && cur.row() >= m_model->rowCount() - DataSheetModel::SpareRows / 4)
              m_model->growTo(m_model->columnCount(), cur.row() + DataSheetModel::SpareRows);
            if (cur.isValid() && cur.column() >= m_model->columnCount() - 2)
              m_model->growTo(cur.column() + DataSheetModel::SpareCols, m_model->rowCount());
            storeViewState();
          });
  connect(m_grid->sheetSelection(), &QItemSelectionModel::selectionChanged, this,
          [this] { storeViewState(); });
  connect(m_grid, &SheetGridView::cornerClicked, this, &TfrmData::cycleEnterDirection);
  connect(m_grid, &SheetGridView::enterPressed, this, [this] { MoveAfterEnter(*m_book); });
  connect(m_grid, &SheetGridView::commandTyped, this, &TfrmData::runCommand);
  connect(m_grid, &SheetGridView::contextMenuAt, this, &TfrmData::showPopupMenu);

  applyEnterDirection();
  rebuildPopupMenu();
  rebuildTabs();
  onActiveSheetChanged();
}

TfrmData::~TfrmData() {
  // The workbook (often a child, destroyed after this part of the window) and the widgets
  // destroyed below must not call back into a half-destroyed window.
  m_book->disconnect(this);
  m_book->undoStack()->disconnect(this);
  m_tabs->disconnect(this);
  m_grid->disconnect(this);
  m_grid->sheetSelection()->disconnect(this);
  // The grid and its model go before the workbook they show.
  delete m_grid;
  delete m_model;
}

// ---- sheets and tabs --------------------------------------------------------------------------

void TfrmData::rebuildTabs() {
  m_syncing = true;
  while (m_tabs->count() > m_book->sheetCount()) m_tabs->removeTab(m_tabs->count() - 1);
  for (int i = 0; i < m_book->sheetCount(); ++i) {
    const QString caption = m_book->sheet(i)->caption();
    if (i < m_tabs->count())
      m_tabs->setTabText(i, caption);
    else
      m_tabs->addTab(caption);
  }
  m_tabs->setCurrentIndex(m_book->activeIndex());
  m_syncing = false;
}

void TfrmData::onActiveSheetChanged() {
  m_syncing = true;
  if (m_tabs->count() != m_book->sheetCount()) rebuildTabs();
  m_tabs->setCurrentIndex(m_book->activeIndex());
  m_syncing = false;
  const Sheet *s = m_book->activeSheet();
  if (!s) return;
  const QRect sel = s->selection();
  followActiveCell(s->activeCol(), s->activeRow());
  if (sel != QRect(s->activeCol(), s->activeRow(), 1, 1)) followSheetSelection(sel);
  // The sheet opens where its own cursor is, not where the previous sheet was scrolled to.
  // A cursor in the frozen rows or columns is always in sight: the scrolled part goes back to its
  // start there.
  if (s->activeRow() < s->frozenRowCount())
    m_grid->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->minimum());
  if (s->activeCol() < s->frozenColCount())
    m_grid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->minimum());
  const QModelIndex cursor = m_model->index(s->activeRow(), s->activeCol());
  if (cursor.isValid()) m_grid->scrollTo(cursor);
  refreshStatus();
}

void TfrmData::refreshStatus() {
  if (m_book->activeIndex() >= 0) RefreshSheetStatus(*m_book, m_book->activeIndex());
}

void TfrmData::addSheet(bool multiTitle, bool insertAfterActive) {
  if (multiTitle) {
    AddMultiTitleSheet(*m_book, insertAfterActive);
  } else {
    AddSingleTitleSheet(*m_book, insertAfterActive);
    bool ok = false;
    const int first = AppSetting(QStringLiteral("ColsBegin")).trimmed().toInt(&ok);
    Run().feedFirstColumn = ok && first >= 1 ? first : 1;
    Run().feedNextRow = 1;
  }
  refreshStatus();
}

// ---- active cell and selection ---------------------------------------------------------------

void TfrmData::followActiveCell(int col, int row) {
  if (m_syncing) return;
  const QModelIndex cur = m_grid->currentIndex();
  if (cur.isValid() && cur.column() == col && cur.row() == row) return;
  m_model->growTo(std::max(m_model->columnCount(), col + DataSheetModel::SpareCols),
                  std::max(m_model->rowCount(), row + DataSheetModel::SpareRows));
  const QModelIndex idx = m_model->index(row, col);
  if (!idx.isValid()) return;
  m_syncing = true;
  m_grid->sheetSelection()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
  m_syncing = false;
  m_grid->scrollTo(idx);
}

void TfrmData::followSheetSelection(const QRect &rect) {
  if (m_syncing || rect == selectionRect()) return;
  selectRect(rect);
}

void TfrmData::storeViewState() {
  if (m_syncing) return;
  Sheet *s = m_model->sheet();
  const QModelIndex cur = m_grid->currentIndex();
  if (!s || !cur.isValid()) return;
  m_syncing = true;
  s->setActiveCell(cur.column(), cur.row());
  s->setSelection(selectionRect());
  m_syncing = false;
}

QRect TfrmData::selectionRect() const {
  QRect r;
  for (const QItemSelectionRange &range : m_grid->sheetSelection()->selection())
    r = r.united(QRect(QPoint(range.left(), range.top()), QPoint(range.right(), range.bottom())));
  if (r.isValid()) return r;
  const QModelIndex cur = m_grid->currentIndex();
  if (cur.isValid()) return QRect(cur.column(), cur.row(), 1, 1);
  const Sheet *s = m_book->activeSheet();
  return s ? QRect(s->activeCol(), s->activeRow(), 1, 1) : QRect(0, 0, 1, 1);
}

void TfrmData::selectRect(const QRect &rect) {
  const QRect r = rect.normalized().intersected(QRect(0, 0, Sheet::MaxCols, Sheet::MaxRows));
  if (r.isEmpty()) return;
  m_model->growTo(std::max(m_model->columnCount(), r.right() + 1),
                  std::max(m_model->rowCount(), r.bottom() + 1));
  const QModelIndex tl = m_model->index(r.top(), r.left());
  const QModelIndex br = m_model->index(r.bottom(), r.right());
  if (!tl.isValid() || !br.isValid()) return;
  auto *sel = m_grid->sheetSelection();
  const bool wasSyncing = m_syncing;
  m_syncing = true;
  sel->setCurrentIndex(tl, QItemSelectionModel::NoUpdate);
  sel->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
  m_syncing = wasSyncing;
  storeViewState();
  m_grid->scrollTo(tl);
}

void TfrmData::selectAll() {
  const Sheet *s = m_book->activeSheet();
  if (!s) return;
  selectRect(QRect(0, 0, std::max(1, s->usedColCount()), std::max(1, s->usedRowCount())));
}

void TfrmData::selectColumns() {
  const Sheet *s = m_book->activeSheet();
  if (!s) return;
  const QRect sel = selectionRect();
  selectRect(QRect(sel.left(), 0, sel.width(), std::max(1, s->usedRowCount())));
}

void TfrmData::selectRows() {
  const Sheet *s = m_book->activeSheet();
  if (!s) return;
  const QRect sel = selectionRect();
  selectRect(QRect(0, sel.top(), std::max(1, s->usedColCount()), sel.height()));
}

// ---- clipboard ---------------------------------------------------------------------------------

QRect TfrmData::usedClip(const QRect &rect) const {
  // Whole rows or columns reach far beyond the data; the clipboard needs only the used part.
  const Sheet *s = m_book->activeSheet();
  if (!s) return rect;
  const QRect used(0, 0, std::max(1, s->usedColCount()), std::max(1, s->usedRowCount()));
  const QRect r = rect.intersected(used);
  return r.isEmpty() ? QRect(rect.topLeft(), QSize(1, 1)) : r;
}

void TfrmData::copy() {
  const Sheet *s = m_book->activeSheet();
  if (!s) return;
  QApplication::clipboard()->setText(CopyTabText(*s, usedClip(selectionRect())));
}

void TfrmData::cut() {
  Sheet *s = m_book->activeSheet();
  if (!s) return;
  if (s->dataFormat() == SheetKinds::MSAForm) {
    // The GRR form keeps its cells; a cut there only brings the derived cells up to date.
    EditScope scope(m_book);
    RecalcStudySheet(*s);
    return;
  }
  const QRect r = usedClip(selectionRect());
  QApplication::clipboard()->setText(CopyTabText(*s, r));
  {
    EditScope scope(m_book);
    s->clearRange(r);
    if (s->isStudySheet()) RecalcStudySheet(*s);
  }
  refreshStatus();
}

bool TfrmData::paste() {
  Sheet *s = m_book->activeSheet();
  if (!s) return false;
  const QVector<QStringList> rows = ParseTabText(QApplication::clipboard()->text());
  if (rows.isEmpty()) return false;
  const QRect sel = selectionRect();
  const int left = sel.left(), top = sel.top();
  int width = 0;
  {
    EditScope scope(m_book);
    for (int r = 0; r < rows.size() && top + r < Sheet::MaxRows; ++r) {
      const QStringList &cells = rows[r];
      width = std::max(width, int(cells.size()));
      for (int c = 0; c < cells.size() && left + c < Sheet::MaxCols; ++c) {
        if (cells[c].isEmpty())
          SetCellText(*s, left + c, top + r, QString());
        else
          PutCellValue(*s, left + c, top + r, cells[c]);
      }
    }
    if (s->isStudySheet()) RecalcStudySheet(*s);
  }
  selectRect(QRect(left, top, std::max(1, width), int(rows.size())));
  refreshStatus();
  return true;
}

void TfrmData::clear() {
  Sheet *s = m_book->activeSheet();
  if (!s) return;
  {
    EditScope scope(m_book);
    s->clearRange(usedClip(selectionRect()));
    if (s->isStudySheet()) RecalcStudySheet(*s);
  }
  refreshStatus();
}

// ---- commands, menu, texts -------------------------------------------------------------------

void TfrmData::runCommand(GridCommand command) {
  switch (command) {
    case GridCommand::SelectUsed:
      return selectAll();
    case GridCommand::Copy:
      return copy();
    case GridCommand::Cut:
      return cut();
    case GridCommand::Paste:
      paste();
      return;
    case GridCommand::Clear:
      return clear();
    case GridCommand::Undo:
      m_book->undoStack()->undo();
      return;
    case GridCommand::Redo:
      m_book->undoStack()->redo();
      return;
    case GridCommand::AddSingleTitle:
      return addSheet(false, false);
    case GridCommand::AddMultiTitle:
      return addSheet(true, false);
    case GridCommand::InsertSingleTitle:
      return addSheet(false, true);
    case GridCommand::InsertMultiTitle:
      return addSheet(true, true);
    case GridCommand::AddGRR:
      emit grrSheetRequested(false);
      return;
    case GridCommand::InsertGRR:
      emit grrSheetRequested(true);
      return;
    case GridCommand::NextSheet:
    case GridCommand::PreviousSheet: {
      const int to = m_tabs->currentIndex() + (command == GridCommand::NextSheet ? 1 : -1);
      if (to >= 0 && to < m_tabs->count()) m_tabs->setCurrentIndex(to);
      return;
    }
  }
}

void TfrmData::setPopupActions(const QList<QAction *> &actions) {
  m_popupActions = actions;
  rebuildPopupMenu();
}

void TfrmData::rebuildPopupMenu() {
  m_popup->clear();
  const QStringList items = AppSetting(QStringLiteral("PopupMenus")).split(',', Qt::SkipEmptyParts);
  for (const QString &item : items) {
    bool ok = false;
    const int index = item.trimmed().toInt(&ok);
    if (!ok) continue;
    if (index == -1)
      m_popup->addSeparator();
    else if (index >= 0 && index < m_popupActions.size() && m_popupActions[index])
      m_popup->addAction(m_popupActions[index]);
  }
}

void TfrmData::showPopupMenu(const QPoint &globalPos) {
  const QList<QAction *> items = m_popup->actions();
  const bool empty = std::none_of(items.begin(), items.end(), [](QAction *a) { return !a->isSeparator(); });
  if (empty) {
    ShowInfo(LangText("SetupPopupMenusFirst"));
    return;
  }
  m_popup->popup(globalPos);
}

void TfrmData::applyEnterDirection() { m_grid->setCornerText(ApplyDirectionLabel(*m_book)); }

void TfrmData::cycleEnterDirection() { m_grid->setCornerText(CycleEnterDirection(*m_book)); }

void TfrmData::refreshTexts() {
  ApplyLanguageIfChanged(this, m_appliedLanguage);
  RelabelStudySheets(*m_book);
  setWindowTitle(LangText("Data"));
  m_grid->setCornerText(CornerLabel(m_book->enterDir()));
  m_model->refreshHeadings();
  refreshStatus();
}

void TfrmData::showEvent(QShowEvent *event) {
  ApplyLanguageIfChanged(this, m_appliedLanguage);
  QWidget::showEvent(event);
}
