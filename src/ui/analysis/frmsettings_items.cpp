// The item grid of the analysis settings dialog: layouts per kind, shared cells, adding and
// removing items, defaults, the arrow-target centre and the limits/tolerance switch.
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>

#include "analysis/analysiskind.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "compute/arrowtargetresult.h"
#include "ui/analysis/frmsettings.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"

namespace {
constexpr int kSheetColRole = Qt::UserRole;
constexpr int kLiteralMark = Qt::UserRole + 1;  // header captions that are no language keys

bool IsVariables(int k) { return FamilyOf(k) == AnalysisFamily::Variables; }

// Texts of numbers with `decimals` places; empty for a missing value.
QString Fixed(double v, int decimals) {
  return IsValidValue(v) ? FormatFloat(DecimalPattern(decimals), v) : QString();
}
}  // namespace

QStringList TfrmSettings::headerKeys() const {
  return ItemColumnKeys(Kind, rowsOrColumnsAreSubgroups(), m_byTolerance);
}

void TfrmSettings::WriteHeaderCaptions() {
  const QStringList keys = headerKeys();
  QFont bold = asgSelectedColumns->font();
  bold.setBold(true);
  for (int c = 0; c < keys.size() && c + 1 < asgSelectedColumns->columnCount(); ++c) {
    const QString &key = keys[c];
    const QString text = key.isEmpty() ? QString() : key.startsWith('=') ? key.mid(1) : LangText(key);
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setFont(bold);
    item->setBackground(QColor(236, 236, 236));
    item->setTextAlignment(Qt::AlignCenter);
    item->setData(kLiteralMark, key);
    asgSelectedColumns->setItem(1, c + 1, item);
    // Value columns as wide as their caption.
    if (c + 1 > ReferenceColumnCount()) {
      const int need = asgSelectedColumns->fontMetrics().horizontalAdvance(text) * 12 / 10 + 16;
      asgSelectedColumns->setColumnWidth(c + 1, std::max(95, need));
    }
  }
  fitGridColumns();
}

void TfrmSettings::setRowCount(int rows) {
  m_gridRows = rows;
  asgSelectedColumns->setRowCount(rows);
}

void TfrmSettings::ResetItemGrid() {
  QTableWidget *g = asgSelectedColumns;
  g->clearSpans();
  g->clear();
  g->setColumnCount(int(headerKeys().size()) + 1);
  setRowCount(3);
  g->setRowHidden(0, true);
  g->setColumnHidden(0, true);
  WriteHeaderCaptions();
  clearRow(2);
  // Reference columns wide enough for "[AB] - title"; value columns follow their captions.
  for (int c = 1; c <= ReferenceColumnCount() && c < g->columnCount(); ++c) g->setColumnWidth(c, 150);
  fitGridColumns();
}

void TfrmSettings::fitGridColumns() {
  // The grid never hides a column to the right: the dialog grows to show every one.
  QTableWidget *g = asgSelectedColumns;
  int width = 2 * g->frameWidth() + g->verticalScrollBar()->sizeHint().width() + 4;
  int last = -1;
  for (int c = 0; c < g->columnCount(); ++c)
    if (!g->isColumnHidden(c)) last = c;
  // The last column stretches to the grid's width: counting its width would grow the dialog on
  // every call.
  for (int c = 0; c < last; ++c)
    if (!g->isColumnHidden(c)) width += g->columnWidth(c);
  if (last >= 0) width += 120;
  g->setMinimumWidth(std::max(420, width));
  if (isVisible()) growToFit();
}

bool TfrmSettings::isSharedColumn(int col) const {
  if (IsVariables(Kind)) return rowsOrColumnsAreSubgroups() && col >= 2;
  if (KindFactsOf(Kind).mergeCharts) return rbMergeCharts->isChecked() && col >= 3;
  return false;
}

// Cells of an empty item row: reference, rule and caption-less cells read-only, the rest editable.
void TfrmSettings::clearRow(int row) {
  const QStringList keys = headerKeys();
  for (int c = 1; c < asgSelectedColumns->columnCount(); ++c) {
    const QString key = keys.value(c - 1);
    const bool editable = c > ReferenceColumnCount() && !key.isEmpty() && key != QLatin1String("Rules");
    setEditable(row, c, QString(), editable);
  }
}

