#include "workbook/workbook.h"

#include <algorithm>

#include "workbook/editlog.h"

Workbook::Workbook(QObject *parent) : QObject(parent) {}

Workbook::~Workbook() {
  // Records may own detached sheets; drop them before the sheets they refer to.
  m_undo.clear();
}

Sheet *Workbook::sheet(int index) const {
  return index >= 0 && index < sheetCount() ? m_sheets[size_t(index)].get() : nullptr;
}

int Workbook::indexOf(const Sheet *s) const {
  for (int i = 0; i < sheetCount(); ++i)
    if (m_sheets[size_t(i)].get() == s) return i;
  return -1;
}

void Workbook::setActiveIndex(int index) {
  if (index < 0 || index >= sheetCount())
    index = sheetCount() > 0 ? std::clamp(index, 0, sheetCount() - 1) : -1;
  if (index == m_active) return;
  m_active = index;
  emit activeSheetChanged(m_active);
}

namespace {
// Moves a sheet in or out of the workbook's list; the record owns the sheet while it is out.
class SheetListChange : public SheetChange {
 public:
  SheetListChange(std::vector<std::unique_ptr<Sheet>> *list, int index, bool inserted,
                  std::function<void()> notify)
      : m_list(list), m_index(index), m_inserted(inserted), m_notify(std::move(notify)) {}
  void setHeld(std::unique_ptr<Sheet> s) { m_held = std::move(s); }
  void undo() override { m_inserted ? takeOut() : putBack(); }
  void redo() override { m_inserted ? putBack() : takeOut(); }

 private:
  void takeOut() {
    m_held = std::move((*m_list)[size_t(m_index)]);
    m_list->erase(m_list->begin() + m_index);
    m_notify();
  }
  void putBack() {
    m_list->insert(m_list->begin() + m_index, std::move(m_held));
    m_notify();
  }
  std::vector<std::unique_ptr<Sheet>> *m_list;
  int m_index;
  bool m_inserted;
  std::function<void()> m_notify;
  std::unique_ptr<Sheet> m_held;
};
}  // namespace

Sheet *Workbook::insertSheet(int position) { return insertSheet(position, std::make_unique<Sheet>(this)); }

Sheet *Workbook::insertSheet(int position, std::unique_ptr<Sheet> s) {
  position = std::clamp(position, 0, sheetCount());
  EditScope scope(this);
  s->setBook(this);
  Sheet *raw = s.get();
  m_sheets.insert(m_sheets.begin() + position, std::move(s));
  if (m_active >= position) ++m_active;
  if (m_active < 0) m_active = 0;
  if (EditLog *log = recorder()) {
    log->add(std::make_unique<SheetListChange>(&m_sheets, position, true, [this] {
      setActiveIndex(std::min(m_active, sheetCount() - 1));
      noteSheets();
    }));
  }
  noteSheets();
  return raw;
}

void Workbook::removeSheet(int index) {
  if (index < 0 || index >= sheetCount()) return;
  EditScope scope(this);
  std::unique_ptr<Sheet> s = std::move(m_sheets[size_t(index)]);
  m_sheets.erase(m_sheets.begin() + index);
  if (EditLog *log = recorder()) {
    auto change = std::make_unique<SheetListChange>(&m_sheets, index, false, [this] {
      setActiveIndex(std::min(std::max(m_active, 0), sheetCount() - 1));
      noteSheets();
    });
    change->setHeld(std::move(s));
    log->add(std::move(change));
  }
  if (m_active >= sheetCount())
    m_active = sheetCount() - 1;
  else if (m_active > index)
    --m_active;
  emit activeSheetChanged(m_active);
  noteSheets();
}

void Workbook::moveSheet(int from, int to) {
  if (from < 0 || from >= sheetCount() || to < 0 || to >= sheetCount() || from == to) return;
  EditScope scope(this);
  auto move = [this](int a, int b) {
    std::unique_ptr<Sheet> s = std::move(m_sheets[size_t(a)]);
    m_sheets.erase(m_sheets.begin() + a);
    m_sheets.insert(m_sheets.begin() + b, std::move(s));
    noteSheets();
  };
  move(from, to);
  if (EditLog *log = recorder())
    log->add(std::make_unique<FunctionChange>([move, from, to] { move(to, from); },
                                              [move, from, to] { move(from, to); }));
}

