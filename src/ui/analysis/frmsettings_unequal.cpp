// Subgroups of differing sizes in the analysis settings dialog: the subgroup-ID column and the
// option that keeps a subgroup with blanks in with its smaller n. Both are kept with the sheet,
// with the sigma estimator chosen for them.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "analysis/analysiskind.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "stats/unequalsubgroups.h"
#include "ui/analysis/frmsettings.h"
#include "workbook/sheet.h"
#include "workbook/workbookops.h"

namespace {
const QString IdColumnKey = QStringLiteral("SubgroupIdColumn");
const QString KeepIncompleteKey = QStringLiteral("KeepIncomplete");
const QString EstimatorKey = QStringLiteral("SigmaEstimator");

template <class W>
W *Named(W *w, const char *name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Xbar-R, Xbar-S, Xbar, R, S and the capability histogram take subgroups of differing sizes.
bool TakesUnequalSubgroups(int kind) {
  const AnalysisKind k = KindFactsOf(kind).kind;
  return k == AnalysisKind::XR || k == AnalysisKind::XS || k == AnalysisKind::X || k == AnalysisKind::R ||
         k == AnalysisKind::S || k == AnalysisKind::CpkChart;
}
}  // namespace

QGroupBox *TfrmSettings::buildUnequalGroup() {
  gbUnequalSubgroups = Named(new QGroupBox(QStringLiteral("不等子组"), this), "gbUnequalSubgroups");
  lblSubgroupIdColumn =
      Named(new QLabel(QStringLiteral("子组号列(&G)："), gbUnequalSubgroups), "lblSubgroupIdColumn");
  cboSubgroupIdColumn = Named(new QComboBox(gbUnequalSubgroups), "cboSubgroupIdColumn");
  cboSubgroupIdColumn->setMinimumContentsLength(16);
  lblSubgroupIdColumn->setBuddy(cboSubgroupIdColumn);
  chkKeepIncomplete =
      Named(new QCheckBox(QStringLiteral("保留不完整子组(按其实际大小)(&K)"), gbUnequalSubgroups),
            "chkKeepIncomplete");
  auto *l = new QHBoxLayout(gbUnequalSubgroups);
  l->addWidget(lblSubgroupIdColumn);
  l->addWidget(cboSubgroupIdColumn);
  l->addSpacing(16);
  l->addWidget(chkKeepIncomplete);
  l->addStretch();
  // Subgroups taken across rows or columns have their size from the layout.
  for (QRadioButton *b : {rbSingleColumn, rbSubgroupsInRow, rbSubgroupsInCol})
    connect(b, &QRadioButton::toggled, this, [this] { updateUnequalEnabled(); });
  return gbUnequalSubgroups;
}

void TfrmSettings::updateUnequalEnabled() {
  const bool on = TakesUnequalSubgroups(Kind) && rbSingleColumn->isChecked();
  gbUnequalSubgroups->setEnabled(on);
}

void TfrmSettings::showUnequalOptions() {
  cboSubgroupIdColumn->clear();
  cboSubgroupIdColumn->addItem(LangText("SubgroupIdNone"), -1);
  const bool kindTakes = TakesUnequalSubgroups(Kind);
  gbUnequalSubgroups->setVisible(kindTakes);
  chkKeepIncomplete->setChecked(false);
  if (m_sheet) {
    const Sheet &s = *m_sheet;
    const int first = s.frozenColCount();
    for (int col = first; col < s.usedColCount(); ++col) {
      const QString letter = QStringLiteral("[%1]").arg(ColumnLetters(col - first));
      const QString title = s.text(col, 0).trimmed();
      cboSubgroupIdColumn->addItem(title.isEmpty() ? letter : QStringLiteral("%1 - [%2]").arg(letter, title),
                                   col);
    }
    if (kindTakes) {
      const QString id = s.analysisSetting(IdColumnKey).trimmed();
      const int at = IsIntegerText(id) ? cboSubgroupIdColumn->findData(id.toInt()) : -1;
      cboSubgroupIdColumn->setCurrentIndex(std::max(0, at));
      chkKeepIncomplete->setChecked(s.analysisSetting(KeepIncompleteKey).trimmed() == QLatin1String("1"));
      // The estimator kept with these options wins over the program-wide default.
      const int estimator = SigmaEstimatorFromName(s.analysisSetting(EstimatorKey));
      if (estimator != 0 && (at > 0 || chkKeepIncomplete->isChecked()) && gbStdDevBy->isEnabled()) {
        rbByRange->setChecked(estimator == 1);
        rbByStdDev->setChecked(estimator == 2);
        rbByPooledStdDev->setChecked(estimator == 3);
      }
    }
  }
  updateUnequalEnabled();
}

int TfrmSettings::subgroupIdColumn() const {
  return gbUnequalSubgroups->isEnabled() && gbUnequalSubgroups->isVisibleTo(this)
             ? cboSubgroupIdColumn->currentData().toInt()
             : -1;
}

void TfrmSettings::readUnequalOptions(AnalysisItems &items) const {
  items.subgroupIdCol = subgroupIdColumn();
  items.options.keepIncomplete = gbUnequalSubgroups->isEnabled() && gbUnequalSubgroups->isVisibleTo(this) &&
                                 chkKeepIncomplete->isChecked();
}

bool TfrmSettings::validateUnequalOptions() {
  const int idCol = subgroupIdColumn();
  if (idCol < 0) return true;
  for (int r = 2; r <= lastItemRow(); ++r)
    if (cellSheetCol(r, 1) == idCol) {
      ShowInfo(LangText("SubgroupIdIsItem"));
      cboSubgroupIdColumn->setFocus();
      return false;
    }
  return true;
}

void TfrmSettings::saveUnequalOptions() const {
  if (!m_sheet || !gbUnequalSubgroups->isVisibleTo(this)) return;
  AnalysisItems items;
  readUnequalOptions(items);
  const bool any = items.subgroupIdCol >= 0 || items.options.keepIncomplete;
  const int by = rbByRange->isChecked() ? 1 : rbByStdDev->isChecked() ? 2 : 3;
  // Only a change is written: a sheet that never used these options stays unmodified.
  const struct {
    const QString &key;
    QString value;
  } settings[] = {{IdColumnKey, items.subgroupIdCol >= 0 ? QString::number(items.subgroupIdCol) : QString()},
                  {KeepIncompleteKey, items.options.keepIncomplete ? QStringLiteral("1") : QString()},
                  {EstimatorKey, any ? SigmaEstimatorName(by) : QString()}};
  for (const auto &s : settings)
    if (m_sheet->analysisSetting(s.key) != s.value) m_sheet->setAnalysisSetting(s.key, s.value);
}
