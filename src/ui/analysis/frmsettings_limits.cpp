// The control-limits group of the analysis settings dialog: limits from the data, locked on a
// range of subgroups, from a typed mean and sigma, or typed in; kept with the sheet.
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "analysis/analysiskind.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "ui/analysis/frmsettings.h"
#include "workbook/sheet.h"
#include "workbook/workbookops.h"

namespace {
template <class W>
W *Named(W *w, const char *name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QString NumberText(double v) { return IsValidValue(v) ? QString::number(v, 'g', 15) : QString(); }
}  // namespace

QGroupBox *TfrmSettings::buildLimitsGroup() {
  gbControlLimits = Named(new QGroupBox(QStringLiteral("控制限"), this), "gbControlLimits");
  QGroupBox *g = gbControlLimits;
  rbLimitsFromData = Named(new QRadioButton(QStringLiteral("由数据计算"), g), "rbLimitsFromData");
  rbLimitsLocked = Named(new QRadioButton(QStringLiteral("锁定于子组"), g), "rbLimitsLocked");
  rbLimitsMeanSigma = Named(new QRadioButton(QStringLiteral("输入均值和标准差"), g), "rbLimitsMeanSigma");
  rbLimitsEntered = Named(new QRadioButton(QStringLiteral("输入控制限"), g), "rbLimitsEntered");
  rbLimitsCentre = Named(new QRadioButton(QStringLiteral("输入中心线 (p̄, np̄, ū, c̄)"), g), "rbLimitsCentre");
  auto *group = new QButtonGroup(g);
  for (QRadioButton *b :
       {rbLimitsFromData, rbLimitsLocked, rbLimitsMeanSigma, rbLimitsEntered, rbLimitsCentre})
    group->addButton(b);
  sbLockFirst = Named(new QSpinBox(g), "sbLockFirst");
  sbLockLast = Named(new QSpinBox(g), "sbLockLast");
  for (QSpinBox *b : {sbLockFirst, sbLockLast}) b->setRange(1, 9999999);
  lblLockTo = Named(new QLabel(QStringLiteral("至"), g), "lblLockTo");
  lblLockMean = Named(new QLabel(QStringLiteral("均值"), g), "lblLockMean");
  lblLockSigma = Named(new QLabel(QStringLiteral("标准差"), g), "lblLockSigma");
  lblLockUCL = Named(new QLabel(QStringLiteral("UCL"), g), "lblLockUCL");
  lblLockCL = Named(new QLabel(QStringLiteral("CL"), g), "lblLockCL");
  lblLockLCL = Named(new QLabel(QStringLiteral("LCL"), g), "lblLockLCL");
  edtLockMean = Named(new QLineEdit(g), "edtLockMean");
  edtLockSigma = Named(new QLineEdit(g), "edtLockSigma");
  edtLockUCL = Named(new QLineEdit(g), "edtLockUCL");
  edtLockCL = Named(new QLineEdit(g), "edtLockCL");
  edtLockLCL = Named(new QLineEdit(g), "edtLockLCL");
  edtLockCentre = Named(new QLineEdit(g), "edtLockCentre");
  lblLockMean->setBuddy(edtLockMean);
  lblLockSigma->setBuddy(edtLockSigma);
  lblLockUCL->setBuddy(edtLockUCL);
  lblLockCL->setBuddy(edtLockCL);
  lblLockLCL->setBuddy(edtLockLCL);

  auto *l = new QGridLayout(g);
  l->setVerticalSpacing(4);
  l->addWidget(rbLimitsFromData, 0, 0);
  l->addWidget(rbLimitsLocked, 0, 1);
  l->addWidget(sbLockFirst, 0, 2);
  l->addWidget(lblLockTo, 0, 3);
  l->addWidget(sbLockLast, 0, 4);
  l->addWidget(rbLimitsMeanSigma, 1, 1);
  l->addWidget(lblLockMean, 1, 2);
  l->addWidget(edtLockMean, 1, 3, 1, 2);
  l->addWidget(lblLockSigma, 1, 5);
  l->addWidget(edtLockSigma, 1, 6);
  l->addWidget(rbLimitsEntered, 2, 1);
  l->addWidget(lblLockUCL, 2, 2);
  l->addWidget(edtLockUCL, 2, 3, 1, 2);
  l->addWidget(lblLockCL, 2, 5);
  l->addWidget(edtLockCL, 2, 6);
  l->addWidget(lblLockLCL, 2, 7);
  l->addWidget(edtLockLCL, 2, 8);
  // Attribute charts: in the place of mean and sigma.
  l->addWidget(rbLimitsCentre, 3, 1);
  l->addWidget(edtLockCentre, 3, 2, 1, 3);
  lblStageColumn = Named(new QLabel(QStringLiteral("阶段列(&T)："), g), "lblStageColumn");
  cboStageColumn = Named(new QComboBox(g), "cboStageColumn");
  lblStageColumn->setBuddy(cboStageColumn);
  l->addWidget(lblStageColumn, 4, 0);
  l->addWidget(cboStageColumn, 4, 1, 1, 4);
  lblTimeColumn = Named(new QLabel(QStringLiteral("时间列(&N)："), g), "lblTimeColumn");
  cboTimeColumn = Named(new QComboBox(g), "cboTimeColumn");
  lblTimeColumn->setBuddy(cboTimeColumn);
  l->addWidget(lblTimeColumn, 5, 0);
  l->addWidget(cboTimeColumn, 5, 1, 1, 4);
  l->setColumnStretch(9, 1);
  for (QRadioButton *b :
       {rbLimitsFromData, rbLimitsLocked, rbLimitsMeanSigma, rbLimitsEntered, rbLimitsCentre})
    connect(b, &QRadioButton::toggled, this, &TfrmSettings::updateLimitControls);
  rbLimitsFromData->setChecked(true);
  setLimitsFamily(false);
  return g;
}

void TfrmSettings::fillStageColumns() {
  // The stage and time columns list the same columns, each with its own kept choice.
  for (const auto &[box, setting] :
       {std::make_pair(cboStageColumn, "StageColumn"), std::make_pair(cboTimeColumn, "TimeColumn")}) {
    box->clear();
    box->addItem(LangText("StageColumnNone"), -1);
    if (!m_sheet) continue;
    const Sheet &s = *m_sheet;
    const int first = s.frozenColCount();
    for (int col = first; col < s.usedColCount(); ++col) {
      const QString letter = QStringLiteral("[%1]").arg(ColumnLetters(col - first));
      const QString title = s.text(col, 0).trimmed();
      if (title.isEmpty() && s.text(col, s.frozenRowCount()).trimmed().isEmpty()) continue;
      box->addItem(title.isEmpty() ? letter : QStringLiteral("%1 - [%2]").arg(letter, title), col);
    }
    const QString kept = s.analysisSetting(QString::fromLatin1(setting)).trimmed();
    const int at = kept.isEmpty() ? -1 : box->findData(kept.toInt());
    box->setCurrentIndex(std::max(0, at));
  }
}

int TfrmSettings::timeColumn() const {
  if (!gbControlLimits->isEnabled() || !cboTimeColumn->isEnabled()) return -1;
  const QVariant v = cboTimeColumn->currentData();
  return v.isValid() ? v.toInt() : -1;
}

int TfrmSettings::stageColumn() const {
  if (!gbControlLimits->isEnabled() || !cboStageColumn->isEnabled()) return -1;
  const QVariant v = cboStageColumn->currentData();
  return v.isValid() ? v.toInt() : -1;
}

void TfrmSettings::setLimitsFamily(bool attribute, bool subgroupLockOnly) {
  m_attributeLimits = attribute;
  m_subgroupLockOnly = subgroupLockOnly;
  for (QWidget *w : {static_cast<QWidget *>(rbLimitsMeanSigma), static_cast<QWidget *>(lblLockMean),
                     static_cast<QWidget *>(edtLockMean), static_cast<QWidget *>(lblLockSigma),
                     static_cast<QWidget *>(edtLockSigma)})
    w->setVisible(!attribute && !subgroupLockOnly);
  rbLimitsCentre->setVisible(attribute);
  edtLockCentre->setVisible(attribute);
  for (QWidget *w : {static_cast<QWidget *>(rbLimitsEntered), static_cast<QWidget *>(lblLockUCL),
                     static_cast<QWidget *>(edtLockUCL), static_cast<QWidget *>(lblLockCL),
                     static_cast<QWidget *>(edtLockCL), static_cast<QWidget *>(lblLockLCL),
                     static_cast<QWidget *>(edtLockLCL), static_cast<QWidget *>(lblStageColumn),
                     static_cast<QWidget *>(cboStageColumn), static_cast<QWidget *>(lblTimeColumn),
                     static_cast<QWidget *>(cboTimeColumn)})
    w->setVisible(!subgroupLockOnly);
  if (subgroupLockOnly ? !rbLimitsLocked->isChecked()
      : attribute      ? rbLimitsMeanSigma->isChecked()
                       : rbLimitsCentre->isChecked())
    rbLimitsFromData->setChecked(true);
  updateLimitControls();
}

void TfrmSettings::updateLimitControls() {
  const bool on = gbControlLimits->isEnabled();
  for (QWidget *w : {static_cast<QWidget *>(sbLockFirst), static_cast<QWidget *>(sbLockLast),
                     static_cast<QWidget *>(lblLockTo)})
    w->setEnabled(on && rbLimitsLocked->isChecked());
  for (QWidget *w : {static_cast<QWidget *>(edtLockMean), static_cast<QWidget *>(edtLockSigma),
                     static_cast<QWidget *>(lblLockMean), static_cast<QWidget *>(lblLockSigma)})
    w->setEnabled(on && rbLimitsMeanSigma->isChecked());
  for (QWidget *w : {static_cast<QWidget *>(edtLockUCL), static_cast<QWidget *>(edtLockCL),
                     static_cast<QWidget *>(edtLockLCL), static_cast<QWidget *>(lblLockUCL),
                     static_cast<QWidget *>(lblLockCL), static_cast<QWidget *>(lblLockLCL)})
    w->setEnabled(on && rbLimitsEntered->isChecked());
  edtLockCentre->setEnabled(on && rbLimitsCentre->isChecked());
  // A stage is a run of rows: not for the layout whose subgroups are whole columns.
  const bool columnSubgroups = FamilyOf(Kind) == AnalysisFamily::Variables && rbSubgroupsInCol->isChecked();
  const bool stages = on && !columnSubgroups && !m_subgroupLockOnly;
  lblStageColumn->setEnabled(stages);
  cboStageColumn->setEnabled(stages);
  // Times label the subgroups of rows (and the attribute charts' samples).
  lblTimeColumn->setEnabled(stages);
  cboTimeColumn->setEnabled(stages);
}

void TfrmSettings::showLockedLimits(const LockedLimits &given) {
  using S = LockedLimits::Source;
  // A lock of the other family's form (mean and sigma, or a centre line alone) does not apply.
  LockedLimits lock = given;
  if (lock.source == (m_attributeLimits ? S::MeanSigma : S::Centre)) lock = LockedLimits();
  if (m_subgroupLockOnly && lock.source != S::Subgroups) lock = LockedLimits();
  rbLimitsFromData->setChecked(lock.source == S::None);
  rbLimitsCentre->setChecked(lock.source == S::Centre);
  rbLimitsLocked->setChecked(lock.source == S::Subgroups);
  rbLimitsMeanSigma->setChecked(lock.source == S::MeanSigma);
  rbLimitsEntered->setChecked(lock.source == S::Limits);
  sbLockFirst->setValue(lock.source == S::Subgroups ? lock.first : 1);
  sbLockLast->setValue(lock.source == S::Subgroups ? lock.last : 25);
  edtLockMean->setText(lock.source == S::MeanSigma ? NumberText(lock.mean) : QString());
  edtLockCentre->setText(lock.source == S::Centre ? NumberText(lock.mean) : QString());
  edtLockSigma->setText(lock.source == S::MeanSigma ? NumberText(lock.sigma) : QString());
  edtLockUCL->setText(lock.source == S::Limits ? NumberText(lock.chart1.upper) : QString());
  edtLockCL->setText(lock.source == S::Limits ? NumberText(lock.chart1.centre) : QString());
  edtLockLCL->setText(lock.source == S::Limits ? NumberText(lock.chart1.lower) : QString());
  updateLimitControls();
}

bool TfrmSettings::lockedLimitsFromControls(LockedLimits &out) {
  out = LockedLimits();
  if (!gbControlLimits->isEnabled() || rbLimitsFromData->isChecked()) return true;
  // A typed field: a number, or a message and the caret in it.
  auto number = [](QLineEdit *e, bool optional, double &v) {
    const QString t = e->text().trimmed();
    if (optional && t.isEmpty()) {
      v = MissingValue;
      return true;
    }
    if (IsNumericText(t)) {
      v = TextToFloatOrMissing(t);
      return true;
    }
    ShowInfo(LangText("MustBeNumeric"));
    e->setFocus();
    e->selectAll();
    return false;
  };
  auto refuse = [](QWidget *w, const char *key) {
    ShowInfo(LangText(key));
    w->setFocus();
    return false;
  };
  if (rbLimitsLocked->isChecked()) {
    if (sbLockLast->value() < sbLockFirst->value()) return refuse(sbLockLast, "LockRangeOutside");
    out.source = LockedLimits::Source::Subgroups;
    out.first = sbLockFirst->value();
    out.last = sbLockLast->value();
    return true;
  }
  if (rbLimitsMeanSigma->isChecked()) {
    if (!number(edtLockMean, false, out.mean) || !number(edtLockSigma, false, out.sigma)) return false;
    if (!(out.sigma > 0)) return refuse(edtLockSigma, "LockSigmaNotPositive");
    out.source = LockedLimits::Source::MeanSigma;
    return true;
  }
  if (rbLimitsCentre->isChecked()) {
    if (!number(edtLockCentre, false, out.mean)) return false;
    if (!(out.mean > 0)) return refuse(edtLockCentre, "LockCentreOutside");
    out.source = LockedLimits::Source::Centre;
    return true;
  }
  ChartLimits l;
  if (!number(edtLockUCL, false, l.upper) || !number(edtLockCL, true, l.centre) ||
      !number(edtLockLCL, false, l.lower))
    return false;
  if (!(l.lower < l.upper) || (IsValidValue(l.centre) && (l.centre < l.lower || l.centre > l.upper)))
    return refuse(edtLockLCL, "LockLimitsOutOfOrder");
  out.source = LockedLimits::Source::Limits;
  out.chart1 = l;
  return true;
}
