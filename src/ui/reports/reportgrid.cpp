#include "ui/reports/reportgrid.h"

#include <QHeaderView>
#include <QPainter>

#include "reports/reportpaint.h"
#include "reports/reportsheet.h"
#include "workbook/workbookops.h"

namespace {
// Paints each cell through the same code as printing, scaled to the zoom.
class ReportCellDelegate : public QStyledItemDelegate {
 public:
  ReportCellDelegate(ReportGridView *view) : QStyledItemDelegate(view), m_view(view) {}
  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const ReportSheet &s = *m_view->sheet();
    const QRect range = s.mergeAt(index.column(), index.row());
    p->save();
    p->setClipRect(option.rect);
    p->translate(option.rect.topLeft());
    const double z = m_view->zoom() / 100.0;
    p->scale(z, z);
    PaintReportCells(*p, s, range, false);
    p->restore();
    if (option.state & QStyle::State_Selected) p->fillRect(option.rect, QColor(0, 120, 215, 50));
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(QColor(0, 90, 180), 2));
      p->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
  }

 private:
  ReportGridView *m_view;
};
}  // namespace

int ReportSheetModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : m_sheet->rowCount();
}
int ReportSheetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : m_sheet->colCount();
}

QVariant ReportSheetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  const ReportCell &c = m_sheet->cell(index.column(), index.row());
  if (role == Qt::DisplayRole || role == Qt::EditRole) return c.isPicture ? QVariant() : QVariant(c.text);
  return {};
}

QVariant ReportSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  return orientation == Qt::Horizontal ? QVariant(ColumnLetters(section)) : QVariant(section + 1);
}

void ReportSheetModel::reload() {
  beginResetModel();
  endResetModel();
}

ReportGridView::ReportGridView(ReportSheet *sheet, QWidget *parent) : QTableView(parent) {
  m_model = new ReportSheetModel(sheet, this);
  setModel(m_model);
  setItemDelegate(new ReportCellDelegate(this));
  setShowGrid(true);
  setGridStyle(Qt::DotLine);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  // Widths and heights dragged by the user belong to the sheet.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    if (!signalsBlocked()) this->sheet()->setColWidth(col, qMax(1, qRound(size * 100.0 / m_zoom)));
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
    if (!signalsBlocked()) this->sheet()->setRowHeight(row, qMax(1, qRound(size * 100.0 / m_zoom)));
  });
  refresh();
}

void ReportGridView::setZoom(int percent) {
  m_zoom = qBound(10, percent, 500);
  refresh();
}

void ReportGridView::refresh() {
  const ReportSheet &s = *sheet();
  blockSignals(true);
  m_model->reload();
  clearSpans();
  for (const QRect &r : s.merges()) setSpan(r.top(), r.left(), r.height(), r.width());
  const double z = m_zoom / 100.0;
  for (int c = 0; c < s.colCount(); ++c)
    horizontalHeader()->resizeSection(c, qMax(1, qRound(s.colWidth(c) * z)));
  for (int r = 0; r < s.rowCount(); ++r)
    verticalHeader()->resizeSection(r, qMax(1, qRound(s.rowHeight(r) * z)));
  horizontalHeader()->setVisible(s.columnHeadings);
  verticalHeader()->setVisible(s.rowHeadings);
  horizontalHeader()->setFixedHeight(s.headingRowHeight);
  verticalHeader()->setFixedWidth(s.headingColWidth);
  blockSignals(false);
  viewport()->update();
}

QRect ReportGridView::selectedRange() const {
  const QModelIndexList sel = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  QRect r;
  for (const QModelIndex &i : sel)
    r = r.isNull() ? QRect(i.column(), i.row(), 1, 1) : r.united(QRect(i.column(), i.row(), 1, 1));
  if (r.isNull() && currentIndex().isValid()) r = QRect(currentIndex().column(), currentIndex().row(), 1, 1);
  return r;
}
