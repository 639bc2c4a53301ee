#pragma once
#include <QUndoCommand>
#include <functional>
#include <memory>
#include <vector>

#include "workbook/cell.h"

class Sheet;
class Workbook;

// One recorded change; undo and redo bring the workbook between the states before and after it.
class SheetChange {
 public:
  virtual ~SheetChange() = default;
  virtual void undo() = 0;
  virtual void redo() = 0;
};

// Cell edits of one sheet. Each entry holds the cell as it was; undo and redo swap it with the
// sheet's cell, so a record costs 24 bytes per cell and never copies text twice.
class CellChanges : public SheetChange {
 public:
  explicit CellChanges(Sheet *sheet) : m_sheet(sheet) {}
  ~CellChanges() override;
  Sheet *sheet() const { return m_sheet; }
  void add(int col, int row, const Cell &saved) { m_entries.push_back({col, row, saved}); }
  void undo() override;
  void redo() override;

 private:
  struct Entry {
    int col;
    int row;
    Cell saved;
  };
  Sheet *m_sheet;
  std::vector<Entry> m_entries;
};

// Any other change, as a pair of functions.
class FunctionChange : public SheetChange {
 public:
  FunctionChange(std::function<void()> undoFn, std::function<void()> redoFn)
      : m_undo(std::move(undoFn)), m_redo(std::move(redoFn)) {}
  void undo() override { m_undo(); }
  void redo() override { m_redo(); }

 private:
  std::function<void()> m_undo;
  std::function<void()> m_redo;
};

// The changes of one undo step, in the order they happened.
class EditLog {
 public:
  bool isEmpty() const { return m_changes.empty(); }
  void addCell(Sheet *sheet, int col, int row, const Cell &saved);
  void add(std::unique_ptr<SheetChange> change) { m_changes.push_back(std::move(change)); }
  void undo();
  void redo();

 private:
  std::vector<std::unique_ptr<SheetChange>> m_changes;
};

// The undo-stack entry of one step. The changes are already applied when it is pushed.
class WorkbookCommand : public QUndoCommand {
 public:
  WorkbookCommand(Workbook *book, std::unique_ptr<EditLog> log, const QString &text);
  void undo() override;
  void redo() override;

 private:
  Workbook *m_book;
  std::unique_ptr<EditLog> m_log;
  bool m_applied = true;
};
