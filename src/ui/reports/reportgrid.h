#pragma once
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

class ReportSheet;

// The report grid: a table view over a report sheet, cells painted as they print (backgrounds,
// texts, pictures, borders), merged ranges as spans, sizes and fonts at the zoom in percent.
class ReportSheetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ReportSheetModel(ReportSheet *sheet, QObject *parent = nullptr)
      : QAbstractTableModel(parent), m_sheet(sheet) {}
  ReportSheet *sheet() const { return m_sheet; }
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void reload();

 private:
  ReportSheet *m_sheet;
};

class ReportGridView : public QTableView {
  Q_OBJECT
 public:
  explicit ReportGridView(ReportSheet *sheet, QWidget *parent = nullptr);
  ReportSheet *sheet() const { return m_model->sheet(); }
  ReportSheetModel *reportModel() const { return m_model; }
  int zoom() const { return m_zoom; }
  void setZoom(int percent);
  // Re-reads the sheet: counts, spans, sizes and headings.
  void refresh();
  // The selected cells as one rectangle (columns x rows); the current cell when none.
  QRect selectedRange() const;

 private:
  ReportSheetModel *m_model;
  int m_zoom = 100;
};
