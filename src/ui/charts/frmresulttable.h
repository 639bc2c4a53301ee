#pragma once
#include <QStringList>
#include <QVector>

#include "ui/common/tbaseform.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The per-subgroup (per-sample) result table of a chart window. Every figure that was worked out
// rather than read is shaded and shows how it was obtained when pointed at; "Show how each figure
// was obtained" adds a column with the row's workings.
class TfrmResultTable : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmResultTable(QWidget *parent = nullptr);

  // `table`: header row, then the rows; `explain`: the same shape, empty texts for plain cells.
  void setTable(const QVector<QStringList> &table, const QVector<QStringList> &explain);
  // The table as shown, tab-separated with a line per row (the workings column when shown).
  QString tableText() const;
  int explainColumn() const;  // -1 while the workings column is hidden
  // Named after the chart, after the form's own caption in the language in use.
  void setChartTitle(const QString &title);

  QTableWidget *asgResult;
  QLabel *lblHint;
  QCheckBox *chkExplainColumn;
  QPushButton *btnCopy, *btnClose;

 public slots:
  void chkExplainColumnClick();
  void btnCopyClick();

 protected:
  void languageApplied() override;

 private:
  void fill();
  QVector<QStringList> m_table, m_explain;
  QString m_chartTitle;
};
