#include "workbook/editlog.h"

#include "workbook/sheet.h"
#include "workbook/workbook.h"

CellChanges::~CellChanges() {
  for (Entry &e : m_entries) e.saved.release();
}

void CellChanges::undo() {
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
    m_sheet->swapCellRaw(it->col, it->row, it->saved);
}

void CellChanges::redo() {
  for (Entry &e : m_entries) m_sheet->swapCellRaw(e.col, e.row, e.saved);
}

void EditLog::addCell(Sheet *sheet, int col, int row, const Cell &saved) {
  CellChanges *last = m_changes.empty() ? nullptr : dynamic_cast<CellChanges *>(m_changes.back().get());
  if (!last || last->sheet() != sheet) {
    auto c = std::make_unique<CellChanges>(sheet);
    last = c.get();
    m_changes.push_back(std::move(c));
  }
  last->add(col, row, saved);
}

void EditLog::undo() {
  for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) (*it)->undo();
}

void EditLog::redo() {
  for (auto &c : m_changes) c->redo();
}

WorkbookCommand::WorkbookCommand(Workbook *book, std::unique_ptr<EditLog> log, const QString &text)
    : m_book(book), m_log(std::move(log)) {
  setText(text);
}

void WorkbookCommand::undo() {
  m_book->replay([this] { m_log->undo(); });
  m_applied = false;
}

void WorkbookCommand::redo() {
  if (m_applied) return;  // first push: the changes happened already
  m_book->replay([this] { m_log->redo(); });
  m_applied = true;
}
