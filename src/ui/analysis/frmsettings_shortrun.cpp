// Z-MR (short runs) in the analysis settings dialog: the column of part numbers beside the
// readings and, for centring by target, the column of the parts' targets. Both are kept with the
// sheet.
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "analysis/analysiskind.h"
#include "analysis/builders.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "ui/analysis/frmsettings.h"
#include "workbook/sheet.h"
#include "workbook/workbookops.h"

namespace {
const QString PartColumnKey = QStringLiteral("PartColumn");
const QString TargetColumnKey = QStringLiteral("TargetColumn");

template <class W>
W *Named(W *w, const char *name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}
}  // namespace

QGroupBox *TfrmSettings::buildShortRunGroup() {
  gbShortRun = Named(new QGroupBox(QStringLiteral("短期运行"), this), "gbShortRun");
  lblPartColumn = Named(new QLabel(QStringLiteral("零件号列(&J)："), gbShortRun), "lblPartColumn");
  cboPartColumn = Named(new QComboBox(gbShortRun), "cboPartColumn");
  lblTargetColumn = Named(new QLabel(QStringLiteral("目标值列："), gbShortRun), "lblTargetColumn");
  cboTargetColumn = Named(new QComboBox(gbShortRun), "cboTargetColumn");
  for (QComboBox *box : {cboPartColumn, cboTargetColumn}) box->setMinimumContentsLength(16);
  lblPartColumn->setBuddy(cboPartColumn);
  lblTargetColumn->setBuddy(cboTargetColumn);
  auto *l = new QHBoxLayout(gbShortRun);
  l->addWidget(lblPartColumn);
  l->addWidget(cboPartColumn);
  l->addSpacing(16);
  l->addWidget(lblTargetColumn);
  l->addWidget(cboTargetColumn);
  l->addStretch();
  return gbShortRun;
}

void TfrmSettings::showShortRunOptions() {
  const bool shown = IsKind(Kind, AnalysisKind::ZMR);
  gbShortRun->setVisible(shown);
  for (const auto &[box, key] :
       {std::make_pair(cboPartColumn, PartColumnKey), std::make_pair(cboTargetColumn, TargetColumnKey)}) {
    box->clear();
    box->addItem(LangText("SubgroupIdNone"), -1);
    if (!m_sheet || !shown) continue;
    const Sheet &s = *m_sheet;
    const int first = s.frozenColCount();
    for (int col = first; col < s.usedColCount(); ++col) {
      const QString letter = QStringLiteral("[%1]").arg(ColumnLetters(col - first));
      const QString title = s.text(col, 0).trimmed();
      box->addItem(title.isEmpty() ? letter : QStringLiteral("%1 - [%2]").arg(letter, title), col);
    }
    const QString kept = s.analysisSetting(key).trimmed();
    const int at = IsIntegerText(kept) ? box->findData(kept.toInt()) : -1;
    box->setCurrentIndex(std::max(0, at));
  }
}

void TfrmSettings::readShortRunOptions(AnalysisItems &items) const {
  const bool shown = gbShortRun->isVisibleTo(this);
  items.partColumn = shown ? cboPartColumn->currentData().toInt() : -1;
  items.targetColumn = shown ? cboTargetColumn->currentData().toInt() : -1;
}

bool TfrmSettings::validateShortRunOptions() {
  if (!gbShortRun->isVisibleTo(this)) return true;
  AnalysisItems items;
  readShortRunOptions(items);
  if (items.partColumn < 0) {
    ShowInfo(LangText("ShortRunNoParts"));
    cboPartColumn->setFocus();
    return false;
  }
  for (int r = 2; r <= lastItemRow(); ++r) {
    const int col = cellSheetCol(r, 1);
    if (col == items.partColumn || (items.targetColumn >= 0 && col == items.targetColumn) ||
        items.partColumn == items.targetColumn) {
      ShowInfo(LangText("ShortRunColumnIsItem"));
      (col == items.partColumn ? cboPartColumn : cboTargetColumn)->setFocus();
      return false;
    }
  }
  return true;
}

void TfrmSettings::saveShortRunOptions() const {
  if (!m_sheet || !gbShortRun->isVisibleTo(this)) return;
  AnalysisItems items;
  readShortRunOptions(items);
  // Only a change is written: a sheet that never used these options stays unmodified.
  for (const auto &[key, col] : {std::make_pair(PartColumnKey, items.partColumn),
                                 std::make_pair(TargetColumnKey, items.targetColumn)}) {
    const QString value = col >= 0 ? QString::number(col) : QString();
    if (m_sheet->analysisSetting(key) != value) m_sheet->setAnalysisSetting(key, value);
  }
}