void Workbook::removeAllSheets() {
  m_undo.clear();
  m_sheets.clear();
  m_pending.clear();
  m_active = -1;
  emit activeSheetChanged(-1);
  emit sheetsChanged();
}

void Workbook::adoptSheets(std::vector<std::unique_ptr<Sheet>> sheets, int activeIndex) {
  m_undo.clear();
  m_pending.clear();
  m_sheets = std::move(sheets);
  for (auto &s : m_sheets) s->setBook(this);
  m_active = -1;
  emit sheetsChanged();
  setActiveIndex(sheetCount() > 0 ? std::clamp(activeIndex, 0, sheetCount() - 1) : -1);
}

void Workbook::setPrecision(int decimals) {
  decimals = std::clamp(decimals, 0, 15);
  if (decimals == m_precision) return;
  m_precision = decimals;
  emit precisionChanged(decimals);
}

void Workbook::setEnterDir(const QString &dir) {
  const QString d = (dir == "L" || dir == "R" || dir == "U") ? dir : QStringLiteral("D");
  if (d == m_enterDir) return;
  m_enterDir = d;
  emit enterDirChanged(d);
}

void Workbook::setModified(bool modified) {
  if (modified == m_modified) return;
  m_modified = modified;
  emit modifiedChanged(modified);
}

void Workbook::beginEdit(const QString &text) {
  if (m_replaying) return;
  if (m_depth++ == 0) {
    m_stepText = text;
    m_changedInStep = false;
    if (m_undoEnabled) m_log = std::make_unique<EditLog>();
  } else if (m_stepText.isEmpty()) {
    m_stepText = text;
  }
}

void Workbook::endEdit() {
  if (m_replaying || m_depth == 0) return;
  if (--m_depth > 0) return;
  std::unique_ptr<EditLog> log = std::move(m_log);
  const bool changed = m_changedInStep;
  m_changedInStep = false;
  if (log && !log->isEmpty()) m_undo.push(new WorkbookCommand(this, std::move(log), m_stepText));
  if (changed) setModified(true);
  flush();
}

EditLog *Workbook::recorder() const {
  return (m_depth > 0 && !m_replaying && m_undoEnabled) ? m_log.get() : nullptr;
}

void Workbook::noteCells(Sheet *s, const QRect &rect) {
  m_changedInStep = true;
  for (Pending &p : m_pending)
    if (p.sheet == s) {
      p.cells = p.cells.isNull() ? rect : p.cells.united(rect);
      return;
    }
  m_pending.push_back({s, rect, false});
  if (m_depth == 0 && !m_replaying) flush();
}

void Workbook::noteLayout(Sheet *s) {
  m_changedInStep = true;
  for (Pending &p : m_pending)
    if (p.sheet == s) {
      p.layout = true;
      return;
    }
  m_pending.push_back({s, QRect(), true});
  if (m_depth == 0 && !m_replaying) flush();
}

void Workbook::noteSheets() {
  m_changedInStep = true;
  m_pendingSheets = true;
  if (m_depth == 0 && !m_replaying) flush();
}

void Workbook::replay(const std::function<void()> &apply) {
  m_replaying = true;
  apply();
  m_replaying = false;
  setModified(true);
  flush();
}

void Workbook::flush() {
  std::vector<Pending> pending;
  pending.swap(m_pending);
  const bool sheets = m_pendingSheets;
  m_pendingSheets = false;
  if (sheets) {
    emit sheetsChanged();
    if (m_active >= sheetCount()) setActiveIndex(sheetCount() - 1);
  }
  for (const Pending &p : pending) {
    const int idx = indexOf(p.sheet);
    if (idx < 0) continue;
    if (p.layout)
      emit sheetLayoutChanged(idx);
    else if (!p.cells.isNull())
      emit cellsChanged(idx, p.cells);
  }
}
