#pragma once
#include <QAbstractTableModel>
#include <QFont>
#include <QPointer>

#include "workbook/workbook.h"

class Sheet;

// The grid's view of the workbook's active sheet. Cells are read on demand and never copied,
// so a sheet of millions of cells costs the model nothing. The model reaches a little beyond the
// sheet's cell area so the user can type past the end; it grows as the user moves there.
class DataSheetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int StyleRole = Qt::UserRole + 1;  // the cell's style index (borders)
  static constexpr int MinRows = 200;
  static constexpr int MinCols = 26;
  static constexpr int SpareRows = 100;
  static constexpr int SpareCols = 10;

  explicit DataSheetModel(Workbook *book, QObject *parent = nullptr);

  Workbook *workbook() const { return m_book; }
  Sheet *sheet() const;
  int sheetIndex() const { return m_sheetIndex; }
  void setBaseFont(const QFont &font) { m_baseFont = font; }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  // The end of an edit in the grid: writes the text with the style rules, recomputes a study
  // sheet and refreshes the status texts. One undo step; an unchanged text changes nothing.
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

  // Makes sure the model reaches (cols, rows); study sheets stay at their cell area.
  void growTo(int cols, int rows);
  // Heading texts changed (language, frozen counts).
  void refreshHeadings();

 signals:
  // A cell was edited through the grid (after the end-of-edit work).
  void cellEdited(int col, int row);
  // The sheet's layout (sizes, merges, frozen counts, grid visibility) must be applied again.
  void sheetLayoutChanged();

 private:
  void attach(int sheetIndex);
  void fitExtent(bool allowShrink);
  void extendTo(int cols, int rows);  // adds rows and columns up to (cols, rows)
  void onCellsChanged(int sheet, const QRect &rect);
  void onSheetLayoutChanged(int sheet);
  void onSheetsChanged();
  void allChanged();

  QPointer<Workbook> m_book;
  int m_sheetIndex = -1;
  const Sheet *m_sheet = nullptr;
  int m_rows = 0;
  int m_cols = 0;
  QFont m_baseFont;
};
