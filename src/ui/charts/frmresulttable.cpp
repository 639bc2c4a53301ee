/*
 * Shows a result table in which row 0 of the table holds the headers and the following rows hold
 * the figures, with a parallel grid of workings for each cell. fill rebuilds the whole grid from
 * the stored data each time, so setTable, the explain checkbox and a language change all go
 * through it. Cells that have workings are shaded and carry them as a tooltip. When the checkbox
 * is on, an extra last column lists all of a row's workings, and Copy puts the grid on the
 * clipboard as tab-separated text.
 */
#include "ui/charts/frmresulttable.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/language.h"

namespace {
const QColor Worked(232, 240, 254);  // shade of a figure that can say how it was obtained
}

TfrmResultTable::TfrmResultTable(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmResultTable"));
  setWindowTitle(QStringLiteral("结果表"));
  asgResult = new QTableWidget(this);
  asgResult->setObjectName(QStringLiteral("asgResult"));
  asgResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
  asgResult->verticalHeader()->hide();
  asgResult->setWordWrap(true);
  lblHint = new QLabel(QStringLiteral("指向带底色的数值可查看其计算过程"), this);
  lblHint->setObjectName(QStringLiteral("lblHint"));
  chkExplainColumn = new QCheckBox(QStringLiteral("显示每个数值的计算过程(&H)"), this);
  chkExplainColumn->setObjectName(QStringLiteral("chkExplainColumn"));
  btnCopy = new QPushButton(QStringLiteral("复制(&C)"), this);
  btnCopy->setObjectName(QStringLiteral("btnCopy"));
  btnClose = new QPushButton(QStringLiteral("关闭(&L)"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  connect(chkExplainColumn, &QCheckBox::toggled, this, &TfrmResultTable::chkExplainColumnClick);
  connect(btnCopy, &QPushButton::clicked, this, &TfrmResultTable::btnCopyClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

  auto *bottom = new QHBoxLayout;
  bottom->addWidget(chkExplainColumn);
  bottom->addStretch();
  bottom->addWidget(btnCopy);
  bottom->addWidget(btnClose);
  auto *main = new QVBoxLayout(this);
  main->addWidget(asgResult, 1);
  main->addWidget(lblHint);
  main->addLayout(bottom);
  rememberSize(QSize(900, 560));
}

void TfrmResultTable::setTable(const QVector<QStringList> &table, const QVector<QStringList> &explain) {
  m_table = table;
  m_explain = explain;
  fill();
}

int TfrmResultTable::explainColumn() const {
  // The extra column comes right after the header's columns, so a 4-column header puts it at index
  // 4. The value is -1 when the box is unchecked or the table is empty.
  return chkExplainColumn->isChecked() && !m_table.isEmpty() ? int(m_table[0].size()) : -1;
}

void TfrmResultTable::fill() {
  asgResult->clear();
  if (m_table.isEmpty()) {
    asgResult->setRowCount(0);
    asgResult->setColumnCount(0);
    return;
  }
  const int width = int(m_table[0].size());
  const int how = explainColumn();
  asgResult->setColumnCount(how >= 0 ? width + 1 : width);
  // The header row is not a grid row, so there is one grid row fewer than table rows.
  asgResult->setRowCount(int(m_table.size()) - 1);
  QStringList header = m_table[0];
  if (how >= 0) header << LangText("ExplainHow");
  asgResult->setHorizontalHeaderLabels(header);
  for (int row = 1; row < m_table.size(); ++row) {
    const QStringList &cells = m_table[row];
    // A workings row that is missing, or shorter than its row, gives empty text, so those cells
    // stay plain.
    const QStringList workings = row < m_explain.size() ? m_explain[row] : QStringList();
    QStringList rowHow;
    // Cells beyond the header's width are dropped.
    for (int c = 0; c < cells.size() && c < width; ++c) {
      auto *item = new QTableWidgetItem(cells[c]);
      const QString text = workings.value(c);
      if (!text.isEmpty()) {
        item->setToolTip(text);
        item->setBackground(Worked);
        rowHow << text;
      }
      asgResult->setItem(row - 1, c, item);
    }
    if (how >= 0) asgResult->setItem(row - 1, how, new QTableWidgetItem(rowHow.join(QLatin1Char('\n'))));
  }
  asgResult->resizeColumnsToContents();
  // The workings column takes the spare width, and the rows grow to fit its lines.
  if (how >= 0) {
    asgResult->horizontalHeader()->setSectionResizeMode(how, QHeaderView::Stretch);
    asgResult->resizeRowsToContents();
  }
}

void TfrmResultTable::chkExplainColumnClick() { fill(); }

QString TfrmResultTable::tableText() const {
  QStringList lines;
  const int cols = asgResult->columnCount();
  QStringList header;
  for (int c = 0; c < cols; ++c) {
    const QTableWidgetItem *h = asgResult->horizontalHeaderItem(c);
    header << (h ? h->text() : QString());
  }
  lines << header.join(QLatin1Char('\t'));
  for (int r = 0; r < asgResult->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < cols; ++c) {
      const QTableWidgetItem *i = asgResult->item(r, c);
      // A cell of several lines stays one cell: its lines are joined.
      row << (i ? i->text().replace(QLatin1Char('\n'), QStringLiteral("; ")) : QString());
    }
    lines << row.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void TfrmResultTable::btnCopyClick() { QApplication::clipboard()->setText(tableText()); }

void TfrmResultTable::setChartTitle(const QString &title) {
  m_chartTitle = title;
  languageApplied();
}

void TfrmResultTable::languageApplied() {
  // Only the part before the first " - " is kept, so the chart title never stacks. For example, "T
  // - A" with chart title B becomes "T - B", not "T - A - B".
  const QString own = windowTitle().section(QStringLiteral(" - "), 0, 0);
  setWindowTitle(m_chartTitle.isEmpty() ? own : own + QStringLiteral(" - ") + m_chartTitle);
  fill();
}
