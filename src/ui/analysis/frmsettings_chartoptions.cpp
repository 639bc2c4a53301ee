// The settings dialog's options of the time-weighted charts (EWMA: lambda, L; CUSUM: k, h; both:
// fast initial response and a known sigma) and the confidence level of the capability bounds.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "analysis/analysiskind.h"
#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "compute/analysisfailure.h"
#include "compute/analysisrequest.h"
#include "stats/capabilitybounds.h"
#include "ui/analysis/frmsettings.h"

namespace {
template <class W>
W *Named(W *w, const char *name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

struct OptionDefault {
  const char *setting;
  const char *value;
};
// Settings keys and defaults of the six fields, in field order.
const OptionDefault kDefaults[] = {{"EwmaLambda", "0.2"}, {"EwmaWidth", "3"},   {"CusumK", "0.5"},
                                   {"CusumH", "5"},       {"ProcessSigma", ""}, {"CapabilityLevel", "95"}};

QString StoredOr(const OptionDefault &d) {
  const QString v = AppSetting(QString::fromLatin1(d.setting)).trimmed();
  return v.isEmpty() && d.value[0] ? QString::fromLatin1(d.value) : v;
}
}  // namespace

QGroupBox *TfrmSettings::buildChartOptions() {
  gbChartOptions = Named(new QGroupBox(QStringLiteral("控制图参数"), this), "gbChartOptions");
  lblLambda = Named(new QLabel(QStringLiteral("权重 λ："), gbChartOptions), "lblLambda");
  lblWidth = Named(new QLabel(QStringLiteral("控制限宽度 L："), gbChartOptions), "lblWidth");
  lblCusumK = Named(new QLabel(QStringLiteral("参考值 k："), gbChartOptions), "lblCusumK");
  lblCusumH = Named(new QLabel(QStringLiteral("决策区间 h："), gbChartOptions), "lblCusumH");
  lblProcessSigma = Named(new QLabel(QStringLiteral("已知 σ："), gbChartOptions), "lblProcessSigma");
  lblLevel = Named(new QLabel(QStringLiteral("置信水平 %："), gbChartOptions), "lblLevel");
  edtLambda = Named(new QLineEdit(gbChartOptions), "edtLambda");
  edtWidth = Named(new QLineEdit(gbChartOptions), "edtWidth");
  edtCusumK = Named(new QLineEdit(gbChartOptions), "edtCusumK");
  edtCusumH = Named(new QLineEdit(gbChartOptions), "edtCusumH");
  edtProcessSigma = Named(new QLineEdit(gbChartOptions), "edtProcessSigma");
  edtLevel = Named(new QLineEdit(gbChartOptions), "edtLevel");
  chkFastStart = Named(new QCheckBox(QStringLiteral("快速初始响应"), gbChartOptions), "chkFastStart");
  auto *grid = new QGridLayout(gbChartOptions);
  grid->setVerticalSpacing(4);
  const QList<QPair<QLabel *, QLineEdit *>> rows = {{lblLambda, edtLambda},
                                                    {lblWidth, edtWidth},
                                                    {lblCusumK, edtCusumK},
                                                    {lblCusumH, edtCusumH},
                                                    {lblProcessSigma, edtProcessSigma},
                                                    {lblLevel, edtLevel}};
  int r = 0;
  for (const auto &row : rows) {
    row.second->setMaximumWidth(80);
    row.first->setBuddy(row.second);
    grid->addWidget(row.first, r, 0);
    grid->addWidget(row.second, r++, 1);
  }
  grid->addWidget(chkFastStart, r, 0, 1, 2);
  gbChartOptions->hide();
  return gbChartOptions;
}

void TfrmSettings::showChartOptions() {
  const bool ewma = IsKind(Kind, AnalysisKind::EWMA), cusum = IsKind(Kind, AnalysisKind::CUSUM);
  const bool capability = IsKind(Kind, AnalysisKind::CpkChart);
  QLineEdit *edits[] = {edtLambda, edtWidth, edtCusumK, edtCusumH, edtProcessSigma, edtLevel};
  for (int i = 0; i < 6; ++i) edits[i]->setText(StoredOr(kDefaults[i]));
  chkFastStart->setChecked(AppSetting(QStringLiteral("FastInitialResponse")).trimmed() == QLatin1String("1"));
  for (QWidget *w : {static_cast<QWidget *>(lblLambda), static_cast<QWidget *>(edtLambda),
                     static_cast<QWidget *>(lblWidth), static_cast<QWidget *>(edtWidth)})
    w->setVisible(ewma);
  for (QWidget *w : {static_cast<QWidget *>(lblCusumK), static_cast<QWidget *>(edtCusumK),
                     static_cast<QWidget *>(lblCusumH), static_cast<QWidget *>(edtCusumH)})
    w->setVisible(cusum);
  lblProcessSigma->setVisible(ewma || cusum);
  edtProcessSigma->setVisible(ewma || cusum);
  chkFastStart->setVisible(ewma || cusum);
  lblLevel->setVisible(capability);
  edtLevel->setVisible(capability);
  gbChartOptions->setVisible(ewma || cusum || capability);
}

bool TfrmSettings::readChartOptions(AnalysisItems &items, bool complain) const {
  const bool ewma = IsKind(Kind, AnalysisKind::EWMA), cusum = IsKind(Kind, AnalysisKind::CUSUM);
  const bool capability = IsKind(Kind, AnalysisKind::CpkChart);
  // The options as a request, checked by the Validate the command line uses; the item sizes are
  // checked at their cells. A field counts only for the kinds that show it.
  AnalysisRequest request;
  request.subgroupSize = 1;
  double level = 95;
  const struct {
    QLineEdit *edit;
    bool used;
    double *value;
    AnalysisFailure failure;  // the failure that names this field
    bool blankAllowed;
  } fields[] = {
      {edtLambda, ewma, &request.ewma.lambda, AnalysisFailure::EwmaLambdaRange, false},
      {edtWidth, ewma, &request.ewma.width, AnalysisFailure::EwmaWidthRange, false},
      {edtCusumK, cusum, &request.cusum.k, AnalysisFailure::CusumKRange, false},
      {edtCusumH, cusum, &request.cusum.h, AnalysisFailure::CusumHRange, false},
      {edtProcessSigma, ewma || cusum, &request.processSigma, AnalysisFailure::ProcessSigmaRange, true},
      {edtLevel, capability, &level, AnalysisFailure::ConfidenceLevelRange, false},
  };
  AnalysisFailure failure = AnalysisFailure::None;
  for (const auto &f : fields) {
    if (!f.used) continue;
    const QString text = f.edit->text().trimmed();
    *f.value = IsNumericText(text) ? TextToFloatOrMissing(text) : MissingValue;
    // Not a number: the field's own range message.
    if (!IsValidValue(*f.value) && !(f.blankAllowed && text.isEmpty())) {
      failure = f.failure;
      break;
    }
  }
  request.confidenceLevel = level / 100;
  if (failure == AnalysisFailure::None) failure = Validate(request);
  if (failure != AnalysisFailure::None) {
    if (complain) {
      ShowInfo(FailureText(failure));
      for (const auto &f : fields)
        if (f.used && f.failure == failure) {
          f.edit->setFocus();
          f.edit->selectAll();
        }
    }
    return false;
  }
  if (ewma) items.ewma = request.ewma;
  if (cusum) items.cusum = request.cusum;
  if (ewma || cusum) items.processSigma = request.processSigma;
  items.ewma.fastStart = items.cusum.fastStart = chkFastStart->isChecked();
  if (capability) items.confidenceLevel = request.confidenceLevel;
  return true;
}

void TfrmSettings::saveChartOptions() const {
  const QLineEdit *edits[] = {edtLambda, edtWidth, edtCusumK, edtCusumH, edtProcessSigma, edtLevel};
  for (int i = 0; i < 6; ++i)
    if (edits[i]->isVisibleTo(gbChartOptions))
      SetAppSetting(QString::fromLatin1(kDefaults[i].setting), edits[i]->text().trimmed());
  if (chkFastStart->isVisibleTo(gbChartOptions))
    SetAppSetting(QStringLiteral("FastInitialResponse"), chkFastStart->isChecked() ? "1" : "0");
}
