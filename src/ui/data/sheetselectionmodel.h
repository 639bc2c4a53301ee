#pragma once
#include <QItemSelectionModel>

class DataSheetModel;

// The grid's selection, shared by the main grid and its frozen panes. On study sheets the
// current cell may not move to the cells the form reserves; such a move is refused here, so
// keyboard, mouse and program moves are all covered.
class SheetSelectionModel : public QItemSelectionModel {
  Q_OBJECT
 public:
  explicit SheetSelectionModel(DataSheetModel *model, QObject *parent = nullptr);
  void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
  bool allowed(const QModelIndex &index) const;

 private:
  DataSheetModel *m_model;
};
