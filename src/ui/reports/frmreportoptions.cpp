#include "ui/reports/frmreportoptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analysis/analysiskind.h"
#include "app/inifile.h"
#include "app/runstate.h"

namespace {
const QString Section = QStringLiteral("ReportOptions");

QRadioButton *Radio(QWidget *parent, const char *name, const QString &text) {
  auto *r = new QRadioButton(text, parent);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}
}  // namespace

TfrmReportOptions::TfrmReportOptions(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmReportOptions"));
  setWindowTitle(QStringLiteral("报表选项"));
  auto *lblTitle = new QLabel(QStringLiteral("报表标题："), this);
  lblTitle->setObjectName(QStringLiteral("lblReportTitle"));
  edtReportTitle = new QLineEdit(this);
  edtReportTitle->setObjectName(QStringLiteral("edtReportTitle"));
  lblTitle->setBuddy(edtReportTitle);
  auto *gbContent = new QGroupBox(QStringLiteral("图表和数据选项"), this);
  gbContent->setObjectName(QStringLiteral("gbContent"));
  rbOnlyChart = Radio(gbContent, "rbOnlyChart", QStringLiteral("只导出图形"));
  rbOnlyData = Radio(gbContent, "rbOnlyData", QStringLiteral("只导出数据"));
  rbChartAndData = Radio(gbContent, "rbChartAndData", QStringLiteral("导出图形和数据"));
  auto *cl = new QVBoxLayout(gbContent);
  for (QRadioButton *r : {rbOnlyChart, rbOnlyData, rbChartAndData}) cl->addWidget(r);
  auto *gbLayout = new QGroupBox(QStringLiteral("布局选项"), this);
  gbLayout->setObjectName(QStringLiteral("gbLayout"));
  rbHor = Radio(gbLayout, "rbHor", QStringLiteral("数据横向列出"));
  rbVer = Radio(gbLayout, "rbVer", QStringLiteral("数据纵向列出"));
  // Chart-only clears both layout buttons, so they must not exclude each other automatically.
  auto *layoutGroup = new QButtonGroup(this);
  layoutGroup->setExclusive(false);
  layoutGroup->addButton(rbHor);
  layoutGroup->addButton(rbVer);
  connect(rbHor, &QRadioButton::clicked, this, [this] {
    rbHor->setChecked(true);
    rbVer->setChecked(false);
  });
  connect(rbVer, &QRadioButton::clicked, this, [this] {
    rbVer->setChecked(true);
    rbHor->setChecked(false);
  });
  auto *ll = new QVBoxLayout(gbLayout);
  ll->addWidget(rbHor);
  ll->addWidget(rbVer);
  cbAddInfo = new QCheckBox(QStringLiteral("添加附加信息"), this);
  cbAddInfo->setObjectName(QStringLiteral("cbAddInfo"));
  cbWorkings = new QCheckBox(QStringLiteral("在结果表中添加计算过程(&W)"), this);
  cbWorkings->setObjectName(QStringLiteral("cbWorkings"));
  cbWorkings->setEnabled(false);
  auto *info = new QGridLayout;
  for (int k = 0; k < 9; ++k) {
    auto *lt = new QLabel(QStringLiteral("附加信息标题："), this);
    lt->setObjectName(QStringLiteral("lblInfoTitle%1").arg(k + 1));
    edtInfoTitle[k] = new QLineEdit(this);
    edtInfoTitle[k]->setObjectName(QStringLiteral("edtInfoTitle%1").arg(k + 1));
    lt->setBuddy(edtInfoTitle[k]);
    auto *eq = new QLabel(QStringLiteral("="), this);
    auto *lv = new QLabel(QStringLiteral("附加信息内容："), this);
    lv->setObjectName(QStringLiteral("lblInfoValue%1").arg(k + 1));
    edtInfoValue[k] = new QLineEdit(this);
    edtInfoValue[k]->setObjectName(QStringLiteral("edtInfoValue%1").arg(k + 1));
    lv->setBuddy(edtInfoValue[k]);
    info->addWidget(lt, k, 0);
    info->addWidget(edtInfoTitle[k], k, 1);
    info->addWidget(eq, k, 2);
    info->addWidget(lv, k, 3);
    info->addWidget(edtInfoValue[k], k, 4);
  }
  btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK, &QPushButton::clicked, this, &TfrmReportOptions::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QRadioButton *r : {rbOnlyChart, rbOnlyData, rbChartAndData})
    connect(r, &QRadioButton::clicked, this, &TfrmReportOptions::contentClick);
  connect(cbAddInfo, &QCheckBox::toggled, this, &TfrmReportOptions::cbAddInfoClick);

  auto *titleRow = new QHBoxLayout;
  titleRow->addWidget(lblTitle);
  titleRow->addWidget(edtReportTitle, 1);
  auto *groups = new QHBoxLayout;
  groups->addWidget(gbContent);
  groups->addWidget(gbLayout);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto *main = new QVBoxLayout(this);
  main->addLayout(titleRow);
  main->addLayout(groups);
  main->addWidget(cbWorkings);
  main->addWidget(cbAddInfo);
  main->addLayout(info);
  main->addLayout(buttons);
}