void TfrmSettings::appendItemRow() {
  setRowCount(m_gridRows + 1);
  clearRow(lastItemRow());
}

void TfrmSettings::removeItemRow(int row) {
  if (row < 2 || row > lastItemRow()) return;
  // The shared values of the merged modes live in row 2; keep them when it goes.
  if (row == 2 && itemRowCount() > 1) {
    for (int c = 1; c < asgSelectedColumns->columnCount(); ++c)
      if (isSharedColumn(c)) {
        QTableWidgetItem *from = asgSelectedColumns->item(2, c);
        asgSelectedColumns->setItem(3, c, from ? from->clone() : nullptr);
      }
  }
  asgSelectedColumns->clearSpans();
  asgSelectedColumns->removeRow(row);
  m_gridRows = asgSelectedColumns->rowCount();
}

void TfrmSettings::setEditable(int row, int col, const QString &text, bool editable) {
  auto *item = new QTableWidgetItem(text);
  item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                          : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (!editable) item->setBackground(QColor(248, 248, 248));
  asgSelectedColumns->setItem(row, col, item);
}

void TfrmSettings::setReference(int row, int col, const QString &text, int sheetCol) {
  setEditable(row, col, text, false);
  asgSelectedColumns->item(row, col)->setData(kSheetColRole, sheetCol);
}

int TfrmSettings::cellSheetCol(int row, int col) const {
  const QTableWidgetItem *item = asgSelectedColumns->item(row, col);
  if (!item) return -1;
  bool ok = false;
  const int v = item->data(kSheetColRole).toInt(&ok);
  return ok ? v : -1;
}

QString TfrmSettings::cellText(int row, int col) const {
  const QTableWidgetItem *item = asgSelectedColumns->item(row, col);
  return item ? item->text() : QString();
}

void TfrmSettings::setCellText(int row, int col, const QString &text) {
  if (QTableWidgetItem *item = asgSelectedColumns->item(row, col))
    item->setText(text);
  else
    setEditable(row, col, text, true);
}

bool TfrmSettings::itemRowHasName(int row) const { return !cellText(row, 1).trimmed().isEmpty(); }

void TfrmSettings::selectCell(int row, int col) {
  row = std::clamp(row, 2, std::max(2, lastItemRow()));
  col = std::clamp(col, 1, std::max(1, asgSelectedColumns->columnCount() - 1));
  asgSelectedColumns->setCurrentCell(row, col);
}

void TfrmSettings::SwitchSubgroupLayout(bool toSingle) {
  if (!IsVariables(Kind)) return;
  const KindFacts &facts = KindFactsOf(Kind);
  const int singleCols = int(ItemColumnKeys(Kind, false, false).size()) + 1;
  QTableWidget *g = asgSelectedColumns;
  if (toSingle == (g->columnCount() == singleCols)) return;
  g->clearSpans();
  if (toSingle) {
    g->insertColumn(2);
    g->setColumnWidth(2, 95);
    for (int r = 2; r <= lastItemRow(); ++r) {
      // The shared values of row 2 go to every item.
      for (int c = 3; c < g->columnCount(); ++c) {
        if (r == 2) continue;
        QTableWidgetItem *from = g->item(2, c);
        g->setItem(r, c, from ? from->clone() : nullptr);
      }
      const bool named = itemRowHasName(r);
      const QString size = named ? QString::number(facts.defaultSubgroupSize) : QString();
      setEditable(r, 2, size, !facts.fixedSubgroupSize);
    }
  } else {
    g->removeColumn(2);
  }
}

