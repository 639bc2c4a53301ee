#pragma once
#include <QStyledItemDelegate>

// Paints a cell with its style (colours, font and alignment come from the model), its borders,
// and the frame of the current cell in every pane, focused or not.
class SheetCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;

 protected:
  // Marks an editor closed by Enter, so the grid moves the cursor by the enter direction.
  bool eventFilter(QObject *object, QEvent *event) override;
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
