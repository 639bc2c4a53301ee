#include "ui/data/sheetselectionmodel.h"

#include "ui/data/datasheetmodel.h"
#include "workbook/sheet.h"
#include "workbook/workbookops.h"

SheetSelectionModel::SheetSelectionModel(DataSheetModel *model, QObject *parent)
    : QItemSelectionModel(model, parent), m_model(model) {}

bool SheetSelectionModel::allowed(const QModelIndex &index) const {
  if (!index.isValid()) return true;
  const Sheet *s = m_model->sheet();
  return !s || ActiveCellAllowed(*s, index.column(), index.row());
}

void SheetSelectionModel::setCurrentIndex(const QModelIndex &index,
                                          QItemSelectionModel::SelectionFlags command) {
  if (!allowed(index)) return;
  QItemSelectionModel::setCurrentIndex(index, command);
}