void TfrmSettings::UpdateSharedCells() {
  QTableWidget *g = asgSelectedColumns;
  g->clearSpans();
  const int items = itemRowCount();
  if (IsVariables(Kind)) {
    if (rowsOrColumnsAreSubgroups() && items > 1)
      for (int c = 2; c < g->columnCount(); ++c) g->setSpan(2, c, items, 1);
    const QString rulesText = QString::fromLatin1(KindFactsOf(Kind).defaultRules);
    if (!rulesText.isEmpty()) {
      const int rules = g->columnCount() - 1;
      for (int r = 2; r <= lastItemRow(); ++r)
        if (itemRowHasName(r)) setEditable(r, rules, rulesText, false);
    }
    selectCell(std::max(2, g->currentRow()), 1);
  } else if (FamilyOf(Kind) == AnalysisFamily::Multivariate) {
    // Every variable is read in subgroups of one size: a single cell for all of them.
    if (items > 1) g->setSpan(2, 2, items, 1);
    selectCell(std::max(2, g->currentRow()), 1);
  } else if (KindFactsOf(Kind).mergeCharts) {
    if (rbMergeCharts->isChecked() && items > 1)
      for (int c = 3; c <= 5; ++c) g->setSpan(2, c, items, 1);
    selectCell(2, 3);
  }
}

void TfrmSettings::AddColumnToItems(int listRow, bool allowDuplicates) {
  QListWidgetItem *entry = asgAllColumns->item(listRow);
  if (!entry) return;
  const int sheetCol = entry->data(Qt::UserRole).toInt();
  if (!allowDuplicates)
    for (int r = 2; r <= lastItemRow(); ++r)
      if (cellSheetCol(r, 1) == sheetCol) return;
  QString name = entry->text();
  if (name.contains(QStringLiteral(" - ["))) {
    name = name.mid(name.indexOf(QStringLiteral("] - [")) + 5);
    if (name.endsWith(']')) name.chop(1);
  }
  int row = std::max(2, asgSelectedColumns->currentRow());
  int col = asgSelectedColumns->currentColumn();
  if (col < 1) col = 1;
  if (col > ReferenceColumnCount()) {
    appendItemRow();
    row = lastItemRow();
    col = 1;
  }
  setReference(row, col, name, sheetCol);
  if (!m_bulkAdding) UpdateSharedCells();
  SetItemDefaults(row, sheetCol);
  selectCell(row, col + 1);
}

void TfrmSettings::SetItemDefaults(int row, int sheetCol) {
  const KindFacts &facts = KindFactsOf(Kind);
  const QString rules = QString::fromLatin1(facts.defaultRules);
  const bool merged = rowsOrColumnsAreSubgroups();
  if (facts.specLimits) {
    int c = 2;
    if (!merged) setEditable(row, c++, QString::number(facts.defaultSubgroupSize), true);
    double target = MissingValue, usl = MissingValue, lsl = MissingValue;
    if (m_sheet && BehavesAsMultiTitleSheet()) {
      const SpecLimitCells cells = ReadSpecLimitCells(*m_sheet, sheetCol);
      target = cells.target;
      usl = cells.usl;
      lsl = cells.lsl;
    }
    const int d = DecimalPlaces({target, usl, lsl});
    QString upper = Fixed(usl, d), lower = Fixed(lsl, d);
    if (m_byTolerance) {
      const bool t = IsValidValue(target);
      upper = t && IsValidValue(usl) ? Fixed(usl - target, d) : QString();
      lower = t && IsValidValue(lsl) ? Fixed(target - lsl, d) : QString();
    }
    setEditable(row, c, Fixed(target, d), true);
    setEditable(row, c + 1, upper, true);
    setEditable(row, c + 2, lower, true);
  } else if (facts.family == AnalysisFamily::Pareto) {
    setEditable(row, 3, QStringLiteral("95"), true);
  } else if (facts.family == AnalysisFamily::Variables) {
    if (!merged) {
      setEditable(row, 2, QString::number(facts.defaultSubgroupSize), !facts.fixedSubgroupSize);
      setEditable(row, 3, rules, false);
    } else {
      setEditable(row, 2, rules, false);
    }
  } else if (facts.family == AnalysisFamily::Attribute) {
    setEditable(row, 3, rules, false);
  } else if (facts.family == AnalysisFamily::Multivariate) {
    const QString shared = row > 2 ? cellText(2, 2) : QString();
    setEditable(row, 2, shared.isEmpty() ? QString::number(facts.defaultSubgroupSize) : shared, true);
  } else if (facts.family == AnalysisFamily::ArrowTarget) {
    if (rbMergeCharts->isChecked())
      ComputeArrowTargetCentre(2, true);
    else
      ComputeArrowTargetCentre(row, false);
  }
}