void TfrmReportOptions::prepare(bool dataReport, bool noVertical, ReportInfoChoice info, const QString &title,
                                int titleKind) {
  m_noVertical = noVertical;
  m_info = info;
  m_proposedTitle = title;
  m_titleKind = titleKind;
  edtReportTitle->setText(title);
  (dataReport ? rbOnlyData : rbChartAndData)->setChecked(true);
  rbOnlyChart->setEnabled(!dataReport);
  rbChartAndData->setEnabled(!dataReport);
  rbOnlyData->setEnabled(true);
  rbHor->setChecked(true);
  rbVer->setChecked(false);
  cbAddInfo->setChecked(info != ReportInfoChoice::Cleared);
  contentClick();
  rbHor->setChecked(true);
}

void TfrmReportOptions::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  const QString ini = ::Run().settingsFile();
  const QString stored = IniReadString(ini, Section, titleKey());
  if (!stored.isEmpty()) edtReportTitle->setText(stored);
  for (int k = 0; k < 9; ++k) {
    edtInfoTitle[k]->setText(IniReadString(ini, Section, QStringLiteral("InfoTitle%1").arg(k + 1)));
    edtInfoValue[k]->setText(IniReadString(ini, Section, QStringLiteral("InfoValue%1").arg(k + 1)));
  }
}

void TfrmReportOptions::contentClick() {
  const bool withData = !rbOnlyChart->isChecked();
  rbHor->setEnabled(withData);
  rbVer->setEnabled(withData && !m_noVertical);
  cbAddInfo->setEnabled(withData && m_info == ReportInfoChoice::Free);
  if (!withData) {
    cbAddInfo->setChecked(false);
    rbHor->setChecked(false);
    rbVer->setChecked(false);
  } else {
    rbHor->setChecked(true);
    rbVer->setChecked(false);
    // A fixed box stays ticked: its report always carries the information rows.
    if (m_info == ReportInfoChoice::Fixed) cbAddInfo->setChecked(true);
  }
  if (m_info == ReportInfoChoice::Cleared) cbAddInfo->setChecked(false);
  cbWorkings->setEnabled(withData && m_workings);
  if (!cbWorkings->isEnabled()) cbWorkings->setChecked(false);
  cbAddInfoClick();
}

void TfrmReportOptions::cbAddInfoClick() {
  const bool on = cbAddInfo->isChecked();
  for (int k = 0; k < 9; ++k) {
    edtInfoTitle[k]->setEnabled(on);
    edtInfoValue[k]->setEnabled(on);
  }
}

void TfrmReportOptions::setWorkingsAvailable(bool available) {
  m_workings = available;
  contentClick();
}

ChartReportOptions TfrmReportOptions::options() const {
  ChartReportOptions o;
  o.title = edtReportTitle->text();
  o.mode = rbChartAndData->isChecked() ? 3 : rbOnlyData->isChecked() ? 2 : 1;
  o.direction = rbHor->isChecked() ? 1 : rbVer->isChecked() ? 2 : 0;
  o.addInfo = cbAddInfo->isChecked();
  o.workings = cbWorkings->isEnabled() && cbWorkings->isChecked();
  for (int k = 0; k < 9; ++k) o.info << QStringList{edtInfoTitle[k]->text(), edtInfoValue[k]->text()};
  return o;
}

QString TfrmReportOptions::titleKey() const {
  return m_titleKind < 0 ? QStringLiteral("DataReportTitle")
                         : QStringLiteral("ReportTitle%1").arg(m_titleKind);
}

void TfrmReportOptions::btnOKClick() {
  const QString ini = ::Run().settingsFile();
  // Only a title the user typed is kept; the proposed one is made afresh from the chart each time.
  const QString title = edtReportTitle->text();
  if (title == m_proposedTitle)
    IniDeleteKey(ini, Section, titleKey());
  else
    IniWriteString(ini, Section, titleKey(), title);
  for (int k = 0; k < 9; ++k) {
    IniWriteString(ini, Section, QStringLiteral("InfoTitle%1").arg(k + 1), edtInfoTitle[k]->text());
    IniWriteString(ini, Section, QStringLiteral("InfoValue%1").arg(k + 1), edtInfoValue[k]->text());
  }
  accept();
}

bool AskReportOptions(bool dataReport, int kind, bool multiTitleSheet, ChartReportOptions &options,
                      QWidget *parent) {
  TfrmReportOptions dialog(parent);
  const bool grr = IsKind(kind, AnalysisKind::GRR);
  const bool multiData = dataReport && multiTitleSheet;
  // A multi-header sheet's data report always carries the information rows; the GRR report never.
  const ReportInfoChoice info = grr         ? ReportInfoChoice::Cleared
                                : multiData ? ReportInfoChoice::Fixed
                                            : ReportInfoChoice::Free;
  dialog.prepare(dataReport, multiData || grr, info, options.title, dataReport ? -1 : kind);
  if (!dataReport && kind >= 0) {
    const AnalysisFamily family = KindFactsOf(kind).family;
    dialog.setWorkingsAvailable(family == AnalysisFamily::Variables || family == AnalysisFamily::Attribute);
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  options = dialog.options();
  return true;
}
