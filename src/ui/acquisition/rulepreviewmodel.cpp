#include "ui/acquisition/rulepreviewmodel.h"

#include <algorithm>

void RulePreviewModel::setTextLines(const QStringList &lines, const FieldSplitter &splitter) {
  beginResetModel();
  m_lines.clear();
  for (const QString &l : lines) m_lines.appendLine(l, splitter);
  finish();
}

void RulePreviewModel::setRows(const std::vector<QStringList> &rows) {
  beginResetModel();
  m_lines.clear();
  for (const QStringList &r : rows) m_lines.appendFields(r);
  finish();
}

void RulePreviewModel::clear() {
  beginResetModel();
  m_lines.clear();
  finish();
}

void RulePreviewModel::finish() {
  // The grid is as wide as the longest line.
  m_cols = 0;
  for (int i = 0; i < m_lines.count(); ++i) m_cols = std::max(m_cols, m_lines.fieldCount(i));
  endResetModel();
}

QString RulePreviewModel::text(int row, int col) const { return m_lines.field(row, col + 1); }

int RulePreviewModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : m_lines.count();
}

int RulePreviewModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant RulePreviewModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return text(index.row(), index.column());
}

QVariant RulePreviewModel::headerData(int section, Qt::Orientation, int role) const {
  if (role == Qt::DisplayRole) return QString::number(section + 1);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}