bool TfrmSettings::BehavesAsMultiTitleSheet() const {
  return SheetKind == SheetKinds::MultiTitle || SheetKind == QLatin1String("OGP") ||
         SheetKind == QLatin1String("Mitutoyo");
}

bool TfrmSettings::ComputeArrowTargetCentre(int row, bool allRows) {
  if (!m_sheet) return false;
  std::vector<double> xs, ys;
  const int from = allRows ? 2 : row, to = allRows ? lastItemRow() : row;
  for (int r = from; r <= to; ++r) {
    const int cx = cellSheetCol(r, 1), cy = cellSheetCol(r, 2);
    if (cx < 0 || cy < 0 || cellText(r, 1).trimmed().isEmpty() || cellText(r, 2).trimmed().isEmpty())
      return false;
    std::vector<double> x, y;
    if (!ReadColumnNumbers(*m_sheet, cx, QStringLiteral("-0+"), x)) return false;
    if (!ReadColumnNumbers(*m_sheet, cy, QStringLiteral("-0+"), y)) return false;
    xs.insert(xs.end(), x.begin(), x.end());
    ys.insert(ys.end(), y.begin(), y.end());
  }
  // The same proposal the command line makes when no centre is given.
  const ArrowTargetCentre proposed = ::ComputeArrowTargetCentre(xs, ys);
  if (!proposed.ok) return false;
  const int target = allRows ? 2 : row;
  setEditable(target, 3, proposed.x0, true);
  setEditable(target, 4, proposed.y0, true);
  setEditable(target, 5, proposed.ring, true);
  return true;
}

void TfrmSettings::SwitchSpecEntry(bool toTolerance) {
  if (!KindFactsOf(Kind).specLimits || toTolerance == m_byTolerance) return;
  m_byTolerance = toTolerance;
  WriteHeaderCaptions();
  const int last = asgSelectedColumns->columnCount() - 1;
  const int tc = last - 2, uc = last - 1, lc = last;
  for (int r = 2; r <= lastItemRow(); ++r) {
    const QString ts = cellText(r, tc).trimmed(), us = cellText(r, uc).trimmed(),
                  ls = cellText(r, lc).trimmed();
    const double t = IsNumericText(ts) ? TextToFloatOrMissing(ts) : MissingValue;
    const double u = IsNumericText(us) ? TextToFloatOrMissing(us) : MissingValue;
    const double l = IsNumericText(ls) ? TextToFloatOrMissing(ls) : MissingValue;
    if (!IsValidValue(t)) continue;
    const int d = DecimalPlaces({t, u, l});
    if (IsValidValue(u)) setCellText(r, uc, Fixed(toTolerance ? u - t : t + u, d));
    if (IsValidValue(l)) setCellText(r, lc, Fixed(t - l, d));
  }
}

AnalysisItems TfrmSettings::itemsSnapshot() const {
  AnalysisItems items;
  items.kind = Kind;
  items.caption = m_caption;
  items.book = m_book;
  items.sheet = m_sheet;
  items.subgroups = !rowsOrColumnsAreSubgroups()    ? AnalysisItems::Subgroups::EachColumn
                    : rbSubgroupsInRow->isChecked() ? AnalysisItems::Subgroups::Rows
                                                    : AnalysisItems::Subgroups::Columns;
  items.byTolerance = m_byTolerance;
  items.byRange = rbByRange->isChecked();
  items.byStdDev = rbByStdDev->isChecked();
  items.mergeCharts = rbMergeCharts->isChecked();
  if (gbCapabilityMethod->isVisibleTo(this)) {
    items.options.capMethod = std::max(0, cboCapabilityMethod->currentData().toInt());
    items.options.roundLambda = chkRoundLambda->isChecked();
  }
  if (gbControlLimits->isEnabled()) items.options.locked = m_locked;
  readUnequalOptions(items);
  readShortRunOptions(items);
  items.stageColumn = stageColumn();
  items.timeColumn = timeColumn();
  readChartOptions(items, false);
  const int cols = asgSelectedColumns->columnCount();
  for (int r = 2; r <= lastItemRow(); ++r) {
    QVector<AnalysisItems::Cell> row(cols);
    for (int c = 0; c < cols; ++c) row[c] = {cellText(r, c), cellSheetCol(r, c)};
    items.rows << row;
  }
  return items;
}
